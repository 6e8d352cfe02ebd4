#pragma once
// The accessors of objects shared between threads: one field read or written under the
// object's own lock, so that a getter or setter is one line.

#include <QMutexLocker>
#include <utility>

template <typename Mutex, typename T>
T ReadLocked(Mutex& lock, const T& field)
{
    const QMutexLocker locker(&lock);
    return field;
}

template <typename Mutex, typename T, typename U>
void WriteLocked(Mutex& lock, T& field, U&& value)
{
    const QMutexLocker locker(&lock);
    field = std::forward<U>(value);
}
