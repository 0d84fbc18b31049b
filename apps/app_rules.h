// What an application tells the invariant checker (shell/invariants.h):
// each rule of its own state that does not hold, one line of text. It sits
// below the checker so that each application states its own rules.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class RuleReport {
 public:
  explicit RuleReport(std::vector<std::string>& out) : out_(out) {}

  // One broken rule; the text is cut at 255 characters.
  void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  std::vector<std::string>& out_;
};

// True when the field holds a NUL within its capacity.
bool Terminated(const char* text, size_t capacity);
