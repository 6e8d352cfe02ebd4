#pragma once
// A construction (bookshelf, 本棚) of the album product with its electronic-delivery
// standard (基準), and the standard numbers: whether a construction follows a CALS
// standard (ministry, agriculture or highway company), a 営繕 standard, or the general
// civil or building works. Every branch of the program between these goes through the
// class functions below.
//
// Bookshelves are read from the album product's construction objects
// (get-construction-information, get-constructions); the readers are pure functions of
// the reply text, the command-calling functions run the command and read its answer.

#include "platform/Exception.h"
#include "shell/Compat.h"
#include "shell/JsonFwd.h"

#include <QString>
#include <functional>
#include <memory>
#include <set>
#include <vector>

// A get-constructions reply that is JSON but not an object.
TC_DECLARE_EXCEPTION(EPellaroBookShelfError, Exception);

enum TPellaroKijunKind { pkkUnknown, pkkNormal, pkkCals };

enum TPellaroKijunType {
    pktUnknown,
    pktNormalDoboku,
    pktNormalKenchiku,
    pktKokudoDobokuK,
    pktKokudoDenkiK,
    pktKokudoKikaiK,
    pktKokudoDobokuS,
    pktKokudoDenkiS,
    pktKokudoKikaiS,
    pktKokudoEizen,
    pktNourinDobokuK,
    pktNourinDenkiK,
    pktNourinKikaiK,
    pktNourinDobokuS,
    pktNourinDenkiS,
    pktNourinKikaiS,
    pktKousokuDobokuK,
    pktKousokuDenkiK,
    pktKousokuKikaiK,
    pktKousokuDobokuS,
    pktKousokuDenkiS,
    pktKousokuKikaiS,
    pktKousokuNexco,
};

enum TPellaroKijunGroup { pkgUnknown, pkgNormal, pkgKokudo, pkgNourin, pkgKousoku };

using TPellaroKijunGroups = std::set<TPellaroKijunGroup>;

// The groups of bookshelves a chosen standard kind accepts: pkkUnknown {pkgUnknown},
// pkkNormal {pkgNormal}, pkkCals {pkgKokudo, pkgNourin, pkgKousoku}.
TPellaroKijunGroups KijunKindToGroups(TPellaroKijunKind kind);

// One row of the standard-number table.
struct TPellaroKijunRow {
    int Number;
    const char* Name;  // UTF-8
    TPellaroKijunType Type;
};
// Every standard number the program knows, ascending.
const std::vector<TPellaroKijunRow>& PellaroKijunTable();

class TPellaroBookShelf;
using TPellaroBookShelfList = std::vector<std::unique_ptr<TPellaroBookShelf>>;

class TPellaroBookShelf {
public:
    TPellaroBookShelf() = default;
    // Filled from a construction object; a member that is missing or of another JSON
    // type leaves its field 0, empty or false.
    explicit TPellaroBookShelf(const TJson& object);

    int KoiujiID() const { return FKoujiID; }
    int Nendo() const { return FNendo; }
    const QString& KoujiNumber() const { return FKoujiNumber; }
    const QString& BookShelfName() const { return FBookShelfName; }
    TDateTime StartDT() const { return FStartDT; }
    TDateTime FinishDT() const { return FFinishDT; }
    const QString& LastShowBookrackId() const { return FLastShowBookrackId; }
    const QString& HachushaCode() const { return FHachushaCode; }
    const QString& Hachusha() const { return FHachusha; }
    const QString& JuchuushaCode() const { return FJuchuushaCode; }
    const QString& Juchuusha() const { return FJuchuusha; }
    int KijunNo() const { return FKijunNo; }
    // The album product's own name of the standard ("knackName").
    const QString& KnackName() const { return FKijunName; }
    const QString& DataFolderPath() const { return FDataFolderPath; }
    int DataFolderNum() const { return FDataFolderNum; }
    bool PhotoClassificationLower() const { return FPhotoClassificationLower; }
    void SetPhotoClassificationLower(bool value) { FPhotoClassificationLower = value; }
    // From the standard-number table.
    QString KijunName() const { return NumberToKijunName(FKijunNo); }
    TPellaroKijunType KijunType() const { return NumberToKijunType(FKijunNo); }
    TPellaroKijunGroup KijunGroup() const { return NumberToKijunGroup(FKijunNo); }

