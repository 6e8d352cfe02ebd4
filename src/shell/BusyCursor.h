#pragma once
// The busy cursor for a scope, the previous one back at its end (also on an error).
// Without a GUI application (a logic test) it does nothing.

#include <QCursor>
#include <QGuiApplication>

class TBusyCursor {
public:
    TBusyCursor() : FShown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (FShown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TBusyCursor()
    {
        if (FShown)
            QGuiApplication::restoreOverrideCursor();
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    const bool FShown;
};
