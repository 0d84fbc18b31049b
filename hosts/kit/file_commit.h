// Files the program writes are written whole or not at all: the bytes go
// to a temporary file beside the target, which then takes the target's
// name in one step.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// A temporary file beside `path`, open for writing. Destroying it without
// commit() removes it, so a failed write leaves nothing behind.
class PendingFile {
 public:
  explicit PendingFile(std::string path);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // False with *error set ("cannot write PATH: reason") when no temporary
  // file could be made.
  bool open(std::string* error);
  std::FILE* file() const { return file_; }
  const std::string& temp_path() const { return temp_; }

  // Flushes and closes the temporary file and gives it the name `target`
  // (a path in the same folder; by default the one given at construction).
  // With replace false an existing target is never overwritten: false with
  // *exists set, and the temporary file stays for a commit under another
  // name. Any other failure removes it.
  bool commit(bool replace, bool* exists, std::string* error);
  bool commit_to(const std::string& target, bool replace, bool* exists,
                 std::string* error);
  // Closes and removes the temporary file.
  void discard();

 private:
  std::string path_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  bool closed_ = false;  // flushed to disk and closed, ready to be named
};

// Writes `bytes` to `path` whole or not at all, replacing what was there.
bool write_file_whole(const std::string& path, const std::string& bytes,
                      std::string* error);

// Whether a folder a Windows user's environment names is absolute: a drive
// and its root ("C:\\..." or "C:/..."), a share ("\\\\server\\..."), or a
// root of the current drive ("/..." or "\\...", which is how a folder given
// from a POSIX shell arrives).
bool windows_absolute_path(const char* path);

// `name` inside `folder`, joined by one '/' (none after an empty folder).
std::string join_path(std::string_view folder, std::string_view name);

// `relative` (parts parted by '/') inside a folder a Windows user's
// environment names, with the folder's own separator: '/' for a folder
// written the POSIX way, else '\\'.
std::string windows_join(std::string_view folder, std::string_view relative);

}  // namespace platform
