// A line for the user on stderr.
#include "hosts/kit/console_line.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

bool console_inside_line = false;

bool stdout_is_stderr() {
#ifdef _WIN32
  return _isatty(1) != 0 && _isatty(2) != 0;
#else
  struct stat out {}, err {};
  return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
         out.st_dev == err.st_dev && out.st_ino == err.st_ino;
#endif
}

}  // namespace

void console_text_written(std::string_view text) {
  if (!text.empty()) console_inside_line = text.back() != '\n';
}

void tell_user(std::string_view line) {
  if (line.empty()) return;
  if (console_inside_line && stdout_is_stderr()) {
    std::fflush(stdout);
    std::fputc('\n', stderr);
    console_inside_line = false;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace platform
