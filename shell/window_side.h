// The window side of the main loop: the status line's window text, presses
// on windows (with the move and resize drags), and key delivery to the owner
// of the focused window.
#pragma once

#include <cstdint>

void StatusWindowText(int16_t x, int16_t y);
// 1 if a window lay under the pointer and took the press, else 0.
int16_t WindowPress(int16_t x, int16_t y, uint16_t buttons);
void DeliverKey(uint16_t code);
