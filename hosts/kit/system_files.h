// Paths, the command line and the environment are UTF-8 inside the program;
// at the border with the system they take its own form. On Windows that is
// the wide (UTF-16) API, since the narrow one goes through the ANSI code page
// and turns a name outside it into "??". Elsewhere the bytes pass as they are.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// fopen with a UTF-8 path (a mode of C's own letters: r, w, a, b, +).
std::FILE* open_file(const std::string& path, const char* mode);

// A UTF-8 path as the file system library takes it.
std::filesystem::path file_path(const std::string& path);

// A path the file system library gives, in UTF-8.
std::string path_text(const std::filesystem::path& path);

// Removes a file; false when it could not be removed.
bool remove_file(const std::string& path);

// The variable's value in UTF-8, or nothing when it is not set.
std::optional<std::string> environment(const char* name);

#ifdef _WIN32
// The arguments wmain() was given, in UTF-8, as main() takes them.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, wchar_t** argv);
  int argc() const { return static_cast<int>(text_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<char*> pointers_;  // into text_, then a null
};

// The console takes the program's bytes as they are: no CR is added before
// LF, and a console window shows them as UTF-8 (its code page is set back
// when the program ends).
void use_utf8_console();

std::wstring wide_text(std::string_view utf8);
std::string utf8_text(std::wstring_view wide);
#endif

}  // namespace platform
