// The web table's page: a phone takes a seat at the table's room, gets ready, plays its board and
// claims, all through the messages of docs/web-table.md. Everything the screen shows is rebuilt
// from the host's messages, so a phone that comes back (a reload, a new socket) shows the same.
import { t, loadTexts, translatePage } from "./i18n.js";
import { loadCards, drawCard, cardName, deckSize } from "./cards.js";
import { Link } from "./link.js";
import * as store from "./store.js";

const $ = (id) => document.getElementById(id);
const code = decodeURIComponent(location.pathname.replace(/^\/+/, "").split("/")[0] || "");

const table = {
  seated: false, roomId: "", room: "", host: "", name: "", phase: "",
  players: [], board: null, beans: new Set(), calls: [], stop: null, closed: "",
  countdown: 0, pattern: "", score: [],
};
// Beans put on or taken off while the socket was down: sent once the seat is back.
const pending = new Map();
let countdownTimer = 0;
let refusedWhy = "";

const link = new Link({
  onOpen: () => {
    const hello = { t: "hello", room: code, name: store.name() };
    const seat = store.seatFor(code);
    if (seat) hello.seat = seat;
    link.send(hello);
  },
  onMessage: (m) => (handlers[m.t] || (() => {}))(m),
  onDown: () => show(),
});

// ---- what the host says ----

const handlers = {
  welcome(m) {
    if (typeof m.seat !== "string") return;
    store.keepSeat(code, String(m.roomId ?? code), m.seat);
    Object.assign(table, {
      seated: true, roomId: String(m.roomId ?? ""), room: text(m.room), host: text(m.host),
      name: text(m.name) || store.name(), phase: text(m.phase), players: [], board: null,
      calls: [], stop: null, closed: "", pattern: "", score: [],
    });
    table.beans = new Set();
    refusedWhy = "";
    link.settled();
    stopCountdown();
    show();
  },
  refused(m) {
    refusedWhy = text(m.why) || "code";
    store.forgetSeat(code);
    table.seated = false;
    link.stop();
    show();
  },
  players(m) {
    if (!Array.isArray(m.players)) return;
    table.players = m.players.filter((p) => p && typeof p === "object").map((p) => ({
      name: text(p.name), ready: p.ready === true, online: p.online !== false, web: p.web === true,
    }));
    showPlayers();
  },
  start(m) {
    if (!Array.isArray(m.cards) || m.cards.length !== 16 || !m.cards.every(Number.isInteger)) return;
    Object.assign(table, { board: m.cards, calls: [], stop: null, phase: "play",
      pattern: typeof m.patternName === "string" ? m.patternName : "" });
    table.beans = new Set();
    $("missing").hidden = true;
    buildBoard();
    show();
    startCountdown(Number.isFinite(m.countdown) ? Math.max(0, Math.min(10, Math.round(m.countdown))) : 3);
  },
  calls(m) {
    if (!Array.isArray(m.calls) || !m.calls.every(Number.isInteger)) return;
    const fresh = m.calls.length > table.calls.length;
    table.calls = m.calls;
    if (m.calls.length > 0) stopCountdown();
    showCalled(fresh);
  },
  beans(m) {
    if (!Array.isArray(m.cells)) return;
    table.beans = new Set(m.cells.filter((c) => Number.isInteger(c) && c >= 0 && c < 16));
    for (const [cell, on] of pending) {
      if (on) table.beans.add(cell); else table.beans.delete(cell);
      link.send({ t: "bean", cell, on });
    }
    pending.clear();
    showBeans();
  },
  missing(m) {
    if (!Array.isArray(m.cards)) return;
    const names = m.cards.filter(Number.isInteger).map(cardName);
    const note = $("missing");
    note.textContent = t("Te faltan %s: %s", names.length, names.join(", "));
    note.hidden = false;
    announce(note.textContent);
  },
  stop(m) {
    table.stop = {
      winner: typeof m.winner === "string" ? m.winner : null, you: m.you === true,
      board: Array.isArray(m.board) && m.board.length === 16 && m.board.every(Number.isInteger) ? m.board : null,
      after: Number.isInteger(m.after) ? m.after : table.calls.length,
    };
    table.phase = "over";
    stopCountdown();
    showVerdict();
    show();
  },
  // The room plays another game: back to the wait room, not ready, with the score.
  again(m) {
    const score = Array.isArray(m.score) ? m.score : [];
    table.score = score.filter((s) => s && typeof s === "object" && Number.isInteger(s.wins) && s.wins > 0)
      .map((s) => ({ name: text(s.name), wins: s.wins }));
    Object.assign(table, { board: null, calls: [], stop: null, phase: "wait", pattern: "" });
    table.beans = new Set();
    pending.clear();
    $("missing").hidden = true;
    stopCountdown();
    show();
  },
  closed(m) {
    table.closed = text(m.why) || "closed";
    store.forgetSeat(code);
    link.stop();
    stopCountdown();
    show();
  },
};

