// The replay tool's debug check: invariants at every pointer read, which is
// where one pass of the main loop (or one step of a drag) ends and the next
// begins.
#include "hosts/headless/checked_backend.h"

#include <utility>

#include "shell/invariants.h"

CheckedBackend::CheckedBackend(platform::Backend& inner,
                               std::string_view script_name)
    : ForwardingBackend(inner), script_name_(script_name) {}

platform::MouseReading CheckedBackend::read_mouse() {
  if (violation_.empty()) {
    std::string what = FirstInvariantViolation();
    if (!what.empty()) {
      violation_ = script_name_ + ": invariant violated after " +
                   std::to_string(pointer_reads_) + " pointer reads: " +
                   std::move(what);
    }
  }
  ++pointer_reads_;
  return ForwardingBackend::read_mouse();
}
