// A line for the user on stderr.
#include "hosts/kit/console_line.h"

#include <cstdio>

namespace platform {

void tell_user(std::string_view line) {
  if (line.empty()) return;
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace platform
