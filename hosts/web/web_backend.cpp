// The browser backend. The page (site/veltrin-page.js) queues its events and
// scripts; they are taken here only at a yield, since the program may not be
// entered while it is paused. A yield presents the changed rows first, so
// what the page shows is what the program drew for the input it has seen.
//
// Code inside EM_JS passes through the C preprocessor: plain "" strings and
// no dollar signs there.
#include "hosts/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "hosts/web/web_keys.h"
#include "hosts/kit/paste.h"
#include "platform/platform.h"
#include "screen/input.h"

// The page's side of every call is the object the page hands the module as
// its "page" option.
EM_JS(void, web_open, (const uint8_t* pixels, const uint8_t* palette,
                       const uint32_t* frame, const uint32_t* arrow,
                       int arrow_w, int arrow_h), {
  Module["page"].open(HEAPU8, pixels, palette, frame, arrow, arrow_w,
                      arrow_h);
});
EM_JS(void, web_close, (), { Module["page"].close(); });
EM_JS(void, web_present, (int first, int last, int left, int right), {
  Module["page"].present(first, last, left, right);
});
EM_JS(void, web_pointer, (int shown, int column, int row), {
  Module["page"].pointer(shown, column, row);
});
EM_JS(void, web_console, (const char* text, int length), {
  var s = "";
  for (var i = 0; i < length; ++i) s += String.fromCharCode(HEAPU8[text + i]);
  Module["page"].console(s);
});
// Fills type, then four numbers; the event's text stays with the page until
// web_event_text copies it.
EM_JS(int, web_take_event, (int32_t* out), {
  var e = Module["page"].takeEvent();
  if (!e) return 0;
  for (var i = 0; i < 4; ++i) HEAP32[(out >> 2) + i] = e.n[i] | 0;
  Module["page"].eventText = e.text || "";
  return e.type;
});
// The text as UTF-8 into out if it fits; returns its length in bytes.
EM_JS(int, web_event_text, (char* out, int capacity), {
  var text = Module["page"].eventText;
  var length = lengthBytesUTF8(text);
  if (length < capacity) stringToUTF8(text, out, capacity);
  return length;
});
EM_JS(void, web_clock, (int32_t* out), {
  var d = new Date();
  var o = out >> 2;
  HEAP32[o] = d.getHours();
  HEAP32[o + 1] = d.getMinutes();
  HEAP32[o + 2] = Math.min(d.getSeconds(), 59);
  HEAP32[o + 3] = Math.floor(d.getMilliseconds() / 10);
  HEAP32[o + 4] = d.getFullYear();
  HEAP32[o + 5] = d.getMonth() + 1;
  HEAP32[o + 6] = d.getDate();
});
// Gives the browser control: at once again, or (resting) until the page's
// next event or the next second of the clock.
EM_ASYNC_JS(void, web_yield, (int rest), {
  await Module["page"].yieldToPage(rest !== 0);
});
EM_JS(void, web_script_done, (int id, const char* error), {
  Module["page"].scriptDone(id, error ? UTF8ToString(error) : null);
});
EM_JS(void, web_shot, (int id, const char* name, const uint8_t* pixels), {
  Module["page"].shot(id, UTF8ToString(name), pixels);
});
EM_JS(void, web_valid_key_codes, (const uint16_t* codes, int count), {
  Module["page"].keyCodes(HEAPU16.slice(codes >> 1, (codes >> 1) + count));
});
// Whether the program waits for a key without reading the pointer (the
// status screen), so that a touch-only user's tap can give it one.
EM_JS(void, web_key_wait, (int waiting), {
  Module["page"].keyWait(waiting !== 0);
});
EM_ASYNC_JS(void, web_farewell, (), {
  await Module["page"].farewell();
});

