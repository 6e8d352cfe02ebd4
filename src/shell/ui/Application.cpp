/*
 * Runs Qt's event delivery inside a catch-all, so that an exception thrown by an event handler
 * goes to one process-wide handler or, with none set, to the log. The handler sits in a file-level
 * variable because its setter is static.
 */
#include "shell/ui/Application.h"

#include "shell/Log.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
TApplication::TExceptionHandler gHandler;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}
TApplication::~TApplication() = default;

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        if (gHandler) {
            try {
                // A handler that itself throws is only logged here, since Qt does not support
                // exceptions that cross its event loop.
                gHandler(error);
            } catch (...) {
                LogException(QStringLiteral("TApplication.notify"), std::current_exception());
            }
        } else {
            LogException(QStringLiteral("TApplication.notify"), error);
        }
    }
    return false;
}

void TApplication::SetExceptionHandler(TExceptionHandler handler) { gHandler = std::move(handler); }

void TApplication::LogException(const QString& where, std::exception_ptr error)
{
    WriteLogException(where, error);
}

QTranslator* TApplication::InstallQtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Parented to the application, which deletes it at the end; a failed load deletes it at once.
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder)) {
        WriteLog(QStringLiteral("TApplication"), QStringLiteral("Qt translations not found in ") + folder);
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
