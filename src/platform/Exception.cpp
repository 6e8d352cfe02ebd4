#include "platform/Exception.h"

Exception::Exception(const QString& message) : FMessage(message), FWhat(message.toUtf8()) {}
Exception::~Exception() = default;