    // Standard numbers; a number outside the table has the empty name, pktUnknown and
    // pkgUnknown.
    static QString NumberToKijunName(int number);
    static TPellaroKijunType NumberToKijunType(int number);
    static TPellaroKijunGroup NumberToKijunGroup(int number);
    static TPellaroKijunGroup KijunTypeToKijunGroup(TPellaroKijunType type);
    static bool IsCals(int number);           // group pkgKokudo, pkgNourin or pkgKousoku
    static bool IsEizen(int number);          // type pktKokudoEizen
    static bool IsOldEizen(int number);       // the number 4
    static bool IsNormalDoboku(int number);   // type pktNormalDoboku
    static bool IsNormalKentiku(int number);  // type pktNormalKenchiku

    // A date member "yyyy/mm/dd": exactly 10 characters making a valid date, else 0.
    static TDateTime ParseDateText(const QString& text);

    // get-construction-information: a trimmed answer that is a JSON object gives a
    // bookshelf, anything else nullptr. CreateBookShelf raises the album product's
    // not-installed error and its command errors.
    static std::unique_ptr<TPellaroBookShelf> ParseBookShelf(const QString& reply);
    static std::unique_ptr<TPellaroBookShelf> CreateBookShelf(int koujiId);
    // Empty for an id <= 0 or when the construction cannot be read.
    static QString GetLastShowBookrackId(int koujiId);
    // The bookrack to show for a construction: bookrackName when its tree has a
    // top-level bookrack of exactly that name, else the name of the top-level node the
    // album product showed last (not a system bookrack); empty without one.
    static QString CheckAndGetLastShowBookrackName(int koujiId, const QString& bookrackName);

    using TMatchFunc = std::function<bool(const TPellaroBookShelf&)>;
    // get-constructions: every object element of the array "constructions" that
    // matches, in the reply's order. Text that is not JSON gives an empty list; a JSON
    // value other than an object raises EPellaroBookShelfError.
    static void ParseBookShelfList(const QString& reply, const TMatchFunc& match, TPellaroBookShelfList& list);
    // Runs get-constructions when the album product is installed (else an empty list).
    static void ListupBookShelf(const TMatchFunc& match, TPellaroBookShelfList& list);

    // The filters of the listings.
    static TMatchFunc MatchGroups(const TPellaroKijunGroups& groups);
    // Trimmed names equal under the locale comparison (case-sensitive).
    static TMatchFunc MatchName(const QString& koujiName);
    // Group equal and trimmed names equal by code units.
    static TMatchFunc MatchGroupAndName(TPellaroKijunGroup group, const QString& koujiName);
    // Standard equal and untrimmed names equal under the locale comparison.
    static TMatchFunc MatchKijunAndName(int kijunNo, const QString& koujiName);
    // Standard equal and trimmed names equal by code units.
    static TMatchFunc MatchKijunAndTrimedName(int kijunNo, const QString& koujiName);

    static void ListupBookShelfByGroups(const TPellaroKijunGroups& groups, TPellaroBookShelfList& list);
    static void ListupBookShelfByName(const QString& koujiName, TPellaroBookShelfList& list);
    static void ListupBookShelfByGroupAndName(TPellaroKijunGroup group, const QString& koujiName,
                                              TPellaroBookShelfList& list);
    static void ListupBookShelfByKijunAndName(int kijunNo, const QString& koujiName, TPellaroBookShelfList& list);
    static void ListupBookShelfByKijunAndTrimedName(int kijunNo, const QString& koujiName,
                                                    TPellaroBookShelfList& list);

private:
    int FKoujiID = 0;
    int FNendo = 0;
    QString FKoujiNumber;
    QString FBookShelfName;
    TDateTime FStartDT = 0;
    TDateTime FFinishDT = 0;
    QString FLastShowBookrackId;
    QString FHachushaCode;
    QString FHachusha;
    QString FJuchuushaCode;
    QString FJuchuusha;
    int FKijunNo = 0;
    QString FKijunName;
    QString FDataFolderPath;
    int FDataFolderNum = 0;
    bool FPhotoClassificationLower = false;
};
