// The least program a page can show a 640 x 480 frame from: a frame of
// pixels in its memory, filled in one colour. bench/web_baseline.html
// draws it; bench/web_figures.sh builds it.
#include <stdint.h>

static uint32_t frame[640 * 480];

uint32_t* frame_pixels(void) { return frame; }

void draw(uint32_t colour) {
  for (int i = 0; i < 640 * 480; ++i) frame[i] = colour;
}
