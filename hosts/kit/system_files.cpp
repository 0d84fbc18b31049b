// The UTF-8 to UTF-16 border of Windows; on other systems a pass-through.
#include "hosts/kit/system_files.h"

#include <cstdlib>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace platform {

#ifdef _WIN32
std::wstring wide_text(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string utf8_text(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  }
  return utf8;
}

std::FILE* open_file(const std::string& path, const char* mode) {
  return _wfopen(wide_text(path).c_str(), wide_text(mode).c_str());
}

std::filesystem::path file_path(const std::string& path) {
  return std::filesystem::path(wide_text(path));
}

std::string path_text(const std::filesystem::path& path) { return utf8_text(path.native()); }

bool remove_file(const std::string& path) {
  return _wremove(wide_text(path).c_str()) == 0;
}

std::optional<std::string> environment(const char* name) {
  const wchar_t* value = _wgetenv(wide_text(name).c_str());
  if (value == nullptr) return std::nullopt;
  return utf8_text(value);
}

void use_utf8_console() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  static UINT before = 0;
  before = GetConsoleOutputCP();
  if (before != 0 && before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    std::atexit([] { SetConsoleOutputCP(before); });
  }
}

Utf8Arguments::Utf8Arguments(int argc, wchar_t** argv) {
  for (int i = 0; i < argc; ++i) text_.push_back(utf8_text(argv[i]));
  for (auto& text : text_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}
#else
std::FILE* open_file(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::filesystem::path file_path(const std::string& path) {
  return std::filesystem::path(path);
}

std::string path_text(const std::filesystem::path& path) { return path.native(); }

bool remove_file(const std::string& path) { return std::remove(path.c_str()) == 0; }

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

#endif

}  // namespace platform
