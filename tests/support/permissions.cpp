// Dropping root's override of file permissions for a test case.
#include "tests/support/permissions.h"

#ifndef _WIN32
PermissionsAsAnyUser::PermissionsAsAnyUser() : saved_(cap_get_proc()) {
  if (saved_ == nullptr) return;
  cap_t fewer = cap_dup(saved_);
  if (fewer == nullptr) return;
  // Out of the effective set only: the permitted set keeps them, so the
  // destructor can take them back.
  const cap_value_t overrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
  ok_ = cap_set_flag(fewer, CAP_EFFECTIVE, 2, overrides, CAP_CLEAR) == 0 &&
        cap_set_proc(fewer) == 0;
  cap_free(fewer);
}

PermissionsAsAnyUser::~PermissionsAsAnyUser() {
  if (saved_ == nullptr) return;
  cap_set_proc(saved_);
  cap_free(saved_);
}
#endif
