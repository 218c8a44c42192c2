// The page against the stand-in host: the screens, a room played to one winner, comebacks,
// false and simultaneous claims, the room's end.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { StubHost } from "./stub_host.mjs";
import { openBrowser, openPhone, takeSeat, until } from "./browser.mjs";

const ADDRESS = "127.0.71.2";
let browser;

before(async () => { browser = await openBrowser(ADDRESS); });
after(async () => { await browser?.close(); });

async function table(options) {
  const host = new StubHost(options);
  const port = await host.listen(ADDRESS);
  return { host, url: `http://mesa.lan:${port}/${host.code}` };
}

test("a phone takes a seat, gets ready, plays its board and wins", async (t) => {
  const { host, url } = await table();
  t.after(() => host.stop());
  const { page, context, problems } = await openPhone(browser, url);
  t.after(() => context.close());
  await takeSeat(page, "Beto");
  assert.equal(await page.textContent("#room-name"), "Sala de Ana");
  await page.click("#ready");
  await until(() => host.seat("Beto")?.ready, "Beto ready on the host");
  await page.locator("#ready:disabled").waitFor();
  host.start();
  await page.locator("#board .cell").nth(15).waitFor();
  const board = host.seat("Beto").board;
  const shown = await page.$$eval("#board .cell", (cells) => cells.map((c) => Number(c.dataset.card)));
  assert.deepEqual(shown, board);
  host.call(...board);
  await page.locator(`#called[data-card="${board[15]}"]`).waitFor();
  await page.click("#claim");
  await page.locator("#verdict[data-verdict='win']").waitFor();
  assert.equal(await page.textContent("#winner"), "Beto");
  assert.deepEqual(problems, []);
});
