#pragma once
// Bookshelves of the older numbered album product releases (in their data folder:
// one subfolder per bookshelf with "BKSPROF.DAT" and "KOUJI.XML", text in code page
// 932 unless a byte-order mark says otherwise), read to warn the user when a release
// 15 to 18 already holds a bookshelf of the construction's name.

#include "platform/Exception.h"
#include "shell/Compat.h"

#include <QString>

// A bookshelf folder whose files cannot be read.
TC_DECLARE_EXCEPTION(EOldPellaroBookShelfError, Exception);

class TOldPellaroBookShelf {
public:
    // Reads the bookshelf folder: "BKSPROF.DAT" (name=value lines, names without regard
    // to letter case, the first line of a name counting) gives the name ("bksname")
    // and may move the data folder ("DataDir"); "KOUJI.XML" in the data folder gives
    // the construction's standard, year, number, dates, orderer and contractor.
    // Raises EOldPellaroBookShelfError when a file exists but cannot be read.
    explicit TOldPellaroBookShelf(const QString& folder);

    const QString& BookShelfName() const { return FBookShelfName; }
    const QString& DataFolderPath() const { return FDataFolderPath; }
    // The folder name from its fifth character on as a number (0 when none).
    int DataFolderNum() const { return FDataFolderNum; }
    int KijunNo() const { return FKijunNo; }
    int Nendo() const { return FNendo; }
    const QString& KoujiId() const { return FKoujiId; }
    const QString& Hachusha() const { return FHachusha; }
    const QString& Juchuusha() const { return FJuchuusha; }
    TDateTime StartDT() const { return FStartDT; }
    TDateTime FinishDT() const { return FFinishDT; }

    // A date of exactly eight digits yyyymmdd, else 0.
    static TDateTime ParseDigitsDate(const QString& text);

private:
    void ReadProfile(const QString& fileName);
    void ReadKoujiXml(const QString& fileName);

    QString FBookShelfName;
    QString FDataFolderPath;
    int FDataFolderNum = 0;
    int FKijunNo = 0;
    int FNendo = 0;
    QString FKoujiId;
    QString FHachusha;
    QString FJuchuusha;
    TDateTime FStartDT = 0;
    TDateTime FFinishDT = 0;
};

class TOldPellaroUtils {
public:
    // Whether an installed release 15 to 18 (PellaroApplications(), in list order)
    // holds a bookshelf whose trimmed name equals the trimmed koujiName (code units
    // compared). A name empty after trimming matches nothing. Each release examined
    // becomes the use item in turn; unreadable bookshelves are skipped. Never raises:
    // other failures are logged and answer false.
    static bool SameNameBKSExists(const QString& koujiName);
};
