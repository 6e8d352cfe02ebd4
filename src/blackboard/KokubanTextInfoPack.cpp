/*
 * Packs a font size and two alignments into one integer, a byte each, and unpacks them with a
 * range check.
 */
#include "blackboard/KokubanTextInfoPack.h"

uint32_t PackKokubanTextInfo(const TKokubanTextInfo& info)
{
    return uint32_t(info.FFontSize) | uint32_t(info.FHorzAlign) << 8 | uint32_t(info.FVertAlign) << 16;
}

TKokubanTextInfo UnpackKokubanTextInfo(uint32_t value)
{
    const uint32_t fontSize = value & 0xFF;
    const uint32_t horz = (value >> 8) & 0xFF;
    const uint32_t vert = (value >> 16) & 0xFF;
    TKokubanTextInfo info;
    // All three are tested before any is stored, so one bad byte never gives a half-filled layout.
    if (fontSize > uint32_t(kfstBig) || horz > uint32_t(khalRight) || vert > uint32_t(kvalBottom))
        return info;  // the defaults
    info.FFontSize = TKokubanFontSizeType(fontSize);
    info.FHorzAlign = TKokubanHorzAlign(horz);
    info.FVertAlign = TKokubanVertAlign(vert);
    return info;
}
