#pragma once
// Pins the default locale (decimal separator and the like) for its lifetime, so that
// a test does not depend on the machine's settings.

#include <QLocale>

class TScopedLocale {
public:
    explicit TScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TScopedLocale() { QLocale::setDefault(FOld); }
    TScopedLocale(const TScopedLocale&) = delete;
    TScopedLocale& operator=(const TScopedLocale&) = delete;

private:
    QLocale FOld;
};
