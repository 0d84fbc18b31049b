// The replay tool's debug check: a backend that passes everything through
// to the real one (hosts/kit/forwarding_backend.h) and runs the invariant checker at every pointer read,
// ending the run at the first violation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/kit/forwarding_backend.h"

class CheckedBackend : public platform::ForwardingBackend {
 public:
  CheckedBackend(platform::Backend& inner, std::string_view script_name);

  // "SCRIPT: invariant violated after N pointer reads: what", or empty.
  const std::string& violation() const { return violation_; }

  platform::MouseReading read_mouse() override;
  bool end_requested() override {
    return !violation_.empty() || ForwardingBackend::end_requested();
  }

 private:
  std::string script_name_;
  uint64_t pointer_reads_ = 0;
  std::string violation_;
};
