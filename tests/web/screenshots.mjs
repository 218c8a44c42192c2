// Takes the page's screens at two phone sizes and one landscape, in a real browser against the
// real game as the table's host (build/default/loteria --headless on loopback), into
// docs/img/web-SCREEN-SIZE.png. Run by hand:
//   node tests/web/screenshots.mjs
import { mkdirSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { Game } from "./game_host.mjs";
import { openBrowser, openPhone, takeSeat, until } from "./browser.mjs";

const ADDRESS = "127.0.71.5";
const WEB_PORT = 17000 + (process.pid % 2000);
const OUT = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "docs", "img");
const SIZES = { "390x844": { width: 390, height: 844 }, "360x640": { width: 360, height: 640 },
  "844x390": { width: 844, height: 390 } };
const GAME_MS = 120000;

const called = (page) => page.$$eval("#board .cell", (c) => c.filter((x) => x.classList.contains("called")).map((x) => Number(x.dataset.cell)));

async function shots(browser, size, viewport) {
  // Slow enough that a screen holds still for its picture.
  const host = new Game({ address: ADDRESS, name: "Ana", webPort: WEB_PORT, timeScale: 4 });
  try {
    const webUrl = await host.hostRoom("Sala de Ana", 2);
    if (!webUrl) throw new Error("the host shows no page address");
    const url = webUrl.replace(/^http:\/\/[^/:]+/, "http://mesa.lan");
    const others = [];
    for (const name of ["Cata", "Dani"]) {
      const p = await openPhone(browser, url);
      await takeSeat(p.page, name);
      others.push(p);
    }
    const [cata, dani] = others;
    await cata.page.click("#ready");
    const { page, context } = await openPhone(browser, url, { viewport });
    const shot = (screen) => page.screenshot({ path: join(OUT, `web-${screen}-${size}.png`) });
    await page.fill("#name", "Beto");
    await shot("name");
    await page.click("#join");
    await page.locator("#players li").nth(3).waitFor();
    await page.click("#ready");
    await dani.context.close();
    await page.locator("#players .offline").waitFor();
    await until(() => page.$$eval("#players li .state", (s) => s.filter((x) => x.textContent === "listo").length === 3), "three ready");
    await shot("wait");
    await host.ok("press waitRoomButton");
    await page.locator("#board .cell").nth(15).waitFor({ timeout: 30000 });
    // Beans on the cells called, until four of them are.
    const beans = new Set();
    await until(async () => {
      for (const cell of await called(page)) {
        if (!beans.has(cell) && beans.size < 4) {
          beans.add(cell);
          await page.click(`#board .cell[data-cell="${cell}"]`);
        }
      }
      return beans.size >= 4;
    }, "four cells called", GAME_MS);
    await shot("game");
    await page.click("#claim");
    await page.locator("#missing:not([hidden])").waitFor();
    await shot("missing");
    await until(() => cata.page.$$eval("#board .cell", (c) => c.length === 16 && c.every((x) => x.classList.contains("called"))),
      "Cata's board called", GAME_MS);
    await cata.page.click("#claim");
    await page.locator("#verdict:not([hidden])").waitFor();
    await shot("lose");
    await cata.page.locator("#verdict[data-verdict='win']").waitFor();
    await cata.page.setViewportSize(viewport);
    await cata.page.screenshot({ path: join(OUT, `web-win-${size}.png`) });
    // The host leaves its end panel: the room is gone.
    await host.ok("until ENDGAME 30");
    await host.ok("press loseButton");
    await page.locator("#closed:not([hidden])").waitFor();
    await shot("closed");
    await context.close();
    await cata.context.close();
  } finally {
    await host.close();
  }
}

mkdirSync(OUT, { recursive: true });
const browser = await openBrowser(ADDRESS);
try {
  for (const [size, viewport] of Object.entries(SIZES)) await shots(browser, size, viewport);
} finally {
  await browser.close();
}
console.log(`screens written to ${OUT}`);
