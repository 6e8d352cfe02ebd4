#pragma once
// The program that the desktop opens a kind of file with, as the PDF preview asks
// before it opens a PDF. The desktop's answer comes through a replaceable source, so
// tests give their own.

#include <QString>

class TAssocSource {
public:
    virtual ~TAssocSource();
    // The command line of the default handler of files with this extension (".pdf"),
    // e.g. "\"/usr/bin/evince\" %U"; empty when there is none. The real source asks
    // xdg-mime for the file type's default application and reads its Exec line.
    virtual QString Command(const QString& extension);

    static TAssocSource& Instance();
    // Replaces the source; nullptr restores the real one. Not owned.
    static void SetInstance(TAssocSource* source);
};

// The associated command (command true) or executable path (command false) of the
// extension; empty when there is none. Unless keepArguments, a result with a double
// quote followed by a blank is cut after that quote.
QString GetAssocProgram(const QString& extension, bool command, bool keepArguments);
// True exactly when the executable associated with ".pdf" exists as a file.
bool CheckPdfViewer();
