/*
 * Sorts a caught exception into a class name and message by rethrowing it; Exception and
 * std::bad_alloc are caught before their base std::exception, which would otherwise take them.
 */
#include "platform/Exception.h"

#include <new>

// what() returns a bare pointer, so the UTF-8 bytes must live as long as the object.
Exception::Exception(const QString& message) : FMessage(message), FWhat(message.toUtf8()) {}
Exception::~Exception() = default;

TExceptionInfo DescribeException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return {e.className(), e.message()};
    } catch (const std::bad_alloc&) {
        return {QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory")};
    } catch (const std::exception& e) {
        return {QStringLiteral("std::exception"), QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {QStringLiteral("Exception"), QStringLiteral("unknown exception")};
    }
}
