#pragma once
// Where the file version text of an executable comes from. The older album product
// editions are Windows programs whose version lives in the executable's version
// resource; the default source reads it from the PE image itself, so it works on
// every system. A test or a port may put another source in its place.

#include <QByteArray>
#include <QString>

class TFileVersionSource {
public:
    virtual ~TFileVersionSource();
    // The "FileVersion" text of the file's first translation; empty when the file has
    // none or cannot be read.
    virtual QString FileVersion(const QString& path) const = 0;

    // The source in use (the PE reader unless replaced).
    static const TFileVersionSource& Instance();
    // Replaces the source; nullptr restores the PE reader. Not owned.
    static void SetInstance(const TFileVersionSource* source);
};

// Reads the version resource of a PE image (32 or 64 bit).
class TPeFileVersionSource : public TFileVersionSource {
public:
    QString FileVersion(const QString& path) const override;
};

// The "FileVersion" text of a PE image's version resource: the string table of the
// first translation listed in "VarFileInfo\Translation" (the first string table when
// there is no translation). Empty for anything that is no PE image with such a text;
// every offset and length is checked against the image.
QString ReadPeFileVersion(const QByteArray& image);
