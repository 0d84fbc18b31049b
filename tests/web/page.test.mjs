// The page's own behaviour: its API, keys typed on it, focus loss in a
// drag, the whole-pixel scale on displays of any density, messages from an
// embedding page, and a reload without the network.
import assert from "node:assert/strict";
import fs from "node:fs";
import { test } from "node:test";

import pngjs from "pngjs";

import {
  assertSame, chooseScale, openDesktop, pointAt, replay, screenOf, serve, settle, siteAndBrowser, siteDir,
} from "./harness.mjs";

const site = siteAndBrowser();

test("a script run in the page gives the replay's shots; malformed ones are refused", async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url);
  const script = [
    "clock 23:59:58 2026-12-31",
    "pointer 580 25", "pointer 580 25 left", "pointer 580 25", "run 500",
    "pointer 520 25 right", "pointer 520 25 left", "pointer 520 25", "run 500",
    "text 7*6=", "run 500", "shot first",
    "pointer 100 400 middle", "run 100", "shot second",
  ].join("\n");
  const expected = replay(script + "\n");
  const result = await page.evaluate(async (text) => {
    const { shots } = await Veltrin.runScript(text);
    return { names: Object.keys(shots), first: Array.from(shots.first), second: Array.from(shots.second) };
  }, script);
  assert.deepEqual(result.names, ["first", "second"]);
  assertSame(result.first, expected.shots.first, "script-first");
  assertSame(result.second, expected.shots.second, "script-second");

  const refusals = await page.evaluate(async () => {
    const messages = [];
    for (const text of ["run 10\nbogus\n", "pointer 1\n", "clock 25:00:00\n", "text \u20ac\n"]) {
      try {
        await Veltrin.runScript(text);
        messages.push("ran");
      } catch (error) {
        messages.push(error.message);
      }
    }
    return messages;
  });
  assert.deepEqual(refusals, [
    "2: unknown command \"bogus\"",
    "1: pointer needs X Y [BUTTONS]",
    "1: bad time \"25:00:00\" (HH:MM:SS, 00:00:00 to 23:59:59)",
    "1: character U+20AC in text is not Latin-1",
  ]);
  const keyErrors = await page.evaluate(() =>
    [0, 256, 1.5, "a", 0x1D0].map((code) => {
      try {
        Veltrin.sendKey(code);
        return "sent";
      } catch (error) {
        return error.name;
      }
    }));
  assert.deepEqual(keyErrors, ["RangeError", "RangeError", "RangeError", "TypeError", "RangeError"]);
  // The status screen never reads the pointer: a pointer line waiting for
  // it stalls the script, at that line, as in the replay tool.
  const stalled = await page.evaluate(async () => {
    try {
      await Veltrin.runScript("pointer 620 25 right\n# waiting\npointer 1 1\n");
      return "ran";
    } catch (error) {
      return error.message;
    }
  });
  assert.equal(stalled, "3: stalled: the program is waiting for a key at this line");
  assert.deepEqual(errors, []);
  await context.close();
});

// The Calculator opened from its icon and clicked into, on the page, and
// the same in a script for the replay.
async function openCalculator(page) {
  await pointAt(page, 580, 25);
  await page.mouse.down();
  await page.mouse.up();
  await pointAt(page, 300, 308);
  await page.mouse.down();
  await page.mouse.up();
  await settle(page);
}
const OPEN_CALCULATOR = [
  "pointer 580 25", "pointer 580 25 left", "pointer 580 25", "run 100",
  "pointer 300 308", "pointer 300 308 left", "pointer 300 308", "run 3000",
];

test("typeText, sendKey and keys pressed on the page reach the Calculator as PC keys", async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url);
  await openCalculator(page);
  // The keypad as Num Lock on gives it, a character no PC key types
  // (dropped), a Latin-1 one from a layout: as a keyboard here cannot send
  // them. Then real presses: the keypad as headless Chromium's Num Lock
  // (off) gives it, End, and Enter for "=".
  await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    for (const [code, key] of [["Numpad1", "1"], ["NumpadAdd", "+"], ["KeyE", "\u20ac"],
      ["Semicolon", "\u00f6"], ["Numpad2", "2"]]) {
      canvas.dispatchEvent(new KeyboardEvent("keydown", { code, key, bubbles: true, cancelable: true }));
    }
  });
  await page.keyboard.press("Numpad1");
  await page.keyboard.press("Enter");
  await settle(page);
  const typed = await screenOf(page);
  await page.evaluate(() => {
    Veltrin.typeText("\u00e9*4");  // é is Latin-1: typed as itself
    Veltrin.sendKey(13);
    Veltrin.sendKey(0x18E);  // Up: an extended key, 0 and its code
  });
  await settle(page);
  const api = await screenOf(page);

  const expected = replay([
    ...OPEN_CALCULATOR,
    "text 1+\u00f62", "key End Enter", "run 3000", "shot typed",
    "text \u00e9*4", "key Enter Up", "run 3000", "shot api",
  ].join("\n") + "\n");
  assertSame(typed, expected.shots.typed, "keys-typed");
  assertSame(api, expected.shots.api, "keys-api");
  assert.deepEqual(errors, []);
  await context.close();
});

