#pragma once
// The album product stand-in (tests/fakes/albumproduct) installed under the moved
// data root: a copy of "PELLARO.exe" in <program files>/Merdane/Pellaro<year>/ and
// that folder as "InstallPath" of the edition's machine-wide key, exactly where the
// program looks for the album product. Needs a TTestDataRoot alive; the program's
// chosen path is then set by TP2019::InitializePellaroPath().
//
// The stand-in answers from the scenario text (format at the top of its main.cpp)
// and records each call; Calls() reads the records back.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

class TAlbumProductStandIn {
public:
    struct TCall {
        QStringList Args;
        // Copies of the exchange files it was given: file name -> bytes.
        QMap<QString, QByteArray> Files;
    };

    // Installs the edition of year (2020 or 2021).
    explicit TAlbumProductStandIn(int year = 2021);
    ~TAlbumProductStandIn();

    // The built stand-in the installs copy.
    static QString BuiltExe();
    // The machine-wide key of an edition.
    static QString EditionKey(int year);

    int Year() const { return FYear; }
    QString InstallDir() const { return FDir; }
    QString ExePath() const;

    void SetScenario(const QString& text);
    // Store mode (tests/fakes/albumproduct/AlbumStore.h): the stand-in keeps its
    // constructions, bookrack trees and registered photos in StoreDir(). UseStore starts
    // it with the given "constructions.json" (an empty store without).
    void UseStore(const QByteArray& constructions = QByteArray());
    QString StoreDir() const { return FDir + QStringLiteral("/store"); }
    // Every call so far, oldest first.
    QList<TCall> Calls() const;
    void ClearCalls();

    // Starts a process of the stand-in that keeps running until Release() (or the
    // end of this object); returns when it runs.
    void StartStaying();
    // Ends every staying process of this install: the one StartStaying started (waited
    // for) and those the program started with a "stay" scenario (they end within
    // 20 ms; for them the file "release" stays until the next StartStaying).
    void Release();

private:
    int FYear;
    QString FDir;
    std::unique_ptr<QProcess> FStaying;
};
