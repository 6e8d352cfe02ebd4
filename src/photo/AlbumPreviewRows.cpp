/*
 * Flattens the planned registration tree into preview rows by a recursive walk that puts each node
 * before its descendants. The root itself gets no row, and no root gives no rows. Rows point to
 * the tree's nodes without owning them, so they are usable only while the tree lives.
 */
#include "photo/AlbumPreviewRows.h"

namespace {

QString NodeImage(TAlbumRegistNodeType type)
{
    switch (type) {
    case arntKouji:
        return QStringLiteral("ALBUM_REGIST_KOUJI");
    case arntBookShelf:
        return QStringLiteral("ALBUM_REGIST_BOOKSHELF");
    case arntDivider:
        return QStringLiteral("ALBUM_REGIST_DIVIDER");
    case arntBox:
        return QStringLiteral("ALBUM_REGIST_BOX");
    case arntAlbum:
        break;
    }
    return QStringLiteral("ALBUM_REGIST_ALBUM");
}

void AddRows(const TAlbumRegistNode* parent, TAlbumRegistKind kind, TAlbumRegistType2 type, TRegistKoujiType rkt,
             std::vector<TAlbumPreviewRow>& rows)
{
    const bool shelves = type == art2BookShelf;
    for (TAlbumRegistNode* node : parent->GetChilds()) {
        if (node->NodeType() != arntBookShelf || shelves) {
            TAlbumPreviewRow row;
            row.Node = node;
            // The first column listed has depth 1 either way: bookshelves at level 1, or, with the
            // bookshelf left out, its children at level 2 - 1. Its Left is 1 * 50 + 16 = 66, the
            // next one's 116.
            const int depth = node->NodeLebel() - (shelves ? 0 : 1);
            row.Left = depth * kPreviewIndent + kPreviewLeft;
            row.NodeImage = NodeImage(node->NodeType());
            if (kind == arkOrganizeInfo)
                row.LevelImage = LevelLabelImage(rkt, depth);
            row.Text = node->DisplayName();
            if (node->NodeType() == arntAlbum && node->NotRegistedPhotoCount() > 0)
                row.Text = QStringLiteral("%1（%2枚）").arg(row.Text).arg(node->NotRegistedPhotoCount());
            rows.push_back(row);
        }
        // This stands outside the condition so that a bookshelf without a row still has its
        // contents listed.
        AddRows(node, kind, type, rkt, rows);
    }
}

}  // namespace

std::vector<TAlbumPreviewRow> AlbumPreviewRows(TAlbumRegistNode* root, TAlbumRegistKind kind, TAlbumRegistType2 type,
                                               TRegistKoujiType rkt)
{
    std::vector<TAlbumPreviewRow> rows;
    if (root)
        AddRows(root, kind, type, rkt, rows);
    return rows;
}
