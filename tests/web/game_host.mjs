// The real game as the table's host (or as a desktop copy at the table): build/default/loteria
// --headless, pinned to a loopback address, driven a command a line through its standard input
// as scripts/lan_play.py does.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const BINARY = process.env.LOTERIA_BINARY || join(ROOT, "build", "default", "loteria");
export const TIME_SCALE = 8;
const ANSWER_MS = 30000;

export const haveGame = () => existsSync(BINARY);

export class Game {
  constructor({ address, name, webPort = 0, seed = 7, timeScale = TIME_SCALE }) {
    if (!/^127\.\d+\.\d+\.\d+$/.test(address)) throw new Error(`not a loopback address: ${address}`);
    this.name = name;
    this.dir = mkdtempSync(join(tmpdir(), "loteria-web-"));
    const args = ["--headless", "--ip", address, "--prefs", join(this.dir, "prefs.json"),
      "--seed", String(seed), "--time-scale", String(timeScale)];
    if (webPort) args.push("--web-port", String(webPort));
    this.proc = spawn(BINARY, args, {
      env: { ...process.env, LOTERIA_LOOPBACK_ONLY: "1", SDL_AUDIODRIVER: "dummy" },
      stdio: ["pipe", "pipe", process.env.LOTERIA_WEB_LOG ? "inherit" : "ignore"],
    });
    this.buffer = "";
    this.waiting = [];
    this.proc.stdout.setEncoding("utf8");
    this.proc.stdout.on("data", (chunk) => {
      this.buffer += chunk;
      for (let at = this.buffer.indexOf("\n"); at >= 0; at = this.buffer.indexOf("\n")) {
        const line = this.buffer.slice(0, at);
        this.buffer = this.buffer.slice(at + 1);
        this.waiting.shift()?.(line);
      }
    });
    this.exited = new Promise((done) => this.proc.on("exit", done));
  }

  do(command) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`${this.name}: no answer to ${command}`)), ANSWER_MS);
      this.waiting.push((line) => { clearTimeout(timer); resolve(line); });
      this.proc.stdin.write(command + "\n");
    });
  }

  async ok(command) {
    const answer = await this.do(command);
    if (!answer.startsWith("ok")) throw new Error(`${this.name}: ${command} -> ${answer}`);
    return answer;
  }

  async dump(what) {
    const answer = await this.ok(`dump ${what}`);
    return JSON.parse(answer.slice(3));
  }

  async state() {
    return (await this.ok("state")).slice(3);
  }

  // To the room list, as a player gets there.
  async toRoomList() {
    await this.ok(`type nameInputField ${this.name}`);
    await this.ok("press playButton");
    await this.ok("press friendsButton");
  }

  // Hosts a room of `seats` at the fastest pace; the page's address as the wait room shows it
  // ("" when it shows none).
  async hostRoom(room, seats) {
    await this.toRoomList();
    await this.ok("press createRoomOpenButton");
    await this.ok(`type newRoomName ${room}`);
    for (let i = 2; i < seats; i++) await this.ok("press maxPlayerIncrementButton");
    await this.ok("slide multiPlayerSlider 2");
    await this.ok("press createRoomButton");
    for (let i = 0; i < 40; i++) {
      const lobby = await this.dump("lobby");
      const url = lobby.waitRoom?.webUrl || lobby.webUrl;
      if (url) return url;
      await this.ok("wait 0.25");
    }
    return "";
  }

  // Finds `room` on the list (a scan of its own loopback /24), joins it and gets ready.
  async joinAndReady(room) {
    for (let i = 0; i < 60; i++) {
      const rows = (await this.dump("lobby")).roomList?.rooms || [];
      const row = rows.find((r) => r.name === room && r.join === "open");
      if (row) {
        await this.ok(`press roomJoinButton[${row.row}]`);
        await this.ok("until MP_CLIENT_WAIT_ROOM 60");
        await this.ok("wait 0.5");
        await this.ok("press waitRoomButton");
        return;
      }
      await this.ok("wait 0.5");
    }
    throw new Error(`${this.name}: ${room} never listed`);
  }

  async close() {
    try {
      this.proc.stdin.end();
      const quit = await Promise.race([this.exited.then(() => true), new Promise((r) => setTimeout(r, 10000, false))]);
      if (!quit) this.proc.kill("SIGKILL");
    } finally {
      rmSync(this.dir, { recursive: true, force: true });
    }
  }
}
