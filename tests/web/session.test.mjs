// A session of real input on the page (the mouse on icons, a window drag
// with its outline, a resize, the Calculator by mouse and keys, the status
// screen and its key, the Clock on a fixed clock, Exit) whose screens equal
// veltrin-replay's shots of the same script, pixel for pixel.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  assertSame, openDesktop, pointAt, replay, screenOf, settle, siteAndBrowser,
} from "./harness.mjs";

const site = siteAndBrowser();

test("a session of real input gives the replay's screens", async () => {
  // Each step: what the page does, and the same input as replay lines; a
  // step with a shot name compares the screens there.
  const steps = [
    { script: "clock 10:08:30 2026-12-24",
      page: (p) => p.evaluate(() => Veltrin.runScript("clock 10:08:30 2026-12-24")) },
    { script: "pointer 300 300", page: (p) => pointAt(p, 300, 300, 5), shot: "moved" },
    // The Calculator from its icon; its face takes the keyboard.
    { script: "pointer 580 25\npointer 580 25 left\npointer 580 25",
      page: async (p) => { await pointAt(p, 580, 25); await p.mouse.down(); await p.mouse.up(); } },
    { script: "pointer 300 308\npointer 300 308 left\npointer 300 308",
      page: async (p) => { await pointAt(p, 300, 308); await p.mouse.down(); await p.mouse.up(); } },
    { script: "text 12", page: (p) => p.keyboard.type("12") },
    { script: "pointer 356 158\npointer 356 158 left\npointer 356 158",
      page: async (p) => { await pointAt(p, 356, 158); await p.mouse.down(); await p.mouse.up(); } },
    { script: "text 30", page: (p) => p.keyboard.type("30") },
    { script: "pointer 330 158\npointer 330 158 left\npointer 330 158",
      page: async (p) => { await pointAt(p, 330, 158); await p.mouse.down(); await p.mouse.up(); },
      shot: "calculator" },
    // Notepad with the right button, dragged by its title bar: the outline
    // mid-drag, then the window at its new place.
    { script: "pointer 460 25\npointer 460 25 right\npointer 460 25",
      page: async (p) => {
        await pointAt(p, 460, 25);
        await p.mouse.down({ button: "right" });
        await p.mouse.up({ button: "right" });
      } },
    { script: "pointer 320 292\npointer 320 292 left\npointer 310 320 left",
      page: async (p) => { await pointAt(p, 320, 292); await p.mouse.down(); await pointAt(p, 310, 320, 4); },
      shot: "drag-outline" },
    { script: "pointer 300 340 left\npointer 300 340",
      page: async (p) => { await pointAt(p, 300, 340, 3); await p.mouse.up(); }, shot: "dragged" },
    // Resized by its resize icon.
    { script: "pointer 409 238\npointer 409 238 left\npointer 450 210 left",
      page: async (p) => { await pointAt(p, 409, 238); await p.mouse.down(); await pointAt(p, 450, 210, 4); },
      shot: "resize-outline" },
    { script: "pointer 480 200 left\npointer 480 200",
      page: async (p) => { await pointAt(p, 480, 200, 3); await p.mouse.up(); }, shot: "resized" },
    // The Clock, on the fixed clock.
    { script: "pointer 520 25\npointer 520 25 left\npointer 520 25",
      page: async (p) => { await pointAt(p, 520, 25); await p.mouse.down(); await p.mouse.up(); },
      shot: "clock" },
    // The status screen, and the key that ends it.
    { script: "pointer 620 25\npointer 620 25 right",
      page: async (p) => { await pointAt(p, 620, 25); await p.mouse.down({ button: "right" }); },
      shot: "status" },
    { script: "key x\nrun 100\npointer 620 25",
      page: async (p) => { await p.keyboard.press("x"); await p.mouse.up({ button: "right" }); },
      shot: "after-status" },
  ];

  const lines = [];
  for (const step of steps) {
    lines.push(step.script, "run 3000");
    if (step.shot) lines.push(`shot ${step.shot}`);
  }
  lines.push("pointer 620 25 left", "run 10");
  const expected = replay(lines.join("\n") + "\n");

  const { page, errors } = await openDesktop(site.browser, site.server.url);
  for (const step of steps) {
    await step.page(page);
    await settle(page);
    if (!step.shot) continue;
    assertSame(await screenOf(page), expected.shots[step.shot], step.shot);
  }

  // Exit: the farewell in place of the desktop, the console as the replay's.
  await pointAt(page, 620, 25);
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForSelector("#farewell:not([hidden])");
  assert.equal(await page.evaluate(() => Veltrin.console()), expected.console);
  assert.equal(await page.textContent("#console"), expected.console);
  assert.match(await page.textContent("#farewell-text"), /Veltrin finished, bye-bye\./);
  assert.equal(await page.isVisible("#screen-box"), false);

  // Starting again gives a fresh desktop.
  await page.click("#start-again");
  await page.waitForSelector("#screen-box:not([hidden])");
  await page.evaluate(() => Veltrin.runScript("run 3000"));
  assert.equal(await page.evaluate(() => Veltrin.console()), "Veltrin starting...");
  assert.deepEqual(errors, []);
});
