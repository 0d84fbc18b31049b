// Temporary file, then one rename: a reader never sees half a file, and a
// failure leaves the old file (or none) as it was.
#include "hosts/kit/file_commit.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace platform {
namespace {

std::string reason_of(int code) { return std::strerror(code != 0 ? code : EIO); }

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
    file_ = std::fopen(temp_.c_str(), "wbx");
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
#ifndef _WIN32
    // On disk before the name moves, or a crash could leave an empty file.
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

  if (replace) {
    std::error_code failed;
    std::filesystem::rename(temp_, target, failed);
    if (failed) return fail(failed.value());
    temp_.clear();
    return true;
  }
#ifndef _WIN32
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
#endif
  // Where rename never replaces (Windows) it fails on a taken name.
  if (std::rename(temp_.c_str(), target.c_str()) != 0) {
    const int failed = errno;
    std::error_code after;
    if (std::filesystem::exists(target, after)) return taken();
    return fail(failed);
  }
  temp_.clear();
  return true;
}

void PendingFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  closed_ = false;
  if (!temp_.empty()) std::remove(temp_.c_str());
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

}  // namespace platform
