// The page on the devices people hold: the screen exact, device pixel for
// device pixel, at every pixel density and under the browser's zoom; fitted
// on a phone held upright; the bar on one row there.
import assert from "node:assert/strict";
import { test } from "node:test";

import pngjs from "pngjs";

import { chooseScale, openDesktop, siteAndBrowser } from "./harness.mjs";

const site = siteAndBrowser();
// A page left waiting fails its test rather than holding the run.
const limit = { timeout: 240000 };

// The page's picture of the screen, the pointer hidden (or, given a place
// as a script's pointer line has it, there and shown): its box in device
// pixels, the screenshot at the device's scale, and the screen's colours.
// capture takes the screenshot at the device's scale.
async function screenPicture(page, capture = (p) => p.screenshot(), pointer = null) {
  const [x, y] = pointer ?? [320, 240];
  await page.evaluate((line) => Veltrin.runScript(line), `pointer ${x} ${y}\nrun 500\n`);
  await page.evaluate((hide) => {
    if (hide) document.getElementById("pointer").style.visibility = "hidden";
    return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }, pointer === null);
  const { box, stage, ratio, mode, size, screen, palette } = await page.evaluate(() => {
    const element = document.getElementById("screen-box");
    const r = element.getBoundingClientRect();
    return {
      box: { left: r.left, top: r.top },
      stage: (({ left, top, right, bottom }) => ({ left, top, right, bottom }))(
        document.getElementById("stage").getBoundingClientRect()),
      ratio: devicePixelRatio,
      mode: element.dataset.mode,
      size: element.dataset.screen.split(" ").map(Number),
      screen: Array.from(Veltrin.screen()),
      palette: Veltrin.palette(),
    };
  });
  const shot = pngjs.PNG.sync.read(await capture(page));
  const device = { x: Math.round(box.left * ratio), y: Math.round(box.top * ratio), w: size[0], h: size[1] };
  const rgb = screen.map((i) => (palette[i][0] << 16) | (palette[i][1] << 8) | palette[i][2]);
  const at = (x, y) => {
    const i = 4 * ((device.y + y) * shot.width + device.x + x);
    return (shot.data[i] << 16) | (shot.data[i + 1] << 8) | shot.data[i + 2];
  };
  // Whether a device pixel (from the box's corner) is on the stage.
  const onStage = (x, y) => device.x + x >= stage.left * ratio && device.x + x + 1 <= stage.right * ratio &&
    device.y + y >= stage.top * ratio && device.y + y + 1 <= stage.bottom * ratio;
  return { device, ratio, mode, rgb, at, onStage, shot };
}

// Device pixels of the screen that are not the screen pixel under them at
// a whole scale, or (a row or column past its edges) not the page, and the
// first of them.
const PAGE = 0x1e1e1e;
function wholeScaleMisses({ rgb, at, onStage }, scale) {
  let misses = 0;
  let first = null;
  for (let y = -1; y <= 480 * scale; ++y) {
    for (let x = -1; x <= 640 * scale; ++x) {
      const inside = x >= 0 && y >= 0 && x < 640 * scale && y < 480 * scale;
      if (!inside && !onStage(x, y)) continue;
      const expected = inside ? rgb[Math.floor(y / scale) * 640 + Math.floor(x / scale)] : PAGE;
      if (at(x, y) !== expected) {
        if (!first) first = `column ${x}, row ${y}`;
        ++misses;
      }
    }
  }
  return { misses, first };
}

