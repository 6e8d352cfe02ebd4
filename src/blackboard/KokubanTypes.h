#pragma once
// Enumerations and small records shared by the blackboard templates, the blackboard
// data and the editors. The ordinals are part of the blackboard data stream: keep the
// order of every enumeration.

#include "album/KokubanFieldType.h"

#include <QString>

// Blackboard colour. In template files and PNG names: "black", "white", "jetblack",
// "yellow"; the composite JPEG names spell the third "jetBlack".
enum TKokubanColor { kcGreen, kcWhite, kcJetBlack, kcYellow };
constexpr int KokubanColorCount = 4;
inline constexpr TKokubanColor AllKokubanColors[KokubanColorCount] = {kcGreen, kcWhite, kcJetBlack, kcYellow};

// A set of colours.
class TKokubanColors {
public:
    constexpr TKokubanColors() = default;
    constexpr bool Contains(TKokubanColor c) const { return (FBits & Bit(c)) != 0; }
    constexpr void Include(TKokubanColor c) { FBits |= Bit(c); }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr bool operator==(const TKokubanColors&) const = default;

private:
    static constexpr unsigned Bit(TKokubanColor c) { return 1u << unsigned(c); }
    unsigned FBits = 0;
};

enum TKokubanHorzAlign { khalLeft, khalCenter, khalRight };
enum TKokubanVertAlign { kvalTop, kvalCenter, kvalBottom };
enum TKokubanFontSizeType { kfstSmall, kfstMiddle, kfstLarge, kfstBig };
enum TKokubanEntryType { ketUnknow, ketTitle, ketValue };

// Text layout of a remarks field as the user chooses it.
struct TKokubanTextInfo {
    TKokubanFontSizeType FFontSize = kfstMiddle;
    TKokubanHorzAlign FHorzAlign = khalLeft;
    TKokubanVertAlign FVertAlign = kvalTop;

    void Init()
    {
        FFontSize = kfstMiddle;
        FHorzAlign = khalLeft;
        FVertAlign = kvalTop;
    }
    bool operator==(const TKokubanTextInfo&) const = default;
};

// "black", "white", "jetblack", "yellow": colour names of template files and PNG images.
QString KokubanColorName(TKokubanColor color);
// "black", "white", "jetBlack", "yellow": the stem of the composite JPEG names.
QString KokubanColorJpegStem(TKokubanColor color);
