// The page against the stand-in host (tests/web/stub_host.mjs): its screens, a room played to one
// winner, comebacks, false and simultaneous claims, refusals, the room's end, names shown as
// text, its language and what a screen reader hears.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { StubHost } from "./stub_host.mjs";
import { openBrowser, openPhone, takeSeat, until } from "./browser.mjs";

const ADDRESS = "127.0.71.2";
let browser;

before(async () => { browser = await openBrowser(ADDRESS); });
after(async () => { await browser?.close(); });

async function table(t, options) {
  const host = new StubHost(options);
  const port = await host.listen(ADDRESS);
  t.after(() => host.stop());
  const url = `http://mesa.lan:${port}/${host.code}`;
  const phones = [];
  t.after(() => Promise.all(phones.map((p) => p.context.close())));
  const phone = async (name, options = {}) => {
    const p = await openPhone(browser, options.url || url, options);
    phones.push(p);
    if (name) {
      await takeSeat(p.page, name);
      await p.page.click("#ready");
      await until(() => host.seat(name)?.ready, `${name} ready on the host`);
    }
    return p;
  };
  return { host, url, phone };
}

async function dealt(page) {
  await page.locator("#board .cell").nth(15).waitFor();
  return page.$$eval("#board .cell", (cells) => cells.map((c) => Number(c.dataset.card)));
}

async function beansShown(page) {
  return page.$$eval("#board .cell", (cells) => cells.flatMap((c, i) => (c.dataset.bean === "1" ? [i] : [])));
}

test("a room of three plays to one winner; the others see who won and the winning board", async (t) => {
  const { host, phone } = await table(t);
  const players = [];
  for (const name of ["Beto", "Cata", "Dani"]) players.push(await phone(name));
  await players[0].page.locator("#players li").nth(3).waitFor();
  assert.deepEqual(await players[0].page.$$eval("#players .who", (w) => w.map((x) => x.textContent)),
    ["Ana", "Beto", "Cata", "Dani"]);
  host.start();
  for (const [i, p] of players.entries()) {
    assert.deepEqual(await dealt(p.page), host.seat(["Beto", "Cata", "Dani"][i]).board);
  }
  const cata = host.seat("Cata").board;
  host.call(...cata);
  await players[1].page.locator(`#called[data-card="${cata[15]}"]`).waitFor();
  assert.equal(await players[1].page.textContent("#count"), "16 de 54");
  await players[1].page.click("#claim");
  await players[1].page.locator("#verdict[data-verdict='win']").waitFor();
  for (const p of [players[0], players[2]]) {
    await p.page.locator("#verdict[data-verdict='lose']").waitFor();
    assert.equal(await p.page.textContent("#winner"), "Cata");
    assert.deepEqual(await p.page.$$eval("#winning-board .cell", (c) => c.map((x) => Number(x.dataset.card))), cata);
  }
  for (const p of players) assert.deepEqual(p.problems, []);
});

// Each way a phone loses its socket mid-game, and how it comes back.
const COMEBACKS = [
  { how: "the page is reloaded", drop: async (page) => { await page.reload(); } },
  { how: "the host cuts the socket", drop: async (page, host) => { host.seat("Beto").peer.cut(); } },
];

for (const { how, drop } of COMEBACKS) {
  test(`a phone whose ${how.replace(/^the /, "")} mid-game comes back to its seat, board and beans`, async (t) => {
    const { host, phone } = await table(t);
    const { page, problems } = await phone("Beto");
    host.start();
    const board = await dealt(page);
    host.call(board[2], board[9]);
    await page.locator(`#called[data-card="${board[9]}"]`).waitFor();
    for (const cell of [2, 9]) await page.click(`#board .cell[data-cell="${cell}"]`);
    await until(() => host.seat("Beto").beans.size === 2, "both beans on the host");
    await drop(page, host);
    await until(() => host.seat("Beto").online === false || how.includes("reload"), "the seat held offline");
    await until(async () => (await page.isVisible("#screen-game")) && host.seat("Beto").online, "back online");
    assert.equal(host.seats.length, 1, "no second seat");
    assert.deepEqual(await dealt(page), board);
    await until(async () => (await beansShown(page)).join() === "2,9", "the beans shown again");
    assert.equal(await page.getAttribute("#called", "data-card"), String(board[9]));
    assert.deepEqual(problems, []);
  });
}

test("a bean put on while the socket is down reaches the host once the seat is back", async (t) => {
  const { host, phone } = await table(t);
  const { page } = await phone("Beto");
  host.start();
  await dealt(page);
  // The host goes quiet: the page's comebacks are dropped at the door until it listens again.
  host.deaf = true;
  host.seat("Beto").peer.cut();
  await page.locator("#connection:not([hidden])").waitFor();
  await page.click('#board .cell[data-cell="4"]');
  await new Promise((r) => setTimeout(r, 700));
  assert.equal(host.seat("Beto").beans.has(4), false);
  host.deaf = false;
  await until(() => host.seat("Beto").beans.has(4), "the bean kept on the host");
  await page.locator("#connection[hidden]").waitFor({ state: "attached" });
  assert.deepEqual(await beansShown(page), [4]);
});

