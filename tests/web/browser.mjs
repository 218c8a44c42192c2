// Phones in a real browser: Debian's Chromium, headless, through playwright-core. The table is
// reached as http://mesa.lan:PORT/CODE with mesa.lan mapped to a loopback address (a plain name,
// so the page is not a secure context, as on a real Wi-Fi), each phone in its own context (its
// own localStorage, and so its own seat).
import { chromium } from "playwright-core";

export const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
// Every wait of the tests is bounded: a page that never shows what it should fails in this time.
export const WAIT_MS = 10000;

export const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };

export async function openBrowser(address) {
  if (!/^127\.\d+\.\d+\.\d+$/.test(address)) throw new Error(`not a loopback address: ${address}`);
  // playwright gives each launch a fresh profile of its own, removed on close.
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: false,
    args: ["--headless=new", "--no-sandbox", `--host-resolver-rules=MAP mesa.lan ${address}`,
      "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--disable-default-apps",
      "--disable-domain-reliability", "--disable-features=OptimizationHints,MediaRouter,Translate",
      "--no-pings", "--dns-prefetch-disable"],
  });
  return browser;
}

// A phone with its page open at the table; `lang` is the browser's language.
export async function openPhone(browser, url, { lang = "es-MX", viewport } = {}) {
  const context = await browser.newContext({ ...PHONE, ...(viewport ? { viewport } : {}), locale: lang });
  context.setDefaultTimeout(WAIT_MS);
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  // A browser asks for /favicon.ico by itself; every other file the page asks for is there.
  page.on("response", (r) => {
    if (r.status() >= 400 && !r.url().endsWith("/favicon.ico")) problems.push(`${r.status()} ${r.url()}`);
  });
  page.on("console", (m) => {
    if (m.type() === "error" && !m.text().startsWith("Failed to load resource")) problems.push(m.text());
  });
  await page.goto(url);
  await page.locator("body[data-ready='1']").waitFor();
  return { context, page, problems };
}

export async function takeSeat(page, name) {
  await page.fill("#name", name);
  await page.click("#join");
  await page.locator("#screen-wait:not([hidden])").waitFor();
}

// Polls `test` on a timer until it holds, for at most WAIT_MS.
export async function until(test, what, ms = WAIT_MS) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`still not: ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
