// The deck as the page draws it (/cards.json), and a card drawn as the window draws it: the
// pastel with its lighter middle inside an ink frame on cream, the number's tab, the emoji (or a
// medallion with the name's initial where a card has none), and the name below.
import { t } from "./i18n.js";

const INK = [52, 28, 20];
const WHITE = [255, 255, 255];
let deck = new Map();

function mix(x, y, k) {
  return x.map((a, i) => Math.round(a + (y[i] - a) * k));
}

function hex(rgb) {
  return "#" + rgb.map((v) => Math.max(0, Math.min(255, v)).toString(16).padStart(2, "0")).join("");
}

function rgbOf(text) {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(String(text));
  return m ? [1, 2, 3].map((i) => parseInt(m[i], 16)) : null;
}

// A soft colour per card number, going round the colour wheel (the window's own rule).
export function pastelFor(number) {
  const hue = ((number * 137.508) % 360) / 60;
  const x = Math.round(255 * (1 - Math.abs((hue % 2) - 1)));
  const wheel = [[255, x, 0], [x, 255, 0], [0, 255, x], [0, x, 255], [x, 0, 255], [255, 0, x]];
  return hex(mix(wheel[Math.min(5, Math.floor(hue))], WHITE, 0.72));
}

export function pastelLight(pastel) {
  return hex(mix(rgbOf(pastel) || WHITE, WHITE, 0.6));
}

function text(value, fallback) {
  return typeof value === "string" ? value : fallback;
}

// One card of the file, whatever it left out.
function cardOf(raw, index) {
  const id = Number.isInteger(raw.id) ? raw.id : index;
  const number = Number.isInteger(raw.number) ? raw.number : id + 1;
  const colours = Array.isArray(raw.colors) ? raw.colors : [];
  const pastel = [raw.colour, raw.pastel, colours[0]].find((c) => rgbOf(c)) || pastelFor(number);
  const lightGiven = [raw.light, colours[1]].find((c) => rgbOf(c));
  return {
    id, number,
    name: text(raw.name, `${number}`),
    emoji: text(raw.emoji, ""),
    pastel, light: lightGiven || pastelLight(pastel),
  };
}

export async function loadCards() {
  try {
    const answer = await fetch("/cards.json", { cache: "no-store" });
    if (!answer.ok) return false;
    const body = await answer.json();
    const list = Array.isArray(body) ? body : body && Array.isArray(body.cards) ? body.cards : [];
    const loaded = new Map();
    list.forEach((raw, i) => {
      if (raw && typeof raw === "object") {
        const card = cardOf(raw, i);
        loaded.set(card.id, card);
      }
    });
    if (loaded.size === 0) return false;
    deck = loaded;
    return true;
  } catch {
    return false;
  }
}

export function deckSize() {
  return deck.size;
}

export function cardById(id) {
  return deck.get(id) || cardOf({}, id);
}

export function cardName(id) {
  return t(cardById(id).name);
}

function span(className, content) {
  const el = document.createElement("span");
  el.className = className;
  if (content !== undefined) el.textContent = content;
  return el;
}

function initialOf(name) {
  const space = name.indexOf(" ");
  const word = space >= 0 ? name.slice(space + 1) : name;
  return Array.from(word)[0]?.toUpperCase() || "?";
}

// Draws card `id` into `el` (its children replaced).
export function drawCard(el, id) {
  const card = cardById(id);
  el.dataset.card = String(id);
  el.style.setProperty("--pastel", card.pastel);
  el.style.setProperty("--pastel-light", card.light);
  el.style.setProperty("--deep", hex(mix(rgbOf(card.pastel) || WHITE, INK, 0.55)));
  const face = span("face");
  face.append(span("number", String(card.number)));
  if (card.emoji) {
    face.append(span("picture", card.emoji));
  } else {
    face.append(span("picture medallion", initialOf(card.name)));
  }
  el.replaceChildren(face, span("name", cardName(id)));
}
