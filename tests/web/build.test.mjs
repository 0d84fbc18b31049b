// The built program itself: no C++ exception machinery in the browser build
// (each call that may throw would leave wasm for JavaScript and back), and
// ASYNCIFY's list holding every function that may be on the stack when the
// program waits (one missing traps there) and no other.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import zlib from "node:zlib";

import { siteDir, sourceDir } from "./harness.mjs";
import { methodProblems, readCalls, readList, readNever, reaching } from "./wasm_calls.mjs";

// What the browser downloads before the desktop can start, as the web
// figures measure it: a bound a little over today's size (60,843 bytes), so
// growth is a decision, not a drift.
test("veltrin.wasm is at most 60 KB gzip -9", () => {
  const limit = 60 * 1024;
  const size = zlib.gzipSync(fs.readFileSync(path.join(siteDir, "veltrin.wasm")), { level: 9 }).length;
  assert.ok(size <= limit, `veltrin.wasm is ${size} bytes gzip -9, over the ${limit} it may be ` +
    "(hosts/web/veltrin-calls.wasm in the build is the same code with its functions' names)");
});

test("the program imports no exception trampolines", () => {
  const loader = fs.readFileSync(path.join(siteDir, "veltrin.js"), "utf8");
  assert.deepEqual([...new Set(loader.match(/\binvoke_\w+/g) || [])], []);
  assert.doesNotMatch(loader, /__cxa_throw|__cxa_begin_catch|__resumeException/);
});

test("ASYNCIFY's list names every function on the way to a wait, and no other", () => {
  const loader = fs.readFileSync(path.join(siteDir, "veltrin.js"), "utf8");
  const waits = [...new Set([...loader.matchAll(/__asyncjs__(\w+)/g)].map((m) => m[1]))].sort();
  assert.ok(waits.includes("web_yield"), "the loader's waits: " + waits.join(", "));
  const callsWasm = path.join(siteDir, "../hosts/web/veltrin-calls.wasm");
  const calls = readCalls(callsWasm);
  // Emscripten's own sleep waits too (ASYNCIFY's default imports).
  if (calls.functions.get("emscripten_sleep")?.imported) waits.push("emscripten_sleep");
  const neverFile = path.join(sourceDir, "hosts/web/asyncify_never.txt");
  const { never, methods } = readNever(neverFile);
  for (const name of [...waits, ...never]) assert.ok(calls.functions.has(name), `no function ${name}`);
  assert.deepEqual(methodProblems(calls, methods), [], neverFile);
  const needed = new Set(reaching(calls, waits, never, methods).keys());
  const onlyFile = path.join(sourceDir, "hosts/web/asyncify_only.txt");
  const listed = new Set(readList(onlyFile));
  const missing = [...needed].filter((name) => !listed.has(name));
  const gone = [...listed].filter((name) => !needed.has(name));
  assert.deepEqual({ missing, gone }, { missing: [], gone: [] },
    "make the list anew: node tests/web/wasm_calls.mjs " +
    `${path.relative(sourceDir, callsWasm)} ${waits.join(",")} hosts/web/asyncify_never.txt > hosts/web/asyncify_only.txt`);
});
