// The built program itself: no C++ exception machinery in the browser build
// (each call that may throw would leave wasm for JavaScript and back).
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { siteDir } from "./harness.mjs";

test("the program imports no exception trampolines", () => {
  const loader = fs.readFileSync(path.join(siteDir, "veltrin.js"), "utf8");
  assert.deepEqual([...new Set(loader.match(/\binvoke_\w+/g) || [])], []);
  assert.doesNotMatch(loader, /__cxa_throw|__cxa_begin_catch|__resumeException/);
});
