// Figures of the kept session, each beside a fresh load measured in the
// same run: navigation to the first frame when the browser's storage holds
// a session of an hour and of a day (the desktop resumed unseen), the
// storage such a session takes, and veltrin-replay's time on the same file
// (VELTRIN_BENCH_WEEK=1 adds a week).
// The sessions are made here as the page's recorder writes an idle desktop
// with its Clock open: each second an `at` line, the new second and the
// polls until the page rests. Run through bench/web_session.sh.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { launch, replayTool, serve, siteDir } from "../tests/web/harness.mjs";

const ROUNDS = Number(process.env.VELTRIN_BENCH_ROUNDS || 3);
const BLOCK = 65536; // as the page stores it

function session(seconds) {
  const lines = [
    "# veltrin (generated) in the browser, started 2026-12-24 00:00:00 UTC",
    "run 1023", "at 354", "clock 00:00:00 2026-12-24",
    "pointer 520 25", "run 1", "pointer 520 25 left", "run 1", "pointer 520 25", "run 1",
    "pointer 320 300", "run 992",
  ];
  const two = (n) => String(n).padStart(2, "0");
  for (let s = 1; s < seconds; ++s) {
    // Midnight brings the new date (a week stays within December).
    const date = s % 86400 === 0 ? ` 2026-12-${24 + s / 86400}` : "";
    lines.push(`at ${s * 1000 + 770}`,
      `clock ${two(Math.floor(s / 3600) % 24)}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}${date}`,
      `run ${s % 3 ? 6 : 10}`, `run ${s % 3 ? 993 : 989}`);
  }
  return lines.join("\n") + "\n";
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const mib = (bytes) => (bytes / 1048576).toFixed(2);

function replaySeconds(text) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "veltrin-bench-"));
  try {
    fs.writeFileSync(path.join(dir, "s.vscript"), text);
    const start = process.hrtime.bigint();
    execFileSync(replayTool, [path.join(dir, "s.vscript"), path.join(dir, "out")], { stdio: "pipe" });
    return Number(process.hrtime.bigint() - start) / 1e9;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Stores text as the page keeps a session, on a page of the site's origin
// that is not the desktop; returns what the storage estimate says it uses.
async function keep(page, text) {
  return page.evaluate(async ({ text, block }) => {
    const bytes = new TextEncoder().encode(text);
    const db = await new Promise((resolve, reject) => {
      const r = indexedDB.open("veltrin", 1);
      r.onupgradeneeded = () => r.result.createObjectStore("session");
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    await new Promise((resolve, reject) => {
      const t = db.transaction("session", "readwrite");
      for (let i = 0; i * block < bytes.length; ++i) {
        t.objectStore("session").put(bytes.slice(i * block, (i + 1) * block), i);
      }
      t.oncomplete = resolve;
      t.onerror = () => reject(t.error);
    });
    db.close();
    return (await navigator.storage.estimate()).usage;
  }, { text, block: BLOCK });
}

async function main() {
  const server = await serve(siteDir);
  const browser = await launch();
  const kinds = [
    ["fresh load (nothing kept)", ""],
    ["an hour kept", session(3600)],
    ["a day kept", session(86400)],
  ];
  // VELTRIN_BENCH_WEEK=1: a week as well (its resume takes about a minute).
  if (process.env.VELTRIN_BENCH_WEEK === "1") kinds.push(["a week kept", session(7 * 86400)]);
  try {
    console.log(`## Navigation to the first frame (ms, median of ${ROUNDS}), the storage it takes`);
    console.log("| load | recording | storage used | first frame | ratio to fresh | veltrin-replay, same file |");
    console.log("|---|---|---|---|---|---|");
    let fresh = 0;
    for (const [name, text] of kinds) {
      const times = [];
      let usage = 0;
      for (let round = 0; round < ROUNDS; ++round) {
        const context = await browser.newContext({ viewport: { width: 1300, height: 1100 } });
        const page = await context.newPage();
        if (text) {
          await page.goto(server.url + "icon.svg");
          usage = await keep(page, text);
        }
        await page.goto(server.url);
        times.push(await page.evaluate(() => Veltrin.ready.then(() => performance.now())));
        if (text && !/went on/.test(await page.evaluate(() => Veltrin.recording()))) {
          throw new Error(name + ": the kept session was not resumed");
        }
        await context.close();
      }
      const first = median(times);
      if (!text) fresh = first;
      const replayed = text ? `${replaySeconds(text).toFixed(2)} s` : "-";
      console.log(`| ${name} | ${mib(text.length)} MiB | ${text ? mib(usage) + " MiB" : "-"} | ` +
        `${first.toFixed(0)} | ${(first / fresh).toFixed(2)} | ${replayed} |`);
    }
    const day = session(86400).length;
    console.log(`\nAt ${mib(day)} MiB a day, the kept session's bound of 32 MiB holds ` +
      `${(32 * 1048576 / day).toFixed(1)} such days.`);
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();
