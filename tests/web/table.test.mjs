// The page against the real game as the table's host (build/default/loteria --headless), with
// a desktop copy of the game at the same table: eight phones and the desktop copy play a room to
// one winner, two claims at once among them; a false claim; a reload and a cut socket mid-game;
// what a screen reader hears; the host closing its room.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { Game, haveGame } from "./game_host.mjs";
import { openBrowser, openPhone, takeSeat, until } from "./browser.mjs";

const HOST = "127.0.72.2";
const DESKTOP = "127.0.72.3";
const PHONES = ["Beto", "Cata", "Dani", "Fede", "Gabi", "Hugo", "Iris", "Juan"];
const WEB_PORT = 17000 + (process.pid % 2000);
// The whole game at the fastest pace and --time-scale 8 is about 20 s; under load, more.
const GAME_MS = 120000;
const DEAL_MS = 30000;
const noGame = !haveGame() && "no game built";
let browser;

before(async () => { if (haveGame()) browser = await openBrowser(HOST); });
after(async () => { await browser?.close(); });

async function hostedRoom(t, seats) {
  const host = new Game({ address: HOST, name: "Ana", webPort: WEB_PORT });
  t.after(() => host.close());
  const webUrl = await host.hostRoom("Sala de Ana", seats);
  assert.match(webUrl, new RegExp(`^http://${HOST.replaceAll(".", "\\.")}:${WEB_PORT}/[A-Z]{4}$`));
  const url = webUrl.replace(/^http:\/\/[^/:]+/, "http://mesa.lan");
  const phones = [];
  t.after(() => Promise.all(phones.map((p) => p.context.close())));
  const phone = async (name) => {
    const p = await openPhone(browser, url);
    phones.push(p);
    await takeSeat(p.page, name);
    await p.page.click("#ready");
    return p;
  };
  return { host, url, phone };
}

// The room as a phone's wait room lists it (every seat, past the host window's eight rows):
// `count` seats, all ready.
async function allReady(page, count) {
  await until(() => page.$$eval("#players li .state", (s) => s.map((x) => x.textContent)).then((states) =>
    states.length === count && states.every((x) => x === "listo")), `${count} ready on a phone`, 30000);
}

const boardOf = (page) => page.$$eval("#board .cell", (c) => c.map((x) => Number(x.dataset.card)));
const beansOf = (page) => page.$$eval("#board .cell", (c) => c.filter((x) => x.dataset.bean === "1").map((x) => Number(x.dataset.cell)));
const fullyCalled = (page) => page.$$eval("#board .cell", (c) => c.length === 16 && c.every((x) => x.classList.contains("called")));
const dealt = (p) => p.page.locator("#board .cell").nth(15).waitFor({ timeout: DEAL_MS });

// Every control on the page's screen has a name (a nameless one shows as a bare role).
async function unnamedControls(page) {
  const tree = await page.locator("body").ariaSnapshot();
  return tree.split("\n").filter((l) => /^\s*- (button|textbox|checkbox|link|combobox)\s*(\[.*\])?:?\s*$/.test(l));
}

test("eight phones and a desktop copy play a room to one winner; a false claim and two claims at once on the way",
  { skip: noGame }, async (t) => {
    // A room of 2, the host and the desktop copy: the phones come on top of its size, and the
    // desktop copy, scanning after they sat down, still finds a seat.
    const { host, phone } = await hostedRoom(t, 2);
    const phones = [];
    for (const name of PHONES) phones.push(await phone(name));
    const desktop = new Game({ address: DESKTOP, name: "Eli", seed: 11 });
    t.after(() => desktop.close());
    await desktop.toRoomList();
    await desktop.joinAndReady("Sala de Ana");
    await allReady(phones[0].page, 10);
    // The room of 2 holds its two desktop seats; the eight phones sit on top of its size.
    assert.equal((await host.dump("lobby")).waitRoom.count, "2 / 2 y 8 en el teléfono");
    await host.ok("press waitRoomButton");
    await Promise.all(phones.map(dealt));
    const boards = await Promise.all(phones.map((p) => boardOf(p.page)));
    assert.equal(new Set(boards.map((b) => b.join())).size, PHONES.length, "a different board each");
    // Beto claims at once: too early, and the game goes on.
    await phones[0].page.locator("#called[data-card]").waitFor({ timeout: DEAL_MS });
    await phones[0].page.click("#claim");
    await phones[0].page.locator("#missing:not([hidden])").waitFor();
    assert.match(await phones[0].page.textContent("#missing"), /^Te faltan \d+: /);
    // Once two boards are fully called, both claim at the same moment.
    const claimants = await until(async () => {
      const full = [];
      for (const p of phones) if (await fullyCalled(p.page)) full.push(p);
      return full.length >= 2 && full.slice(0, 2);
    }, "two boards fully called", GAME_MS);
    await Promise.all(claimants.map((p) => p.page.evaluate(() => document.querySelector("#claim").click())));
    const verdicts = [];
    for (const p of phones) {
      await p.page.locator("#verdict:not([hidden])").waitFor({ timeout: 15000 });
      verdicts.push([await p.page.getAttribute("#verdict", "data-verdict"), await p.page.textContent("#winner")]);
    }
    const winners = verdicts.filter(([v]) => v === "win");
    assert.equal(winners.length, 1, JSON.stringify(verdicts));
    const winner = PHONES[verdicts.findIndex(([v]) => v === "win")];
    assert.ok(claimants.some((p) => phones[PHONES.indexOf(winner)] === p), "a claimant won");
    for (const [v, w] of verdicts) {
      assert.equal(w, winner, "the winner named on every phone");
      assert.ok(v === "win" || v === "lose", v);
    }
    assert.equal(await desktop.do("until ENDGAME 60"), "ok ENDGAME");
    assert.equal((await desktop.dump("losePanel")).shown, true, "the desktop copy's lose panel");
    assert.deepEqual(await unnamedControls(phones[1].page), []);
    for (const p of phones) assert.deepEqual(p.problems, []);
  });

