// The web table's page on loopback: its bytes (the page's files, the deck and the texts as a
// phone fetches them) and its time to interactive (from the request to the name field ready to
// type, the page's texts and deck loaded), beside a bare one-line page in the same run, each
// the min and median of 3 fresh phones. The page comes from the real game hosting a room
// (build/default/loteria --headless, pinned to loopback). Run by hand: node bench/web_page.mjs
import { createServer } from "node:http";
import { Game } from "../tests/web/game_host.mjs";
import { openBrowser } from "../tests/web/browser.mjs";

const ADDRESS = "127.0.71.9";
const RUNS = 3;

async function bareServer() {
  const server = createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    res.end("<!doctype html><title>bare</title><p>bare</p>");
  });
  await new Promise((done) => server.listen(0, ADDRESS, done));
  return server;
}

async function measure(browser, url, readyMark) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url, { waitUntil: "load" });
  const ms = await page.waitForFunction((mark) => {
    if (mark === null) return performance.getEntriesByType("navigation")[0]?.loadEventEnd || null;
    return performance.getEntriesByName(mark)[0]?.startTime || null;
  }, readyMark, { timeout: 10000, polling: 20 }).then((h) => h.jsonValue());
  // Every answer's body as it came (no compression here), the page's own and each it fetched.
  const bytes = await page.evaluate(() => [...performance.getEntriesByType("navigation"),
    ...performance.getEntriesByType("resource")].reduce((sum, e) => sum + e.encodedBodySize, 0));
  await context.close();
  return { ms, bytes };
}

const stat = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)] };
};

const host = new Game({ address: ADDRESS, name: "Ana", webPort: 17000 + (process.pid % 2000) });
const webUrl = await host.hostRoom("Sala de Ana", 2);
if (!webUrl) throw new Error("the host shows no page address");
const bare = await bareServer();
const browser = await openBrowser(ADDRESS);
try {
  const rows = [
    ["the table's page", webUrl.replace(/^http:\/\/[^/:]+/, "http://mesa.lan"), "table-ready"],
    ["a bare page", `http://mesa.lan:${bare.address().port}/`, null],
  ];
  for (const [what, url, mark] of rows) {
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await measure(browser, url, mark));
    const ms = stat(runs.map((r) => r.ms));
    const kb = stat(runs.map((r) => r.bytes / 1024));
    console.log(`${what.padEnd(18)} ${kb.median.toFixed(1)} KB   interactive in ${ms.min.toFixed(0)} ms min, ${ms.median.toFixed(0)} ms median`);
  }
} finally {
  await browser.close();
  await host.close();
  bare.close();
}
