/*
 * Turns a colour into its spelling in file names; kcGreen, like a value outside the enumeration,
 * gives "black".
 */
#include "blackboard/KokubanTypes.h"

QString KokubanColorName(TKokubanColor color)
{
    switch (color) {
    case kcWhite: return QStringLiteral("white");
    case kcJetBlack: return QStringLiteral("jetblack");
    case kcYellow: return QStringLiteral("yellow");
    case kcGreen: break;
    }
    return QStringLiteral("black");
}

QString KokubanColorJpegStem(TKokubanColor color)
{
    return color == kcJetBlack ? QStringLiteral("jetBlack") : KokubanColorName(color);
}