test("typed text beyond the room in the type-ahead waits for it and keeps its order", async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url);
  await openCalculator(page);
  // The first text fills the 4,096 bytes of the type-ahead; the second
  // waits for room, the third behind it.
  const texts = ["1+".repeat(2048), "1+".repeat(500) + "0=", "*2="];
  await page.evaluate((all) => all.forEach((text) => Veltrin.typeText(text)), texts);
  await page.evaluate(() => Veltrin.runScript("run 20000"));
  const shown = await screenOf(page);

  const expected = replay([
    ...OPEN_CALCULATOR,
    ...texts.join("").match(/.{1,500}/g).map((part) => `text ${part}`), "run 20000", "shot shown",
  ].join("\n") + "\n");
  assertSame(shown, expected.shots.shown, "text-waits");
  assert.deepEqual(errors, []);
  await context.close();
});

test("losing focus in a drag releases the button: the drag ends there", async () => {
  const { page, context } = await openDesktop(site.browser, site.server.url);
  await pointAt(page, 460, 25);
  await page.mouse.down({ button: "right" });
  await page.mouse.up({ button: "right" });
  await settle(page);
  await pointAt(page, 320, 292);
  await page.mouse.down();
  await pointAt(page, 280, 330, 4);
  await settle(page);
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await settle(page);
  const released = await screenOf(page);
  // The real button comes up later, away from the window: nothing more.
  await pointAt(page, 100, 400, 3);
  await page.mouse.up();
  await settle(page);
  const afterwards = await screenOf(page);

  const expected = replay([
    "pointer 460 25", "pointer 460 25 right", "pointer 460 25", "run 3000",
    "pointer 320 292", "pointer 320 292 left", "pointer 280 330 left", "run 3000",
    "pointer 280 330", "run 3000", "shot released",
    "pointer 100 400", "run 3000", "shot afterwards",
  ].join("\n") + "\n");
  assertSame(released, expected.shots.released, "focus-released");
  assertSame(afterwards, expected.shots.afterwards, "focus-afterwards");
  await context.close();
});

test("points on the screen map back to their pixels, at whole scales and fitted", async () => {
  for (const [width, height, ratio, mode] of [[1300, 1000, 1, "whole"], [1300, 1000, 1, "fit"],
    [700, 560, 2, "whole"], [1000, 800, 1.5, "fit"], [500, 400, 1, "whole"]]) {
    const { page, context } = await openDesktop(site.browser, site.server.url,
      { viewport: { width, height }, deviceScaleFactor: ratio });
    await chooseScale(page, mode);
    const label = `${width}x${height}@${ratio} ${mode}`;
    const fit = await page.evaluate(() => {
      const stage = document.getElementById("stage").getBoundingClientRect();
      const box = document.getElementById("screen-box");
      const r = box.getBoundingClientRect();
      const [w, h] = box.dataset.screen.split(" ").map(Number);
      return { stageW: stage.width * devicePixelRatio, left: (r.left - stage.left) * devicePixelRatio, w, h };
    });
    if (fit.w <= fit.stageW) {
      // Centred, give or take the whole CSS pixel the box stands on.
      assert.ok(Math.abs(fit.left * 2 + fit.w - fit.stageW) <= 2 * ratio + 1, `${label}: centred`);
    } else {
      assert.ok(Math.abs(fit.left) < ratio, `${label}: at the left edge when too narrow`);
    }
    // Corners too where the stage shows them (a small page scrolls).
    const corners = fit.w <= fit.stageW ? [[0, 1], [639, 480]] : [];
    for (const [x, y] of [[123, 345], ...corners]) {
      await pointAt(page, x, y);
      await settle(page);
      const expected = replay(`pointer ${x} ${y}\nrun 100\nshot here\n`);
      assertSame(await screenOf(page), expected.shots.here, `point-${label}-${x}-${y}`);
    }
    await context.close();
  }
});

