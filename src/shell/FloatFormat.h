#pragma once
// Numbers as text in the general format that users of the program know from its
// blackboards and reports: at most `precision` significant digits, trailing zeros
// dropped, the decimal separator of the user's locale settings (QLocale()); plain
// notation for decimal exponents from -4 up to precision - 1 (0.0001, 120, 1.5),
// otherwise an exponent form with a capital E and no plus sign or leading zeros
// (1E15, 1.5E-5). Not-a-number and infinities give "NAN", "INF" and "-INF".

#include <QString>

QString FloatToStrGeneral(double value, int precision = 15);
