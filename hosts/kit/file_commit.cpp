// Temporary file, then one rename: a reader never sees half a file, and a
// failure leaves the old file (or none) as it was.
#include "hosts/kit/file_commit.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hosts/kit/system_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

std::string reason_of(int code) { return std::strerror(code != 0 ? code : EIO); }

// A new file, created exclusively (an existing one is never taken over),
// open for writing in binary. C's "x" mode is not the system's own on
// Windows: its C runtime refuses the letter.
std::FILE* create_new(const std::string& path) {
#ifdef _WIN32
  const int fd = _wopen(wide_text(path).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                        _S_IREAD | _S_IWRITE);
#else
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
#endif
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int code = errno;
    close(fd);
    errno = code;
  }
  return file;
}

#ifdef _WIN32
// The errno a Win32 failure of a file operation means, for the same
// messages as elsewhere.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;
  }
}
#endif

}  // namespace

PendingFile::PendingFile(std::string path) : path_(std::move(path)) {}

PendingFile::~PendingFile() { discard(); }

bool PendingFile::open(std::string* error) {
  // A name no other writer picks: the time in nanoseconds and a counter,
  // created exclusively so an existing file is never taken over.
  static unsigned counter = 0;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  int code = 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp_ = path_ + ".tmp-" + std::to_string(now) + "-" +
            std::to_string(++counter);
    errno = 0;
    file_ = create_new(temp_);
    if (file_ != nullptr) return true;
    code = errno;
    if (code != EEXIST) break;
  }
  temp_.clear();
  if (error != nullptr) *error = "cannot write " + path_ + ": " + reason_of(code);
  return false;
}

bool PendingFile::commit(bool replace, bool* exists, std::string* error) {
  return commit_to(path_, replace, exists, error);
}

bool PendingFile::commit_to(const std::string& target, bool replace,
                            bool* exists, std::string* error) {
  if (exists != nullptr) *exists = false;
  const auto fail = [&](int code) {
    if (error != nullptr) *error = "cannot write " + target + ": " + reason_of(code);
    discard();
    return false;
  };
  if (temp_.empty()) return fail(EBADF);
  if (!closed_) {
    errno = 0;
    int code = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) code = errno != 0 ? errno : EIO;
    // On disk before the name moves, or a crash could leave an empty file.
#ifdef _WIN32
    if (code == 0 && _commit(_fileno(file_)) != 0) code = errno != 0 ? errno : EIO;
#else
    if (code == 0 && fsync(fileno(file_)) != 0 && errno != EINVAL) code = errno;
#endif
    if (std::fclose(file_) != 0 && code == 0) code = errno != 0 ? errno : EIO;
    file_ = nullptr;
    closed_ = true;
    if (code != 0) return fail(code);
  }
  const auto taken = [&]() {
    if (exists != nullptr) *exists = true;
    if (error != nullptr) *error = "cannot write " + target + ": " + reason_of(EEXIST);
    return false;
  };

#ifdef _WIN32
  // One move, which either replaces the target or (without
  // MOVEFILE_REPLACE_EXISTING) fails on a taken name; written through, so
  // the new name is on disk when it returns. A read-only target is never
  // replaced: Windows refuses the move, and the look first gives the same
  // answer on file systems (and wine) that would not.
  const std::wstring wide_target = wide_text(target);
  const DWORD attributes = GetFileAttributesW(wide_target.c_str());
  if (replace && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return fail(EACCES);
  }
  DWORD flags = MOVEFILE_WRITE_THROUGH;
  if (replace) flags |= MOVEFILE_REPLACE_EXISTING;
  if (!MoveFileExW(wide_text(temp_).c_str(), wide_target.c_str(), flags)) {
    const int code = errno_of(GetLastError());
    if (!replace && code == EEXIST) return taken();
    return fail(code);
  }
  temp_.clear();
  return true;
#else
  if (replace) {
    if (std::rename(temp_.c_str(), target.c_str()) != 0) return fail(errno);
    temp_.clear();
    return true;
  }
  // A hard link takes the name only when it is free; a file system without
  // hard links gets a look first, then the rename.
  if (link(temp_.c_str(), target.c_str()) == 0) {
    unlink(temp_.c_str());
    temp_.clear();
    return true;
  }
  const int code = errno;
  if (code == EEXIST) return taken();
  if (code != EPERM && code != ENOTSUP && code != EOPNOTSUPP && code != ENOSYS) {
    return fail(code);
  }
  std::error_code looked;
  if (std::filesystem::exists(target, looked)) return taken();
  if (looked) return fail(looked.value());
  if (std::rename(temp_.c_str(), target.c_str()) != 0) return fail(errno);
  temp_.clear();
  return true;
#endif
}

void PendingFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  closed_ = false;
  if (!temp_.empty()) remove_file(temp_);
  temp_.clear();
}

bool write_file_whole(const std::string& path, const std::string& bytes,
                      std::string* error) {
  PendingFile pending(path);
  if (!pending.open(error)) return false;
  if (!bytes.empty() &&
      std::fwrite(bytes.data(), 1, bytes.size(), pending.file()) != bytes.size()) {
    const int code = errno;
    if (error != nullptr) *error = "cannot write " + path + ": " + reason_of(code);
    return false;
  }
  return pending.commit(true, nullptr, error);
}

bool windows_absolute_path(const char* path) {
  if (path == nullptr) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  return letter && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string windows_join(std::string_view folder, std::string_view relative) {
  const bool posix = folder.find('/') != std::string_view::npos &&
                     folder.find('\\') == std::string_view::npos;
  const char separator = posix ? '/' : '\\';
  std::string path(folder);
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += separator;
  for (const char c : relative) path += c == '/' ? separator : c;
  return path;
}

}  // namespace platform
