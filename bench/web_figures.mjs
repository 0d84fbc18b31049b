// Figures of the browser host, each beside a baseline measured in the same
// run: the site's sizes; navigation to the first frame beside a minimal
// page that draws one 640 x 480 canvas frame; the renderer's CPU idle with
// the Clock open and during continuous pointer motion; DOM event to
// presented frame. Run through bench/web_figures.sh.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

import { launch, serve, siteDir } from "../tests/web/harness.mjs";

const ROUNDS = Number(process.env.VELTRIN_BENCH_ROUNDS || 5);
const IDLE_SECONDS = Number(process.env.VELTRIN_BENCH_IDLE_SECONDS || 10);
const MOTION_SECONDS = Number(process.env.VELTRIN_BENCH_MOTION_SECONDS || 5);

// The least page that shows a 640 x 480 canvas frame: one putImageData, and
// (for the motion figures) one more at every pointer move, as a page that
// simply redraws on input would; with ?tick one more every second.
const MINIMAL = `<!doctype html><html><head><meta charset="utf-8"><title>minimal</title>
<link rel="icon" href="data:,"><style>body{margin:0;background:#1e1e1e}
canvas{width:1280px;height:960px;image-rendering:pixelated}</style></head><body>
<canvas id="c" width="640" height="480"></canvas><script>
const c = document.getElementById("c").getContext("2d");
const frame = new ImageData(640, 480);
for (let i = 0; i < frame.data.length; i += 4) { frame.data[i + 2] = 170; frame.data[i + 3] = 255; }
c.putImageData(frame, 0, 0);
window.firstFrame = performance.now();
// ?tick: a new frame every second, as a clock that draws once a second.
if (location.search === "?tick") {
  setInterval(() => { frame.data[0] ^= 255; c.putImageData(frame, 0, 0); }, 1000);
}
document.getElementById("c").addEventListener("pointermove", (e) => {
  frame.data[((e.offsetY >> 1) * 640 + (e.offsetX >> 1)) * 4] ^= 255;
  c.putImageData(frame, 0, 0);
});
</script></body></html>`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const fixed = (value, digits = 1) => value.toFixed(digits);

function sizes() {
  console.log("## Sizes (bytes)");
  console.log("| file | raw | gzip -9 |");
  console.log("|---|---|---|");
  for (const name of ["veltrin.wasm", "veltrin.js", "veltrin-page.js", "index.html", "style.css", "sw.js"]) {
    const data = fs.readFileSync(path.join(siteDir, name));
    console.log(`| ${name} | ${data.length} | ${zlib.gzipSync(data, { level: 9 }).length} |`);
  }
}

// The renderer's CPU seconds, from the browser's process list.
async function rendererSeconds(browserSession) {
  const { processInfo } = await browserSession.send("SystemInfo.getProcessInfo");
  return processInfo.filter((p) => p.type === "renderer").reduce((sum, p) => sum + p.cpuTime, 0);
}

