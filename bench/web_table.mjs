// The web table's cost on loopback, the real game hosting (build/default/loteria --headless,
// pinned to a loopback address with LOTERIA_LOOPBACK_ONLY=1), each figure beside the bare job in
// the same run, min and median of RUNS runs:
//   - a call reaching 8 pages' screens (the called card in the page's DOM and a frame drawn
//     after it), beside the same call read by 4 bare WebSocket clients and by 7 bare desktop
//     seats on the wire (UDP sockets on loopback addresses of their own that joined as a plain
//     phone joins: the datagram read and nothing more), all in one room of 8 with 20 seats,
//     from the moment the first bare reader had the call; median and p95 of every call of a run;
//   - the host's CPU in its wait room with 8 pages connected and idle, beside the host alone;
//   - the host's resident memory with 200 bare clients connected (20 of them seated: the most a
//     room holds), beside the host alone.
// Run by hand: node bench/web_table.mjs
import { connect } from "node:net";
import { createSocket } from "node:dgram";
import { randomBytes } from "node:crypto";
import { readFileSync, readdirSync } from "node:fs";
import { Game } from "../tests/web/game_host.mjs";
import { openBrowser, openPhone, takeSeat, until } from "../tests/web/browser.mjs";

const ADDRESS = "127.0.74.2";
const RUNS = 3;
const CALLS = 20;
const IDLE_S = 10;
let port = 17500 + (process.pid % 1500);

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const p95 = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.ceil(0.95 * s.length) - 1)]; };
const now = () => performance.timeOrigin + performance.now();
const fmt = (xs, digits = 2) => `min ${Math.min(...xs).toFixed(digits)}, median ${median(xs).toFixed(digits)}`;

// A bare WebSocket client: the handshake, masked text frames out, text frames in (each with the
// time it was read), pings answered.
class BareClient {
  constructor(host, port, onText) {
    this.socket = connect({ host, port });
    this.socket.setNoDelay(true);
    this.buffer = Buffer.alloc(0);
    this.open = new Promise((resolve, reject) => {
      this.socket.once("error", reject);
      this.socket.once("connect", () => {
        const key = randomBytes(16).toString("base64");
        this.socket.write(`GET /ws HTTP/1.1\r\nHost: ${host}:${port}\r\nOrigin: http://${host}:${port}\r\n` +
          `Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`);
      });
      let upgraded = false;
      this.socket.on("data", (chunk) => {
        const at = now();
        this.buffer = Buffer.concat([this.buffer, chunk]);
        if (!upgraded) {
          const end = this.buffer.indexOf("\r\n\r\n");
          if (end < 0) return;
          if (!this.buffer.subarray(0, 12).toString().includes("101")) { reject(new Error(this.buffer.toString())); return; }
          upgraded = true;
          this.buffer = this.buffer.subarray(end + 4);
          resolve();
        }
        this.frames(at, onText);
      });
    });
  }
  frames(at, onText) {
    for (;;) {
      if (this.buffer.length < 2) return;
      const op = this.buffer[0] & 0x0f;
      let len = this.buffer[1] & 0x7f, head = 2;
      if (len === 126) { if (this.buffer.length < 4) return; len = this.buffer.readUInt16BE(2); head = 4; }
      else if (len === 127) { if (this.buffer.length < 10) return; len = Number(this.buffer.readBigUInt64BE(2)); head = 10; }
      if (this.buffer.length < head + len) return;
      const body = this.buffer.subarray(head, head + len);
      this.buffer = this.buffer.subarray(head + len);
      if (op === 1) onText(body.toString(), at);
      if (op === 9) this.send(body, 0x0a);
    }
  }
  send(data, op = 1) {
    const body = Buffer.isBuffer(data) ? data : Buffer.from(data);
    const mask = randomBytes(4);
    const head = body.length < 126 ? Buffer.from([0x80 | op, 0x80 | body.length])
      : Buffer.from([0x80 | op, 0x80 | 126, body.length >> 8, body.length & 255]);
    const masked = Buffer.from(body.map((b, i) => b ^ mask[i % 4]));
    this.socket.write(Buffer.concat([head, mask, masked]));
  }
  close() { this.socket.destroy(); }
}