function text(value) {
  return typeof value === "string" ? value : "";
}

// ---- the screens ----

function screenNow() {
  if (table.closed) return "closed";
  if (!table.seated) return "screen-name";
  if (table.stop) return "verdict";
  if (table.board) return "screen-game";
  return "screen-wait";
}

function show() {
  const now = screenNow();
  document.body.dataset.screen = now;
  for (const id of ["screen-name", "screen-wait", "screen-game", "verdict", "closed"]) {
    $(id).hidden = id !== now;
  }
  $("connection").hidden = !(table.seated && !table.closed && !link.open);
  const busy = link.wanted && !table.seated;
  $("join").disabled = busy;
  $("refused").hidden = refusedWhy === "";
  $("refused").textContent = refusedText(refusedWhy);
  if (now === "screen-wait") showWait();
  if (now === "closed") {
    $("closed-why").textContent =
      table.closed === "gone" ? t("El anfitrión se fue de la mesa.") : t("El anfitrión cerró la sala.");
    announce(t("La sala se cerró"), true);
  }
}

function refusedText(why) {
  switch (why) {
    case "": return "";
    case "full": return t("La sala está llena.");
    case "playing": return t("La partida ya empezó.");
    case "name": return t("Ese nombre no sirve: escribe otro.");
    default: return t("No hay ninguna sala con ese código.");
  }
}

function showWait() {
  $("room-name").textContent = table.room || t("Lotería");
  $("host-name").textContent = table.host;
  const score = table.score.map((s) => `${s.name} ${s.wins}`).join(", ");
  $("score").textContent = score;
  $("score").hidden = score === "";
  showPlayers();
}

function showPlayers() {
  const list = $("players");
  const rows = table.players.map((p) => {
    const li = document.createElement("li");
    li.className = p.ready ? "ready" : "waiting";
    const mark = document.createElement("span");
    mark.className = "mark";
    mark.setAttribute("aria-hidden", "true");
    mark.textContent = p.ready ? "✓" : "⏳";
    const name = document.createElement("span");
    name.className = "who";
    name.textContent = p.name;
    const state = document.createElement("span");
    state.className = "state";
    state.textContent = p.ready ? t("listo") : t("esperando");
    li.append(mark, name, state);
    if (!p.online) {
      const off = document.createElement("span");
      off.className = "offline";
      off.textContent = t("sin conexión");
      li.append(off);
    }
    return li;
  });
  list.replaceChildren(...rows);
  const me = table.players.find((p) => p.name === table.name);
  const ready = me ? me.ready : false;
  $("ready").disabled = ready;
  $("ready").textContent = ready ? t("¡Listo!") : t("Estoy listo");
  $("ready-note").hidden = !ready;
}

function buildBoard() {
  const cells = table.board.map((id, i) => {
    const cell = document.createElement("button");
    cell.type = "button";
    cell.className = "cell card";
    cell.dataset.cell = String(i);
    drawCard(cell, id);
    const bean = document.createElement("span");
    bean.className = "bean";
    bean.setAttribute("aria-hidden", "true");
    cell.append(bean);
    cell.addEventListener("click", () => toggleBean(i));
    return cell;
  });
  $("board").replaceChildren(...cells);
  showBeans();
  showCalled(false);
  $("pattern").textContent = table.pattern ? t(table.pattern) : "";
}

function showBeans() {
  for (const cell of $("board").querySelectorAll(".cell")) {
    const i = Number(cell.dataset.cell);
    const on = table.beans.has(i);
    if (on) cell.dataset.bean = "1"; else delete cell.dataset.bean;
    cell.setAttribute("aria-label", `${cardName(table.board[i])}, ${on ? t("con frijol") : t("sin frijol")}`);
  }
}

