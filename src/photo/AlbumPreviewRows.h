#pragma once
// The rows of the album preview: the registration tree depth first below its root,
// each node with its indent, its level label and its text. Bookshelves are listed
// only when the type makes bookshelves; otherwise the single bookshelf is left out
// and everything below it moves one step to the left.

#include "photo/RegistTypeChoices.h"

#include <QString>
#include <vector>

struct TAlbumPreviewRow {
    TAlbumRegistNode* Node = nullptr;
    int Left = 0;              // pixels from the row's left edge
    QString NodeImage;         // the node icon
    QString LevelImage;        // the level label (organisation sorting only), else empty
    QString Text;
};

constexpr int kPreviewIndent = 50;
constexpr int kPreviewLeft = 16;

std::vector<TAlbumPreviewRow> AlbumPreviewRows(TAlbumRegistNode* root, TAlbumRegistKind kind,
                                               TAlbumRegistType2 type, TRegistKoujiType rkt);
