// The session player: a script's lines carried out at the program's input
// polls on a live host, at the recorded speed or as fast as it goes.
#include "hosts/kit/session_player.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace platform {

namespace {

// While playing, the host is polled at most this often: enough to show
// every frame and notice a close, and too seldom for a host that rests
// after many polls without input to start resting.
constexpr int64_t kHostPollMs = 2;

MouseReading device_reading(const ScriptLine& line) {
  return MouseReading{line.x, static_cast<int16_t>(kScreenRows - line.y),
                      line.device_buttons};
}

}  // namespace

SessionPlayer::SessionPlayer(Backend& host, ScriptStepper& lines, Options options)
    : ForwardingBackend(host), host_(host), lines_(lines), options_(std::move(options)) {
  // The replay's own start: the pointer in the middle, noon on 1 Jan 2000.
  const SeenInput start;
  mouse_ = start.mouse;
  time_ = start.time;
  date_ = start.date;
  if (!options_.now_ms) {
    const auto origin = std::chrono::steady_clock::now();
    options_.now_ms = [origin] {
      return static_cast<int64_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now() - origin)
              .count());
    };
  }
  if (!options_.sleep_ms) {
    options_.sleep_ms = [](int64_t ms) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
  }
  start_ms_ = options_.now_ms();
  if (options_.mode == Mode::kPlay) host_.draw_pointer_at(&mouse_);
}

void SessionPlayer::wait_retrace() {
  // Until it goes live, a script paces the program by its own times (the
  // host still shows at most a frame a refresh): a wait for the refresh at
  // every status line would hold each line up to a frame longer than the
  // session took. A resume shows nothing at all.
  if (live_ != nullptr) live_->wait_retrace();
}

MouseReading SessionPlayer::read_mouse() {
  if (!poll(true)) return live_->read_mouse();
  return mouse_;
}

bool SessionPlayer::key_waiting() {
  if (!poll(false)) return live_->key_waiting();
  return !keys_.empty();
}

uint8_t SessionPlayer::read_key_byte() {
  if (live_ != nullptr) return live_->read_key_byte();
  return keys_.pop();
}

size_t SessionPlayer::key_bytes_buffered() {
  if (live_ != nullptr) return live_->key_bytes_buffered();
  return keys_.size();
}

TimeOfDay SessionPlayer::time_of_day() {
  return live_ != nullptr ? live_->time_of_day() : time_;
}

CalendarDate SessionPlayer::date() {
  return live_ != nullptr ? live_->date() : date_;
}

bool SessionPlayer::end_requested() {
  if (live_ != nullptr) return live_->end_requested();
  return ended_ || host_.end_requested();
}

bool SessionPlayer::poll(bool pointer_read) {
  if (live_ != nullptr) return false;
  if (ended_) return true;
  ++polls_;
  if (options_.mode == Mode::kPlay) {
    host_poll(pointer_read);
    pace();
  } else if ((polls_ & 4095) == 0) {
    show_progress();
  }

  const ScriptLine* line = stall_.step(lines_, pointer_read);
  if (stall_.stalled()) {
    error_ = ScriptStallWatch::message(lines_);
    ended_ = true;
    return true;
  }
  if (line == nullptr) {
    if (!lines_.finished()) return true;
    if (!lines_.error().empty()) {
      error_ = lines_.error();  // the file changed since it was checked
    } else if (options_.mode == Mode::kResume && options_.go_live) {
      if (progress_shown_) {
        if (options_.progress_permille) options_.progress_permille(-1);
        if (options_.progress) options_.progress("");
      }
      SeenInput seen;
      seen.mouse = mouse_;
      seen.time = time_;
      seen.date = date_;
      for (size_t i = 0; i < keys_.size(); ++i) seen.keys.push_back(keys_.at(i));
      // This poll, the one the replay would end at, is the first live one.
      live_ = options_.go_live(seen);
      if (live_ != nullptr) return false;
    }
    // As in the replay tool: the poll after the last line ends the program.
    ended_ = true;
    return true;
  }
  next_line_ms_ = options_.now_ms() + kUntimedLineMs;
  switch (line->kind) {
    case ScriptLine::Kind::kPointer:
      mouse_ = device_reading(*line);
      if (options_.mode == Mode::kPlay) host_.draw_pointer_at(&mouse_);
      break;
    case ScriptLine::Kind::kKeys:
      keys_.push(line->bytes.data(), line->bytes.size());
      break;
    case ScriptLine::Kind::kClock:
      time_ = line->time;
      if (line->has_date) date_ = line->date;
      break;
    default:
      break;  // shots are the replay tool's
  }
  return true;
}

void SessionPlayer::host_poll(bool pointer_read) {
  const int64_t now = options_.now_ms();
  if (now < next_host_poll_ms_) return;
  next_host_poll_ms_ = now + kHostPollMs;
  // The host shows the frame and takes its events; what the user does is
  // not the script's, so it is dropped.
  if (pointer_read) {
    (void)host_.read_mouse();
  } else {
    (void)host_.key_waiting();
  }
  for (size_t n = host_.key_bytes_buffered(); n > 0; --n) {
    (void)host_.read_key_byte();
  }
}

void SessionPlayer::pace() {
  const int64_t target =
      options_.timed ? start_ms_ + static_cast<int64_t>(lines_.due_ms())
                     : next_line_ms_;
  for (int64_t now = options_.now_ms(); now < target && !host_.end_requested();
       now = options_.now_ms()) {
    options_.sleep_ms(std::min<int64_t>(target - now, kHostPollMs));
    next_host_poll_ms_ = 0;
    host_poll(false);
  }
}

void SessionPlayer::show_progress() {
  if (!options_.progress && !options_.progress_permille) return;
  const int64_t now = options_.now_ms();
  if (now - start_ms_ < 1000 || now - last_progress_ms_ < 250) return;
  last_progress_ms_ = now;
  const int64_t line = lines_.line_number();
  progress_shown_ = true;
  if (options_.progress_permille) {
    const int64_t total = std::max<int64_t>(options_.total_lines, 1);
    options_.progress_permille(
        static_cast<int>(std::clamp<int64_t>(line * 1000 / total, 0, 1000)));
  }
  if (!options_.progress) return;
  std::string text = "resuming " + lines_.name() + ": line " +
                     std::to_string(line);
  if (options_.total_lines > 0) {
    text += " of " + std::to_string(options_.total_lines) + " (" +
            std::to_string(line * 100 / options_.total_lines) + "%)";
  }
  options_.progress(text);
}

}  // namespace platform
