// The headless backend: carries out the replay script at the program's
// input polls, one line per poll at most, and answers each poll from the
// state the script has built up. It never blocks or sleeps.
#include "hosts/headless/headless_backend.h"

#include <cstring>
#include <utility>

#include "hosts/kit/file_commit.h"
#include "hosts/kit/png.h"
#include "platform/platform.h"

namespace platform {

namespace {

MouseReading device_reading(int x, int y_up, uint16_t device_buttons) {
  // The device confines its pointer to the screen, as the script does.
  if (x < 0) x = 0;
  if (x > kScreenColumns - 1) x = kScreenColumns - 1;
  if (y_up < 1) y_up = 1;
  if (y_up > kScreenRows) y_up = kScreenRows;
  return MouseReading{static_cast<int16_t>(x),
                      static_cast<int16_t>(kScreenRows - y_up),
                      device_buttons};
}

}  // namespace

HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::HeadlessBackend(Script script, Options options)
    : HeadlessBackend(std::make_unique<ScriptLines>(std::move(script)),
                      std::move(options)) {}

HeadlessBackend::HeadlessBackend(std::unique_ptr<ScriptSource> source,
                                 Options options)
    : source_(std::move(source)),
      stepper_(std::make_unique<ScriptStepper>(*source_)),
      options_(std::move(options)),
      stall_(options_.stall_polls) {}

bool HeadlessBackend::open_display() {
  if (options_.no_display) return false;
  display_open_ = true;
  return true;
}

void HeadlessBackend::close_display() { display_open_ = false; }

void HeadlessBackend::wait_retrace() {}

bool HeadlessBackend::mouse_present() { return !options_.no_mouse; }

MouseReading HeadlessBackend::read_mouse() {
  poll(true);
  return mouse_;
}

bool HeadlessBackend::key_waiting() {
  poll(false);
  return !keys_.empty();
}

uint8_t HeadlessBackend::read_key_byte() { return keys_.pop(); }

TimeOfDay HeadlessBackend::time_of_day() { return time_; }

CalendarDate HeadlessBackend::date() { return date_; }

void HeadlessBackend::console_write(std::string_view text) {
  console_.append(text);
}

bool HeadlessBackend::end_requested() { return end_; }

void HeadlessBackend::set_pointer(int x, int y_up, uint16_t device_buttons) {
  mouse_ = device_reading(x, y_up, device_buttons);
}

void HeadlessBackend::push_key_bytes(const std::vector<uint8_t>& bytes) {
  keys_.push(bytes.data(), bytes.size());
}

void HeadlessBackend::set_clock(TimeOfDay time, CalendarDate date) {
  time_ = time;
  date_ = date;
}

void HeadlessBackend::request_end() { end_ = true; }

uint64_t HeadlessBackend::time_ms() const {
  if (options_.times_from_at && stepper_) return stepper_->current_ms();
  return polls_;
}

void HeadlessBackend::poll(bool pointer_read) {
  if (!stepper_) return;
  if (watcher_) watcher_();
  ++polls_;
  const ScriptLine* line = stall_.step(*stepper_, pointer_read);
  if (stall_.stalled()) fail(ScriptStallWatch::message(*stepper_), 3);
  if (line == nullptr) {
    if (stepper_->finished()) {
      if (!stepper_->error().empty()) fail(stepper_->error(), 2);
      end_ = true;
    }
    return;
  }
  switch (line->kind) {
    case ScriptLine::Kind::kPointer:
      mouse_ = device_reading(line->x, line->y, line->device_buttons);
      break;
    case ScriptLine::Kind::kKeys:
      push_key_bytes(line->bytes);
      break;
    case ScriptLine::Kind::kClock:
      time_ = line->time;
      if (line->has_date) date_ = line->date;
      break;
    case ScriptLine::Kind::kShot:
      take_shot(line->name);
      break;
    case ScriptLine::Kind::kRun:
    case ScriptLine::Kind::kAt:
      break;  // the stepper keeps these itself
  }
}

void HeadlessBackend::take_shot(const std::string& name) {
  const Raster& screen = gfx();
  if (options_.keep_shots) {
    Shot shot;
    shot.name = name;
    shot.pixels.assign(screen.pixels(),
                       screen.pixels() + kScreenRows * kScreenColumns);
    std::memcpy(shot.palette, screen.palette(), sizeof shot.palette);
    shots_.push_back(std::move(shot));
  }
  if (options_.shot_dir.empty()) return;

  const std::string path = join_path(options_.shot_dir, name + ".png");
  std::string error;
  if (!write_indexed_png(path, screen.pixels(), kScreenColumns, kScreenRows,
                         screen.palette(), kPaletteSize, &error)) {
    fail(error, 1);
  }
}

void HeadlessBackend::fail(std::string message, int status) {
  error_ = std::move(message);
  error_status_ = status;
  throw ScriptAborted{};
}

}  // namespace platform
