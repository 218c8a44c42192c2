// The page against the real game as the table's caller (build/default/loteria --headless): the
// caller opens "Tablas en los teléfonos", four phones take seats by name, the round starts, and
// the phones play it to one winner, whom the caller's screen names over the winning board.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { Game, haveGame } from "./game_host.mjs";
import { openBrowser, openPhone, takeSeat, until } from "./browser.mjs";

const CALLER = "127.0.73.2";
const PHONES = ["Beto", "Cata", "Dani", "Fede"];
const WEB_PORT = 19000 + (process.pid % 2000);
const GAME_MS = 90000;
let browser;

before(async () => { if (haveGame()) browser = await openBrowser(CALLER); });
after(async () => { await browser?.close(); });

const boardOf = (page) => page.$$eval("#board .cell", (c) => c.map((x) => Number(x.dataset.card)));

test("the caller seats four phones that play a round to one winner", { skip: !haveGame() && "no game built" },
  async (t) => {
    const caller = new Game({ address: CALLER, name: "Ana", webPort: WEB_PORT });
    t.after(() => caller.close());
    await caller.ok("type nameInputField Ana");
    await caller.ok("press playButton");
    await caller.ok("press callerButton");
    await caller.ok("press callerFasterButton");
    await caller.ok("press callerFasterButton");
    await caller.ok("press callerPhonesButton");
    const shown = (await caller.dump("caller")).phones;
    assert.match(shown.webUrl, new RegExp(`^http://${CALLER.replaceAll(".", "\\.")}:${WEB_PORT}/[A-Z]{4}$`));
    const url = shown.webUrl.replace(/^http:\/\/[^/:]+/, "http://mesa.lan");
    const phones = [];
    t.after(() => Promise.all(phones.map((p) => p.context.close())));
    for (const name of PHONES) {
      const p = await openPhone(browser, url);
      phones.push(p);
      await takeSeat(p.page, name);
    }
    // The caller lists the phones alone, and so does every phone.
    await until(async () => (await caller.dump("caller")).phones.seated.length === PHONES.length,
      "four phones on the caller's panel");
    await until(async () => (await phones[0].page.$$eval("#players li", (l) => l.length)) === PHONES.length,
      "four players on Beto's page");
    assert.equal(await phones[0].page.textContent("#host-name"), "Ana");

    await caller.ok("press callerPhonesStartButton");
    for (const p of phones) await p.page.locator("#board .cell").nth(15).waitFor({ timeout: 30000 });
    const boards = await Promise.all(phones.map((p) => boardOf(p.page)));
    assert.equal(new Set(boards.map((b) => b.join())).size, PHONES.length, "a different board each");

    // Beto claims at the first card: too early, told what is missing; the round goes on.
    await phones[0].page.locator("#called[data-card]").waitFor({ timeout: 30000 });
    await phones[0].page.click("#claim");
    await phones[0].page.locator("#missing:not([hidden])").waitFor();
    assert.match(await phones[0].page.textContent("#missing"), /^Te faltan \d+: /);

    // Each phone claims once every card of its board has been called.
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
    const winner = verdicts[0][1];
    assert.ok(PHONES.includes(winner));
    assert.ok(verdicts.every(([, w]) => w === winner), "one winner named on every phone");
    // The caller's screen names the winner over the winning board, and the round waits.
    const check = await caller.dump("check");
    assert.equal(check.open, true);
    assert.equal(check.verdict, `¡Lotería! Ganó ${winner}`);
    assert.equal((await caller.dump("caller")).held, true);
    for (const p of phones) assert.deepEqual(p.problems, []);
  });
