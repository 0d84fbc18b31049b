// Stops a table built at compile time, with the reason: a constant
// evaluation cannot call a function that is not constexpr, so the compiler
// stops at the call and shows it, text and all. (A throw does the same only
// where exceptions are on, and the browser build has them off.)
#pragma once

namespace platform {

inline void build_stops(const char* /*why*/) {}

}  // namespace platform
