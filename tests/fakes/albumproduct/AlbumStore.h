#pragma once
// The store mode of the album product stand-in: its constructions, their bookrack trees
// (bookracks, compartments, boxes, albums) and the photos registered into the albums,
// kept in the folder "store" beside the executable. While that folder exists, the
// commands below are answered from it and change it; a scenario entry written for a
// command word still answers in its place (fault tests), and every other command goes
// to the scenario as before.
//
// Files of the store (UTF-8 JSON):
//   constructions.json  {"nextConstructionId": n, "nextItemId": n,
//                        "constructions": [construction objects as get-constructions lists them]}
//   tree_<id>.json      the construction's bookrack tree in get-bookrack-tree's form;
//                       album items carry "photos": the photo objects registered into them
//
// Commands:
//   get-constructions, get-construction-information <id>, get-bookrack-tree <id>
//     (album items without their photos, "photoTotalCount" the number of photos);
//   register-construction <file>: a new construction (knack "CIVIL" standard 9, "BUILDING"
//     standard 76) holding an empty bookrack "新しい本棚";
//   register-bookrack-items <id> <file> 2: the items, parents named by an existing id or
//     the connect id of an item earlier in the file; answers the new ids;
//   register-album-photos-set <id> <file> 2: every photo of every album file; a photo
//     whose connect hash the construction holds already fails (error 1), one whose file
//     is missing fails (error 3);
//   get-register-state <id> <file> 2: "registered" is whether the construction holds a
//     photo of that connect hash;
//   delete-empty-bookrack <id> 2: removes a bookrack without children ({"error":0}),
//     else {"error":1}.
// The three file commands with the trailing 2 print progress lines first.
//
// Every exchange file is checked as strictly as the album product reads it: a missing or
// unreadable file, text that is not JSON, an unknown key, a missing key or a value of
// the wrong type is answered with the error object
//   {"command": word, "target": target, "error": "invalid exchange file: <what>"}.
// An unknown construction or item is answered with an error object as well.

#include <QString>
#include <QStringList>

class TAlbumStore {
public:
    explicit TAlbumStore(const QString& folder);

    static bool Handles(const QString& word);
    // Answers one command (arguments as the program passed them); returns the exit code.
    int Run(const QString& word, const QString& target, const QStringList& args);

private:
    QString FFolder;
};
