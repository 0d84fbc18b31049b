// The page's calls, each answered: the API after Exit, wrong argument types,
// messages from an embedding page (unknown calls, missing ids, origins given
// with a slash or a path), and the page's own keys wherever the focus is.
import assert from "node:assert/strict";
import { test } from "node:test";

import { openDesktop, serve, settle, siteAndBrowser, siteDir } from "./harness.mjs";

const site = siteAndBrowser();
// A page left waiting fails its test rather than holding the run.
const limit = { timeout: 240000 };

// Each call as the page's script makes it: what it returned, or the name
// and message of what it threw or rejected with.
const callAll = (page, calls) => page.evaluate(async (list) => {
  const out = [];
  for (const [name, ...args] of list) {
    try {
      const value = await Veltrin[name](...args);
      out.push(value === undefined ? "done" : "value");
    } catch (error) {
      out.push(`${error.name}: ${error.message}`);
    }
  }
  return out;
}, calls);

const EXIT = "pointer 620 25\npointer 620 25 left\npointer 620 25\nrun 10\n";
const ENDED = "Error: Veltrin has ended (Exit); Veltrin.restart() starts it again";

test("the API refuses wrong arguments by type and calls after Exit; a restart takes calls again", limit, async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url);
  assert.deepEqual(await callAll(page, [
    ["sendKey", "65"], ["sendKey", 1.5], ["sendKey", 0x1D0], ["sendKey", 65],
    ["typeText", 5], ["runScript", 5], ["typeText", ""],
  ]), [
    "TypeError: sendKey needs a number, a PC key code",
    "RangeError: no PC key gives the key code 1.5",
    "RangeError: no PC key gives the key code 464",
    "done",
    "TypeError: typeText needs a string",
    "TypeError: runScript needs a string",
    "done",
  ]);
  // A script that ends the run has run its course; one asked for behind it
  // is refused, as is every call until the restart.
  const [exited, behind] = await page.evaluate((exit) => Promise.allSettled([
    Veltrin.runScript(exit), Veltrin.runScript("run 10\n"),
  ]).then((all) => all.map((r) => r.status === "fulfilled" ? "ran" : `${r.reason.name}: ${r.reason.message}`)), EXIT);
  assert.equal(exited, "ran");
  assert.equal(behind, ENDED);
  await page.waitForSelector("#farewell:not([hidden])");
  assert.deepEqual(await callAll(page, [["runScript", "run 10\n"], ["typeText", "1"], ["sendKey", 65]]),
    [ENDED, ENDED, ENDED]);
  await page.evaluate(() => Veltrin.restart());
  await settle(page);
  assert.deepEqual(await callAll(page, [["typeText", "1"], ["sendKey", 13]]), ["done", "done"]);
  assert.deepEqual(errors, []);
  await context.close();
});

