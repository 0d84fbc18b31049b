// The icon bar along the bottom of the screen: the desktop background, the
// bar with every task's icon at its position, and presses on it.
#pragma once

#include <cstdint>

#include "tasks/task.h"

void RedrawDesktop();
void DrawIconBar();
// The bar's top row (y ICON_BAR_HEIGHT) from column x to x + w, as
// DrawIconBar draws it: windows may stand on that row.
void DrawIconBarTopRow(int16_t x, int16_t w);
EvHandler IconBarHit(int16_t x);
void IconBarPress(int16_t x, int16_t y, uint16_t buttons);
