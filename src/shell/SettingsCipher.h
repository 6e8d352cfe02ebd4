#pragma once
// The cipher of texts that the program keeps in the settings store and that a user
// should not read at a glance (proxy credentials, installation memos, groups and
// order): Blowfish in CBC mode with the fixed chaining vector 3d09e2b17f5c6e40 and the
// standard (PKCS#5) padding, then Base64. Texts and keys are taken as their UTF-8
// bytes. Each user class passes its own fixed key. The same text under the same key
// always gives the same stored form, so a stored form can serve as a value name.
//
// Stateless; callable from any thread.

#include "platform/Exception.h"

#include <QString>
#include <optional>

TC_DECLARE_EXCEPTION(ESettingCipherError, Exception);

// The Base64 text of the enciphered UTF-8 bytes of src (one 8-byte block more than the
// whole blocks of the text: 12 characters for an empty text). Never fails for a text;
// an empty key raises ESettingCipherError (keys are constants of their users).
QString EncryptSettingText(const QString& src, const QString& key);

// The text that EncryptSettingText enciphered under key. Anything it cannot have
// produced gives no value and a log line: not Base64, empty, not a whole number of
// blocks, padding other than 1 to 8 bytes of their own count, or bytes that are not
// UTF-8 (the usual sign of a wrong key). An empty key raises ESettingCipherError.
std::optional<QString> DecryptSettingText(const QString& src, const QString& key);
