// The page against the real game as the table's host (build/default/loteria --headless), with
// a desktop copy of the game at the same table: a room played to one winner, a false claim, a
// reload mid-game, and the host closing its room.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { Game, haveGame } from "./game_host.mjs";
import { openBrowser, openPhone, takeSeat, until } from "./browser.mjs";

const HOST = "127.0.72.2";
const DESKTOP = "127.0.72.3";
// A room seats 8: the host, the desktop copy and six phones.
const PHONES = ["Beto", "Cata", "Dani", "Fede", "Gabi", "Hugo"];
const WEB_PORT = 17000 + (process.pid % 2000);
const GAME_MS = 90000;
let browser;

before(async () => { if (haveGame()) browser = await openBrowser(HOST); });
after(async () => { await browser?.close(); });

async function hostedRoom(t, seats) {
  const host = new Game({ address: HOST, name: "Ana", webPort: WEB_PORT });
  t.after(() => host.close());
  const webUrl = await host.hostRoom("Sala de Ana", seats);
  if (!webUrl) {
    t.skip("this build's host serves no page to phones");
    return null;
  }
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

async function allReady(host, count) {
  await until(async () => {
    const rows = (await host.dump("lobby")).waitRoom?.players || [];
    return rows.length === count && rows.every((r) => r.mark === "ready");
  }, `${count} ready in the host's wait room`, 30000);
}

const boardOf = (page) => page.$$eval("#board .cell", (c) => c.map((x) => Number(x.dataset.card)));

test("six phones and a desktop copy play a room to one winner; a false claim and a reload on the way",
  { skip: !haveGame() && "no game built" }, async (t) => {
    const room = await hostedRoom(t, 8);
    if (!room) return;
    const { host, phone } = room;
    const desktop = new Game({ address: DESKTOP, name: "Eli", seed: 11 });
    t.after(() => desktop.close());
    await desktop.toRoomList();
    await desktop.joinAndReady("Sala de Ana");
    const phones = [];
    for (const name of PHONES) phones.push(await phone(name));
    await allReady(host, 8);
    await host.ok("press waitRoomButton");
    for (const p of phones) await p.page.locator("#board .cell").nth(15).waitFor({ timeout: 30000 });
    const boards = await Promise.all(phones.map((p) => boardOf(p.page)));
    assert.equal(new Set(boards.map((b) => b.join())).size, PHONES.length, "a different board each");
    // Beto claims at once: too early.
    await phones[0].page.locator("#called[data-card]").waitFor({ timeout: 30000 });
    await phones[0].page.click("#claim");
    await phones[0].page.locator("#missing:not([hidden])").waitFor();
    assert.match(await phones[0].page.textContent("#missing"), /^Te faltan \d+: /);
    // Cata puts a bean on and reloads: the same seat, board and bean.
    await phones[1].page.click('#board .cell[data-cell="5"]');
    await new Promise((r) => setTimeout(r, 300));
    await phones[1].page.reload();
    await phones[1].page.locator("#board .cell").nth(15).waitFor();
    assert.deepEqual(await boardOf(phones[1].page), boards[1]);
    await until(() => phones[1].page.$eval('#board .cell[data-cell="5"]', (c) => c.dataset.bean === "1"), "Cata's bean back");
    // Everybody claims once every card of the board has been called.
    await until(async () => {
      for (const p of phones) {
        if (await p.page.isVisible("#verdict")) return true;
        const full = await p.page.$$eval("#board .cell", (c) => c.length === 16 && c.every((x) => x.classList.contains("called")));
        if (full) await p.page.click("#claim");
      }
      return false;
    }, "a verdict", GAME_MS);
    const verdicts = [];
    for (const p of phones) {
      await p.page.locator("#verdict:not([hidden])").waitFor({ timeout: 15000 });
      verdicts.push([await p.page.getAttribute("#verdict", "data-verdict"), await p.page.textContent("#winner")]);
    }
    assert.equal(verdicts.filter(([v]) => v === "win").length, 1, JSON.stringify(verdicts));
    assert.equal(new Set(verdicts.map(([, w]) => w)).size, 1, "one winner named on every phone");
    assert.ok(PHONES.includes(verdicts[0][1]));
    assert.equal(await desktop.do("until ENDGAME 120"), "ok ENDGAME");
    for (const p of phones) assert.deepEqual(p.problems, []);
  });

test("the host closing its room shows the closed screen", { skip: !haveGame() && "no game built" }, async (t) => {
  const room = await hostedRoom(t, 4);
  if (!room) return;
  const { host, phone } = room;
  const { page } = await phone("Beto");
  await allReady(host, 2);
  await host.ok("press waitRoomBackButton");
  await page.locator("#closed:not([hidden])").waitFor({ timeout: 15000 });
  assert.equal(await page.textContent("#closed-why"), "El anfitrión cerró la sala.");
});
