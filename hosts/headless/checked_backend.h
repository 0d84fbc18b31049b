// The replay tool's debug check: a backend that passes everything through
// to the real one and runs the invariant checker at every pointer read,
// ending the run at the first violation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/backend.h"

class CheckedBackend : public platform::Backend {
 public:
  CheckedBackend(platform::Backend& inner, std::string_view script_name);

  // "SCRIPT: invariant violated after N pointer reads: what", or empty.
  const std::string& violation() const { return violation_; }

  bool open_display() override { return inner_.open_display(); }
  void close_display() override { inner_.close_display(); }
  void wait_retrace() override { inner_.wait_retrace(); }
  bool mouse_present() override { return inner_.mouse_present(); }
  platform::MouseReading read_mouse() override;
  bool key_waiting() override { return inner_.key_waiting(); }
  uint8_t read_key_byte() override { return inner_.read_key_byte(); }
  platform::TimeOfDay time_of_day() override { return inner_.time_of_day(); }
  platform::CalendarDate date() override { return inner_.date(); }
  void console_write(std::string_view text) override {
    inner_.console_write(text);
  }
  bool end_requested() override {
    return !violation_.empty() || inner_.end_requested();
  }
  void pointer_visibility_changed(int level) override {
    inner_.pointer_visibility_changed(level);
  }

 private:
  platform::Backend& inner_;
  std::string script_name_;
  uint64_t pointer_reads_ = 0;
  std::string violation_;
};
