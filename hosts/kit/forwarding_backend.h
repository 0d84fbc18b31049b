// A backend that passes every call to the one below it: the base of the
// backends that sit between the program and its host (the recorder, the
// session player, the replay's invariant check), so each writes only what
// it changes and every call of the seam reaches the host through them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/backend.h"

namespace platform {

class ForwardingBackend : public Backend {
 public:
  explicit ForwardingBackend(Backend& inner) : inner_(inner) {}

  bool open_display() override { return inner_.open_display(); }
  void close_display() override { inner_.close_display(); }
  void wait_retrace() override { inner_.wait_retrace(); }
  bool mouse_present() override { return inner_.mouse_present(); }
  MouseReading read_mouse() override { return inner_.read_mouse(); }
  bool key_waiting() override { return inner_.key_waiting(); }
  uint8_t read_key_byte() override { return inner_.read_key_byte(); }
  size_t key_bytes_buffered() override { return inner_.key_bytes_buffered(); }
  TimeOfDay time_of_day() override { return inner_.time_of_day(); }
  CalendarDate date() override { return inner_.date(); }
  void console_write(std::string_view text) override { inner_.console_write(text); }
  bool end_requested() override { return inner_.end_requested(); }
  void pointer_visibility_changed(int level) override {
    inner_.pointer_visibility_changed(level);
  }
  void draw_pointer_at(const MouseReading* reading) override {
    inner_.draw_pointer_at(reading);
  }

 protected:
  Backend& inner() const { return inner_; }

 private:
  Backend& inner_;
};

}  // namespace platform
