// Touch only, on a phone: a tap ends the status screen, and the device's
// keyboard (its text arriving as input events, with no key events) types on
// the Calculator; both screens equal the replay's of the same session.
import assert from "node:assert/strict";
import { test } from "node:test";

import { assertSame, openDesktop, replay, screenOf, settle, siteAndBrowser } from "./harness.mjs";

const site = siteAndBrowser();
// A page left waiting fails its test rather than holding the run.
const limit = { timeout: 240000 };
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Taps the middle of the screen pixel (x, y), y up.
async function tapAt(page, x, y) {
  const at = await page.evaluate(([x, y]) => {
    const element = document.getElementById("screen-box");
    const r = element.getBoundingClientRect();
    const [w, h] = element.dataset.screen.split(" ").map(Number);
    return [r.left + ((x + 0.5) * w) / devicePixelRatio / 640, r.top + ((480 - y + 0.5) * h) / devicePixelRatio / 480];
  }, [x, y]);
  await page.touchscreen.tap(at[0], at[1]);
}
const TAP = (x, y) => [`pointer ${x} ${y}`, `pointer ${x} ${y} left`, `pointer ${x} ${y}`, "run 3000"];

test("a tap ends the status screen that Right press and a touch on Exit opened", limit, async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url, PHONE);
  await page.tap("#right-press");
  await tapAt(page, 620, 25);
  await settle(page);
  const status = await screenOf(page);
  // Anywhere on the screen, away from Exit: the tap is a key, not a press.
  await tapAt(page, 300, 300);
  await settle(page);
  const after = await screenOf(page);
  const expected = replay(["pointer 620 25", "pointer 620 25 right", "run 3000", "shot status",
    "key Escape", "run 100", "pointer 620 25", "run 3000", "shot after"].join("\n") + "\n");
  assertSame(status, expected.shots.status, "touch-status");
  assertSame(after, expected.shots.after, "touch-after-status");
  // The desktop reads the pointer again: taps are presses once more.
  await tapAt(page, 580, 25);
  await settle(page);
  const calculator = replay(["pointer 620 25", "pointer 620 25 right", "run 3000",
    "key Escape", "run 100", "pointer 620 25", "run 3000", ...TAP(580, 25), "shot calculator"].join("\n") + "\n");
  assertSame(await screenOf(page), calculator.shots.calculator, "touch-press-again");
  assert.deepEqual(errors, []);
  await context.close();
});

test("the Keyboard button's field types on the Calculator from input events alone", limit, async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url, PHONE);
  await tapAt(page, 580, 25);
  await settle(page);
  await tapAt(page, 300, 308);
  await settle(page);
  const button = page.getByRole("button", { name: /keyboard/i });
  await button.tap();
  assert.equal(await page.evaluate(() => document.activeElement.id), "typing");
  assert.equal(await button.getAttribute("aria-pressed"), "true");
  // Text as a phone keyboard commits it; a deletion and a line end as its
  // input events (no key events at all).
  await page.keyboard.insertText("12+39");
  await page.evaluate(() => {
    const field = document.getElementById("typing");
    for (const inputType of ["deleteContentBackward", "insertLineBreak"]) {
      field.dispatchEvent(new InputEvent("beforeinput", { inputType, bubbles: true, cancelable: true }));
    }
  });
  await page.keyboard.insertText("0\u00d72");
  await page.evaluate(() => {
    document.getElementById("typing").dispatchEvent(
      new InputEvent("beforeinput", { inputType: "insertParagraph", bubbles: true, cancelable: true }));
  });
  await settle(page);
  assert.equal(await page.evaluate(() => document.getElementById("typing").value), "");
  const expected = replay([...TAP(580, 25), ...TAP(300, 308),
    "text 12+39", "key Backspace Enter", "text 0\u00d72", "key Enter", "run 3000", "shot typed"].join("\n") + "\n");
  assertSame(await screenOf(page), expected.shots.typed, "keyboard-typed");
  // The screen tapped with the keyboard up keeps the field's focus.
  await tapAt(page, 100, 400);
  assert.equal(await page.evaluate(() => document.activeElement.id), "typing");
  assert.deepEqual(errors, []);
  await context.close();
});
