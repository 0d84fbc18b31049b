// Runs the real desktop on a headless backend whose pointer, keys and clock
// come from a stream of input steps, checking the invariants and the
// allocation count at every pointer read. Shared by the soak, the hostile
// input tests and the desktop fuzz target (so it uses no test framework).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/backend.h"
#include "hosts/headless/headless_backend.h"
#include "shell/desktop.h"

class DrivenBackend : public platform::HeadlessBackend {
 public:
  // Gives the next input step: called at every pointer read, and at every
  // key poll while the program waits for a key without reading the pointer
  // (the status screen). Returns false once the input is used up; the run
  // then ends as when a host closes the program.
  using Feed = std::function<bool(DrivenBackend&)>;

  struct Checks {
    // The invariant checker at every pointer read (the main loop's and the
    // drag loop's); the run ends at the first violation.
    bool invariants = true;
    // After start-up only a window's first drawing may allocate, once, for
    // its cached image: allocations less cached images stay constant.
    bool flat_allocations = true;
    // A left press that would reach the Exit icon becomes a right press, so
    // a long random run is not cut short by quitting.
    bool keep_running = false;
    // Every this many main-loop pointer reads, and at the read where the
    // input runs out (0: never), the screen above the icon bar may hold
    // only the colours the built-in windows, the desktop and the status
    // line paint there (a dotted outline left behind, or a status screen
    // not cleared away, shows in others), and the invariant checker
    // compares it with a whole repaint of the stack.
    uint64_t screen_every = 128;
  };

  explicit DrivenBackend(Feed feed);
  DrivenBackend(Feed feed, Checks checks);
  ~DrivenBackend() override;

  // The device reading the program sees next, as the mouse service gives
  // it: column and row from the top-left pixel, not confined to the screen.
  void set_device(int16_t column, int16_t row, uint16_t device_buttons);
  // The same in y-up screen terms (row = 480 - y), wrapped to 16 bits.
  void set_device_up(int x, int y_up, uint16_t device_buttons);
  const platform::MouseReading& device() const { return device_; }

  // The clock the program reads from now on.
  void set_time(platform::TimeOfDay time, platform::CalendarDate date);
  platform::TimeOfDay time() const { return time_; }
  platform::CalendarDate calendar() const { return date_; }
  // One second on, over midnight into the next day, month and year.
  void tick_second();

  // Allocations first ... last (ordinals counted from the start-up's memory
  // reset) fail. Armed when the program asks for the mouse, which comes
  // right after the start-up has put memory back to its load state.
  void fail_allocations(uint64_t first, uint64_t last);

  // Backend
  bool mouse_present() override;
  platform::MouseReading read_mouse() override;
  bool key_waiting() override;
  platform::TimeOfDay time_of_day() override { return time_; }
  platform::CalendarDate date() override { return date_; }
  bool end_requested() override;

  // The first violation seen, empty if none; the run ended there.
  const std::string& violation() const { return violation_; }
  // Records a violation found from outside (unless one is already there)
  // and ends the input.
  void report_violation(std::string what);
  uint64_t pointer_reads() const { return pointer_reads_; }
  uint64_t steps() const { return steps_; }
  // Successful allocations when the loop first read the pointer, and at the
  // last pointer read.
  uint64_t start_allocations() const { return start_allocations_; }
  uint64_t last_allocations() const { return last_allocations_; }

 private:
  void check(bool main_loop_read);
  void check_screen();
  bool step();

  Feed feed_;
  Checks checks_;
  platform::MouseReading device_{};
  platform::TimeOfDay time_{12, 0, 0, 0};
  platform::CalendarDate date_{2000, 1, 1};
  bool input_done_ = false;
  bool started_ = false;
  uint64_t pointer_reads_ = 0;
  uint64_t steps_ = 0;
  uint64_t key_polls_since_read_ = 0;
  uint64_t main_reads_ = 0;
  uint64_t start_allocations_ = 0;
  uint64_t last_allocations_ = 0;
  int64_t allocation_baseline_ = 0;
  bool fail_armed_ = false;
  uint64_t fail_first_ = 0;
  uint64_t fail_last_ = 0;
  std::string violation_;
};

// Runs the desktop on backend until it quits or the input is used up, then
// checks the state once more (without the between-passes checks, which no
// longer hold after shut-down). Leaves the desktop's state for inspection;
// the caller resets it. Returns the program's exit status. With started,
// the desktop as start-up left it is saved there (RunDesktop).
int RunDriven(DrivenBackend& backend, StartedDesktop* started = nullptr);
// The same from a saved start-up (ResumeDesktop).
int ResumeDriven(const DesktopSnapshot& started, DrivenBackend& backend);

// A source of input bytes for StepDecoder.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // False once no byte is left.
  virtual bool next(uint8_t* byte) = 0;
};

// The fuzzer's bytes, used once.
class SpanSource : public ByteSource {
 public:
  SpanSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool next(uint8_t* byte) override;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Pseudo-random bytes from a seed, as many as asked for.
class RandomSource : public ByteSource {
 public:
  explicit RandomSource(uint64_t seed) : state_(seed) {}
  bool next(uint8_t* byte) override;
  uint64_t next64();

 private:
  uint64_t state_;
  uint64_t bits_ = 0;
  int bits_left_ = 0;
};

// Turns bytes into input steps, one step per call: pointer moves (on the
// screen, at its edges, far outside it, or aimed at a window part, an icon
// or a calculator key), button changes, clicks, presses held into drags,
// key bytes (every value, extended codes listed or not), calculator keys,
// clock settings and ticks over midnight, and runs of passes with nothing
// new. Suits DrivenBackend::Feed; false once the source runs dry or after
// max_steps steps.
class StepDecoder {
 public:
  explicit StepDecoder(ByteSource& source, uint64_t max_steps = UINT64_MAX)
      : source_(source), max_steps_(max_steps) {}
  bool operator()(DrivenBackend& backend);
  // Steps decoded so far (runs of idle passes count once).
  uint64_t steps() const { return steps_; }

 private:
  bool byte(uint8_t* out);
  bool word(uint16_t* out);
  void aim_at_window(DrivenBackend& backend, uint8_t which, uint8_t part,
                     uint8_t buttons);

  ByteSource& source_;
  uint64_t max_steps_;
  uint64_t steps_ = 0;
  uint32_t hold_ = 0;
  bool release_next_ = false;
};
