// The kept session: the page holds the recording of the session (written by
// the program's recorder, line by line) and keeps it in the browser's
// storage (IndexedDB) as it grows, so the next visit resumes it; Start
// afresh forgets it, Save recording downloads it, and a recording dropped
// on the page or chosen is played. The program asks for each run's kind and
// reads the text it resumes or plays through the calls made here.
"use strict";

// hooks: endRun() ends the run going on, startAgain() leaves the farewell
// (true when it was shown), clearConsole() empties the console.
function createVeltrinSession(hooks) {
  const FRESH = 0;
  const RESUME = 1;
  const PLAY = 2;
  const DB_NAME = "veltrin";
  const STORE = "session";
  // The recording in memory, in blocks of this many bytes.
  const BLOCK = 65536;
  // The store gets only what is new at each write, a record each; this
  // many records are merged into one, so a long session stays few records.
  const MERGE_RECORDS = 1024;
  // The kept recording stops growing here (about ten days of an idle
  // desktop with its Clock open); the session goes on unkept after it.
  const BOUND = 32 * 1024 * 1024;
  // A line of input is stored within WRITE_MS; an idle desktop's lines
  // (the clock's seconds, the stretches between them) wait up to IDLE_WRITE_MS,
  // so idle costs a write every half minute rather than every second. They
  // carry no input: should the browser stop without hiding the page first,
  // a resume still reaches the screen of the last input.
  const WRITE_MS = 200;
  const IDLE_WRITE_MS = 30000;
  // Set while the store may hold a recording: without it the first run starts
  // fresh at once, not after the lock and the store.
  const KEPT_KEY = "veltrin.kept";

  const note = document.getElementById("session-note");
  const box = document.getElementById("screen-box");
  const afreshButton = document.getElementById("start-afresh");
  const saveButton = document.getElementById("save-recording");
  const playInput = document.getElementById("play-recording");

  // A recording in memory: blocks of BLOCK bytes, each with its length.
  function emptyText() {
    return { blocks: [], bytes: 0 };
  }
  function append(text, bytes) {
    let at = 0;
    while (at < bytes.length) {
      let last = text.blocks[text.blocks.length - 1];
      if (!last || last.used === last.data.length) {
        last = { data: new Uint8Array(BLOCK), used: 0 };
        text.blocks.push(last);
      }
      const n = Math.min(bytes.length - at, last.data.length - last.used);
      last.data.set(bytes.subarray(at, at + n), last.used);
      last.used += n;
      at += n;
      text.bytes += n;
    }
  }
  function pieces(text) {
    return text.blocks.map((b) => b.data.subarray(0, b.used));
  }
  // Copies of up to size bytes from offset on.
  function slice(text, offset, size) {
    const out = new Uint8Array(Math.max(0, Math.min(size, text.bytes - offset)));
    let skip = offset;
    let filled = 0;
    for (const b of text.blocks) {
      if (filled === out.length) break;
      if (skip >= b.used) {
        skip -= b.used;
        continue;
      }
      const n = Math.min(b.used - skip, out.length - filled);
      out.set(b.data.subarray(skip, skip + n), filled);
      filled += n;
      skip = 0;
    }
    return out;
  }
  // Keeps the first bytes of text.
  function cut(text, bytes) {
    let left = bytes;
    const blocks = [];
    for (const b of text.blocks) {
      if (left === 0) break;
      b.used = Math.min(b.used, left);
      left -= b.used;
      blocks.push(b);
    }
    text.blocks = blocks;
    text.bytes = bytes - left;
  }

  let kept = emptyText(); // this session's recording, kept or not
  // The store holds kept up to stored, in records with rising keys; those
  // from mergeKey on (kept from mergeFrom on) are merged once there are
  // MERGE_RECORDS of them.
  let stored = 0;
  let nextKey = 0;
  let mergeKey = 0;
  let mergeFrom = 0;
  let db = null;
  let keeping = false; // kept is stored as it grows
  let writing = false;
  let writeTimer = null;
  let writeAt = 0; // when the pending write is due (Date.now())
  let known = false; // the lock and the store are settled
  let early = false; // the run going on began before they were
  let dropping = false; // that run ends for a recording found: its lines go

  let kind = FRESH;
  let source = kept; // what the program reads this run
  let resuming = false;
  let runGoing = false;
  let exited = false; // the last run ended by its Exit icon
  let forget = false; // Start afresh was asked for
  let toPlay = null; // { name, text } chosen to play
  let problem = ""; // the line about the storage, shown until replaced

  function say(text) {
    note.textContent = text;
    note.hidden = text === "";
  }
  function sayProblem(text) {
    problem = text;
    say(text);
  }
  function clockNow() {
    return new Date().toLocaleTimeString();
  }
  function reason(error) {
    if (!error) return "unknown error";
    return error.name ? error.name + (error.message ? ": " + error.message : "") : String(error);
  }

  // The store: one object store of blocks, numbered from 0.
  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }
  function openStore() {
    return new Promise((resolve, reject) => {
      const r = indexedDB.open(DB_NAME, 1);
      r.onupgradeneeded = () => r.result.createObjectStore(STORE);
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
      r.onblocked = () => reject(new Error("the storage is held by another tab"));
    });
  }
  async function readKept(database) {
    const t = database.transaction(STORE, "readonly");
    const store = t.objectStore(STORE);
    const [keys, values] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    const text = emptyText();
    keys.forEach((key, i) => {
      if (!Number.isInteger(key) || key < nextKey || !(values[i] instanceof Uint8Array)) {
        throw new Error("record " + String(key) + " is not part of a recording");
      }
      nextKey = key + 1;
      append(text, values[i]);
    });
    stored = text.bytes;
    mergeKey = nextKey;
    mergeFrom = stored;
    return text;
  }
  // True once this page holds the session's lock, for as long as it lives;
  // false when another tab holds it.
  function holdLock() {
    return new Promise((resolve) => {
      navigator.locks.request("veltrin-session", { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        return lock ? new Promise(() => {}) : undefined;
      }).catch(() => resolve(true));
    });
  }
  function mayHoldKept() {
    try {
      return localStorage.getItem(KEPT_KEY) !== null;
    } catch {
      return true; // unknown: the store says
    }
  }
  let marked = null; // the mark as last set by this page
  function markKept(holds) {
    if (marked === holds) return;
    marked = holds;
    try {
      if (holds) localStorage.setItem(KEPT_KEY, "1");
      else localStorage.removeItem(KEPT_KEY);
    } catch {
      // The store is read before each first run then.
    }
  }
  // Reads what is kept; a failure leaves a line and a fresh desktop, never a
  // broken page. The store is opened while the lock is asked for; it is read
  // only once the lock is held.
  async function readStore() {
    const opening = openStore();
    opening.catch(() => {});
    // One tab keeps the session: two writing into one store would spoil it.
    if (navigator.locks && !(await holdLock())) {
      opening.then((database) => database.close(), () => {});
      sayProblem("Another tab of this page keeps the session: this one is fresh and not kept. " +
        "Save recording keeps it.");
      return null;
    }
    try {
      db = await opening;
    } catch (error) {
      sayProblem("This browser keeps nothing for this page (" + reason(error) +
        "): the session ends with the page. Save recording keeps it.");
      return null;
    }
    try {
      return await readKept(db);
    } catch (error) {
      sayProblem("The kept session could not be read (" + reason(error) +
        ") and is forgotten: this is a fresh desktop.");
      return emptyText();
    }
  }
  const loaded = readStore().then((text) => {
    known = true;
    if (!early) {
      if (text) {
        kept = text;
        if (problem) storeWhole();
      }
      return;
    }
    // A run began fresh meanwhile, recording into kept.
    early = false;
    if (problem) say(problem);
    if (text && text.bytes > 0 && !forget && runGoing && kind === FRESH) {
      // A recording the mark did not know of: it is resumed.
      kept = text;
      dropping = true;
      hooks.endRun();
      return;
    }
    if (db) {
      storeWhole();
      keeping = !forget;
    }
  });

  function inStore(fn) {
    if (!db) return;
    let t;
    try {
      t = db.transaction(STORE, "readwrite");
    } catch (error) {
      stopKeeping(error);
      return null;
    }
    t.onabort = () => stopKeeping(t.error);
    fn(t.objectStore(STORE));
    return t;
  }
  // Replaces what is stored by kept as it is now, in one transaction.
  function storeWhole() {
    stored = kept.bytes;
    nextKey = 0;
    if (db) markKept(kept.bytes > 0);
    inStore((store) => {
      store.clear();
      for (let at = 0; at < kept.bytes; at += 1048576) {
        store.put(slice(kept, at, 1048576), nextKey++);
      }
    });
    mergeKey = nextKey;
    mergeFrom = stored;
  }
  // Stores what is new; one write at a time, in order.
  function write() {
    clearTimeout(writeTimer);
    writeTimer = null;
    if (!keeping || writing || stored === kept.bytes) return;
    markKept(true);
    const piece = slice(kept, stored, kept.bytes - stored);
    const merge = nextKey - mergeKey + 1 >= MERGE_RECORDS;
    const t = inStore((store) => {
      if (merge) {
        store.delete(IDBKeyRange.lowerBound(mergeKey));
        store.put(slice(kept, mergeFrom, kept.bytes - mergeFrom), mergeKey);
      } else {
        store.put(piece, nextKey);
      }
    });
    if (!t) return;
    stored = kept.bytes;
    nextKey = merge ? mergeKey + 1 : nextKey + 1;
    if (merge) {
      mergeKey = nextKey;
      mergeFrom = stored;
    }
    writing = true;
    t.oncomplete = () => {
      writing = false;
      if (stored < kept.bytes) writeWithin(WRITE_MS);
    };
  }
  function writeWithin(ms) {
    const at = Date.now() + ms;
    if (writeTimer !== null) {
      if (writeAt <= at) return;
      clearTimeout(writeTimer);
    }
    writeAt = at;
    writeTimer = setTimeout(write, ms);
  }
  // Lines the recorder writes while nothing happens: "run N", "at MS" (the
  // time a line is written at) and "clock ...".
  const IDLE_WORDS = ["run ", "at ", "clock "].map((word) => Array.from(word, (c) => c.charCodeAt(0)));
  function idleLines(bytes) {
    let at = 0;
    while (at < bytes.length) {
      if (!IDLE_WORDS.some((word) => word.every((b, i) => bytes[at + i] === b))) return false;
      const end = bytes.indexOf(0x0a, at);
      if (end < 0) return true;
      at = end + 1;
    }
    return true;
  }
  function stopKeeping(error) {
    writing = false;
    if (!keeping) return;
    keeping = false;
    const full = error && error.name === "QuotaExceededError";
    sayProblem((full ? "The browser's storage is full" : "The session can no longer be kept") +
      " (" + reason(error) + "): a reload goes back to the desktop of " + clockNow() +
      ". Save recording keeps all of it.");
  }
  // A page being closed or hidden writes at once.
  window.addEventListener("pagehide", write);
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) write();
  });

  function startFresh() {
    kept = emptyText();
    storeWhole();
    keeping = db !== null;
  }

  // A run begins: what it is (FRESH, RESUME or PLAY), the page made ready
  // for it.
  function begin() {
    dropping = false;
    hooks.clearConsole();
    runGoing = true;
    resuming = false;
    box.style.visibility = "";
    say(problem);
    if (toPlay) {
      kind = PLAY;
      source = toPlay.text;
      say("Playing " + toPlay.name + "...");
      return kind;
    }
    if (forget || exited || kept.bytes === 0) {
      forget = false;
      exited = false;
      startFresh();
      kind = FRESH;
      return kind;
    }
    kind = RESUME;
    source = kept;
    resuming = true;
    box.style.visibility = "hidden";
    say("Resuming the kept session...");
    return kind;
  }

  // The program's calls.
  const calls = {
    // Nothing kept (as far as the mark knows): a fresh desktop at once;
    // -1 when the storage must be read first (sessionBegin).
    sessionBeginNow() {
      if (known || toPlay || mayHoldKept()) return -1;
      early = true;
      return begin();
    },
    async sessionBegin() {
      await loaded;
      return begin();
    },
    sessionRead(offset, size) {
      return slice(source, offset, size);
    },
    sessionChecked(keptBytes, error) {
      if (kind === PLAY) {
        const name = toPlay ? toPlay.name : "The recording";
        toPlay = null;
        if (error === null) return PLAY;
        sayProblem(name + " could not be played (" + error + ").");
        if (kept.bytes > 0 && !exited) {
          kind = RESUME;
          source = kept;
          resuming = true;
          box.style.visibility = "hidden";
          return kind;
        }
        exited = false;
        startFresh();
        kind = FRESH;
        return kind;
      }
      if (error !== null) {
        resumed();
        sayProblem("The kept session could not be resumed (" + error +
          ") and is forgotten: this is a fresh desktop.");
        startFresh();
        kind = FRESH;
        return kind;
      }
      // What follows the point resumed from (the Exit press, a line left
      // unfinished) goes, in the store too.
      if (keptBytes < kept.bytes) {
        cut(kept, keptBytes);
        storeWhole();
      }
      keeping = db !== null;
      return RESUME;
    },
    sessionRecord(bytes) {
      if (dropping) return;
      if (resuming) resumed();
      if (kept.bytes + bytes.length > BOUND && keeping) {
        write();
        keeping = false;
        sayProblem("The kept session has reached its bound of " + BOUND / 1048576 +
          " MiB: a reload goes back to the desktop of " + clockNow() +
          ". Save recording keeps all of it; Start afresh begins a new one.");
      }
      const idle = idleLines(bytes);
      append(kept, bytes);
      if (keeping) writeWithin(idle ? IDLE_WRITE_MS : WRITE_MS);
    },
    sessionProgress(text) {
      const at = text.indexOf(": ");
      if (text) say("Resuming the kept session: " + text.slice(at + 2));
    },
    sessionEnd(programEnded) {
      runGoing = false;
      if (resuming || kind === PLAY) resumed(); // a resume that never went live, a play
      if (kind !== PLAY && programEnded) exited = true;
      write();
    },
  };
  function resumed() {
    resuming = false;
    box.style.visibility = "";
    say(problem);
  }

  // The controls.
  function endRun() {
    if (!hooks.startAgain() && runGoing) hooks.endRun();
  }
  function startAfresh() {
    forget = true;
    keeping = false; // what the run writes as it ends is not kept
    toPlay = null;
    problem = "";
    say("");
    kept = emptyText();
    storeWhole();
    endRun();
  }
  function recording() {
    const all = new Uint8Array(kept.bytes);
    let at = 0;
    for (const piece of pieces(kept)) {
      all.set(piece, at);
      at += piece.length;
    }
    return new TextDecoder().decode(all);
  }
  function saveRecording() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, "0");
    const link = document.createElement("a");
    link.download = "veltrin-" + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + "-" +
      two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds()) + ".vscript";
    link.href = URL.createObjectURL(new Blob(pieces(kept), { type: "text/plain" }));
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
  async function play(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    toPlay = { name: file.name, text: { blocks: [{ data: bytes, used: bytes.length }], bytes: bytes.length } };
    endRun();
  }
  afreshButton.addEventListener("click", startAfresh);
  saveButton.addEventListener("click", saveRecording);
  playInput.addEventListener("change", () => {
    if (playInput.files.length > 0) play(playInput.files[0]);
    playInput.value = "";
  });
  document.addEventListener("dragover", (e) => {
    if (e.dataTransfer && Array.from(e.dataTransfer.types).includes("Files")) e.preventDefault();
  });
  document.addEventListener("drop", (e) => {
    if (!e.dataTransfer || e.dataTransfer.files.length === 0) return;
    e.preventDefault();
    play(e.dataTransfer.files[0]);
  });

  return { calls, recording, loaded };
}