namespace platform {
namespace {

enum EventType : int {
  kEventNone = 0,
  kEventPointer = 1,  // screen column and row, PointerEvent buttons
  kEventKey = 3,      // modifier bits; text "CODE KEY"
  kEventText = 4,     // text to type
  kEventKeyCode = 5,  // a PC key code
  kEventScript = 6,   // script number; the script's text
  kEventRelease = 7,  // the page lost focus: every button up
  kEventEndRun = 20,  // the page's session controls end this run
};

// The pointer is the page's, never part of the presented picture.
constexpr PointerLook kNoPointer{};

// The PC key codes the keyboard service gives, and the bytes behind each.
bool key_code_bytes(int code, KeyBytes* out) {
  if (code >= 1 && code <= 255 && code != 127) {
    *out = KeyBytes{1, {static_cast<uint8_t>(code), 0}};
    return true;
  }
  for (const ExtendedKeyRow& row : ExtendedKeyTable) {
    if (row.code == code && row.code != 0) {
      *out = KeyBytes{2, {0, static_cast<uint8_t>(row.extended)}};
      return true;
    }
  }
  return false;
}

}  // namespace

WebBackend::WebBackend() {
  // A mouse driver puts the pointer in the middle of the screen at reset.
  mouse_.column = kScreenColumns / 2;
  mouse_.row = kScreenRows / 2;
}

bool WebBackend::open_display() {
  if (display_open_) return true;
  // The arrow alone, clear round it, for the page's pointer canvas.
  std::vector<uint32_t> arrow(kPointerWidth * kPointerHeight);
  for (int y = 0; y < kPointerHeight; ++y) {
    for (int x = 0; x < kPointerWidth; ++x) {
      const PointerCell cell = pointer_cell(x, y);
      arrow[y * kPointerWidth + x] = cell == PointerCell::kClear     ? 0u
                                     : cell == PointerCell::kOutline ? 0xFF000000u
                                                                     : 0xFFFFFFFFu;
    }
  }
  static_assert(sizeof(Rgb) == 3);
  web_open(gfx().pixels(), reinterpret_cast<const uint8_t*>(gfx().palette()),
           presentation_.pixels(), arrow.data(), kPointerWidth, kPointerHeight);
  uint16_t codes[256 + EXTENDED_KEY_ROWS];
  int count = 0;
  for (int code = 1; code <= 255; ++code) {
    if (code != 127) codes[count++] = static_cast<uint16_t>(code);
  }
  for (const ExtendedKeyRow& row : ExtendedKeyTable) {
    if (row.code != 0) codes[count++] = row.code;
  }
  web_valid_key_codes(codes, count);
  display_open_ = true;
  presentation_.invalidate();
  pointer_valid_ = false;
  first_frame_due_ = true;
  last_yield_ms_ = steady_ms_now();
  return true;
}

void WebBackend::close_display() {
  if (!display_open_) return;
  display_open_ = false;
  web_close();
}

// The page shows a frame at its next refresh whenever one is handed over;
// there is no retrace to wait for.
void WebBackend::wait_retrace() {}

bool WebBackend::mouse_present() { return true; }

MouseReading WebBackend::read_mouse() {
  poll(true);
  // Position changes up to and including the next button change, so a
  // press and its release are both seen, one read apart.
  size_t taken = 0;
  while (taken < pointer_queue_.size()) {
    const MouseReading next = pointer_queue_[taken++];
    const bool buttons_changed = next.buttons != mouse_.buttons;
    mouse_ = next;
    if (buttons_changed) break;
  }
  pointer_queue_.erase(pointer_queue_.begin(),
                       pointer_queue_.begin() + static_cast<std::ptrdiff_t>(taken));
  return mouse_;
}

bool WebBackend::key_waiting() {
  poll(false);
  return !keys_.empty();
}

uint8_t WebBackend::read_key_byte() {
  if (keys_.empty()) return 0;
  const uint8_t byte = keys_.pop();
  idle_polls_ = 0;  // the program acts on the key: not idle yet
  return byte;
}

TimeOfDay WebBackend::time_of_day() {
  if (clock_fixed_) return fixed_time_;
  int32_t c[7];
  web_clock(c);
  return TimeOfDay{static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                   static_cast<uint8_t>(c[2]), static_cast<uint8_t>(c[3])};
}

CalendarDate WebBackend::date() {
  if (clock_fixed_) return fixed_date_;
  int32_t c[7];
  web_clock(c);
  return CalendarDate{static_cast<uint16_t>(c[4]), static_cast<uint8_t>(c[5]),
                      static_cast<uint8_t>(c[6])};
}

void WebBackend::console_write(std::string_view text) {
  web_console(text.data(), static_cast<int>(text.size()));
}

// A page is closed by the browser, which simply stops the program; the
// page's session controls end a run as a host ends it.
bool WebBackend::end_requested() { return run_end_asked_; }

void WebBackend::draw_pointer_at(const MouseReading* reading) {
  pointer_given_ = reading != nullptr;
  if (reading != nullptr) given_pointer_ = *reading;
}

void WebBackend::farewell_and_wait() {
  clear_input();
  // Scripts asked for and not begun end with the run (the page refuses
  // them), rather than running on the next desktop.
  scripts_.clear();
  web_farewell();
}

void WebBackend::clear_input() {
  key_polls_ = 0;
  if (key_wait_told_) {
    key_wait_told_ = false;
    web_key_wait(0);
  }
  // A script still running when the program ended has run its course.
  if (script_active_) finish_script({});
  close_display();
  pointer_queue_.clear();
  keys_.clear();
  text_keys_.clear();
  mouse_ = MouseReading{kScreenColumns / 2, kScreenRows / 2, 0};
  run_end_asked_ = false;
}

void WebBackend::place_pointer(const MouseReading& reading) {
  pointer_queue_.clear();
  mouse_.column = reading.column;
  mouse_.row = reading.row;
}

void WebBackend::poll(bool pointer_read) {
  note_key_wait(pointer_read);
  ++polls_;
  ++idle_polls_;
  if (!script_active_ && !scripts_.empty()) {
    WebScriptRequest request = std::move(scripts_.front());
    scripts_.erase(scripts_.begin());
    const std::string error = run_.start(request.text);
    run_id_ = request.id;
    script_active_ = true;
    if (!error.empty()) finish_script(error);
  }
  if (script_active_) step_script(pointer_read);
  if (!text_keys_.empty()) feed_text();

  const bool busy = script_active_ || playing_ || !keys_.empty();
  // The clock moves on noticeably only where the program did something.
  const bool look = (polls_ & 15) == 0 || gfx().generation() != generation_looked_;
  if (look) steady_ms_now();
  if (yield_soon_ || (first_frame_due_ && pointer_read && !busy)) {
    first_frame_due_ = false;
    yield(false);
  } else if (!busy && idle_polls_ >= kIdlePollsToRest) {
    yield(true);
  } else if (look && steady_ms_ - last_yield_ms_ >= kSliceMs) {
    yield(false);
  }
}

double WebBackend::steady_ms_now() {
  steady_ms_ = emscripten_get_now();
  generation_looked_ = gfx().generation();
  return steady_ms_;
}

void WebBackend::note_key_wait(bool pointer_read) {
  // The main loop reads the pointer at every pass; only a loop waiting for
  // a key asks for keys again and again without it.
  if (pointer_read) {
    key_polls_ = 0;
    if (key_wait_told_) {
      key_wait_told_ = false;
      web_key_wait(0);
    }
  } else if (++key_polls_ == kKeyWaitPolls) {
    key_wait_told_ = true;
    web_key_wait(1);
  }
}

void WebBackend::step_script(bool pointer_read) {
  if (const ScriptLine* line = run_.step(pointer_read)) {
    switch (line->kind) {
      case ScriptLine::Kind::kPointer:
        // A script's pointer line replaces whatever the page had queued.
        pointer_queue_.clear();
        mouse_ = MouseReading{line->x,
                              static_cast<int16_t>(kScreenRows - line->y),
                              line->device_buttons};
        break;
      case ScriptLine::Kind::kKeys:
        push_keys(line->bytes.data(), line->bytes.size());
        break;
      case ScriptLine::Kind::kClock:
        clock_fixed_ = true;
        fixed_time_ = line->time;
        if (line->has_date) fixed_date_ = line->date;
        break;
      case ScriptLine::Kind::kShot:
        web_shot(run_id_, line->name.c_str(), gfx().pixels());
        break;
      case ScriptLine::Kind::kRun:
      case ScriptLine::Kind::kAt:  // the stepper keeps these itself
        break;
    }
  }
  if (run_.done()) finish_script(run_.error());
}

void WebBackend::finish_script(const std::string& error) {
  script_active_ = false;
  web_script_done(run_id_, error.empty() ? nullptr : error.c_str());
  // The page hears of it only once it has control again.
  yield_soon_ = true;
}

void WebBackend::yield(bool rest) {
  yield_soon_ = false;
  if (display_open_ && picture_changed()) present();
  web_yield(rest ? 1 : 0);
  last_yield_ms_ = steady_ms_now();
  if (rest) idle_polls_ = 0;
  take_events();
}

void WebBackend::take_events() {
  int32_t n[4];
  for (;;) {
    const int type = web_take_event(n);
    if (type == kEventNone) return;
    idle_polls_ = 0;
    if (type == kEventKey || type == kEventText || type == kEventScript) {
      char small[256];
      const int length = web_event_text(small, sizeof small);
      if (length < static_cast<int>(sizeof small)) {
        text_.assign(small, static_cast<size_t>(length));
      } else {
        text_.assign(static_cast<size_t>(length) + 1, '\0');
        web_event_text(text_.data(), length + 1);
        text_.resize(static_cast<size_t>(length));
      }
    }
    switch (type) {
      case kEventPointer:
        // The page places the screen, so it knows the pixel pointed at.
        push_pointer(MouseReading{
            static_cast<int16_t>(std::clamp(n[0], 0, kScreenColumns - 1)),
            static_cast<int16_t>(std::clamp(n[1], 0, kScreenRows - 1)),
            static_cast<uint16_t>(n[2] & 7)});
        break;
      case kEventKey: {
        const size_t space = text_.find(' ');
        if (space == std::string::npos) break;
        const KeyBytes bytes =
            translate_web_key(std::string_view(text_).substr(0, space),
                              std::string_view(text_).substr(space + 1),
                              static_cast<uint32_t>(n[0]));
        push_keys(bytes.bytes, bytes.count);
        break;
      }
      case kEventText: {
        // Typed as a paste is: Latin-1 as itself, line ends as Enter.
        PasteCounts counts;
        const std::vector<uint8_t> bytes = paste_keys(text_, &counts);
        text_keys_.insert(text_keys_.begin(), bytes.rbegin(), bytes.rend());
        feed_text();
        break;
      }
      case kEventKeyCode: {
        KeyBytes bytes;
        if (key_code_bytes(n[0], &bytes)) push_keys(bytes.bytes, bytes.count);
        break;
      }
      case kEventScript:
        scripts_.push_back(WebScriptRequest{n[0], text_});
        break;
      case kEventEndRun:
        run_end_asked_ = true;
        break;
      case kEventRelease: {
        MouseReading released =
            pointer_queue_.empty() ? mouse_ : pointer_queue_.back();
        released.buttons = 0;
        push_pointer(released);
        break;
      }
      default:
        break;
    }
  }
}

void WebBackend::push_keys(const uint8_t* bytes, size_t count) {
  // A full type-ahead drops the key whole, as a PC keyboard buffer does.
  keys_.push(bytes, count);
}

void WebBackend::feed_text() {
  // Typed text holds single bytes only, so it is never split mid-key.
  while (!text_keys_.empty() && keys_.push(&text_keys_.back(), 1)) {
    text_keys_.pop_back();
  }
}

void WebBackend::push_pointer(MouseReading reading) {
  // Moves merge into the last change waiting; a change of buttons never
  // does, so none is lost however long nobody reads the mouse.
  const uint16_t before =
      pointer_queue_.empty() ? mouse_.buttons : pointer_queue_.back().buttons;
  if (!pointer_queue_.empty() && reading.buttons == before) {
    pointer_queue_.back() = reading;
    return;
  }
  constexpr size_t kPointerCapacity = 1024;
  if (pointer_queue_.size() >= kPointerCapacity) return;
  pointer_queue_.push_back(reading);
}

PointerLook WebBackend::pointer() const {
  return pointer_look(pointer_given_ ? given_pointer_ : mouse_, mouse_level());
}

bool WebBackend::picture_changed() const {
  return presentation_.changed(gfx(), kNoPointer) || !pointer_valid_ ||
         pointer() != shown_pointer_;
}

void WebBackend::present() {
  if (presentation_.changed(gfx(), kNoPointer)) {
    // Only the changed areas are converted and handed over, as the
    // window hosts present them.
    const PresentedRows rows = presentation_.update(gfx(), kNoPointer);
    for (int b = 0; b < rows.count; ++b) {
      const RowBand& band = rows.bands[b];
      web_present(band.first, band.last, band.first_column, band.last_column);
    }
  }
  const PointerLook look = pointer();
  if (!pointer_valid_ || look != shown_pointer_) {
    web_pointer(look.shown ? 1 : 0, look.column, look.row);
    shown_pointer_ = look;
    pointer_valid_ = true;
  }
}

}  // namespace platform