test("a claim made too early says what is missing and the game goes on", async (t) => {
  const { host, phone } = await table(t);
  const { page } = await phone("Beto");
  host.start();
  const board = await dealt(page);
  host.call(...board.slice(0, 13));
  await page.locator(`#called[data-card="${board[12]}"]`).waitFor();
  await page.click("#claim");
  await page.locator("#missing:not([hidden])").waitFor();
  const names = await page.$$eval("#board .cell .name", (n) => n.map((x) => x.textContent));
  assert.equal(await page.textContent("#missing"), `Te faltan 3: ${names.slice(13).join(", ")}`);
  assert.equal(await page.isVisible("#screen-game"), true);
  host.call(...board.slice(13));
  await page.locator(`#called[data-card="${board[15]}"]`).waitFor();
  await page.click("#claim");
  await page.locator("#verdict[data-verdict='win']").waitFor();
});

test("two claims at once make one winner, the same on both phones", async (t) => {
  const { host, phone } = await table(t);
  const a = await phone("Beto");
  const b = await phone("Cata");
  host.start();
  await dealt(a.page);
  await dealt(b.page);
  host.call(...host.seat("Beto").board, ...host.seat("Cata").board);
  const last = String(host.calls.at(-1));
  await Promise.all([a, b].map((p) => p.page.locator(`#called[data-card="${last}"]`).waitFor()));
  await Promise.all([a.page.click("#claim"), b.page.click("#claim")]);
  const verdicts = [];
  for (const p of [a, b]) {
    await p.page.locator("#verdict:not([hidden])").waitFor();
    verdicts.push([await p.page.getAttribute("#verdict", "data-verdict"), await p.page.textContent("#winner")]);
  }
  assert.deepEqual(verdicts.map((v) => v[0]).sort(), ["lose", "win"]);
  assert.equal(verdicts[0][1], verdicts[1][1]);
});

for (const [why, said] of [["closed", "El anfitrión cerró la sala."], ["gone", "El anfitrión se fue de la mesa."]]) {
  test(`the room's end (${why}) shows the closed screen and the phone stops coming back`, async (t) => {
    const { host, phone } = await table(t);
    const { page } = await phone("Beto");
    host.start();
    await dealt(page);
    host.close(why);
    await page.locator("#closed:not([hidden])").waitFor();
    assert.equal(await page.textContent("#closed-why"), said);
    const hellos = host.heard.filter((m) => m.t === "hello").length;
    host.seat("Beto").peer?.cut();
    await new Promise((r) => setTimeout(r, 1200));
    assert.equal(host.heard.filter((m) => m.t === "hello").length, hellos, "no hello after the end");
    assert.equal(await page.evaluate(() => Object.keys(localStorage).some((k) => k.startsWith("loteria.seat."))), false);
  });
}

const REFUSALS = [
  { why: "code", said: "No hay ninguna sala con ese código.", setup: async () => {}, path: "/OTRA" },
  { why: "full", said: "La sala está llena.", setup: async (phone) => { await phone("Beto"); }, options: { size: 2 } },
  { why: "playing", said: "La partida ya empezó.", setup: async (phone, host) => { host.start(); } },
];

for (const { why, said, setup, options, path } of REFUSALS) {
  test(`a phone refused a seat (${why}) stays on the name screen and says why`, async (t) => {
    const { host, url, phone } = await table(t, options);
    await setup(phone, host);
    const { page } = await phone(null, { url: path ? url.replace(/\/[^/]+$/, path) : url });
    await page.fill("#name", "Eva");
    await page.click("#join");
    await page.locator("#refused:not([hidden])").waitFor();
    assert.equal(await page.textContent("#refused"), said);
    assert.equal(await page.isVisible("#screen-name"), true);
    assert.equal(await page.isEnabled("#join"), true);
  });
}

test("players' names are shown as text, never as markup", async (t) => {
  const { phone } = await table(t, { host: "<b>Ana</b>", room: "<i>Sala</i>" });
  const odd = "<img src=x onerror=a()>";
  const { page, problems } = await phone(odd);
  await page.locator("#players li").nth(1).waitFor();
  assert.equal(await page.textContent("#host-name"), "<b>Ana</b>");
  assert.equal(await page.textContent("#room-name"), "<i>Sala</i>");
  assert.deepEqual(await page.$$eval("#players .who", (w) => w.map((x) => x.textContent)), ["<b>Ana</b>", odd]);
  assert.equal(await page.locator("main img, main b, main i").count(), 0);
  assert.deepEqual(problems, []);
});

