// Entry of veltrin-replay; everything else is in replay.cpp.
#include "hosts/headless/replay.h"

int main(int argc, char** argv) { return replay_main(argc, argv); }