// A bare desktop seat on the wire: a UDP socket on port 7000 of its own loopback address that
// joins the room as a plain phone does (a record, no token) and reads each call's datagram.
const oscString = (text) => { const b = Buffer.from(text + "\0"); return Buffer.concat([b, Buffer.alloc((4 - (b.length % 4)) % 4)]); };
const oscMessage = (address, json) => Buffer.concat([oscString(address), oscString(",s"), oscString(JSON.stringify(json))]);
function oscText(datagram) {
  const strings = [];
  for (let at = 0; at < datagram.length && strings.length < 3;) {
    const end = datagram.indexOf(0, at);
    if (end < 0) break;
    strings.push(datagram.subarray(at, end).toString());
    at = end + 1 + ((4 - ((end + 1 - at) % 4)) % 4);
  }
  return strings;
}
async function bareDesktop(address, hostAddress, name, onCall) {
  const socket = createSocket({ type: "udp4", reuseAddr: false });
  socket.on("message", (datagram) => {
    const at = now();
    const [path, , text] = oscText(datagram);
    if (path === "/client/game/play") onCall(JSON.parse(text).playedCards.length, at);
  });
  await new Promise((done) => socket.bind(7000, address, done));
  const record = { client: address, server: hostAddress, clientName: name, serverName: "Sala de Ana",
    maxPlayers: 8, difficulty: 1, usedSeats: 0, playSet: 0, playedCards: [] };
  for (const path of ["/server/join", "/server/ready"]) {
    socket.send(oscMessage(path, record), 7000, hostAddress);
    await new Promise((r) => setTimeout(r, 200));
  }
  return socket;
}

async function hosted(timeScale, seats = 2) {
  port += 1;
  const host = new Game({ address: ADDRESS, name: "Ana", webPort: port, timeScale });
  const url = await host.hostRoom("Sala de Ana", seats);
  if (!url) throw new Error("the host shows no page address");
  return { host, url, code: url.split("/").pop() };
}

// Seconds of CPU the process used, every thread of it (the scheduler's nanoseconds).
const cpuOf = (pid) => readdirSync(`/proc/${pid}/task`).reduce((sum, task) => {
  try {
    return sum + Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(" ")[0]) / 1e9;
  } catch {
    return sum;  // a thread that ended meanwhile
  }
}, 0);
const rssOf = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) / 1024;
async function cpuOver(pid, seconds) {
  const before = cpuOf(pid);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  return (100 * (cpuOf(pid) - before)) / seconds;
}

