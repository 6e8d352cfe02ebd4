#pragma once
// Types that every subsystem shares: the tablet app a template, transfer or page is
// for, and the linkage mode the first menu offers for it.

#include <QString>

enum TTargetAppType { tatNone, tatNormal, tatDekigata };

enum TRenkeiMode {
    rmNone,
    rmKokuban,            // blackboard registration
    rmDaichou,            // album creation
    rmDekigataJissoku,    // measurement preparation
    rmDekigataChouhyou,   // as-built report
    rmDekigataDaichou     // album creation for the as-built app
};

// "Tovelin工事黒板", "Tovelin出来形"; empty for tatNone.
inline QString TargetAppDisplayName(TTargetAppType app)
{
    switch (app) {
    case tatNormal: return QStringLiteral("Tovelin工事黒板");
    case tatDekigata: return QStringLiteral("Tovelin出来形");
    default: return QString();
    }
}

// Whether the app offers the mode (rmNone belongs to both).
inline bool RenkeiModeAllowed(TTargetAppType app, TRenkeiMode mode)
{
    if (mode == rmNone)
        return true;
    if (app == tatNormal)
        return mode == rmKokuban || mode == rmDaichou;
    if (app == tatDekigata)
        return mode == rmDekigataJissoku || mode == rmDekigataChouhyou || mode == rmDekigataDaichou;
    return false;
}
