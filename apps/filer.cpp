// The Filer: an icon at the left end of the bar; it has no window and
// ignores every event.
#include "apps/filer.h"

#include "res/resources.h"

void FilerInit() { RegisterTask("Filer", FilerEvHandler, FilerIcon, 1); }

int16_t FilerEvHandler(Event* /*event*/) { return 1; }
