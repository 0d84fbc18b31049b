// What the browser tests share: the built site served on 127.0.0.1, Debian's
// Chromium driven by Playwright, and veltrin-replay's shots of a script read
// back as colour indices for exact comparison.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";
import pngjs from "pngjs";

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, "../..");
export const siteDir = process.env.VELTRIN_SITE_DIR || path.join(sourceDir, "build-web/site");
export const replayTool =
  process.env.VELTRIN_REPLAY || path.join(sourceDir, "build/veltrin-replay");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
};

// Serves dir on a free port of 127.0.0.1, and files given by name (extra:
// their text, or a function giving it at each request).
export async function serve(dir, extra = {}) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    let name = decodeURIComponent(url.pathname).replace(/^\/+/, "") || "index.html";
    if (extra[name] !== undefined) {
      response.writeHead(200, { "Content-Type": TYPES[path.extname(name)] || "text/plain" });
      response.end(typeof extra[name] === "function" ? extra[name]() : extra[name]);
      return;
    }
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const sockets = new Set();
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    port: server.address().port,
    close: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(resolve);
      }),
  };
}

export function launch() {
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return chromium.launch({
    executablePath: process.env.VELTRIN_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args,
  });
}

// For the tests of a file: the built site served and the browser launched
// before them, both closed after them.
export function siteAndBrowser() {
  const shared = {};
  before(async () => {
    shared.server = await serve(siteDir);
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// A page with the desktop started, its console errors collected.
export async function openDesktop(browser, url, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport || { width: 1300, height: 1100 },
    deviceScaleFactor: options.deviceScaleFactor || 1,
    isMobile: options.isMobile || false,
    hasTouch: options.hasTouch || false,
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  await page.goto(url);
  await page.evaluate(() => Veltrin.ready);
  return { context, page, errors };
}

// Moves the real mouse to the middle of the screen pixel (x, y), y up.
export async function pointAt(page, x, y, steps = 1) {
  const box = await page.evaluate(() => {
    const element = document.getElementById("screen-box");
    const r = element.getBoundingClientRect();
    const [w, h] = element.dataset.screen.split(" ").map(Number);
    return { left: r.left, top: r.top, across: w / devicePixelRatio / 640, down: h / devicePixelRatio / 480 };
  });
  await page.mouse.move(box.left + (x + 0.5) * box.across, box.top + (480 - y + 0.5) * box.down,
    { steps });
}

// Lets the program take what was queued and work through it.
export const settle = (page) => page.evaluate(() => Veltrin.runScript("run 3000"));

// The page's screen as colour indices.
export const screenOf = (page) => page.evaluate(() => Array.from(Veltrin.screen()));

// Runs the replay tool on script; returns its shots as colour indices (by
// name) and its console text.
export function replay(script) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "veltrin-web-"));
  try {
    const scriptFile = path.join(dir, "script.txt");
    fs.writeFileSync(scriptFile, script);
    execFileSync(replayTool, [scriptFile, path.join(dir, "out")], { stdio: "pipe" });
    const shots = {};
    for (const file of fs.readdirSync(path.join(dir, "out"))) {
      if (!file.endsWith(".png")) continue;
      shots[file.slice(0, -4)] = indicesOf(fs.readFileSync(path.join(dir, "out", file)));
    }
    const consoleText = fs.readFileSync(path.join(dir, "out", "console.txt"), "latin1");
    return { shots, console: consoleText };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// An indexed PNG's pixels as colour indices, through its palette.
function indicesOf(buffer) {
  const png = pngjs.PNG.sync.read(buffer);
  if (png.width !== 640 || png.height !== 480) throw new Error("not a 640 x 480 shot");
  const palette = png.palette;
  if (!palette) throw new Error("shot without a palette");
  const index = new Map(palette.map((c, i) => [(c[0] << 16) | (c[1] << 8) | c[2], i]));
  const out = new Uint8Array(640 * 480);
  for (let i = 0; i < out.length; ++i) {
    const d = png.data;
    const key = (d[4 * i] << 16) | (d[4 * i + 1] << 8) | d[4 * i + 2];
    out[i] = index.get(key);
  }
  return out;
}

// Where two screens first differ, as text, or null when they are equal.
// On a difference both pictures and their difference are written beside
// the test's output for a look.
export function difference(actual, expected, name) {
  const a = Uint8Array.from(actual);
  let first = -1;
  let count = 0;
  for (let i = 0; i < expected.length; ++i) {
    if (a[i] !== expected[i]) {
      if (first < 0) first = i;
      ++count;
    }
  }
  if (first < 0) return null;
  const out = path.join(sourceDir, "build-web/test-output");
  fs.mkdirSync(out, { recursive: true });
  const write = (file, pick) => {
    const png = new pngjs.PNG({ width: 640, height: 480 });
    for (let i = 0; i < 640 * 480; ++i) {
      const [r, g, b] = pick(i);
      png.data.set([r, g, b, 255], 4 * i);
    }
    fs.writeFileSync(path.join(out, file), pngjs.PNG.sync.write(png));
  };
  const grey = (v) => [v * 16, v * 16, v * 16];
  write(`${name}-actual.png`, (i) => grey(a[i]));
  write(`${name}-expected.png`, (i) => grey(expected[i]));
  write(`${name}-difference.png`, (i) => (a[i] !== expected[i] ? [255, 0, 0] : grey(expected[i] >> 1)));
  return `${name}: ${count} pixels differ, the first at column ${first % 640}, row ${Math.floor(first / 640)} ` +
    `(page ${a[first]}, replay ${expected[first]}); pictures in ${out}`;
}

// Fails with where two screens first differ (see difference).
export function assertSame(actual, expected, name) {
  const found = difference(actual, expected, name);
  assert.equal(found, null, found ?? "");
}

// Chooses the scale ("whole" or "fit") as a user does, under More when the
// page is narrow.
export async function chooseScale(page, mode) {
  if (!(await page.isVisible("#scale-mode"))) await page.click("#more");
  await page.selectOption("#scale-mode", mode);
}