test("the screen is exact, device pixel for device pixel, at every density", limit, async () => {
  // A page of 900 x 700 CSS pixels: scales 1 to 5 among the ratios.
  for (const ratio of [1, 1.25, 1.5, 1.75, 2, 2.5, 3, 3.5, 4]) {
    const { page, context, errors } = await openDesktop(site.browser, site.server.url,
      { viewport: { width: 900, height: 700 }, deviceScaleFactor: ratio });
    await chooseScale(page, "whole");
    const picture = await screenPicture(page);
    const stage = await page.evaluate(() => {
      const r = document.getElementById("stage").getBoundingClientRect();
      return { width: r.width, height: r.height };
    });
    const scale = Math.floor(Math.min((stage.width * ratio) / 640, (stage.height * ratio) / 480));
    assert.equal(picture.mode, "whole", `ratio ${ratio}`);
    assert.deepEqual([picture.device.w, picture.device.h], [640 * scale, 480 * scale], `ratio ${ratio}: size`);
    const { misses, first } = wholeScaleMisses(picture, scale);
    assert.equal(misses, 0, `ratio ${ratio}, scale ${scale}: ${misses} device pixels wrong, the first at ${first}`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test("the pointer shows where it is, its arrow device pixel for device pixel, at every scale", limit, async () => {
  // Scales 1, 2 and 4 on a page of 900 x 700 CSS pixels.
  for (const ratio of [1, 2, 3]) {
    const { page, context, errors } = await openDesktop(site.browser, site.server.url,
      { viewport: { width: 900, height: 700 }, deviceScaleFactor: ratio });
    await chooseScale(page, "whole");
    // A script's y counts up from the bottom: 480 - y is the row.
    const [left, top] = [150, 151];
    const picture = await screenPicture(page, undefined, [left, 480 - top]);
    const scale = picture.device.w / 640;
    // The arrow as the program gave it to the page, row by row: its colour,
    // or null where it is clear and the screen shows.
    const arrow = await page.evaluate(() => {
      const canvas = document.getElementById("pointer");
      const { data, width, height } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
      return Array.from({ length: height }, (_, y) => Array.from({ length: width }, (_, x) => {
        const i = 4 * (y * width + x);
        return data[i + 3] === 0 ? null : (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      }));
    });
    let misses = 0;
    let first = null;
    // The arrow's box and a screen pixel round it.
    for (let y = (top - 1) * scale; y < (top + arrow.length + 1) * scale; ++y) {
      for (let x = (left - 1) * scale; x < (left + arrow[0].length + 1) * scale; ++x) {
        const column = Math.floor(x / scale);
        const row = Math.floor(y / scale);
        const cell = arrow[row - top]?.[column - left] ?? null;
        const expected = cell ?? picture.rgb[row * 640 + column];
        if (picture.at(x, y) !== expected) {
          if (!first) first = `column ${x}, row ${y}`;
          ++misses;
        }
      }
    }
    // The arrow's tip on the pointer's pixel, and black there.
    assert.equal(arrow[0][0], 0x000000, `ratio ${ratio}: the arrow's tip`);
    assert.ok(arrow.flat().some((cell) => cell !== null));
    assert.equal(misses, 0, `ratio ${ratio}, scale ${scale}: ${misses} device pixels wrong, the first at ${first}`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test("the screen follows the ratio as it changes, and the browser's zoom", limit, async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url,
    { viewport: { width: 1000, height: 800 }, deviceScaleFactor: 1 });
  await chooseScale(page, "whole");
  const cdp = await context.newCDPSession(page);
  // Zooms of 110 %, 90 % and 175 % on a window of 1000 x 800 device pixels
  // (the CSS page shrinks as the ratio grows), then 150 % at ratio 2. (The
  // emulation tells the page of a new ratio only with a new size: a new
  // ratio alone, as on moving to another display, is not tried here.)
  for (const [width, height, ratio] of [[909, 727, 1.1], [1111, 889, 0.9], [571, 457, 1.75],
    [667, 533, 3]]) {
    await cdp.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: ratio, mobile: false });
    await page.waitForFunction((r) => Math.abs(Number(document.getElementById("screen-box").dataset.ratio) - r) < 1e-6, ratio);
    // Playwright's screenshot knows nothing of a ratio set here; the
    // emulation's own is at the device's scale.
    const picture = await screenPicture(page, async () =>
      Buffer.from((await cdp.send("Page.captureScreenshot", { format: "png" })).data, "base64"));
    const scale = picture.device.w / 640;
    assert.ok(Number.isInteger(scale) && scale >= 1, `ratio ${ratio}: ${picture.device.w} device pixels across`);
    const { misses, first } = wholeScaleMisses(picture, scale);
    assert.equal(misses, 0, `ratio ${ratio}, scale ${scale}: ${misses} device pixels wrong, the first at ${first}`);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test("a hidden page draws nothing; shown again, its screen is the desktop's as it is now", limit, async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url,
    { viewport: { width: 900, height: 700 }, deviceScaleFactor: 1 });
  await chooseScale(page, "whole");
  const seen = (hidden) => page.evaluate((value) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => value });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await seen(true);
  // The Clock opens while the page is hidden (on a fixed clock, so its
  // hands hold still): the canvas keeps the desktop as it was.
  await page.evaluate(() =>
    Veltrin.runScript("clock 10:08:30\npointer 520 25\npointer 520 25 left\npointer 300 300\nrun 100\n"));
  const hidden = wholeScaleMisses(await screenPicture(page), 1);
  assert.ok(hidden.misses > 0, "the canvas changed while the page was hidden");
  await seen(false);
  const { misses, first } = wholeScaleMisses(await screenPicture(page), 1);
  assert.equal(misses, 0, `shown again: ${misses} device pixels wrong, the first at ${first}`);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a phone held upright fits the screen to its width, without blended colours; the bar keeps to one row", limit, async () => {
  const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  const { page, context, errors } = await openDesktop(site.browser, site.server.url, phone);
  const picture = await screenPicture(page);
  assert.equal(picture.mode, "fit");
  assert.ok(picture.device.w >= 0.9 * 390 * 3, `${picture.device.w} device pixels across`);
  // Each device pixel shows a screen pixel at or next to its place.
  const { device, rgb, at } = picture;
  let misses = 0;
  let first = null;
  for (let y = 0; y < device.h; ++y) {
    const row = Math.floor(((y + 0.5) * 480) / device.h);
    for (let x = 0; x < device.w; ++x) {
      const column = Math.floor(((x + 0.5) * 640) / device.w);
      const colour = at(x, y);
      let near = false;
      for (let dy = -1; dy <= 1 && !near; ++dy) {
        for (let dx = -1; dx <= 1 && !near; ++dx) {
          const c = Math.min(Math.max(column + dx, 0), 639);
          const r = Math.min(Math.max(row + dy, 0), 479);
          near = rgb[r * 640 + c] === colour;
        }
      }
      if (!near) {
        if (!first) first = `column ${x}, row ${y}`;
        ++misses;
      }
    }
  }
  assert.equal(misses, 0, `${misses} device pixels are no nearby screen pixel's colour, the first at ${first}`);

  // The bar's controls on one row.
  const rows = await page.evaluate(() => {
    const controls = [...document.querySelectorAll("#bar > *")].filter((e) => e.getClientRects().length > 0);
    return controls.map((e) => Math.round(e.getBoundingClientRect().top + e.getBoundingClientRect().height / 2));
  });
  assert.ok(rows.length >= 4, `controls shown: ${rows.length}`);
  assert.ok(Math.max(...rows) - Math.min(...rows) <= 2, `the bar's controls stand at ${rows}`);
  const overflow = await page.evaluate(() => document.getElementById("bar").scrollWidth -
    document.getElementById("bar").clientWidth);
  assert.ok(overflow <= 0, `the bar overflows by ${overflow} CSS pixels`);

  // Whole pixels when chosen, and the choice kept over a reload.
  await page.tap("#more");
  await page.selectOption("#scale-mode", "whole");
  await page.reload();
  await page.evaluate(() => Veltrin.ready);
  const kept = await screenPicture(page);
  assert.equal(kept.mode, "whole");
  assert.equal(kept.device.w, 640);
  assert.equal(wholeScaleMisses(kept, 1).misses, 0);
  assert.deepEqual(errors, []);
  await context.close();
});