test("a page reloaded mid-game and sockets the host cut come back to their seat, board and beans; every call is announced",
  { skip: noGame }, async (t) => {
    const { host, phone } = await hostedRoom(t, 2);
    const beto = await phone("Beto");
    assert.deepEqual(await unnamedControls(beto.page), [], "the wait room");
    const cata = await phone("Cata");
    await allReady(cata.page, 3);
    await host.ok("press waitRoomButton");
    await Promise.all([beto, cata].map(dealt));
    assert.deepEqual(await unnamedControls(beto.page), [], "the game");
    // Each call reaches the live region under the card's own name.
    for (let k = 0; k < 2; k++) {
      const card = await beto.page.locator("#called[data-card]").getAttribute("data-card", { timeout: DEAL_MS });
      await until(async () => {
        const name = await beto.page.getAttribute("#called", "aria-label");
        return name && (await beto.page.textContent("#announce")) === name;
      }, "the call announced");
      await until(async () => (await beto.page.getAttribute("#called", "data-card")) !== card, "the next call", 15000);
    }
    assert.equal(await beto.page.getAttribute("#announce", "aria-live"), "polite");
    const boards = [await boardOf(beto.page), await boardOf(cata.page)];
    await beto.page.click('#board .cell[data-cell="5"]');
    await cata.page.click('#board .cell[data-cell="0"]');
    await cata.page.click('#board .cell[data-cell="15"]');
    const beans = [[5], [0, 15]];
    // The host keeps a bean once it hears it; then Beto reloads.
    await new Promise((r) => setTimeout(r, 300));
    await beto.page.reload();
    await dealt(beto);
    assert.deepEqual(await boardOf(beto.page), boards[0]);
    await until(async () => (await beansOf(beto.page)).join() === beans[0].join(), "Beto's bean back");
    // The host cuts every socket: both pages see it and come back.
    assert.equal(await host.do("web drop"), "ok");
    for (const [i, p] of [beto, cata].entries()) {
      await p.page.locator("#connection:not([hidden])").waitFor({ state: "attached" }).catch(() => {});
      await p.page.locator("#connection").waitFor({ state: "hidden", timeout: 15000 });
      await dealt(p);
      assert.deepEqual(await boardOf(p.page), boards[i]);
      await until(async () => (await beansOf(p.page)).join() === beans[i].join(), `the beans of ${i} back`);
    }
    const rows = (await host.dump("lobby")).waitRoom?.players;
    assert.ok(!rows || rows.length === 3, "no new seat made");
    for (const p of [beto, cata]) assert.deepEqual(p.problems, []);
  });

test("the host closing its room shows the closed screen", { skip: noGame }, async (t) => {
  const { host, phone } = await hostedRoom(t, 4);
  const { page } = await phone("Beto");
  await allReady(page, 2);
  await host.ok("press waitRoomBackButton");
  await page.locator("#closed:not([hidden])").waitFor({ timeout: 15000 });
  assert.equal(await page.textContent("#closed-why"), "El anfitrión cerró la sala.");
  assert.deepEqual(await unnamedControls(page), []);
});