function toggleBean(i) {
  if (!table.board || table.stop) return;
  const on = !table.beans.has(i);
  if (on) table.beans.add(i); else table.beans.delete(i);
  $("missing").hidden = true;
  if (!link.send({ t: "bean", cell: i, on })) pending.set(i, on);
  showBeans();
}

function showCalled(fresh) {
  const called = $("called");
  const last = table.calls[table.calls.length - 1];
  if (last === undefined) {
    called.replaceChildren();
    delete called.dataset.card;
    called.setAttribute("aria-label", t("Todavía no sale ninguna carta"));
    $("count").textContent = "";
    return;
  }
  drawCard(called, last);
  const name = cardName(last);
  called.setAttribute("aria-label", name);
  $("count").textContent = t("%s de %s", table.calls.length, deckSize() || 54);
  for (const cell of $("board").querySelectorAll(".cell")) {
    cell.classList.toggle("called", table.calls.includes(table.board[Number(cell.dataset.cell)]));
  }
  if (fresh) announce(name);
}

function showVerdict() {
  const v = table.stop;
  const box = $("verdict");
  box.dataset.verdict = v.you ? "win" : "lose";
  $("verdict-title").textContent = v.you ? t("¡Ganaste!") : v.winner ? t("¡Ay, no!") : t("Nadie ganó");
  $("winner").textContent = v.winner ?? "";
  $("winner-label").hidden = v.winner === null;
  $("winner").hidden = v.winner === null;
  $("after").textContent = v.winner !== null ? t("en %s cartas", v.after) : "";
  const cells = (v.board || []).map((id) => {
    const cell = document.createElement("span");
    cell.className = "cell card";
    drawCard(cell, id);
    const name = cardName(id);
    const called = table.calls.includes(id);
    cell.classList.toggle("called", called);
    cell.setAttribute("role", "img");
    cell.setAttribute("aria-label", called ? `${name}, ${t("cantada")}` : name);
    return cell;
  });
  $("winning-board").replaceChildren(...cells);
  $("winning-board").hidden = cells.length === 0;
  const said = v.you ? t("¡Ganaste!") : v.winner ? t("Ganó %s", v.winner) : t("Nadie ganó");
  announce(said, true);
}

// ---- the countdown before the first card ----

function startCountdown(seconds) {
  stopCountdown();
  if (seconds <= 0 || table.calls.length > 0) return;
  let left = seconds;
  const tick = () => {
    if (left <= 0) {
      stopCountdown();
      return;
    }
    $("countdown").textContent = String(left);
    $("countdown").hidden = false;
    announce(String(left));
    left -= 1;
    countdownTimer = setTimeout(tick, 1000);
  };
  tick();
}

function stopCountdown() {
  clearTimeout(countdownTimer);
  countdownTimer = 0;
  $("countdown").hidden = true;
}

// The live regions: polite for the calls and the countdown, assertive for the verdict and the
// room's end. The text is set a moment after clearing, so the same text is said again.
function announce(said, loud = false) {
  const region = $(loud ? "shout" : "announce");
  region.textContent = "";
  setTimeout(() => { region.textContent = said; }, 50);
}

// ---- the player's own controls ----

function cleanName(raw) {
  // eslint-disable-next-line no-control-regex
  return Array.from(String(raw).replace(/[\u0000-\u001f\u007f-\u009f]/g, "").trim()).slice(0, 24).join("");
}

function join(event) {
  event.preventDefault();
  const name = cleanName($("name").value);
  $("name").value = name;
  if (name === "") {
    refusedWhy = "";
    $("refused").textContent = t("Escribe tu nombre.");
    $("refused").hidden = false;
    $("name").focus();
    return;
  }
  store.keepName(name);
  refusedWhy = "";
  link.start();
  show();
}

function bindControls() {
  $("name-form").addEventListener("submit", join);
  $("ready").addEventListener("click", () => {
    link.send({ t: "ready" });
  });
  $("claim").addEventListener("click", () => {
    $("missing").hidden = true;
    link.send({ t: "claim" });
  });
  $("leave").addEventListener("click", () => {
    link.send({ t: "leave" });
    store.forgetSeat(code);
    link.stop();
    table.seated = false;
    show();
  });
}

async function main() {
  bindControls();
  $("name").value = store.name();
  await Promise.all([loadTexts(), loadCards()]);
  translatePage();
  show();
  // A phone that holds a seat here goes straight back to it.
  if (store.seatFor(code) && store.name()) link.start();
  document.body.dataset.ready = "1";
  performance.mark("table-ready");
}

main();
