// The call graph of a wasm module with its function names (a build linked
// with --profiling-funcs), read from wasm-dis's text: direct calls as they
// are, an indirect call as a call of every function in the table with its
// signature (or, for a function the never file says calls only some
// methods through pointers, of those methods' functions of that signature).
// Tells which functions can reach a given set of imports, that is, which
// functions may be on the stack when one of them is called.
//   node tests/web/wasm_calls.mjs WASM IMPORT[,IMPORT...] [NEVER_FILE]
// prints them as hosts/web/asyncify_only.txt lists them.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { fileURLToPath } from "node:url";

// A name as C++ spells it (the text format escapes some characters).
const unescape = (name) =>
  name.slice(1).replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

function signature(text) {
  const params = [...text.matchAll(/\(param((?: (?:\$\S+ )?(?:i32|i64|f32|f64|v128))+)\)/g)]
    .flatMap((m) => m[1].trim().split(/\s+/).filter((word) => !word.startsWith("$")));
  const results = [...text.matchAll(/\(result ([^)]*)\)/g)].flatMap((m) => m[1].trim().split(/\s+/));
  return params.join(" ") + " -> " + results.join(" ");
}

// Functions (by C++ name) with their signature and calls, and the table.
export function readCalls(wasmFile) {
  const text = execFileSync("wasm-dis", [wasmFile], { maxBuffer: 1 << 30, encoding: "utf8" });
  const types = new Map();
  const functions = new Map();
  let table = [];
  let current = null;
  for (const line of text.split("\n")) {
    let m;
    if ((m = line.match(/^ \(type (\$\S+) \(func(.*)\)\)$/))) {
      types.set(m[1], signature(m[2]));
    } else if ((m = line.match(/^ \(import "[^"]*" "[^"]*" \(func (\$\S+)(.*)\)\)$/))) {
      functions.set(unescape(m[1]), { signature: signature(m[2]), calls: [], imported: true });
      current = null;
    } else if ((m = line.match(/^ \(func (\$\S+)(.*)$/))) {
      current = { signature: signature(m[2]), calls: [], imported: false };
      functions.set(unescape(m[1]), current);
    } else if ((m = line.match(/^ \(elem \(i32\.const \d+\) (.*)\)$/))) {
      table = m[1].split(" ").map(unescape);
      current = null;
    } else if (line.startsWith(" (")) {
      current = null;
    } else if (current) {
      for (const call of line.matchAll(/\(call (\$[^\s)]+)/g)) current.calls.push({ direct: unescape(call[1]) });
      for (const call of line.matchAll(/\(call_indirect (?:\$\S+ )?\(type (\$\S+)\)/g)) {
        current.calls.push({ signature: types.get(call[1]) });
      }
    }
  }
  return { functions, table };
}

// Whether a function in the table is an implementation of one of methods
// (a C++ name such as "platform::Recorder::open_display()").
const implementsOne = (name, methods) => methods.some((method) => name.includes(`::${method}(`));

// The functions that can reach any of targets, each with the function it
// calls on the way; the indirect calls of the functions in `never` are
// taken to reach none of them, those of a function in `methods` only the
// functions of the methods named for it.
export function reaching({ functions, table }, targets, never = new Set(), methods = new Map()) {
  const callers = new Map([...functions.keys()].map((name) => [name, new Set()]));
  for (const [name, { calls }] of functions) {
    const only = methods.get(name);
    for (const call of calls) {
      if (call.direct) {
        callers.get(call.direct)?.add(name);
      } else if (!never.has(name)) {
        for (const entry of table) {
          if (functions.get(entry)?.signature !== call.signature) continue;
          if (only && !implementsOne(entry, only)) continue;
          callers.get(entry).add(name);
        }
      }
    }
  }
  const found = new Map();
  const work = [...targets];
  while (work.length > 0) {
    const callee = work.pop();
    for (const caller of callers.get(callee) || []) {
      if (!found.has(caller)) {
        found.set(caller, callee);
        work.push(caller);
      }
    }
  }
  return found;
}

export const ONLY_HEADER = `# The functions ASYNCIFY instruments: every function that may be on the
# stack when the program waits (an EM_ASYNC_JS import), by its name in a
# build linked with --profiling-funcs. Made by tests/web/wasm_calls.mjs;
# tests/web/build.test.mjs fails when it misses one or names one that is
# gone, and says how to make it anew.`;

// A list file: one name a line; blank lines and lines starting with # left out.
export function readList(file) {
  return fs.readFileSync(file, "utf8").split("\n").map((line) => line.trim())
    .filter((line) => line !== "" && !line.startsWith("#"));
}

// The never file (hosts/web/asyncify_never.txt): a function name alone, or
// "METHOD [METHOD...]: NAME" for a function whose calls through pointers
// are calls of those methods only.
export function readNever(file) {
  const never = new Set();
  const methods = new Map();
  for (const line of readList(file)) {
    const m = line.match(/^([\w()]+(?: [\w()]+)*): (.+)$/);
    if (m) methods.set(m[2], m[1].split(" "));
    else never.add(line);
  }
  return { never, methods };
}

// What is wrong with the never file's methods against the module: a
// method with no function in the table, or an indirect call of a function
// that matches none of its methods' signatures (it calls something else).
export function methodProblems({ functions, table }, methods) {
  const problems = [];
  for (const [name, named] of methods) {
    const own = functions.get(name);
    if (!own) {
      problems.push(`no function ${name}`);
      continue;
    }
    const signatures = new Set();
    for (const method of named) {
      const found = table.filter((entry) => implementsOne(entry, [method]));
      if (found.length === 0) problems.push(`${name}: no function of method ${method} in the table`);
      for (const entry of found) signatures.add(functions.get(entry).signature);
    }
    for (const call of own.calls) {
      if (!call.direct && !signatures.has(call.signature)) {
        problems.push(`${name}: a call through a pointer (${call.signature}) of none of ${named.join(", ")}`);
      }
    }
  }
  return problems;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [wasm, imports, neverFile] = process.argv.slice(2);
  const { never, methods } = neverFile ? readNever(neverFile) : {};
  const found = reaching(readCalls(wasm), imports.split(","), never, methods);
  console.log(ONLY_HEADER);
  for (const name of [...found.keys()].sort()) console.log(name);
}
