// File permissions as every user meets them, root included: tests of an
// unreadable file or an unwritable folder hold where the suite runs as root.
#pragma once

#ifndef _WIN32
#include <sys/capability.h>

// While alive, the calling thread's override of file permissions (root's
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH) is out of its effective set;
// it comes back afterwards. For a user without them it changes nothing.
class PermissionsAsAnyUser {
 public:
  PermissionsAsAnyUser();
  ~PermissionsAsAnyUser();
  PermissionsAsAnyUser(const PermissionsAsAnyUser&) = delete;
  PermissionsAsAnyUser& operator=(const PermissionsAsAnyUser&) = delete;

  // False when the override could not be dropped: the case would pass
  // the permission checks it is meant to meet.
  bool ok() const { return ok_; }

 private:
  cap_t saved_ = nullptr;
  bool ok_ = false;
};
#endif
