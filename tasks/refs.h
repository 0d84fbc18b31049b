// The number a reference prints as in the status screen's "&%08lX" columns:
// null is 0, the icon-bar window is FFFFFFFE, and every other reference gets
// a small handle number the first time it is printed, the same ever after
// within a run, so that listings are the same from run to run.
#pragma once

#include <cstdint>

unsigned long RefNumber(const void* reference);
void RefNumbersReset();