async function main() {
  sizes();
  const server = await serve(siteDir, { "minimal.html": MINIMAL });
  const browser = await launch();
  const browserSession = await browser.newBrowserCDPSession();
  const desktopUrl = server.url;
  const minimalUrl = server.url + "minimal.html";

  // One page in a context of its own, so only its renderer runs.
  const open = async (url) => {
    const context = await browser.newContext({ viewport: { width: 1300, height: 1100 } });
    const page = await context.newPage();
    await page.goto(url);
    return { context, page };
  };

  try {
    console.log("\n## Navigation to the first frame (ms, median of " + ROUNDS + ")");
    const first = { desktop: [], minimal: [] };
    for (let round = 0; round < ROUNDS; ++round) {
      for (const [name, url] of [["desktop", desktopUrl], ["minimal", minimalUrl]]) {
        const { context, page } = await open(url);
        first[name].push(await page.evaluate(() =>
          window.Veltrin ? Veltrin.ready.then(() => performance.now()) : window.firstFrame));
        await context.close();
      }
    }
    const firstDesktop = median(first.desktop);
    const firstMinimal = median(first.minimal);
    console.log(`desktop ${fixed(firstDesktop)}, minimal page ${fixed(firstMinimal)}, ` +
      `ratio ${fixed(firstDesktop / firstMinimal, 2)}`);

    console.log(`\n## Renderer CPU idle over ${IDLE_SECONDS} s (% of a core)`);
    const idle = {};
    for (const [name, url] of [["desktop, Clock open", desktopUrl], ["minimal page", minimalUrl],
      ["minimal page, a new frame every second", minimalUrl + "?tick"]]) {
      const { context, page } = await open(url);
      if (name.startsWith("desktop")) {
        await page.evaluate(() => Veltrin.ready);
        await page.evaluate(() =>
          Veltrin.runScript("pointer 520 25\npointer 520 25 left\npointer 300 300\nrun 100\n"));
      }
      await page.waitForTimeout(1000);
      const before = await rendererSeconds(browserSession);
      await page.waitForTimeout(IDLE_SECONDS * 1000);
      idle[name] = ((await rendererSeconds(browserSession)) - before) / IDLE_SECONDS * 100;
      await context.close();
    }
    for (const [name, value] of Object.entries(idle)) console.log(`${name}: ${fixed(value, 2)} %`);

    console.log(`\n## Renderer CPU during pointer motion over ${MOTION_SECONDS} s, ` +
      "moves as fast as the page takes them (% of a core)");
    const motion = {};
    for (const [name, url] of [["desktop", desktopUrl], ["minimal page, redraw per move", minimalUrl]]) {
      const { context, page } = await open(url);
      if (name === "desktop") await page.evaluate(() => Veltrin.ready);
      const session = await context.newCDPSession(page);
      const before = await rendererSeconds(browserSession);
      const end = Date.now() + MOTION_SECONDS * 1000;
      let step = 0;
      while (Date.now() < end) {
        const t = step++ / 40;
        await session.send("Input.dispatchMouseEvent", {
          type: "mouseMoved", x: 650 + 300 * Math.cos(t), y: 500 + 200 * Math.sin(t),
        });
        await new Promise((resolve) => setTimeout(resolve, 8));
      }
      motion[name] = { cpu: ((await rendererSeconds(browserSession)) - before) / MOTION_SECONDS * 100, moves: step };
      await context.close();
    }
    for (const [name, value] of Object.entries(motion)) {
      console.log(`${name}: ${fixed(value.cpu, 1)} % (${value.moves} moves)`);
    }

    console.log("\n## DOM event to presented frame (ms, medians of 60 moves 50 ms apart)");
    console.log("| page | event to canvas update | handler to canvas update | event to the frame showing it |");
    console.log("|---|---|---|---|");
    let refresh = 0;
    for (const [name, url] of [["desktop", desktopUrl], ["minimal page, redraw per move", minimalUrl]]) {
      const context = await browser.newContext({ viewport: { width: 1300, height: 1100 } });
      // Times each pointer move (its event time and when a handler first
      // saw it), the first canvas update after it, and the animation frame
      // that shows that update.
      await context.addInitScript(() => {
        window.latency = [];
        let pending = null;
        window.addEventListener("pointermove", (e) => {
          if (pending === null) pending = { event: e.timeStamp, handled: performance.now() };
        }, true);
        const put = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (...args) {
          put.apply(this, args);
          if (pending === null) return;
          const start = pending;
          const drawn = performance.now();
          pending = null;
          requestAnimationFrame((shown) =>
            window.latency.push([drawn - start.event, drawn - start.handled, Math.max(shown, drawn) - start.event]));
        };
      });
      const page = await context.newPage();
      await page.goto(url);
      if (name === "desktop") await page.evaluate(() => Veltrin.ready);
      const session = await context.newCDPSession(page);
      await page.waitForTimeout(200);
      await page.evaluate(() => { window.latency = []; });
      for (let i = 0; i < 60; ++i) {
        await session.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: 300 + 7 * i, y: 400 + 3 * (i % 5) });
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      const samples = await page.evaluate(() => window.latency);
      const column = (k) => fixed(median(samples.map((sample) => sample[k])), 2);
      console.log(`| ${name} | ${column(0)} | ${column(1)} | ${column(2)} |`);
      refresh = await page.evaluate(() => new Promise((resolve) => {
        const times = [];
        const tick = (t) => {
          times.push(t);
          if (times.length < 31) requestAnimationFrame(tick);
          else resolve((times[30] - times[0]) / 30);
        };
        requestAnimationFrame(tick);
      }));
      await context.close();
    }
    console.log(`One refresh: ${fixed(refresh, 2)} ms`);
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();
