// Figures of the browser host, each beside its baseline, measured in one run
// in interleaved rounds (desktop, baseline, desktop, ...) and given as
// medians with their ratio:
//   - sizes: veltrin.wasm and the scripts, gzip -9;
//   - navigation to the first frame on the canvas, beside a page that loads
//     a tiny wasm module and draws one 640 x 480 frame;
//   - CPU idle with the Clock open, beside the same page redrawing its
//     canvas once a second;
//   - CPU during continuous pointer motion, beside the same page redrawing
//     its canvas on every move;
//   - DOM event to presented frame.
// CPU is that of every process of the browser (renderer, GPU, browser,
// utilities) while only the page measured is open. The baseline page is
// bench/web_baseline.html with bench/web_baseline.c built to wasm. Run
// through bench/web_figures.sh.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

import { launch, serve, siteDir } from "../tests/web/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const number = (name, fallback) => Number(process.env[name] || fallback);
const FIRST_ROUNDS = number("VELTRIN_BENCH_ROUNDS", 11);
const IDLE_ROUNDS = number("VELTRIN_BENCH_IDLE_ROUNDS", 2);
const IDLE_SECONDS = number("VELTRIN_BENCH_IDLE_SECONDS", 30);
const IDLE_WARM_SECONDS = number("VELTRIN_BENCH_IDLE_WARM_SECONDS", 5);
const MOTION_ROUNDS = number("VELTRIN_BENCH_MOTION_ROUNDS", 3);
const MOTION_SECONDS = number("VELTRIN_BENCH_MOTION_SECONDS", 5);
const baselineWasm = process.env.VELTRIN_BASELINE_WASM ||
  path.join(here, "../build-web/bench/web_baseline.wasm");

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const fixed = (value, digits = 1) => value.toFixed(digits);
const gzipped = (data) => zlib.gzipSync(data, { level: 9 }).length;
const summary = [];

function sizes() {
  console.log("## Sizes (bytes)");
  console.log("| file | raw | gzip -9 |");
  console.log("|---|---|---|");
  const gzip = {};
  const scriptNames = ["veltrin.js", "veltrin-page.js", "veltrin-session.js"];
  for (const name of ["veltrin.wasm", ...scriptNames, "index.html", "style.css", "sw.js"]) {
    const file = path.join(siteDir, name);
    if (!fs.existsSync(file)) continue;
    const data = fs.readFileSync(file);
    gzip[name] = gzipped(data);
    console.log(`| ${name} | ${data.length} | ${gzip[name]} |`);
  }
  const present = scriptNames.filter((name) => gzip[name] !== undefined);
  const scripts = present.reduce((sum, name) => sum + gzip[name], 0);
  console.log(`scripts together (${present.join(" + ")}): ${scripts} gzip`);
  summary.push(["veltrin.wasm, gzip -9", `${gzip["veltrin.wasm"]} B`, "goal 61440 B",
    fixed(gzip["veltrin.wasm"] / 61440, 2)]);
  // The 8 KB goal is the program's own loader, what the build emits beside
  // the wasm; the page's two scripts are the page, given beside it.
  summary.push(["veltrin.js (the program's loader), gzip -9", `${gzip["veltrin.js"]} B`, "goal 8192 B",
    fixed(gzip["veltrin.js"] / 8192, 2)]);
  summary.push(["all three scripts, gzip -9", `${scripts} B`, "no goal", "-"]);
}

// CPU seconds of every process of the browser, by process id: the
// browser's own count, in whole 10 ms ticks, and where Linux's per-thread
// schedstat can be read, the same to the nanosecond, thread by thread (at
// rest a 30 s round is a few hundred ms over seven processes, so the ticks
// alone move its figure by several per cent).
async function processSeconds(browserSession) {
  const { processInfo } = await browserSession.send("SystemInfo.getProcessInfo");
  return new Map(processInfo.map((p) => [p.id, { type: p.type, cpu: p.cpuTime, threads: threadSeconds(p.id) }]));
}
function threadSeconds(pid) {
  const threads = new Map();
  let tasks = [];
  try {
    tasks = fs.readdirSync(`/proc/${pid}/task`);
  } catch {
    return null;
  }
  for (const tid of tasks) {
    try {
      threads.set(tid, Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, "utf8").split(" ")[0]) / 1e9);
    } catch {
      // The thread ended while the others were read.
    }
  }
  return threads;
}
// CPU seconds used between two readings: processes (and threads) that
// ended in between are left out (their last seconds are unknown), new ones
// count whole. `fine` is null where a process's threads could not be read.
function used(before, after) {
  let all = 0;
  let renderer = 0;
  let fine = 0;
  for (const [id, { type, cpu, threads }] of after) {
    const was = before.get(id);
    const seconds = cpu - (was?.cpu ?? 0);
    all += seconds;
    if (type === "renderer") renderer += seconds;
    if (fine === null || threads === null || (was && was.threads === null)) {
      fine = null;
      continue;
    }
    for (const [tid, ran] of threads) fine += ran - (was?.threads.get(tid) ?? 0);
  }
  return { all, renderer, fine };
}

