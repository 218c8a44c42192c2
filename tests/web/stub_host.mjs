// A small stand-in for the game's host, for the page's own tests: it serves the page's files,
// /cards.json and /texts.*.json as the game does, and speaks the page's messages over a WebSocket
// of its own (node's http and crypto, nothing else), with the room driven by the test: start,
// call, cut a socket, close. It listens on a loopback address only.
import { createServer } from "node:http";
import { createHash, randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { pastelFor, pastelLight } from "../../assets/web/cards.js";

const ROOT = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const WEB = join(ROOT, "assets", "web");
const catalogue = JSON.parse(readFileSync(join(ROOT, "assets", "catalogue.json"), "utf8"));
const HEADERS = {
  "Content-Security-Policy": "default-src 'self'; connect-src 'self' ws:",
  "X-Content-Type-Options": "nosniff",
  "Cache-Control": "no-store",
};
const TYPES = { html: "text/html", css: "text/css", js: "text/javascript", json: "application/json" };

export function cardsJson() {
  return JSON.stringify(catalogue.cards.map((c, id) => {
    const pastel = pastelFor(c.number);
    return { id, number: c.number, name: c.name, colour: pastel, light: pastelLight(pastel), ...(c.emoji ? { emoji: c.emoji } : {}) };
  }));
}

// msgid -> msgstr of a .po file, simply (the game's own reader is the strict one).
export function poTexts(language) {
  const out = {};
  let id = null, str = null, into = null;
  const unquote = (s) => JSON.parse(s);
  const finish = () => { if (id && str) out[id] = str; };
  for (const raw of readFileSync(join(ROOT, "assets", "po", `${language}.po`), "utf8").split("\n")) {
    const line = raw.trim();
    if (line.startsWith("msgid ")) { finish(); id = unquote(line.slice(6)); str = null; into = "id"; }
    else if (line.startsWith("msgstr ")) { str = unquote(line.slice(7)); into = "str"; }
    else if (line.startsWith('"') && into === "id") id += unquote(line);
    else if (line.startsWith('"') && into === "str") str += unquote(line);
    else if (line === "") { finish(); id = str = into = null; }
  }
  finish();
  return out;
}

// ---- WebSocket framing, as much as a browser uses ----

function frame(opcode, payload) {
  const body = Buffer.from(payload);
  let head;
  if (body.length < 126) head = Buffer.from([0x80 | opcode, body.length]);
  else if (body.length < 65536) { head = Buffer.alloc(4); head[0] = 0x80 | opcode; head[1] = 126; head.writeUInt16BE(body.length, 2); }
  else { head = Buffer.alloc(10); head[0] = 0x80 | opcode; head[1] = 127; head.writeBigUInt64BE(BigInt(body.length), 2); }
  return Buffer.concat([head, body]);
}

class Peer {
  constructor(socket, onText, onEnd) {
    this.socket = socket;
    this.buffer = Buffer.alloc(0);
    this.ended = false;
    socket.setNoDelay(true);
    socket.on("data", (chunk) => {
      this.buffer = Buffer.concat([this.buffer, chunk]);
      for (let m = this.take(); m !== null; m = this.take()) {
        if (m.opcode === 1) onText(m.payload.toString("utf8"));
        else if (m.opcode === 8) this.cut();
        else if (m.opcode === 9) socket.write(frame(10, m.payload));
      }
    });
    const end = () => { if (!this.ended) { this.ended = true; onEnd(); } };
    socket.on("close", end);
    socket.on("error", end);
  }

  take() {
    const b = this.buffer;
    if (b.length < 2) return null;
    let length = b[1] & 0x7f, at = 2;
    if (length === 126) { if (b.length < 4) return null; length = b.readUInt16BE(2); at = 4; }
    else if (length === 127) { if (b.length < 10) return null; length = Number(b.readBigUInt64BE(2)); at = 10; }
    const masked = (b[1] & 0x80) !== 0;
    const need = at + (masked ? 4 : 0) + length;
    if (b.length < need) return null;
    const mask = masked ? b.subarray(at, at + 4) : null;
    const payload = Buffer.from(b.subarray(need - length, need));
    if (mask) for (let i = 0; i < payload.length; i++) payload[i] ^= mask[i % 4];
    this.buffer = b.subarray(need);
    return { opcode: b[0] & 0x0f, payload };
  }

  send(message) {
    if (!this.ended) this.socket.write(frame(1, JSON.stringify(message)));
  }

  // The host drops the socket without a word, as a dying Wi-Fi link does.
  cut() {
    this.socket.destroy();
  }
}

// ---- the room ----

export class StubHost {
  constructor({ code = "MESA", roomId = "sala-1", room = "Sala de Ana", host = "Ana", size = 8 } = {}) {
    Object.assign(this, { code, roomId, room, hostName: host, size });
    this.seats = [];
    this.phase = "wait";
    this.calls = [];
    this.stopMessage = null;
    this.heard = [];
    // While deaf, every new socket is dropped at the door.
    this.deaf = false;
    this.knocks = 0;
    this.server = createServer((req, res) => this.serve(req, res));
    this.server.on("upgrade", (req, socket) => this.upgrade(req, socket));
  }

  async listen(address) {
    await new Promise((done) => this.server.listen(0, address, done));
    this.port = this.server.address().port;
    return this.port;
  }

  async stop() {
    for (const s of this.seats) s.peer?.cut();
    await new Promise((done) => this.server.close(done));
  }

  serve(req, res) {
    const path = new URL(req.url, "http://x").pathname;
    let body = null, type = "html";
    // The page at any room code's path: a phone may hold the address of a room that is gone.
    if (/^\/[A-Z0-9]{3,12}$/.test(path)) body = readFileSync(join(WEB, "index.html"));
    else if (/^\/[a-z0-9-]+\.(js|css)$/.test(path)) {
      try { body = readFileSync(join(WEB, path.slice(1))); type = path.split(".").pop(); } catch { body = null; }
    } else if (path === "/cards.json") { body = cardsJson(); type = "json"; }
    else if (path === "/texts.es.json" || path === "/texts.en.json") {
      body = JSON.stringify(poTexts(path.slice(7, 9))); type = "json";
    }
    if (body === null) {
      res.writeHead(404, { ...HEADERS, "Content-Type": "text/plain; charset=utf-8" });
      res.end("Escanea el código de la mesa para jugar.");
      return;
    }
    res.writeHead(200, { ...HEADERS, "Content-Type": `${TYPES[type]}; charset=utf-8` });
    res.end(body);
  }

  upgrade(req, socket) {
    const key = req.headers["sec-websocket-key"];
    this.knocks += 1;
    if (new URL(req.url, "http://x").pathname !== "/ws" || !key || this.deaf) { socket.destroy(); return; }
    const accept = createHash("sha1").update(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest("base64");
    socket.write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
      `Sec-WebSocket-Accept: ${accept}\r\n\r\n`);
    const conn = { seat: null };
    conn.peer = new Peer(socket, (text) => this.hear(conn, text), () => this.gone(conn));
  }

  hear(conn, text) {
    let m;
    try { m = JSON.parse(text); } catch { return; }
    if (!m || typeof m !== "object") return;
    this.heard.push({ seat: conn.seat?.name ?? null, ...m });
    if (m.t === "hello") this.hello(conn, m);
    else if (conn.seat) this.fromSeat(conn.seat, m);
  }

  hello(conn, m) {
    const back = this.seats.find((s) => typeof m.seat === "string" && s.token === m.seat);
    const refuse = (why) => conn.peer.send({ t: "refused", why });
    if (m.room !== this.code) return refuse("code");
    let seat = back;
    if (!seat) {
      const name = typeof m.name === "string" ? m.name : "";
      if (name.length < 1 || Array.from(name).length > 24) return refuse("name");
      if (this.phase !== "wait") return refuse("playing");
      if (this.seats.length >= this.size - 1) return refuse("full");
      seat = { name, token: randomBytes(12).toString("hex"), ready: false, board: null, beans: new Set() };
      this.seats.push(seat);
    }
    if (seat.peer && seat.peer !== conn.peer) seat.peer.cut();
    seat.peer = conn.peer;
    conn.seat = seat;
    seat.online = true;
    conn.peer.send({ t: "welcome", seat: seat.token, roomId: this.roomId, room: this.room, host: this.hostName, name: seat.name, phase: this.phase });
    this.sendPlayers();
    if (seat.board) {
      conn.peer.send(this.startMessage(seat));
      conn.peer.send({ t: "beans", cells: [...seat.beans] });
      conn.peer.send({ t: "calls", calls: this.calls });
    }
    if (this.stopMessage) conn.peer.send(this.stopFor(seat));
  }

  fromSeat(seat, m) {
    if (m.t === "ready" && this.phase === "wait") { seat.ready = true; this.sendPlayers(); }
    else if (m.t === "bean" && Number.isInteger(m.cell) && m.cell >= 0 && m.cell < 16) {
      if (m.on === true) seat.beans.add(m.cell); else if (m.on === false) seat.beans.delete(m.cell);
    } else if (m.t === "claim" && this.phase === "play" && seat.board) this.judge(seat);
    else if (m.t === "leave") {
      this.seats = this.seats.filter((s) => s !== seat);
      this.sendPlayers();
    }
  }

  judge(seat) {
    const missing = seat.board.filter((id) => !this.calls.includes(id));
    if (missing.length > 0) { seat.peer.send({ t: "missing", cards: missing }); return; }
    this.phase = "over";
    this.stopMessage = { t: "stop", winner: seat.name, board: seat.board, after: this.calls.length };
    for (const s of this.seats) s.peer?.send(this.stopFor(s));
  }

  stopFor(seat) {
    return { ...this.stopMessage, you: this.stopMessage.winner === seat.name };
  }

  gone(conn) {
    const seat = conn.seat;
    if (!seat || seat.peer !== conn.peer) return;
    seat.online = false;
    seat.peer = null;
    this.sendPlayers();
  }

  sendPlayers() {
    const players = [{ name: this.hostName, ready: true, online: true, web: false },
      ...this.seats.map((s) => ({ name: s.name, ready: s.ready, online: s.online !== false, web: true }))];
    for (const s of this.seats) s.peer?.send({ t: "players", players });
  }

  startMessage(seat) {
    return { t: "start", board: seat.boardNumber, cards: seat.board, pattern: 0, patternName: "Tabla llena", pace: 1, countdown: this.countdown };
  }

  // The deal: each ready seat its own board, in catalogue order.
  start({ countdown = 0 } = {}) {
    this.phase = "play";
    this.countdown = countdown;
    this.seats.filter((s) => s.ready).forEach((s, i) => {
      s.boardNumber = catalogue.boards[i].number;
      s.board = [...catalogue.boards[i].ids];
      s.peer?.send(this.startMessage(s));
    });
  }

  call(...ids) {
    for (const id of ids) if (!this.calls.includes(id)) this.calls.push(id);
    for (const s of this.seats) if (s.board) s.peer?.send({ t: "calls", calls: this.calls });
  }

  close(why = "closed") {
    for (const s of this.seats) s.peer?.send({ t: "closed", why });
  }

  seat(name) {
    return this.seats.find((s) => s.name === name);
  }
}
