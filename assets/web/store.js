// What the phone keeps between visits, in localStorage: the player's name, and the seat's token
// under the room's id (never in the address), found again from the room's code.
const NAME = "loteria.name";
const codeKey = (code) => `loteria.room.${code}`;
const seatKey = (roomId) => `loteria.seat.${roomId}`;

function get(key) {
  try {
    return localStorage.getItem(key) || "";
  } catch {
    return "";
  }
}

function set(key, value) {
  try {
    if (value === "") localStorage.removeItem(key); else localStorage.setItem(key, value);
  } catch {
    // Storage refused (private mode, full): the page still plays, but forgets on reload.
  }
}

export const name = () => get(NAME);
export const keepName = (value) => set(NAME, value);

export function seatFor(code) {
  const roomId = get(codeKey(code));
  return roomId ? get(seatKey(roomId)) : "";
}

export function keepSeat(code, roomId, seat) {
  const old = get(codeKey(code));
  if (old && old !== roomId) set(seatKey(old), "");
  set(codeKey(code), roomId);
  set(seatKey(roomId), seat);
}

export function forgetSeat(code) {
  const roomId = get(codeKey(code));
  if (roomId) set(seatKey(roomId), "");
  set(codeKey(code), "");
}
