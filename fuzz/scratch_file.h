// The fuzz target's own scratch file, for inputs that must be read from a
// file: in $TMPDIR (or /tmp), named for the target and the process so that
// parallel runs never share one, and removed when the run ends.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline std::string& scratch_path() {
  static std::string path;
  return path;
}

inline void remove_scratch() { std::remove(scratch_path().c_str()); }

// Called once, from LLVMFuzzerInitialize.
inline void claim_scratch(const char* target) {
  const char* tmp = std::getenv("TMPDIR");
  scratch_path() = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") +
                   "/" + target + "." + std::to_string(getpid());
  std::atexit(remove_scratch);
}

}  // namespace fuzz
