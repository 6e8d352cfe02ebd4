#pragma once
// Opens the program's log in a folder under the test's data root and reads it back.

#include "AlbumTestText.h"
#include "shell/Log.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QString>

class TLogCapture {
public:
    explicit TLogCapture(const TTestDataRoot& root)
    {
        const QString dir = root.FilePath(QStringLiteral("testlog"));
        QDir().mkpath(dir);
        OpenLogFile(dir, QStringLiteral("t.log"));
        FPath = LogFilePath();
    }
    ~TLogCapture() { CloseLogFile(); }

    // Everything written so far (the log is UTF-16LE).
    QString Text() const { return ReadLogText(FPath); }

private:
    QString FPath;
};