// An embedding page on an origin of its own, naming allowOrigin in the
// frame's address: ask() posts a message and gives every answer that came
// back by the time the page has answered a console call after it.
async function embedding(allowOrigin) {
  const host = await serve(siteDir, {
    "embed.html": () => `<!doctype html><title>embed</title><iframe id="f" width="700" height="600"
      src="${site.server.url}?allow-origin=${encodeURIComponent(allowOrigin(host.url.slice(0, -1)))}"></iframe>`,
  });
  const context = await site.browser.newContext();
  const page = await context.newPage();
  const warnings = [];
  page.on("console", (message) => {
    if (message.type() === "warning") warnings.push(message.text());
  });
  await page.goto(host.url + "embed.html");
  await page.frameLocator("#f").locator("#screen-box:not([hidden])").waitFor();
  await page.evaluate(() => {
    window.answers = [];
    window.addEventListener("message", (e) => window.answers.push(e.data));
  });
  const ask = (message) => page.evaluate(async (m) => {
    const frame = document.getElementById("f").contentWindow;
    const from = window.answers.length;
    frame.postMessage(m, "*");
    // The page answers in order of asking, save for scripts: a console
    // call behind this one comes back after it.
    const marker = `marker-${from}`;
    frame.postMessage({ id: marker, call: "console" }, "*");
    const deadline = Date.now() + 3000;
    while (!window.answers.slice(from).some((a) => a.id === marker) && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return window.answers.slice(from).filter((a) => a.id !== marker)
      .map((a) => (a.result instanceof Uint8Array ? { ...a, result: `${a.result.length} bytes` } : a));
  }, message);
  return {
    ask,
    warnings,
    close: async () => {
      await context.close();
      await host.close();
    },
  };
}

test("every message from an allowed origin gets exactly one answer", limit, async () => {
  const embed = await embedding((origin) => origin);
  try {
    const table = [
      [{ id: 1, call: "typeText", arg: "1" }, [{ veltrin: 1, id: 1, result: null }]],
      [{ id: 2, call: "console" }, [{ veltrin: 1, id: 2, result: "Veltrin starting..." }]],
      [{ call: "screen" }, [{ veltrin: 1, id: null, result: `${640 * 480} bytes` }]],
      [{ id: "three", call: "sendKey", arg: "65" },
        [{ veltrin: 1, id: "three", error: "sendKey needs a number, a PC key code" }]],
      [{ id: 4, call: "bogus" }, [{ veltrin: 1, id: 4, error:
        "unknown call \"bogus\" (one of ready, screen, palette, typeText, sendKey, runScript, console, restart, recording)" }]],
      [{ id: 5 }, [{ veltrin: 1, id: 5, error:
        "unknown call \"undefined\" (one of ready, screen, palette, typeText, sendKey, runScript, console, restart, recording)" }]],
      ["hello", [{ veltrin: 1, id: null, error: "a message to Veltrin is an object { id, call, arg }" }]],
      [{ id: 6, call: "runScript", arg: "bogus\n" }, [{ veltrin: 1, id: 6, error: "1: unknown command \"bogus\"" }]],
      [{ id: 7, call: "ready" }, [{ veltrin: 1, id: 7, result: null }]],
      // Answers are not calls: nothing comes back.
      [{ veltrin: 1, id: 8, result: null }, []],
      [{ id: 9, call: "runScript", arg: EXIT }, [{ veltrin: 1, id: 9, result: { shots: {} } }]],
      [{ id: 10, call: "runScript", arg: "run 10\n" }, [{ veltrin: 1, id: 10, error: ENDED.slice(7) }]],
      [{ id: 11, call: "restart" }, [{ veltrin: 1, id: 11, result: null }]],
      [{ id: 12, call: "runScript", arg: "run 10\nshot s\n" },
        [{ veltrin: 1, id: 12, result: { shots: { s: new Uint8Array(640 * 480) } } }]],
    ];
    for (const [message, expected] of table) {
      const answers = await embed.ask(message);
      if (message.id === 12) {
        assert.equal(answers.length, 1);
        assert.equal(answers[0].result.shots.s.length, 640 * 480);
        continue;
      }
      assert.deepEqual(answers, expected, JSON.stringify(message));
    }
    assert.deepEqual(embed.warnings, []);
  } finally {
    await embed.close();
  }
});

test("allow-origin is read as an origin: a slash or a path is dropped, with a warning for a path", limit, async () => {
  for (const [given, answered, warning] of [
    [(o) => o + "/", true, null],
    [(o) => o + "/veltrin/app?x=1", true, /is more than an origin; taken as http:\/\/127\.0\.0\.1:\d+$/],
    [(o) => o.replace("http://", ""), false, /is not an origin/],
    [() => "*", false, /is not an origin/],
  ]) {
    const embed = await embedding(given);
    try {
      const answers = await embed.ask({ id: 1, call: "console" });
      assert.equal(answers.length, answered ? 1 : 0, given("ORIGIN"));
      if (warning) {
        assert.equal(embed.warnings.length, 1, given("ORIGIN"));
        assert.match(embed.warnings[0], warning);
      } else {
        assert.deepEqual(embed.warnings, []);
      }
    } finally {
      await embed.close();
    }
  }
});

test("the page's keys work wherever the focus is: Alt+Enter leaves the full screen the button entered", limit, async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url);
  await page.click("#full-screen");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement === null);
  // With the focus on a bar button: Alt+Enter, and PrintScreen saves.
  await page.focus("#right-press");
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement === null);
  const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("PrintScreen")]);
  assert.match(download.suggestedFilename(), /^veltrin-\d{8}-\d{6}\.png$/);
  assert.deepEqual(errors, []);
  await context.close();
});
