// The kept session: a reload brings the desktop back as it was left, and
// the kept recording replays to that screen in veltrin-replay; Start afresh
// forgets it; a kept recording that cannot be read or resumed, and storage
// the browser denies, each give a fresh desktop and one line, full storage
// the line and a desktop that goes on; a recording file chosen or dropped on
// the page plays to the replay's last screen, one that is no script is
// named with its fault; a reload at the farewell undoes the Exit press; a
// recording kept without the page's mark of it is resumed.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  assertSame, openDesktop, pointAt, replay, screenOf, settle, siteAndBrowser,
} from "./harness.mjs";

const site = siteAndBrowser();
// A fault that leaves the page waiting (a resume that never shows a frame)
// fails the test rather than hanging the run.
const limit = { timeout: 240000 };

const click = async (page, x, y) => {
  await pointAt(page, x, y);
  await page.mouse.down();
  await page.mouse.up();
};

// The Calculator opened from its icon, its face clicked, a sum typed.
async function workASum(page) {
  await click(page, 580, 25);
  await settle(page);
  await click(page, 300, 308);
  await page.keyboard.type("12+30=");
  await settle(page);
}

// The recording as the browser's storage holds it.
const stored = (page) => page.evaluate(async () => {
  const db = await new Promise((resolve, reject) => {
    const r = indexedDB.open("veltrin", 1);
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  const blocks = await new Promise((resolve) => {
    const r = db.transaction("session").objectStore("session").getAll();
    r.onsuccess = () => resolve(r.result);
  });
  db.close();
  return blocks.map((b) => new TextDecoder().decode(b)).join("");
});

// Waits until the browser's storage holds the whole recording.
async function kept(page) {
  for (;;) {
    const text = await stored(page);
    if (text.length > 0 && text === await page.evaluate(() => Veltrin.recording())) return;
    await page.waitForTimeout(50);
  }
}

const note = (page) => page.evaluate(() => {
  const line = document.getElementById("session-note");
  return line.hidden ? "" : line.textContent;
});

// A fresh desktop as the replay shows it after the same idle polls.
const fresh = replay("run 3000\nshot fresh\n").shots.fresh;

test("a reload brings the desktop back, and the kept recording replays to it", limit, async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url);
  await workASum(page);
  const before = await screenOf(page);
  await kept(page);
  await page.reload();
  await page.evaluate(() => Veltrin.ready);
  await settle(page);
  assertSame(await screenOf(page), before, "reloaded");
  assert.equal(await note(page), "");

  const recording = await page.evaluate(() => Veltrin.recording());
  assert.match(recording, /^# veltrin .* in the browser, started /);
  assert.match(recording, /\n# veltrin .* in the browser, went on /);
  assertSame(before, replay(recording + "shot end\n").shots.end, "recording-replayed");

  // Start afresh forgets it, for this page and the next load.
  await page.click("#start-afresh");
  await page.waitForFunction(() => !/went on/.test(Veltrin.recording()));
  await settle(page);
  assertSame(await screenOf(page), fresh, "afresh");
  assert.equal(await page.evaluate(() => Veltrin.console()), "Veltrin starting...");
  await kept(page);
  await page.reload();
  await page.evaluate(() => Veltrin.ready);
  await settle(page);
  assertSame(await screenOf(page), fresh, "afresh-reloaded");
  assert.deepEqual(errors, []);
  await context.close();
});

// Without the page's mark of a kept session the first run starts fresh at
// once; a recording found in the storage all the same is resumed.
test("a kept recording the page holds no mark of is resumed all the same", limit, async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url);
  await workASum(page);
  const before = await screenOf(page);
  await kept(page);
  await page.evaluate(() => localStorage.removeItem("veltrin.kept"));
  await page.reload();
  await page.evaluate(() => Veltrin.ready);
  await page.waitForFunction(() => /\n# veltrin .* in the browser, went on /.test(Veltrin.recording()));
  await settle(page);
  assertSame(await screenOf(page), before, "unmarked");
  assert.equal(await note(page), "");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a kept recording that cannot be read or resumed gives a fresh desktop and one line", limit, async () => {
  const cases = [
    { name: "not a script", value: "bogus\n",
      line: /^The kept session could not be resumed \(1: unknown command "bogus"\) and is forgotten/ },
    { name: "not a recording's piece", value: 42,
      line: /^The kept session could not be read \(.*record 0 is not part of a recording\) and is forgotten/ },
  ];
  for (const c of cases) {
    const { page, context, errors } = await openDesktop(site.browser, site.server.url);
    await workASum(page);
    await kept(page);
    // Spoilt while no page of the site is open, so nothing writes over it.
    await page.close();
    const other = await context.newPage();
    await other.goto(site.server.url + "icon.svg");
    await other.evaluate(async (value) => {
      const db = await new Promise((resolve) => {
        indexedDB.open("veltrin", 1).onsuccess = (e) => resolve(e.target.result);
      });
      await new Promise((resolve) => {
        const t = db.transaction("session", "readwrite");
        t.objectStore("session").put(typeof value === "string" ? new TextEncoder().encode(value) : value, 0);
        t.oncomplete = resolve;
      });
      db.close();
    }, c.value);
    await other.goto(site.server.url);
    await other.evaluate(() => Veltrin.ready);
    await settle(other);
    assert.match(await note(other), c.line, c.name);
    assertSame(await screenOf(other), fresh, `corrupt-${c.name.replaceAll(" ", "-")}`);
    assert.deepEqual(errors, [], c.name);
    await context.close();
  }
});

test("storage the browser denies gives a fresh desktop and one line; the session is still recorded", limit, async () => {
  const context = await site.browser.newContext({ viewport: { width: 1300, height: 1100 } });
  // As in a private window of some browsers, or a sandboxed frame.
  await context.addInitScript(() => {
    IDBFactory.prototype.open = () => {
      throw new DOMException("access to the storage is denied", "SecurityError");
    };
  });
  const page = await context.newPage();
  await page.goto(site.server.url);
  await page.evaluate(() => Veltrin.ready);
  await settle(page);
  assert.match(await note(page),
    /^This browser keeps nothing for this page \(SecurityError: access to the storage is denied\)/);
  assertSame(await screenOf(page), fresh, "denied");
  await workASum(page);
  const recording = await page.evaluate(() => Veltrin.recording());
  assertSame(await screenOf(page), replay(recording + "shot end\n").shots.end, "denied-recorded");
  await context.close();
});

test("full storage gives one line and the desktop goes on, recorded; a reload is fresh", limit, async () => {
  const context = await site.browser.newContext({ viewport: { width: 1300, height: 1100 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.goto(site.server.url + "icon.svg");
  const cdp = await context.newCDPSession(page);
  await cdp.send("Storage.overrideQuotaForOrigin", { origin: site.server.url.slice(0, -1), quotaSize: 1 });
  const full = /^The browser's storage is full \(QuotaExceededError.*\): a reload goes back to the desktop of /;
  for (const round of ["first", "reloaded"]) {
    await page.goto(site.server.url);
    await page.evaluate(() => Veltrin.ready);
    await workASum(page);
    await page.waitForFunction(() => /storage is full/.test(document.getElementById("session-note").textContent));
    assert.match(await note(page), full, round);
    const recording = await page.evaluate(() => Veltrin.recording());
    assert.doesNotMatch(recording, /went on/, round);
    assertSame(await screenOf(page), replay(recording + "shot end\n").shots.end, `full-${round}`);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test("a recording file chosen on the page plays to the replay's last screen, then the kept session comes back", limit, async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url);
  await workASum(page);
  const script = [
    "# a short session", "clock 09:15:00 2026-06-01",
    "at 10", "pointer 520 25", "pointer 520 25 left", "pointer 520 25", "run 200",
    "at 300", "pointer 460 25", "pointer 460 25 right", "pointer 460 25", "run 200",
    "at 600", "text hello", "run 30", "at 800",
  ].join("\n") + "\n";
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-recording")]);
  assert.match(download.suggestedFilename(), /^veltrin-\d{8}-\d{6}\.vscript$/);
  // (The pointer left the screen for the button: it holds at the edge.)
  await settle(page);
  const before = await screenOf(page);

  await page.setInputFiles("#play-recording",
    { name: "short.vscript", mimeType: "text/plain", buffer: Buffer.from(script) });
  await page.waitForSelector("#farewell:not([hidden])");
  assertSame(await screenOf(page), replay(script + "shot end\n").shots.end, "played");
  assert.equal(await note(page), "");
  await page.click("#start-again");
  await page.waitForSelector("#screen-box:not([hidden])");
  await page.waitForFunction(() => document.getElementById("screen-box").style.visibility === "");
  await settle(page);
  assertSame(await screenOf(page), before, "back-after-play");

  // A file that is no script is named with its fault; the desktop stays.
  await page.setInputFiles("#play-recording",
    { name: "bad.vscript", mimeType: "text/plain", buffer: Buffer.from("run 1\nnonsense\n") });
  await page.waitForFunction(() => /could not be played/.test(document.getElementById("session-note").textContent));
  assert.equal(await note(page), 'bad.vscript could not be played (2: unknown command "nonsense").');
  await page.waitForFunction(() => document.getElementById("screen-box").style.visibility === "");
  await settle(page);
  assertSame(await screenOf(page), before, "after-bad-file");

  // Dropped on the page, the same file plays the same.
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], "dropped.vscript", { type: "text/plain" }));
    document.getElementById("stage").dispatchEvent(
      new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  }, script);
  await page.waitForSelector("#farewell:not([hidden])");
  assertSame(await screenOf(page), replay(script + "shot end\n").shots.end, "dropped");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a reload at the farewell brings back the desktop from before the Exit press, reload after reload", limit, async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url);
  await workASum(page);
  await pointAt(page, 620, 25);
  await settle(page);
  const before = await screenOf(page);
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForSelector("#farewell:not([hidden])");
  await kept(page);
  for (const round of [1, 2]) {
    await page.reload();
    await page.evaluate(() => Veltrin.ready);
    await settle(page);
    assertSame(await screenOf(page), before, `before-exit-${round}`);
    await kept(page);
  }
  // Start again after an Exit is a fresh desktop.
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForSelector("#farewell:not([hidden])");
  await page.click("#start-again");
  await page.waitForFunction(() => !/went on/.test(Veltrin.recording()));
  await page.evaluate(() => Veltrin.ready);
  // The pointer follows the mouse into the new run.
  await pointAt(page, 300, 300);
  await settle(page);
  assertSame(await screenOf(page), replay("pointer 300 300\nrun 3000\nshot s\n").shots.s,
    "fresh-after-exit");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a second tab of the page is fresh and not kept; the first keeps the session", limit, async () => {
  const { page, context, errors } = await openDesktop(site.browser, site.server.url);
  await workASum(page);
  await kept(page);
  const before = await screenOf(page);
  const second = await context.newPage();
  await second.goto(site.server.url);
  await second.evaluate(() => Veltrin.ready);
  await settle(second);
  assert.match(await note(second), /^Another tab of this page keeps the session: this one is fresh and not kept\./);
  assertSame(await screenOf(second), fresh, "second-tab");
  await second.keyboard.type("7");
  await settle(second);
  // The first tab's session is kept whole, the second's not at all.
  await kept(page);
  await page.reload();
  await page.evaluate(() => Veltrin.ready);
  await settle(page);
  assertSame(await screenOf(page), before, "first-tab-reloaded");
  await second.close();
  assert.deepEqual(errors, []);
  await context.close();
});
