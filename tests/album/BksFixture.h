#pragma once
// The album product's constructions the bookshelf tests list: a get-constructions
// reply (tests/fixtures/album/constructions.json) with constructions of the ministry,
// agriculture and general standards, a 営繕 one and one of a standard the program
// does not know.

#include <QFile>
#include <QString>

inline QString BksReply()
{
    QFile file(QStringLiteral(TC_FIXTURES_DIR "/album/constructions.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// A stand-in scenario answering get-constructions with that reply.
inline QString BksScenario()
{
    return QStringLiteral("[get-constructions *]\nout ") + BksReply() + QLatin1Char('\n');
}
