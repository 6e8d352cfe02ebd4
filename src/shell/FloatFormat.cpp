/*
 * Rounds a number to significant digits with std::to_chars, takes the digits and the decimal
 * exponent out of that text, and lays them out again in plain or exponent notation. Only the
 * separator depends on the locale.
 */
#include "shell/FloatFormat.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

QString FloatToStrGeneral(double value, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");  // also for -0
    // to_chars gets precision - 1 fraction digits, which would go negative for a precision below
    // 1; 17 digits are enough to tell any two doubles apart.
    precision = std::clamp(precision, 1, 17);

    // Round to the significant digits first: the rounding may carry into the exponent
    // (9.9999999999999999 becomes 1E1), which decides the notation.
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, precision - 1);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits += text[i];
    }
    const int exponent = std::atoi(text.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const QString point = QLocale().decimalPoint();
    QString out = value < 0 ? QStringLiteral("-") : QString();
    const QString d = QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    if (exponent >= precision || exponent < -4) {
        out += d.left(1);
        if (d.size() > 1)
            out += point + d.mid(1);
        out += QLatin1Char('E');
        if (exponent < 0)
            out += QLatin1Char('-');
        out += QString::number(std::abs(exponent));
    } else if (exponent >= 0) {
        // 1234.5 has digits 12345 and exponent 3, so four go before the point; 1200 has digits 12
        // and gets two zeros.
        const qsizetype whole = exponent + 1;
        if (d.size() <= whole)
            out += d + QString(whole - d.size(), QLatin1Char('0'));
        else
            out += d.left(whole) + point + d.mid(whole);
    } else {
        // 0.05 has digit 5 and exponent -2, so one zero follows the point.
        out += QLatin1Char('0') + point + QString(-exponent - 1, QLatin1Char('0')) + d;
    }
    return out;
}
