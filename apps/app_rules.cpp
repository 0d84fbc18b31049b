// The report an application's rules are told in.
#include "apps/app_rules.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void RuleReport::Fail(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  out_.emplace_back(text);
}

bool Terminated(const char* text, size_t capacity) {
  return std::memchr(text, '\0', capacity) != nullptr;
}