test("an embedding page's messages are answered only from the origins it named", async () => {
  // Two more servers, so the embedding pages have origins of their own;
  // the site names only the first one's.
  const embed = (origin) => `<!doctype html><title>embed</title><iframe id="f" width="700" height="600"
    src="${site.server.url}?allow-origin=${encodeURIComponent(origin)}"></iframe>`;
  const host = await serve(siteDir, { "embed.html": () => embed(host.url.slice(0, -1)) });
  const stranger = await serve(siteDir, { "embed.html": () => embed(host.url.slice(0, -1)) });
  try {
    const context = await site.browser.newContext();
    const ask = async (url) => {
      const page = await context.newPage();
      await page.goto(url + "embed.html");
      const frame = page.frameLocator("#f");
      await frame.locator("#screen-box:not([hidden])").waitFor();
      return page.evaluate(() => new Promise((resolve) => {
        const frameWindow = document.getElementById("f").contentWindow;
        window.addEventListener("message", (e) =>
          resolve({ id: e.data.id, pixels: e.data.result.shots.s.length }));
        frameWindow.postMessage({ id: 7, call: "runScript", arg: "run 10\nshot s\n" }, "*");
        setTimeout(() => resolve("no answer"), 1500);
      }));
    };
    const answer = await ask(host.url);
    assert.deepEqual(answer, { id: 7, pixels: 640 * 480 });
    assert.equal(await ask(stranger.url), "no answer");
    await context.close();
  } finally {
    await host.close();
    await stranger.close();
  }
});

test("after the first visit the page reloads without the network", async () => {
  const own = await serve(siteDir);
  const context = await site.browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(own.url);
    await page.evaluate(() => Veltrin.ready);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) =>
          navigator.serviceWorker.addEventListener("controllerchange", resolve, { once: true }));
      }
    });
    await own.close();
    await page.reload();
    await page.evaluate(() => Veltrin.ready);
    const shot = await page.evaluate(async () => (await Veltrin.runScript("run 10\nshot s\n")).shots.s.length);
    assert.equal(shot, 640 * 480);
    assert.equal(await page.evaluate(() => Veltrin.console()), "Veltrin starting...");
  } finally {
    await context.close();
    await own.close().catch(() => {});
  }
});

test("the page's own keys: a paste is typed; Ctrl+V and PrintScreen (which saves the screen) give the desktop nothing", async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url);
  const opening = "pointer 580 25\npointer 580 25 left\npointer 580 25\nrun 100\n" +
    "pointer 300 308\npointer 300 308 left\npointer 300 308\nrun 1000\n";
  await page.evaluate((script) => Veltrin.runScript(script), opening);
  await page.focus("#screen");
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", "7*6\n");
    document.getElementById("screen").dispatchEvent(
      new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await settle(page);
  const pasted = await screenOf(page);
  // The status screen ends at any key the desktop gets: these keep it.
  await page.evaluate(() => Veltrin.runScript("pointer 620 25 right\nrun 1000\n"));
  await page.keyboard.press("Control+KeyV");
  const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("PrintScreen")]);
  await settle(page);
  const screen = await screenOf(page);
  const expected = replay(opening + "text 7*6\nkey Enter\nrun 3000\nshot pasted\n" +
    "pointer 620 25 right\nrun 1000\nrun 3000\nshot kept\n");
  assertSame(pasted, expected.shots.pasted, "pasted");
  assertSame(screen, expected.shots.kept, "page-keys-kept");

  assert.match(download.suggestedFilename(), /^veltrin-\d{8}-\d{6}\.png$/);
  const saved = pngjs.PNG.sync.read(fs.readFileSync(await download.path()));
  const palette = await page.evaluate(() => Veltrin.palette());
  assert.equal(saved.width, 640);
  assert.equal(saved.height, 480);
  let differing = 0;
  for (let i = 0; i < 640 * 480; ++i) {
    const [r, g, b] = palette[screen[i]];
    if (saved.data[4 * i] !== r || saved.data[4 * i + 1] !== g || saved.data[4 * i + 2] !== b) ++differing;
  }
  assert.equal(differing, 0, "the saved screenshot is the screen, without the pointer");
  assert.deepEqual(errors, []);
  await context.close();
});
