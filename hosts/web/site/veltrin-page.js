// The page around the desktop: the screen and pointer canvases, the input it
// queues for the program, the console, the farewell, and the Veltrin API for
// embedding pages and tests. The program takes what is queued at its input
// polls; while it is paused nothing here may call into it.
"use strict";

(function () {
  const COLUMNS = 640;
  const ROWS = 480;
  const SCREEN_BYTES = COLUMNS * ROWS;

  // Event types, as the program reads them.
  const EVENT_POINTER = 1;
  const EVENT_STAGE = 2;
  const EVENT_KEY = 3;
  const EVENT_TEXT = 4;
  const EVENT_KEY_CODE = 5;
  const EVENT_SCRIPT = 6;
  const EVENT_RELEASE = 7;
  const EVENT_END_RUN = 20;

  // Modifier bits of a key event.
  const SHIFT = 1;
  const CTRL = 2;
  const ALT = 4;
  const META = 8;
  const ALT_GRAPH = 16;

  const app = document.getElementById("app");
  const stage = document.getElementById("stage");
  const box = document.getElementById("screen-box");
  const screenCanvas = document.getElementById("screen");
  const pointerCanvas = document.getElementById("pointer");
  const consoleView = document.getElementById("console");
  const farewellView = document.getElementById("farewell");
  const farewellText = document.getElementById("farewell-text");
  const startAgain = document.getElementById("start-again");
  const fullScreenButton = document.getElementById("full-screen");
  const rightButton = document.getElementById("right-press");
  const screenshotButton = document.getElementById("screenshot");
  const screenContext = screenCanvas.getContext("2d", { alpha: false });
  const pointerContext = pointerCanvas.getContext("2d");

  // What the program hands over when it opens its display.
  let heap = null;
  let pixelsAt = 0;
  let paletteAt = 0;
  let frame = null; // ImageData over the program's converted picture
  let layoutScale = 1;
  let validKeyCodes = new Set();

  // Events for the program, and the wake-up of its rest.
  const queue = [];
  let wake = null;

  // A yield that comes back as soon as the page has had its turn (a timer
  // of 0 would be stretched to 4 ms after a few rounds).
  const channel = new MessageChannel();
  const afterTurn = [];
  channel.port1.onmessage = () => {
    const next = afterTurn.shift();
    if (next) next();
  };
  function soon(fn) {
    afterTurn.push(fn);
    channel.port2.postMessage(0);
  }

  function post(event) {
    queue.push(event);
    if (wake) wake();
  }

  // Scripts run by the program, by number, with their shots.
  let nextScript = 1;
  const scripts = new Map();

  let firstFrame;
  const ready = new Promise((resolve) => (firstFrame = resolve));
  let farewellDone = null;
  let consoleText = "";

  // The page's side of the program's calls.
  const page = {
    open(heapU8, pixels, palette, framePixels, arrow, arrowWidth, arrowHeight) {
      heap = heapU8;
      pixelsAt = pixels;
      paletteAt = palette;
      frame = new ImageData(
        new Uint8ClampedArray(heap.buffer, framePixels, SCREEN_BYTES * 4), COLUMNS, ROWS);
      pointerCanvas.width = arrowWidth;
      pointerCanvas.height = arrowHeight;
      pointerContext.putImageData(
        new ImageData(new Uint8ClampedArray(heap.buffer.slice(arrow, arrow + arrowWidth * arrowHeight * 4)),
          arrowWidth, arrowHeight), 0, 0);
      farewellView.hidden = true;
      box.hidden = false;
    },
    close() {},
    measure() {
      const r = stage.getBoundingClientRect();
      const dpr = window.devicePixelRatio || 1;
      return [Math.round(r.width * dpr), Math.round(r.height * dpr)];
    },
    layout(scale, x, y) {
      // Whole device pixels for every screen pixel: sizes in CSS pixels are
      // device pixels divided by the ratio.
      const dpr = window.devicePixelRatio || 1;
      layoutScale = scale;
      box.style.left = x / dpr + "px";
      box.style.top = y / dpr + "px";
      box.style.width = (COLUMNS * scale) / dpr + "px";
      box.style.height = (ROWS * scale) / dpr + "px";
      pointerCanvas.style.width = (pointerCanvas.width * scale) / dpr + "px";
      pointerCanvas.style.height = (pointerCanvas.height * scale) / dpr + "px";
    },
    present(first, last) {
      screenContext.putImageData(frame, 0, 0, 0, first, COLUMNS, last - first + 1);
      if (firstFrame) {
        firstFrame();
        firstFrame = null;
      }
    },
    pointer(shown, column, row) {
      const dpr = window.devicePixelRatio || 1;
      pointerCanvas.hidden = !shown;
      pointerCanvas.style.transform =
        "translate(" + (column * layoutScale) / dpr + "px," + (row * layoutScale) / dpr + "px)";
    },
    console(text) {
      consoleText += text;
      consoleView.textContent = consoleText;
    },
    takeEvent() {
      return queue.shift();
    },
    eventText: "",
    yieldToPage(rest) {
      return new Promise((resolve) => {
        if (!rest || queue.length > 0) {
          soon(resolve);
          return;
        }
        // Until the next event or the next second of the clock.
        const done = () => {
          clearTimeout(timer);
          wake = null;
          resolve();
        };
        const timer = setTimeout(done, 1001 - (Date.now() % 1000));
        wake = done;
      });
    },
    scriptDone(id, error) {
      const script = scripts.get(id);
      if (!script) return;
      scripts.delete(id);
      if (error === null) script.resolve({ shots: script.shots });
      else script.reject(new Error(error));
    },
    shot(id, name, pixels) {
      const script = scripts.get(id);
      if (script) script.shots[name] = heap.slice(pixels, pixels + SCREEN_BYTES);
    },
    keyCodes(codes) {
      validKeyCodes = new Set(codes);
    },
    farewell() {
      box.hidden = true;
      farewellText.textContent = consoleText;
      farewellView.hidden = false;
      startAgain.focus();
      return new Promise((resolve) => {
        farewellDone = () => {
          farewellDone = null;
          consoleText = "";
          consoleView.textContent = "";
          resolve();
        };
      });
    },
  };

  // The kept session (veltrin-session.js): the program records into it,
  // resumes and plays through it; its controls end a run to start the next.
  const session = createVeltrinSession({
    endRun: () => post({ type: EVENT_END_RUN, n: [0, 0, 0, 0] }),
    startAgain: () => {
      if (!farewellDone) return false;
      farewellDone();
      return true;
    },
    clearConsole: () => {
      consoleText = "";
      consoleView.textContent = "";
    },
  });
  Object.assign(page, session.calls);

  // Pointer: Pointer Events over the screen, positions in device pixels of
  // the stage. A touch is the left button; the Right press button makes the
  // next touch or pen press a right press.
  let stageLeft = 0;
  let stageTop = 0;
  let rightArmed = false;
  let rightHeld = false;
  function measureStage() {
    const r = stage.getBoundingClientRect();
    stageLeft = r.left;
    stageTop = r.top;
  }
  function postPointer(e, buttons) {
    const dpr = window.devicePixelRatio || 1;
    post({
      type: EVENT_POINTER,
      n: [
        Math.floor((e.clientX - stageLeft + stage.scrollLeft) * dpr),
        Math.floor((e.clientY - stageTop + stage.scrollTop) * dpr),
        buttons,
        0,
      ],
    });
  }
  function buttonsOf(e) {
    let buttons = e.buttons & 7; // left 1, right 2, middle 4: the PC's order
    if (rightHeld && buttons & 1) buttons = (buttons & ~1) | 2;
    return buttons;
  }
  box.addEventListener("pointerdown", (e) => {
    if (!e.isPrimary) return;
    e.preventDefault();
    screenCanvas.focus({ preventScroll: true });
    box.setPointerCapture(e.pointerId);
    if (rightArmed && e.pointerType !== "mouse") {
      rightArmed = false;
      rightButton.setAttribute("aria-pressed", "false");
      rightHeld = true;
    }
    postPointer(e, buttonsOf(e));
  });
  box.addEventListener("pointermove", (e) => {
    if (e.isPrimary) postPointer(e, buttonsOf(e));
  });
  box.addEventListener("pointerup", (e) => {
    if (!e.isPrimary) return;
    const buttons = buttonsOf(e);
    if ((e.buttons & 7) === 0) rightHeld = false;
    postPointer(e, buttons);
  });
  box.addEventListener("pointercancel", (e) => {
    if (!e.isPrimary) return;
    rightHeld = false;
    post({ type: EVENT_RELEASE, n: [0, 0, 0, 0] });
  });
  // Outside the screen the pointer holds at the nearest edge.
  box.addEventListener("pointerleave", (e) => {
    if (e.isPrimary && e.pointerType === "mouse") postPointer(e, buttonsOf(e));
  });
  box.addEventListener("contextmenu", (e) => e.preventDefault());
  // No scrolling or pasting by the middle button over the screen.
  box.addEventListener("mousedown", (e) => {
    if (e.button === 1) e.preventDefault();
  });
  box.addEventListener("auxclick", (e) => e.preventDefault());
  rightButton.addEventListener("click", () => {
    rightArmed = !rightArmed;
    rightButton.setAttribute("aria-pressed", String(rightArmed));
  });

  // Losing focus releases every button, so no press sticks.
  function release() {
    rightHeld = false;
    post({ type: EVENT_RELEASE, n: [0, 0, 0, 0] });
  }
  window.addEventListener("blur", release);
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) release();
  });

  // Keys: the program translates; the browser keeps its own shortcuts,
  // which the desktop has no use for.
  function keptForBrowser(e) {
    if (e.metaKey || e.ctrlKey || e.altKey) return true;
    return e.code === "F5" || e.code === "F11" || e.code === "F12";
  }
  // The page's own keys, as the window has them: the desktop gets nothing.
  function pageKey(e) {
    if (e.altKey && (e.code === "Enter" || e.code === "NumpadEnter")) {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return true;
    }
    if (e.code === "PrintScreen") {
      e.preventDefault();
      if (!e.repeat) saveScreenshot();
      return true;
    }
    // Ctrl+V (and Ctrl+Alt+V, as in the window): the browser pastes, and
    // the paste is typed.
    return e.ctrlKey && !e.metaKey && e.code === "KeyV";
  }
  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (app.requestFullscreen) app.requestFullscreen().catch(() => {});
  }
  screenCanvas.addEventListener("keydown", (e) => {
    if (e.isComposing || pageKey(e)) return;
    const modifiers =
      (e.shiftKey ? SHIFT : 0) |
      (e.ctrlKey ? CTRL : 0) |
      (e.altKey ? ALT : 0) |
      (e.metaKey ? META : 0) |
      (e.getModifierState && e.getModifierState("AltGraph") ? ALT_GRAPH : 0);
    post({ type: EVENT_KEY, n: [modifiers, 0, 0, 0], text: e.code + " " + e.key });
    if (!keptForBrowser(e)) e.preventDefault();
  });
  // Pasted text is typed, as the window's paste does.
  screenCanvas.addEventListener("paste", (e) => {
    const text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
    if (text) post({ type: EVENT_TEXT, n: [0, 0, 0, 0], text });
    e.preventDefault();
  });

  fullScreenButton.addEventListener("click", toggleFullScreen);
  startAgain.addEventListener("click", () => {
    if (farewellDone) farewellDone();
  });
  // The screen as a 640 x 480 PNG, without the pointer, named as the
  // window names its screenshots.
  function saveScreenshot() {
    screenCanvas.toBlob((blob) => {
      if (!blob) return;
      const d = new Date();
      const two = (n) => String(n).padStart(2, "0");
      const link = document.createElement("a");
      link.download =
        "veltrin-" + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + "-" +
        two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds()) + ".png";
      link.href = URL.createObjectURL(blob);
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, "image/png");
  }
  screenshotButton.addEventListener("click", saveScreenshot);

  // Layout follows the stage's size and the display's pixel ratio.
  function stageChanged() {
    measureStage();
    post({ type: EVENT_STAGE, n: [0, 0, 0, 0] });
  }
  new ResizeObserver(stageChanged).observe(stage);
  window.addEventListener("scroll", measureStage, { passive: true });
  stage.addEventListener("scroll", measureStage, { passive: true });
  (function watchRatio() {
    const query = matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
    query.addEventListener("change", () => {
      stageChanged();
      watchRatio();
    }, { once: true });
  })();
  measureStage();

  // The API.
  function screen() {
    if (!heap) throw new Error("Veltrin has not started yet");
    return heap.slice(pixelsAt, pixelsAt + SCREEN_BYTES);
  }
  function palette() {
    if (!heap) throw new Error("Veltrin has not started yet");
    const colours = [];
    for (let i = 0; i < 16; ++i) {
      colours.push(Array.from(heap.subarray(paletteAt + 3 * i, paletteAt + 3 * i + 3)));
    }
    return colours;
  }
  function typeText(text) {
    if (typeof text !== "string") throw new TypeError("typeText needs a string");
    if (text.length > 0) post({ type: EVENT_TEXT, n: [0, 0, 0, 0], text });
  }
  function sendKey(code) {
    if (!Number.isInteger(code) || !validKeyCodes.has(code)) {
      throw new RangeError("no PC key gives the key code " + String(code));
    }
    post({ type: EVENT_KEY_CODE, n: [code, 0, 0, 0] });
  }
  function runScript(text) {
    if (typeof text !== "string") return Promise.reject(new TypeError("runScript needs a string"));
    const id = nextScript++;
    return new Promise((resolve, reject) => {
      scripts.set(id, { resolve, reject, shots: {} });
      post({ type: EVENT_SCRIPT, n: [id, 0, 0, 0], text });
    });
  }
  function consoleContents() {
    return consoleText;
  }
  function restart() {
    if (farewellDone) farewellDone();
  }

  // Messages from an embedding page: only from the origins it named in the
  // page's address (?allow-origin=https://example.org, repeatable).
  const allowed = new URLSearchParams(location.search).getAll("allow-origin");
  if (allowed.length > 0) {
    window.addEventListener("message", (e) => {
      if (!allowed.includes(e.origin) || !e.data || typeof e.data !== "object") return;
      const { id, call, arg } = e.data;
      const answer = (result) => {
        if (e.source) e.source.postMessage(Object.assign({ veltrin: id }, result), e.origin);
      };
      let value;
      try {
        if (call === "typeText") value = typeText(arg);
        else if (call === "sendKey") value = sendKey(arg);
        else if (call === "screen") value = screen();
        else if (call === "runScript") value = runScript(arg);
        else return;
      } catch (error) {
        answer({ error: String(error.message || error) });
        return;
      }
      Promise.resolve(value).then(
        (result) => answer({ result: result === undefined ? null : result }),
        (error) => answer({ error: String(error.message || error) }));
    });
  }

  window.Veltrin = Object.freeze({
    ready,
    screen,
    palette,
    typeText,
    sendKey,
    runScript,
    console: consoleContents,
    restart,
    recording: session.recording,
  });

  // The offline copy is made once the desktop shows, not in its way.
  if ("serviceWorker" in navigator) {
    ready.then(() => navigator.serviceWorker.register("sw.js")).catch(() => {});
  }

  createVeltrinModule({
    page,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  }).catch((error) => {
    consoleText += "\nVeltrin could not start: " + String(error) + "\n";
    consoleView.textContent = consoleText;
  });
})();
