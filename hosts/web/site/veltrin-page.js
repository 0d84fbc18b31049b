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
  const EVENT_POINTER = 1; // a screen column and row, and the buttons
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
  const bar = document.getElementById("bar");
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
  const keyboardButton = document.getElementById("keyboard");
  const moreButton = document.getElementById("more");
  const scaleChoice = document.getElementById("scale-mode");
  const typing = document.getElementById("typing");
  // The program's picture at 640 x 480, which the screen canvas shows
  // scaled in device pixels.
  const picture = document.createElement("canvas");
  picture.width = COLUMNS;
  picture.height = ROWS;
  const pictureContext = picture.getContext("2d", { alpha: false });
  const pointerContext = pointerCanvas.getContext("2d");

  // The picture's area not yet on the screen canvas (rows first to last,
  // columns left to right): what changed while the page was hidden.
  let unshown = null;

  // What the program hands over when it opens its display.
  let heap = null;
  let pixelsAt = 0;
  let paletteAt = 0;
  let frame = null; // ImageData over the program's converted picture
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
  const shown = new Promise((resolve) => (firstFrame = resolve));
  let farewellDone = null;
  // Between Exit and the next run: calls that need the desktop are refused.
  let ended = false;
  const ENDED = "Veltrin has ended (Exit); Veltrin.restart() starts it again";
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
      layOut();
    },
    close() {},
    // The changed area only: rows first to last, columns left to right.
    present(first, last, left, right) {
      pictureContext.putImageData(frame, 0, 0, left, first, right - left + 1, last - first + 1);
      unshown = unshown
        ? [Math.min(unshown[0], first), Math.max(unshown[1], last),
          Math.min(unshown[2], left), Math.max(unshown[3], right)]
        : [first, last, left, right];
      // Nobody sees a hidden page: the screen canvas gets it when it shows.
      if (!document.hidden) showUnshown();
      if (firstFrame) {
        firstFrame();
        firstFrame = null;
        // After the frame that shows it (a hidden page's when it shows).
        requestAnimationFrame(() => setTimeout(desynchronize));
      }
    },
    pointer(shown, column, row) {
      pointerShown = shown;
      pointerAt = [column, row];
      placePointer();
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
    keyWait(waiting) {
      waitsForKey = waiting;
    },
    farewell() {
      // What was asked of this run and not done is refused, not left to
      // the next run.
      ended = true;
      for (const script of scripts.values()) script.reject(new Error(ENDED));
      scripts.clear();
      queue.length = 0;
      box.hidden = true;
      farewellText.textContent = consoleText;
      farewellView.hidden = false;
      startAgain.focus();
      return new Promise((resolve) => {
        farewellDone = () => {
          farewellDone = null;
          ended = false;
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
  // The first frame may come before the kept session's storage is settled
  // (when nothing is kept); ready waits for both, so its line is there.
  const ready = Promise.all([shown, session.loaded]).then(() => undefined);

  // Layout: the screen stands on whole device pixels. At a whole scale each
  // screen pixel is a square of scale x scale device pixels; where the
  // largest whole scale would leave much of the page unused (a phone held
  // upright), the screen is fitted to the stage, each device pixel the
  // colour of the screen pixel nearest its place. The screen canvas holds
  // one pixel for each device pixel, drawn from the 640 x 480 picture
  // without smoothing. Browsers keep places and sizes in 64ths of a CSS
  // pixel and may snap them to whole CSS pixels, so a length of device
  // pixels divided by the ratio is not kept exact (1280 / 3 becomes
  // 1279.97, drawn a column short): the box stands at a device pixel that
  // is a whole CSS pixel, and the canvas is as much wider and taller than
  // the screen as that takes, the rest painted as the page.
  const SCALE_KEY = "veltrin.scale";
  const PAGE_COLOUR = "#1e1e1e";
  let ratio = 1; // device pixels per CSS pixel
  let screenW = COLUMNS; // the screen's size in device pixels
  let screenH = ROWS;
  let wholeScale = 1; // 0 when fitted
  let boxLeft = 0; // the box's place in the viewport, in CSS pixels
  let boxTop = 0;
  let pointerShown = false;
  let pointerAt = [COLUMNS / 2, ROWS / 2];

  // "whole" or "fit" as chosen on this device, or null when not chosen.
  let chosen = null;
  function keptScale() {
    if (chosen) return chosen;
    try {
      const kept = localStorage.getItem(SCALE_KEY);
      return kept === "whole" || kept === "fit" ? kept : null;
    } catch {
      return null;
    }
  }
  // The first count of device pixels from n up that the browser keeps
  // exact: a whole number of CSS pixels (which every browser draws on whole
  // device pixels), else of 64ths; n at a ratio where neither comes near.
  function exactDevice(n) {
    for (const parts of [1, 64]) {
      for (let d = n; d < n + 64; ++d) {
        if (exact(d, parts)) return d;
      }
    }
    return n;
  }
  function exact(device, parts) {
    const units = (device * parts) / ratio;
    // (A zoom's ratio is a float: 1.1 is 1.100000023841858.)
    return Math.abs(units - Math.round(units)) < 1e-3;
  }
  const cssOf = (device) => Math.round((device * 64) / ratio) / 64;
  function fitted(w, h) {
    return w * ROWS <= h * COLUMNS
      ? [w, Math.max(1, Math.round((w * ROWS) / COLUMNS))]
      : [Math.max(1, Math.round((h * COLUMNS) / ROWS)), h];
  }
  function layOut() {
    ratio = window.devicePixelRatio || 1;
    const r = stage.getBoundingClientRect();
    // The stage's first and last whole device pixels (its edges may fall
    // inside pixels).
    const left = Math.round(r.left * 64) / 64;
    const top = Math.round(r.top * 64) / 64;
    const slack = 1 / 128;
    const x0 = Math.ceil(left * ratio - slack);
    const y0 = Math.ceil(top * ratio - slack);
    const x1 = Math.floor((left + r.width - (stage.offsetWidth - stage.clientWidth)) * ratio + slack);
    const y1 = Math.floor((top + r.height - (stage.offsetHeight - stage.clientHeight)) * ratio + slack);
    const w = Math.max(1, x1 - x0);
    const h = Math.max(1, y1 - y0);
    const fits = Math.min(w / COLUMNS, h / ROWS);
    const whole = Math.max(1, Math.floor(fits));
    const mode = keptScale() || (whole < 0.75 * fits ? "fit" : "whole");
    [screenW, screenH] = mode === "whole" ? [COLUMNS * whole, ROWS * whole] : fitted(w, h);
    let x = exactDevice(x0 + Math.max(0, Math.floor((w - screenW) / 2)));
    let y = exactDevice(y0 + Math.max(0, Math.floor((h - screenH) / 2)));
    if (mode === "fit") {
      // Within what is left of the stage from the exact place.
      [screenW, screenH] = fitted(Math.max(1, x1 - x), Math.max(1, y1 - y));
    }
    wholeScale = mode === "whole" ? whole : 0;
    // A page smaller than the screen scrolls to the rest of it rather than
    // cutting both edges off.
    stage.style.overflow = screenW > w || screenH > h ? "auto" : "hidden";
    const canvasW = exactDevice(screenW);
    const canvasH = exactDevice(screenH);
    box.style.left = cssOf(x) - left + "px";
    box.style.top = cssOf(y) - top + "px";
    box.style.width = cssOf(canvasW) + "px";
    box.style.height = cssOf(canvasH) + "px";
    box.dataset.mode = mode;
    box.dataset.ratio = String(ratio);
    box.dataset.screen = screenW + " " + screenH;
    scaleChoice.value = mode;
    layBands(canvasW, canvasH);
    showArea(0, ROWS - 1, 0, COLUMNS - 1);
    unshown = null;
    measureBox();
    placePointer();
  }
  function showUnshown() {
    if (!unshown) return;
    showArea(...unshown);
    unshown = null;
  }
  // The screen is drawn on bands of the picture's rows, a canvas each,
  // under the screen element (which takes the focus and the keys): the
  // browser hands the display the whole of a canvas each time it changes,
  // so a tick of the Clock or the status line under a moving pointer costs
  // a band, not the whole screen. One band where a band's edge would not
  // fall on whole device pixels, and when fitted. Once the first frame has
  // shown, the canvases are desynchronized: what is drawn reaches the
  // display without a round of the page's own rendering. The first frame
  // comes on ordinary ones, which the browser shows in the frame it is
  // drawn for (a desynchronized canvas's first picture takes a frame or
  // two longer to show).
  const BAND_ROWS = 80;
  const bands = []; // { canvas, context, first, rows } from the top
  let desynchronized = false;
  function desynchronize() {
    if (desynchronized) return;
    desynchronized = true;
    // Drawn again on new canvases in one task, so no frame shows the
    // screen without them.
    while (bands.length > 0) bands.pop().canvas.remove();
    layOut();
  }
  function layBands(canvasW, canvasH) {
    let rows = ROWS;
    if (wholeScale > 0) {
      let edgesExact = true;
      for (let row = BAND_ROWS; row < ROWS; row += BAND_ROWS) {
        const device = row * wholeScale;
        edgesExact &&= exact(device, 1) || exact(device, 64);
      }
      if (edgesExact) rows = BAND_ROWS;
    }
    const count = ROWS / rows;
    while (bands.length > count) bands.pop().canvas.remove();
    while (bands.length < count) {
      const canvas = document.createElement("canvas");
      canvas.className = "band";
      box.insertBefore(canvas, screenCanvas);
      bands.push({ canvas, context: canvas.getContext("2d", { alpha: false, desynchronized }) });
    }
    bands.forEach((band, i) => {
      band.first = i * rows;
      band.rows = rows;
      // The last band takes the rest of the canvas below the screen.
      const top = band.first * wholeScale;
      const height = i === count - 1 ? canvasH - top : rows * wholeScale;
      if (band.canvas.width !== canvasW || band.canvas.height !== height) {
        band.canvas.width = canvasW;
        band.canvas.height = height;
      }
      band.canvas.style.top = cssOf(top) + "px";
      band.canvas.style.width = cssOf(canvasW) + "px";
      band.canvas.style.height = cssOf(height) + "px";
      // A canvas's size set anew resets its context: no smoothing, once
      // here rather than at every draw.
      band.context.imageSmoothingEnabled = false;
      // The picture covers the screen; the rest of the canvas is the page's.
      band.context.fillStyle = PAGE_COLOUR;
      const below = i === count - 1 ? screenH - top : height;
      if (canvasW > screenW) band.context.fillRect(screenW, 0, canvasW - screenW, height);
      if (height > below) band.context.fillRect(0, below, screenW, height - below);
    });
  }
  // The picture's rows first to last, columns left to right, on the bands.
  function showArea(first, last, left, right) {
    if (wholeScale === 0) {
      // Fitted rows do not end on whole device rows: the whole picture.
      bands[0].context.drawImage(picture, 0, 0, COLUMNS, ROWS, 0, 0, screenW, screenH);
      return;
    }
    const s = wholeScale;
    const columns = right - left + 1;
    for (const band of bands) {
      const top = Math.max(first, band.first);
      const bottom = Math.min(last, band.first + band.rows - 1);
      if (top > bottom) continue;
      band.context.drawImage(picture, left, top, columns, bottom - top + 1,
        left * s, (top - band.first) * s, columns * s, (bottom - top + 1) * s);
    }
  }
  function measureBox() {
    const r = box.getBoundingClientRect();
    boxLeft = r.left;
    boxTop = r.top;
  }
  function placePointer() {
    pointerCanvas.hidden = !pointerShown;
    const across = screenW / COLUMNS; // device pixels a screen pixel
    const down = screenH / ROWS;
    pointerCanvas.style.width = (pointerCanvas.width * across) / ratio + "px";
    pointerCanvas.style.height = (pointerCanvas.height * down) / ratio + "px";
    pointerCanvas.style.transform = "translate(" + Math.round(pointerAt[0] * across) / ratio + "px," +
      Math.round(pointerAt[1] * down) / ratio + "px)";
  }
  scaleChoice.addEventListener("change", () => {
    try {
      localStorage.setItem(SCALE_KEY, scaleChoice.value);
    } catch {
      // No storage here: the choice holds while the page is open.
    }
    chosen = scaleChoice.value;
    layOut();
  });

  // Pointer: Pointer Events over the screen, positions as screen columns
  // and rows. A touch is the left button; the Right press button makes the
  // next touch or pen press a right press.
  let rightArmed = false;
  let rightHeld = false;
  function postPointer(e, buttons) {
    const column = Math.floor(((e.clientX - boxLeft) * ratio * COLUMNS) / screenW);
    const row = Math.floor(((e.clientY - boxTop) * ratio * ROWS) / screenH);
    post({
      type: EVENT_POINTER,
      n: [
        Math.min(Math.max(column, 0), COLUMNS - 1),
        Math.min(Math.max(row, 0), ROWS - 1),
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
  // Touch only: while the desktop waits for a key and reads no pointer (the
  // status screen), a tap gives it Esc, and the tap itself goes no further.
  let waitsForKey = false;
  let tapForKey = null;
  box.addEventListener("pointerdown", (e) => {
    if (!e.isPrimary || !waitsForKey || e.pointerType === "mouse") return;
    e.preventDefault();
    e.stopImmediatePropagation();
    tapForKey = e.pointerId;
    post({ type: EVENT_KEY, n: [0, 0, 0, 0], text: "Escape Escape" });
  });
  for (const type of ["pointermove", "pointerup", "pointercancel"]) {
    box.addEventListener(type, (e) => {
      if (e.pointerId !== tapForKey) return;
      e.stopImmediatePropagation();
      if (type !== "pointermove") tapForKey = null;
    });
  }
  box.addEventListener("pointerdown", (e) => {
    if (!e.isPrimary) return;
    e.preventDefault();
    if (document.activeElement !== typing) screenCanvas.focus({ preventScroll: true });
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
    else showUnshown();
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
  // The page's keys wherever the focus is in the page; the desktop's where
  // the focus is on the screen (or the device keyboard's field, for a
  // keyboard attached to the device).
  document.addEventListener("keydown", (e) => {
    if (pageKey(e)) return;
    if (e.target !== screenCanvas && e.target !== typing) return;
    // A device keyboard's keys without a usable key come as input.
    if (e.isComposing || e.keyCode === 229 || e.key === "Unidentified") return;
    const modifiers =
      (e.shiftKey ? SHIFT : 0) |
      (e.ctrlKey ? CTRL : 0) |
      (e.altKey ? ALT : 0) |
      (e.metaKey ? META : 0) |
      (e.getModifierState && e.getModifierState("AltGraph") ? ALT_GRAPH : 0);
    post({ type: EVENT_KEY, n: [modifiers, 0, 0, 0], text: e.code + " " + e.key });
    if (!keptForBrowser(e)) e.preventDefault();
  });
  // Pasted text is typed, as the window's paste does (the page has no other
  // field to paste into).
  document.addEventListener("paste", (e) => {
    const text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
    if (text) post({ type: EVENT_TEXT, n: [0, 0, 0, 0], text });
    e.preventDefault();
  });

  fullScreenButton.addEventListener("click", toggleFullScreen);

  // The device's own keyboard: Keyboard puts the focus in an unseen field,
  // which makes a phone or tablet show its keyboard. Such keyboards send no
  // usable key events (keyCode 229), so what is typed is taken from the
  // field's input events: text as a paste types it, line ends as Enter,
  // deletions as Backspace and Delete. The field stays empty.
  keyboardButton.addEventListener("click", () => {
    if (document.activeElement === typing) screenCanvas.focus({ preventScroll: true });
    else typing.focus({ preventScroll: true });
  });
  typing.addEventListener("focus", () => keyboardButton.setAttribute("aria-pressed", "true"));
  typing.addEventListener("blur", () => keyboardButton.setAttribute("aria-pressed", "false"));
  function typeKey(name) {
    post({ type: EVENT_KEY, n: [0, 0, 0, 0], text: name + " " + name });
  }
  function typeInput(text) {
    if (text) post({ type: EVENT_TEXT, n: [0, 0, 0, 0], text });
  }
  typing.addEventListener("beforeinput", (e) => {
    const type = e.inputType;
    if (type.startsWith("insert") && type !== "insertCompositionText") {
      if (type === "insertLineBreak" || type === "insertParagraph") typeInput("\n");
      else typeInput(e.data ?? (e.dataTransfer ? e.dataTransfer.getData("text/plain") : ""));
    } else if (type.startsWith("deleteContentBackward") || type.startsWith("deleteWordBackward")) {
      typeKey("Backspace");
    } else if (type.startsWith("deleteContentForward") || type.startsWith("deleteWordForward")) {
      typeKey("Delete");
    } else if (type === "insertCompositionText" || !e.cancelable) {
      return; // a word being composed comes whole at its end
    }
    e.preventDefault();
  });
  // What came into the field all the same (a composed word, an input the
  // browser would not let be cancelled) is typed once it is complete.
  function takeTyped() {
    typeInput(typing.value);
    typing.value = "";
  }
  typing.addEventListener("input", (e) => {
    if (!e.isComposing) takeTyped();
  });
  typing.addEventListener("compositionend", takeTyped);
  // The bar's buttons leave the focus where it was (on the screen, or in
  // the device keyboard's field), so keys go on reaching the desktop.
  bar.addEventListener("pointerdown", (e) => {
    if (e.target.closest("button")) e.preventDefault();
  });
  // More opens the further controls under the bar on a narrow page; using
  // one of them, or a press elsewhere, closes them.
  function showMore(open) {
    bar.classList.toggle("more-open", open);
    moreButton.setAttribute("aria-expanded", String(open));
  }
  moreButton.addEventListener("click", () => showMore(!bar.classList.contains("more-open")));
  document.getElementById("more-controls").addEventListener("click", (e) => {
    if (e.target.closest("button")) showMore(false);
  });
  scaleChoice.addEventListener("change", () => showMore(false));
  document.addEventListener("pointerdown", (e) => {
    if (!bar.contains(e.target)) showMore(false);
  });
  startAgain.addEventListener("click", () => {
    if (farewellDone) farewellDone();
  });
  // The screen as a 640 x 480 PNG, without the pointer, named as the
  // window names its screenshots.
  function saveScreenshot() {
    picture.toBlob((blob) => {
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

  // Layout follows the stage's size and place, the display's pixel ratio
  // (which the browser's zoom changes too) and scrolling.
  new ResizeObserver(layOut).observe(stage);
  // The screen's own size in device pixels changes with the ratio alone.
  try {
    new ResizeObserver(layOut).observe(screenCanvas, { box: "device-pixel-content-box" });
  } catch {
    // Not offered here: the ratio's media query below does it.
  }
  window.addEventListener("resize", layOut);
  window.addEventListener("scroll", measureBox, { passive: true });
  stage.addEventListener("scroll", measureBox, { passive: true });
  (function watchRatio() {
    const query = matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
    query.addEventListener("change", () => {
      layOut();
      watchRatio();
    }, { once: true });
  })();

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
    if (ended) throw new Error(ENDED);
    if (typeof text !== "string") throw new TypeError("typeText needs a string");
    if (text.length > 0) post({ type: EVENT_TEXT, n: [0, 0, 0, 0], text });
  }
  function sendKey(code) {
    if (ended) throw new Error(ENDED);
    if (typeof code !== "number") throw new TypeError("sendKey needs a number, a PC key code");
    if (!Number.isInteger(code) || !validKeyCodes.has(code)) {
      throw new RangeError("no PC key gives the key code " + String(code));
    }
    post({ type: EVENT_KEY_CODE, n: [code, 0, 0, 0] });
  }
  function runScript(text) {
    if (ended) return Promise.reject(new Error(ENDED));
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
  // page's address (?allow-origin=https://example.org, repeatable). Each
  // message from them gets one answer, { veltrin: 1, id, result } or
  // { veltrin: 1, id, error }.
  const api = {
    screen,
    palette,
    typeText,
    sendKey,
    runScript,
    console: consoleContents,
    restart,
    recording: session.recording,
  };
  const calls = { ready: () => ready.then(() => null), ...api };
  function allowedOrigins() {
    const origins = new Set();
    for (const value of new URLSearchParams(location.search).getAll("allow-origin")) {
      let url = null;
      try {
        url = new URL(value);
      } catch {
        // Not an address at all.
      }
      if (!url || url.origin === "null") {
        console.warn("Veltrin: allow-origin \"" + value + "\" is not an origin " +
          "(scheme://host[:port]); no page is allowed by it");
        continue;
      }
      if (url.pathname !== "/" || url.search || url.hash || url.username || url.password) {
        console.warn("Veltrin: allow-origin \"" + value + "\" is more than an origin; " +
          "taken as " + url.origin);
      }
      origins.add(url.origin);
    }
    return origins;
  }
  const allowed = allowedOrigins();
  const messageOf = (error) => String((error && error.message) || error);
  if (allowed.size > 0) {
    window.addEventListener("message", (e) => {
      if (!allowed.has(e.origin) || !e.source) return;
      const data = e.data;
      const isObject = data !== null && typeof data === "object";
      // An answer (this page's own, or another Veltrin's) is not a call.
      if (isObject && "veltrin" in data) return;
      const id = isObject && data.id !== undefined ? data.id : null;
      const answer = (reply) => e.source.postMessage(Object.assign({ veltrin: 1, id }, reply), e.origin);
      if (!isObject) {
        answer({ error: "a message to Veltrin is an object { id, call, arg }" });
        return;
      }
      const call = data.call;
      if (typeof call !== "string" || !Object.hasOwn(calls, call)) {
        answer({ error: "unknown call \"" + String(call) + "\" (one of " + Object.keys(calls).join(", ") + ")" });
        return;
      }
      let value;
      try {
        value = calls[call](data.arg);
      } catch (error) {
        answer({ error: messageOf(error) });
        return;
      }
      Promise.resolve(value).then(
        (result) => answer({ result: result === undefined ? null : result }),
        (error) => answer({ error: messageOf(error) }));
    });
  }

  window.Veltrin = Object.freeze({ ready, ...api });

  // The offline copy is made once the desktop shows, not in its way.
  if ("serviceWorker" in navigator) {
    ready.then(() => navigator.serviceWorker.register("sw.js")).catch(() => {});
  }

  function couldNotStart(error) {
    consoleText += "\nVeltrin could not start: " + String(error) + "\n";
    consoleView.textContent = consoleText;
  }
  createVeltrinModule({
    page,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    // The program as index.html has had it compiled meanwhile.
    instantiateWasm(imports, receive) {
      veltrinProgram
        .then((program) => WebAssembly.instantiate(program, imports))
        .then((instance) => receive(instance), couldNotStart);
      return {};
    },
  }).catch(couldNotStart);
})();