// Marks, in every page, when the whole 640 x 480 canvas has first been put
// (each row at least once) and the animation frame after it.
function markFirstFrame() {
  const rows = new Uint8Array(480);
  let left = 480;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, ...dirty) {
    put.call(this, image, dx, dy, ...dirty);
    if (left === 0 || this.canvas.width !== 640 || this.canvas.height !== 480) return;
    const top = dy + (dirty.length === 4 ? dirty[1] : 0);
    const height = dirty.length === 4 ? dirty[3] : image.height;
    for (let y = Math.max(0, top); y < Math.min(480, top + height); ++y) {
      if (!rows[y]) {
        rows[y] = 1;
        --left;
      }
    }
    if (left === 0) {
      const onCanvas = performance.now();
      window.firstFrame = new Promise((resolve) =>
        requestAnimationFrame(() => resolve({ onCanvas, shown: performance.now() })));
      window.firstFrameSeen?.();
    }
  };
  window.firstFrameWait = () => window.firstFrame ??
    new Promise((resolve) => { window.firstFrameSeen = () => resolve(window.firstFrame); });
}

async function main() {
  sizes();
  if (!fs.existsSync(baselineWasm)) throw new Error(`no ${baselineWasm}: run bench/web_figures.sh`);
  const server = await serve(siteDir, {
    "web_baseline.html": fs.readFileSync(path.join(here, "web_baseline.html")),
    "web_baseline.wasm": fs.readFileSync(baselineWasm),
  });
  const browser = await launch();
  const browserSession = await browser.newBrowserCDPSession();
  const desktopUrl = server.url;
  const baselineUrl = server.url + "web_baseline.html";

  // One page in a context of its own, so only its renderer runs.
  const open = async (url, init) => {
    const context = await browser.newContext({ viewport: { width: 1300, height: 1100 } });
    if (init) await context.addInitScript(init);
    const page = await context.newPage();
    await page.goto(url);
    if (url === desktopUrl) await page.evaluate(() => Veltrin.ready);
    else await page.waitForFunction(() => document.getElementById("screen") !== null);
    return { context, page };
  };
  // Lets a page settle and the browser's start-up work pass.
  const calm = (page) => page.waitForTimeout(1500);

  try {
    console.log(`\n## Navigation to the first frame (ms, median of ${FIRST_ROUNDS} rounds)`);
    console.log("| page | frame on the canvas | the animation frame after it |");
    console.log("|---|---|---|");
    const first = { desktop: [], baseline: [] };
    for (let round = 0; round < FIRST_ROUNDS; ++round) {
      for (const [name, url] of [["desktop", desktopUrl], ["baseline", baselineUrl]]) {
        const { context, page } = await open(url, markFirstFrame);
        first[name].push(await page.evaluate(() => window.firstFrameWait()));
        await context.close();
      }
    }
    // The first round warms the browser's caches; it is left out.
    for (const name of Object.keys(first)) first[name].shift();
    const firstOf = (name, key) => median(first[name].map((mark) => mark[key]));
    for (const name of Object.keys(first)) {
      console.log(`| ${name} | ${fixed(firstOf(name, "onCanvas"))} | ${fixed(firstOf(name, "shown"))} |`);
    }
    const firstRatio = firstOf("desktop", "onCanvas") / firstOf("baseline", "onCanvas");
    console.log(`ratio (on the canvas) ${fixed(firstRatio, 2)}`);
    summary.push(["navigation to first frame", `${fixed(firstOf("desktop", "onCanvas"))} ms`,
      `${fixed(firstOf("baseline", "onCanvas"))} ms`, fixed(firstRatio, 2)]);

    console.log(`\n## CPU idle, ${IDLE_ROUNDS} rounds of ${IDLE_SECONDS} s after one of ${IDLE_WARM_SECONDS} s ` +
      "not counted (% of a core)");
    console.log("| page | round | all processes | renderer | all processes, thread clocks |");
    console.log("|---|---|---|---|---|");
    const idle = { desktop: [], baseline: [] };
    // A first round of a few seconds, not counted: the first page measured
    // after the pages before it otherwise also pays the browser's own
    // one-off work (its storage set up, the closed pages' cleared), which
    // is neither page's idle cost.
    for (let round = -1; round < IDLE_ROUNDS; ++round) {
      for (const [name, url] of [["desktop", desktopUrl], ["baseline", baselineUrl + "?tick"]]) {
        const { context, page } = await open(url);
        if (name === "desktop") {
          // The Clock opened: its hands move every second.
          await page.evaluate(() =>
            Veltrin.runScript("pointer 520 25\npointer 520 25 left\npointer 300 300\nrun 100\n"));
        }
        await calm(page);
        if (round < 0) {
          await page.waitForTimeout(IDLE_WARM_SECONDS * 1000);
          await context.close();
          continue;
        }
        const before = await processSeconds(browserSession);
        await page.waitForTimeout(IDLE_SECONDS * 1000);
        const cpu = used(before, await processSeconds(browserSession));
        idle[name].push(cpu);
        console.log(`| ${name} | ${round + 1} | ${fixed(cpu.all / IDLE_SECONDS * 100, 2)} | ` +
          `${fixed(cpu.renderer / IDLE_SECONDS * 100, 2)} | ` +
          `${cpu.fine === null ? "-" : fixed(cpu.fine / IDLE_SECONDS * 100, 3)} |`);
        await context.close();
      }
    }
    const idleOf = (name, key) => median(idle[name].map((cpu) => cpu[key])) / IDLE_SECONDS * 100;
    const idleRatio = idleOf("desktop", "all") / idleOf("baseline", "all");
    console.log(`medians: desktop, Clock open ${fixed(idleOf("desktop", "all"), 2)} % ` +
      `(renderer ${fixed(idleOf("desktop", "renderer"), 2)}), baseline redrawing once a second ` +
      `${fixed(idleOf("baseline", "all"), 2)} % (renderer ${fixed(idleOf("baseline", "renderer"), 2)}); ` +
      `ratio ${fixed(idleRatio, 2)}`);
    summary.push(["CPU idle, Clock open", `${fixed(idleOf("desktop", "all"), 2)} %`,
      `${fixed(idleOf("baseline", "all"), 2)} %`, fixed(idleRatio, 2)]);
    if (idle.desktop.every((cpu) => cpu.fine !== null) && idle.baseline.every((cpu) => cpu.fine !== null)) {
      const fineRatio = idleOf("desktop", "fine") / idleOf("baseline", "fine");
      console.log(`thread clocks: desktop ${fixed(idleOf("desktop", "fine"), 3)} %, ` +
        `baseline ${fixed(idleOf("baseline", "fine"), 3)} %; ratio ${fixed(fineRatio, 2)}`);
      summary.push(["CPU idle, Clock open (thread clocks)", `${fixed(idleOf("desktop", "fine"), 3)} %`,
        `${fixed(idleOf("baseline", "fine"), 3)} %`, fixed(fineRatio, 2)]);
    }

    console.log(`\n## CPU during pointer motion, ${MOTION_ROUNDS} rounds of ${MOTION_SECONDS} s ` +
      "(% of a core; moves sent one after another, 4 ms apart)");
    console.log("| page | round | all processes | renderer | moves a second |");
    console.log("|---|---|---|---|---|");
    const motion = { desktop: [], baseline: [] };
    for (let round = 0; round < MOTION_ROUNDS; ++round) {
      for (const [name, url] of [["desktop", desktopUrl], ["baseline", baselineUrl + "?move"]]) {
        const { context, page } = await open(url);
        await calm(page);
        const session = await context.newCDPSession(page);
        const before = await processSeconds(browserSession);
        const start = Date.now();
        const end = start + MOTION_SECONDS * 1000;
        let step = 0;
        while (Date.now() < end) {
          const t = step++ / 40;
          await session.send("Input.dispatchMouseEvent", {
            type: "mouseMoved", x: 650 + 300 * Math.cos(t), y: 500 + 200 * Math.sin(t),
          });
          await new Promise((resolve) => setTimeout(resolve, 4));
        }
        const seconds = (Date.now() - start) / 1000;
        const cpu = used(before, await processSeconds(browserSession));
        const sample = { all: cpu.all / seconds * 100, renderer: cpu.renderer / seconds * 100,
          rate: step / seconds };
        motion[name].push(sample);
        console.log(`| ${name} | ${round + 1} | ${fixed(sample.all)} | ${fixed(sample.renderer)} | ` +
          `${fixed(sample.rate, 0)} |`);
        await context.close();
      }
    }
    const motionOf = (name, key) => median(motion[name].map((sample) => sample[key]));
    const motionRatio = motionOf("desktop", "all") / motionOf("baseline", "all");
    console.log(`medians: desktop ${fixed(motionOf("desktop", "all"))} % ` +
      `(renderer ${fixed(motionOf("desktop", "renderer"))}, ${fixed(motionOf("desktop", "rate"), 0)} moves/s), ` +
      `baseline redrawing per move ${fixed(motionOf("baseline", "all"))} % ` +
      `(renderer ${fixed(motionOf("baseline", "renderer"))}, ${fixed(motionOf("baseline", "rate"), 0)} moves/s); ` +
      `ratio ${fixed(motionRatio, 2)}`);
    summary.push(["CPU during pointer motion", `${fixed(motionOf("desktop", "all"))} %`,
      `${fixed(motionOf("baseline", "all"))} %`, fixed(motionRatio, 2)]);

    console.log("\n## DOM event to presented frame (ms, medians of 60 moves 50 ms apart)");
    console.log("| page | event to canvas update | handler to canvas update | event to the frame showing it |");
    console.log("|---|---|---|---|");
    for (const [name, url] of [["desktop", desktopUrl], ["baseline, redraw per move", baselineUrl + "?move"]]) {
      // Times each pointer move (its event time and when a handler first
      // saw it), the first canvas update after it, and the animation frame
      // that shows that update.
      const { context, page } = await open(url, () => {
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
      await context.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }

  console.log("\n## Summary (medians)");
  console.log("| figure | desktop | baseline | ratio |");
  console.log("|---|---|---|---|");
  for (const row of summary) console.log(`| ${row.join(" | ")} |`);
}

await main();
