// Entry of veltrin-replay; everything else is in replay.cpp.
#include "hosts/headless/replay.h"

#ifdef _WIN32
#include "hosts/kit/system_files.h"

// The wide entry: arguments outside the ANSI code page arrive whole.
int wmain(int argc, wchar_t** argv) {
  platform::use_utf8_console();
  platform::Utf8Arguments arguments(argc, argv);
  return replay_main(arguments.argc(), arguments.argv());
}
#else
int main(int argc, char** argv) { return replay_main(argc, argv); }
#endif
