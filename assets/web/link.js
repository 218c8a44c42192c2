// The phone's one socket to the table's host, at /ws. It comes back by itself after a drop: first
// after half a second, each later try waiting twice as long up to 8 s, and at once when the page
// is shown again (a phone waking, or a page back from the browser's cache).
export const FIRST_WAIT_MS = 500;
export const LONGEST_WAIT_MS = 8000;

export class Link {
  constructor({ onOpen, onMessage, onDown }) {
    this.onOpen = onOpen;
    this.onMessage = onMessage;
    this.onDown = onDown;
    this.socket = null;
    this.wanted = false;
    this.wait = FIRST_WAIT_MS;
    this.timer = 0;
    const now = () => this.comeBackNow();
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "visible") now();
    });
    window.addEventListener("pageshow", now);
    window.addEventListener("online", now);
  }

  get open() {
    return this.socket !== null && this.socket.readyState === WebSocket.OPEN;
  }

  start() {
    this.wanted = true;
    this.wait = FIRST_WAIT_MS;
    this.connect();
  }

  // No more comebacks (the room is gone, the seat refused or left).
  stop() {
    this.wanted = false;
    clearTimeout(this.timer);
    const s = this.socket;
    this.socket = null;
    if (s) s.close();
  }

  // The seat is held: the next drop starts the waits from the shortest again.
  settled() {
    this.wait = FIRST_WAIT_MS;
  }

  comeBackNow() {
    if (!this.wanted) return;
    const s = this.socket;
    if (s && (s.readyState === WebSocket.OPEN || s.readyState === WebSocket.CONNECTING)) return;
    clearTimeout(this.timer);
    this.connect();
  }

  connect() {
    clearTimeout(this.timer);
    let socket;
    try {
      socket = new WebSocket(`ws://${location.host}/ws`);
    } catch {
      this.later();
      return;
    }
    this.socket = socket;
    socket.addEventListener("open", () => {
      if (this.socket === socket) this.onOpen();
    });
    socket.addEventListener("message", (event) => {
      if (this.socket !== socket || typeof event.data !== "string") return;
      let message;
      try {
        message = JSON.parse(event.data);
      } catch {
        return;
      }
      if (message && typeof message === "object" && !Array.isArray(message)) this.onMessage(message);
    });
    socket.addEventListener("close", () => {
      if (this.socket !== socket) return;
      this.socket = null;
      if (!this.wanted) return;
      this.onDown();
      this.later();
    });
  }

  later() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.connect(), this.wait);
    this.wait = Math.min(this.wait * 2, LONGEST_WAIT_MS);
  }

  send(message) {
    if (!this.open) return false;
    this.socket.send(JSON.stringify(message));
    return true;
  }
}
