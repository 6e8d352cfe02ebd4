#pragma once
// The remarks layout (font size, horizontal and vertical alignment) packed into one
// 32-bit value, as the alignment dialog hands it in and out: bits 0-7 the font size,
// bits 8-15 the horizontal and bits 16-23 the vertical alignment (ordinal values),
// the upper 8 bits 0.

#include "blackboard/KokubanTypes.h"

#include <cstdint>

uint32_t PackKokubanTextInfo(const TKokubanTextInfo& info);
// The lower 24 bits of the value; a byte outside its enumeration gives the whole
// layout of TKokubanTextInfo::Init.
TKokubanTextInfo UnpackKokubanTextInfo(uint32_t value);