async function bareSeats(url, code, count, onCall, names = "Bot") {
  const clients = [];
  const address = url.replace(/^http:\/\//, "").split("/")[0].split(":");
  for (let i = 0; i < count; i++) {
    const c = new BareClient(address[0], Number(address[1]), (text, at) => {
      const m = JSON.parse(text);
      if (m.t === "calls" && onCall) onCall(i, m.calls.length, at);
      if (m.t === "welcome") c.welcomed = true;
    });
    await c.open;
    c.send(JSON.stringify({ t: "hello", room: code, name: `${names}${i}` }));
    clients.push(c);
  }
  return clients;
}

// One room: 7 bare desktop seats (the room of 8 with its host), 8 pages and 4 bare WebSocket
// clients (20 seats, the most a room holds).
async function callLatency(browser) {
  const { host, url, code } = await hosted(8, 8);
  const pageUrl = url.replace(/^http:\/\/[^/:]+/, "http://mesa.lan");
  const phones = [];
  const desktops = [];
  try {
    const wire = {};
    for (let i = 0; i < 7; i++) {
      desktops.push(await bareDesktop(`127.0.74.${10 + i}`, ADDRESS, `Mesa${i}`, (n, at) => { (wire[n] ||= []).push(at); }));
    }
    for (let i = 0; i < 8; i++) {
      const p = await openPhone(browser, pageUrl);
      await takeSeat(p.page, `Tel${i}`);
      await p.page.click("#ready");
      // The moment each call's card is in the DOM and a frame has been drawn after it.
      await p.page.evaluate(() => {
        window.shown = {};
        const called = document.querySelector("#called");
        let count = 0;
        new MutationObserver(() => {
          const n = ++count;
          requestAnimationFrame(() => { window.shown[n] = performance.timeOrigin + performance.now(); });
        }).observe(called, { attributes: true, attributeFilter: ["data-card"] });
      });
      phones.push(p);
    }
    const bare = {};
    const clients = await bareSeats(url, code, 4, (i, n, at) => { (bare[n] ||= []).push(at); });
    for (const c of clients) c.send(JSON.stringify({ t: "ready" }));
    await until(() => phones[0].page.$$eval("#players li .state", (s) => s.length === 20 && s.every((x) => x.textContent === "listo")), "20 ready", 30000);
    await host.ok("press waitRoomButton");
    await until(() => bare[CALLS]?.length === 4 && wire[CALLS]?.length === 7, `${CALLS} calls`, 120000);
    await new Promise((r) => setTimeout(r, 500));
    const pageMs = [], bareMs = [], wireMs = [];
    for (let n = 1; n <= CALLS; n++) {
      const first = Math.min(...bare[n], ...wire[n]);
      for (const t of bare[n]) bareMs.push(t - first);
      for (const t of wire[n]) wireMs.push(t - first);
      for (const p of phones) {
        const t = await p.page.evaluate((k) => window.shown[k], n);
        if (t !== undefined) pageMs.push(t - first);
      }
    }
    for (const c of clients) c.close();
    return { page: pageMs, bare: bareMs, wire: wireMs };
  } finally {
    for (const d of desktops) d.close();
    await Promise.all(phones.map((p) => p.context.close()));
    await host.close();
  }
}

async function idleCpu(browser) {
  const { host, url } = await hosted(1);
  const pageUrl = url.replace(/^http:\/\/[^/:]+/, "http://mesa.lan");
  const phones = [];
  try {
    await new Promise((r) => setTimeout(r, 2000));
    const alone = await cpuOver(host.proc.pid, IDLE_S);
    for (let i = 0; i < 8; i++) {
      const p = await openPhone(browser, pageUrl);
      await takeSeat(p.page, `Tel${i}`);
      phones.push(p);
    }
    await new Promise((r) => setTimeout(r, 2000));
    const withPhones = await cpuOver(host.proc.pid, IDLE_S);
    return { alone, withPhones };
  } finally {
    await Promise.all(phones.map((p) => p.context.close()));
    await host.close();
  }
}

async function memory() {
  const { host, url, code } = await hosted(1);
  let clients = [];
  try {
    await new Promise((r) => setTimeout(r, 1000));
    const alone = rssOf(host.proc.pid);
    clients = await bareSeats(url, code, 200, null);
    await new Promise((r) => setTimeout(r, 2000));
    const seated = (await host.dump("lobby")).waitRoom.count;
    return { alone, with200: rssOf(host.proc.pid), seated };
  } finally {
    for (const c of clients) c.close();
    await host.close();
  }
}

const browser = await openBrowser(ADDRESS);
try {
  const lat = {};
  const keep = (what, xs) => { (lat[what] ||= { median: [], p95: [] }).median.push(median(xs)); lat[what].p95.push(p95(xs)); };
  for (let r = 0; r < RUNS; r++) {
    const { page, bare, wire } = await callLatency(browser);
    keep("page", page); keep("bare", bare); keep("wire", wire);
    console.log(`run ${r + 1}: ${page.length} page screens, ${bare.length} bare WebSocket reads, ${wire.length} desktop datagrams`);
  }
  console.log("a call, ms after the first bare reader of the room had it (median of each run's median; of its p95):");
  for (const [what, label] of [["page", "8 pages' screens"], ["bare", "4 bare WebSocket clients"], ["wire", "7 bare desktop seats (datagrams)"]]) {
    console.log(`  ${label}: median ${fmt(lat[what].median)}; p95 ${fmt(lat[what].p95)}`);
  }
  const cpu = { alone: [], withPhones: [] };
  for (let r = 0; r < RUNS; r++) {
    const c = await idleCpu(browser);
    cpu.alone.push(c.alone); cpu.withPhones.push(c.withPhones);
  }
  const above = cpu.withPhones.map((w, i) => w - cpu.alone[i]);
  console.log(`host CPU in its wait room, % of a core: alone ${fmt(cpu.alone, 3)}; 8 pages idle ${fmt(cpu.withPhones, 3)}; above alone ${fmt(above, 3)}`);
  const mem = { alone: [], with200: [] };
  for (let r = 0; r < RUNS; r++) {
    const m = await memory();
    mem.alone.push(m.alone); mem.with200.push(m.with200);
    console.log(`run ${r + 1}: 200 sockets, the wait room counts ${m.seated}`);
  }
  const grown = mem.with200.map((w, i) => w - mem.alone[i]);
  console.log(`host RSS, MB: alone ${fmt(mem.alone, 1)}; 200 sockets ${fmt(mem.with200, 1)}; grown ${fmt(grown, 1)}`);
} finally {
  await browser.close();
}
