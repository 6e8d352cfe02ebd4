#pragma once
// The as-built client stand-in (tests/fakes/pellarocli) installed as "PELLAROCLI.exe"
// in the album product stand-in's install folder, where the program looks for the
// client. Its store of file books, its fault scenario and its record of calls are
// files in that folder (format at the top of its main.cpp).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TPellaroCliStandIn {
public:
    struct TCall {
        QStringList Args;
        // Copies of the input files it was given: file name -> bytes.
        QMap<QString, QByteArray> Files;
    };

    explicit TPellaroCliStandIn(const QString& installDir);

    static QString BuiltExe();
    QString ExePath() const;

    // The fault scenario ("<command word or *> <directive>" lines).
    void SetScenario(const QString& text);
    // The store file of a construction, as it stands.
    void SetStore(int constructionId, const QByteArray& json);
    QByteArray Store(int constructionId) const;
    // A file in the store folder (a thumbnail a book names).
    void PutStoreFile(const QString& name, const QByteArray& bytes);

    // Every call so far, oldest first.
    QList<TCall> Calls() const;
    void ClearCalls();

private:
    QString FDir;
};
