#pragma once
// The application object. Its notify() catches every exception that reaches Qt's
// event loop and hands it to a replaceable handler (the common wizard window installs
// its own); the default handler logs it.

#include <QApplication>

class QTranslator;
#include <exception>
#include <functional>

class TApplication : public QApplication {
    Q_OBJECT
public:
    using TExceptionHandler = std::function<void(std::exception_ptr)>;

    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Replaces the handler; an empty function restores the default.
    static void SetExceptionHandler(TExceptionHandler handler);
    // Logs the exception with the where-tag, as the default handler does.
    static void LogException(const QString& where, std::exception_ptr error);
    // Loads Qt's own Japanese texts (standard dialogs, context menus, message boxes)
    // into the running application; returns the installed translator, owned by the
    // application, or null when the translation files are not installed (logged).
    static QTranslator* InstallQtTranslations();
};