test("the name is remembered, and an empty one is not sent", async (t) => {
  const { host, phone } = await table(t);
  const { page } = await phone(null);
  await page.fill("#name", "  \t ");
  await page.click("#join");
  await page.locator("#refused:not([hidden])").waitFor();
  assert.equal(host.heard.length, 0);
  await takeSeat(page, "Beto");
  await page.reload();
  await page.locator("body[data-ready='1']").waitFor();
  await page.locator("#screen-wait:not([hidden])").waitFor();
  assert.equal(host.seats.length, 1);
  await page.click("#leave");
  await page.locator("#screen-name:not([hidden])").waitFor();
  assert.equal(await page.inputValue("#name"), "Beto");
  await until(() => host.seats.length === 0, "the seat gone on the host");
});

test("an English browser gets the page in English, card names too", async (t) => {
  const { host, phone } = await table(t);
  const { page } = await phone(null, { lang: "en-US" });
  assert.equal(await page.textContent("#join"), "Join the table");
  await takeSeat(page, "Beto");
  assert.equal(await page.textContent("#ready"), "I'm ready");
  await page.click("#ready");
  await until(() => host.seat("Beto")?.ready, "ready");
  host.start();
  const board = await dealt(page);
  host.call(0);
  await page.locator('#called[data-card="0"]').waitFor();
  assert.equal(await page.getAttribute("#called", "aria-label"), "The Rooster");
  assert.equal(board.length, 16);
});

test("every control is named, the board's cells by card and bean, and each call is announced", async (t) => {
  const { host, phone } = await table(t);
  const { page } = await phone(null);
  await page.getByRole("textbox", { name: "Tu nombre" }).fill("Beto");
  await page.getByRole("button", { name: "Entrar a la mesa" }).click();
  await page.getByRole("button", { name: "Estoy listo" }).click();
  await until(() => host.seat("Beto")?.ready, "ready");
  host.start({ countdown: 3 });
  await page.locator("#countdown:not([hidden])").waitFor();
  await until(async () => /^[123]$/.test(await page.textContent("#announce")), "the countdown announced");
  const board = await dealt(page);
  const first = board.indexOf(0) >= 0 ? 0 : board[0];
  host.call(first);
  await page.locator("#countdown").waitFor({ state: "hidden" });
  const name = await page.getAttribute("#called", "aria-label");
  await until(async () => (await page.textContent("#announce")) === name, "the call announced");
  assert.equal(await page.getAttribute("#announce", "aria-live"), "polite");
  const cell = board.indexOf(first);
  const cellName = await page.textContent(`#board .cell[data-cell="${cell}"] .name`);
  await page.getByRole("button", { name: `${cellName}, sin frijol` }).click();
  await page.getByRole("button", { name: `${cellName}, con frijol` }).waitFor();
  assert.equal(await page.getByRole("group", { name: "Tu tabla" }).getByRole("button").count(), 16);
  await page.getByRole("button", { name: "¡Lotería!" }).click();
  await page.locator("#missing:not([hidden])").waitFor();
  assert.equal(await page.getAttribute("#missing", "role"), "status");
  host.call(...board);
  await page.locator(`#called[data-card="${board.at(-1) === first ? board[14] : board.at(-1)}"]`).waitFor();
  await page.getByRole("button", { name: "¡Lotería!" }).click();
  await until(async () => (await page.textContent("#shout")) === "¡Ganaste!", "the verdict announced");
  assert.equal(await page.getAttribute("#shout", "aria-live"), "assertive");
  // Nothing on any screen is a control without a name.
  const unnamed = await page.$$eval("button, input", (els) => els.filter((e) => {
    const label = e.getAttribute("aria-label") || e.textContent.trim() || (e.labels && e.labels.length);
    return !label;
  }).length);
  assert.equal(unnamed, 0);
});

test("a dropped phone tries again after 0.5 s, doubling to 8 s, and at once when shown again", async (t) => {
  const { host, phone } = await table(t);
  const { page } = await phone("Beto");
  // The page's timers run on a clock of the test's own from here on.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 1000);
  host.deaf = true;
  const knocks = host.knocks;
  host.seat("Beto").peer.cut();
  await page.locator("#connection:not([hidden])").waitFor();
  let expected = knocks;
  for (const wait of [500, 1000, 2000, 4000, 8000, 8000]) {
    await page.clock.runFor(wait - 1);
    // Long enough for a try, had the page made one, to reach the host.
    await new Promise((r) => setTimeout(r, 150));
    assert.equal(host.knocks, expected, `no try before ${wait} ms`);
    await page.clock.runFor(1);
    expected += 1;
    await until(() => host.knocks === expected, `a try after ${wait} ms`);
    // The dropped try is seen by the page before the clock moves on.
    await until(() => page.evaluate(() => !document.querySelector("#connection").hidden), "still offline");
    await new Promise((r) => setTimeout(r, 100));
  }
  host.deaf = false;
  await page.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
  await until(() => host.knocks === expected + 1, "a try at once when the page is shown");
  await page.locator("#connection").waitFor({ state: "hidden" });
  assert.equal(host.seats.length, 1);
});
