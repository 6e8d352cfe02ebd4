#pragma once
// The base of every exception of the program. Each carries the name of its class,
// because user messages and log lines quote it ("%s raised."), and a message.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(const QString& message = QString());
    ~Exception() override;

    virtual QString className() const { return QStringLiteral("Exception"); }
    const QString& message() const { return FMessage; }
    const char* what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    QByteArray FWhat;
};

// The class name and message of whatever was caught, spelt one way everywhere: an
// Exception under its own class name, std::bad_alloc as "EOutOfMemory", any other
// std::exception as "std::exception", anything else as "Exception" ("unknown exception").
struct TExceptionInfo {
    QString ClassName;
    QString Message;
};
TExceptionInfo DescribeException(std::exception_ptr error);
// The same for the exception being handled (inside a catch block).
inline TExceptionInfo DescribeCurrentException() { return DescribeException(std::current_exception()); }

// Declares an exception class in one line: TC_DECLARE_EXCEPTION(EFooError, Exception);
// It may stand at namespace scope or inside a class (a nested EInnerError).
#define TC_DECLARE_EXCEPTION(Name, Base)                                   \
    class Name : public Base {                                             \
    public:                                                                \
        using Base::Base;                                                  \
        QString className() const override { return QStringLiteral(#Name); } \
    }

// A few classes that the run-time library raises and the program catches by name.
TC_DECLARE_EXCEPTION(EConvertError, Exception);
TC_DECLARE_EXCEPTION(EInOutError, Exception);
TC_DECLARE_EXCEPTION(EFileStreamError, Exception);
TC_DECLARE_EXCEPTION(EAbort, Exception);
