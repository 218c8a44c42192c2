// The page's texts. Each is written in Spanish where it is used, t(text), and looked up in the
// host's /texts.<lang>.json (English when the browser's language is English, Spanish otherwise);
// a text the file lacks is shown as written.
let texts = {};
export let language = "es";

export function chooseLanguage(browserLanguage) {
  return String(browserLanguage || "").toLowerCase().startsWith("en") ? "en" : "es";
}

export async function loadTexts(browserLanguage = navigator.language) {
  language = chooseLanguage(browserLanguage);
  document.documentElement.lang = language;
  try {
    const answer = await fetch(`/texts.${language}.json`, { cache: "no-store" });
    if (!answer.ok) return;
    const body = await answer.json();
    const table = body && typeof body === "object" && body.texts && typeof body.texts === "object"
      ? body.texts : body;
    if (table && typeof table === "object" && !Array.isArray(table)) texts = table;
  } catch {
    // No texts file (or a damaged one): the page stays in Spanish.
  }
}

// The text in the page's language; each %s takes the next argument, in order.
export function t(spanish, ...args) {
  const found = Object.prototype.hasOwnProperty.call(texts, spanish) ? texts[spanish] : null;
  let text = typeof found === "string" && found !== "" ? found : spanish;
  let next = 0;
  text = text.replace(/%s/g, () => (next < args.length ? String(args[next++]) : ""));
  return text;
}

// The texts written in the page itself: data-t holds an element's text, data-t-label its name.
export function translatePage(root = document) {
  for (const el of root.querySelectorAll("[data-t]")) el.textContent = t(el.dataset.t);
  for (const el of root.querySelectorAll("[data-t-label]")) {
    el.setAttribute("aria-label", t(el.dataset.tLabel));
  }
  document.title = t("Lotería");
}
