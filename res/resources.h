// The desktop's constant pictures, in the order the resource set holds
// them, and the glyph table of the window icons.
#pragma once

#include <cstdint>

#include "res/image_format.h"

extern const Image* const FolderImage;      // 32 x 18
extern const Image* const DocumentImage;    // 32 x 18
extern const Image* const WarningImage;     // 72 x 36
extern const Image* const CalculatorIcon;   // 22 x 18
extern const Image* const DiaryIcon;        // 32 x 18
extern const Image* const NotepadIcon;      // 32 x 18
extern const Image* const ClockIcon;        // 33 x 17
extern const Image* const FilerIcon;        // 32 x 18
extern const Image* const ExitIcon;         // 32 x 18
extern const Image* const CalculatorFace;   // 112 x 190

inline constexpr int RESOURCE_IMAGE_COUNT = 10;
// The images above, in resource order.
extern const Image* const ResourceImages[RESOURCE_IMAGE_COUNT];

// Glyphs 1 to 9 are GlyphTable[0] to GlyphTable[8]; byte 0 is the top row,
// bit 7 the leftmost pixel.
inline constexpr int GLYPH_COUNT = 9;
extern const uint8_t GlyphTable[GLYPH_COUNT][8];
