// Takes the page's screens at two phone sizes and one landscape, in a real browser against the
// stand-in host on loopback, into docs/img/web-SCREEN-SIZE.png. Run by hand:
//   node tests/web/screenshots.mjs
import { mkdirSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { StubHost } from "./stub_host.mjs";
import { openBrowser, openPhone, takeSeat, until } from "./browser.mjs";

const ADDRESS = "127.0.71.5";
const OUT = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "docs", "img");
const SIZES = { "390x844": { width: 390, height: 844 }, "360x640": { width: 360, height: 640 },
  "844x390": { width: 844, height: 390 } };

async function shots(browser, size, viewport) {
  const host = new StubHost({ room: "Sala de Ana", host: "Ana" });
  const port = await host.listen(ADDRESS);
  const url = `http://mesa.lan:${port}/${host.code}`;
  const others = [];
  for (const name of ["Cata", "Dani"]) {
    const p = await openPhone(browser, url);
    await takeSeat(p.page, name);
    others.push(p);
  }
  await others[0].page.click("#ready");
  const { page, context } = await openPhone(browser, url, { viewport });
  const shot = (screen) => page.screenshot({ path: join(OUT, `web-${screen}-${size}.png`) });
  await page.fill("#name", "Beto");
  await shot("name");
  await page.click("#join");
  await page.locator("#players li").nth(3).waitFor();
  await page.click("#ready");
  await until(() => host.seat("Beto")?.ready, "ready");
  others[1].context.close();
  await until(() => host.seat("Dani").online === false, "Dani offline");
  await page.locator("#players .offline").waitFor();
  await shot("wait");
  host.start();
  await page.locator("#board .cell").nth(15).waitFor();
  const board = host.seat("Beto").board;
  host.call(53, board[1], 20, board[6], board[11], 3, board[12]);
  for (const cell of [1, 6, 11, 12]) await page.click(`#board .cell[data-cell="${cell}"]`);
  await page.locator(`#called[data-card="${board[12]}"]`).waitFor();
  await shot("game");
  await page.click("#claim");
  await page.locator("#missing:not([hidden])").waitFor();
  await shot("missing");
  const cata = host.seat("Cata").board;
  host.call(...cata);
  await others[0].page.click("#claim");
  await page.locator("#verdict:not([hidden])").waitFor();
  await shot("lose");
  await others[0].page.locator("#verdict[data-verdict='win']").waitFor();
  await others[0].page.setViewportSize(viewport);
  await others[0].page.screenshot({ path: join(OUT, `web-win-${size}.png`) });
  host.close("closed");
  await page.locator("#closed:not([hidden])").waitFor();
  await shot("closed");
  await context.close();
  for (const p of others) await p.context.close().catch(() => {});
  await host.stop();
}

mkdirSync(OUT, { recursive: true });
const browser = await openBrowser(ADDRESS);
try {
  for (const [size, viewport] of Object.entries(SIZES)) await shots(browser, size, viewport);
} finally {
  await browser.close();
}
console.log(`screens written to ${OUT}`);
