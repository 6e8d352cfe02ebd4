#pragma once
// The rows and columns of the CALS/営繕 tree editor, without widgets: every selected
// leaf of the photo-organisation tree becomes a title row followed by one row per
// blackboard of that node (its own blackboards of the chosen type, or one new
// blackboard whose classification fields come from the node's path). Holds the column
// rules, the cell texts and their limits, the selection rule that skips title rows,
// plus and minus, the clipboard texts and the hand-over of the new blackboards to
// their nodes.
//
// Grid coordinates: row r is Row(r) (there are no fixed rows; row 0 is always a title
// row); column 0 is the fixed column, column c >= 1 is Col(c - 1).

#include "album/KoujiMasterItem.h"
#include "blackboard/KokubanDataItem.h"
#include "blackboard/KokubanNodeData.h"
#include "blackboard/KokubanTypes.h"
#include "platform/Exception.h"
#include "shell/AppTypes.h"

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Progress of a rebuild: started (0), interim (percent), finished (100).
enum TCalsKokubanDataCallbackType { ckdctStarted, ckdctInterim, ckdctFinished };
using TCalsKokubanDataCallback = std::function<void(TCalsKokubanDataCallbackType, int)>;

// Splits pasted clipboard text into rows of cells. The tree editor pastes through
// this so that one parser can serve every editor.
class TCalsPasteReader {
public:
    virtual ~TCalsPasteReader() = default;
    virtual std::vector<QStringList> ReadRows(const QString& text) const = 0;
};

// Tab-separated text: quoted cells with doubled quotes, CR, LF or CR LF line ends.
class TTsvPasteReader : public TCalsPasteReader {
public:
    std::vector<QStringList> ReadRows(const QString& text) const override;
};

class TCalsKokubanRows {
public:
    enum TColType { ctNone, ctText, ctMamezu };
    enum TRowType { rtNone, rtTitle, rtData };

    class TColItem {
    public:
        // A text column for an entry of a template field.
        TColItem(TColType colType, const QString& title, const QString& fieldName, TKokubanFieldType fieldType,
                 TKokubanEntryType entryType);
        // A column of that type and caption without a field.
        TColItem(TColType colType, const QString& title);

        TColType ColType() const { return FColType; }
        const QString& Title() const { return FTitle; }
        const QString& FieldName() const { return FFieldName; }
        TKokubanFieldType FieldType() const { return FFieldType; }
        TKokubanEntryType EntryType() const { return FEntryType; }
        // Characters a text column takes: 2000 for a remarks field, 400 otherwise;
        // 0 (no limit) for other columns.
        int MaxCount() const;
        // The width the column starts with.
        int DefaultWidth() const;

    private:
        TColType FColType;
        QString FTitle;
        QString FFieldName;
        TKokubanFieldType FFieldType = kftUnknow;
        TKokubanEntryType FEntryType = ketUnknow;
    };

    class TRowItem {
    public:
        // A title row without blackboard, or a blackboard row. A new blackboard is
        // owned by the row until RegistKokubanData hands it to the node.
        TRowItem(TKoujiMasterItem* node, std::unique_ptr<TKokubanDataItem> newItem);
        TRowItem(TKoujiMasterItem* node, TKokubanDataItem* nodeItem);
        explicit TRowItem(TKoujiMasterItem* node);

        int Index() const { return FIndex; }
        TRowType RowType() const { return FRowType; }
        TKoujiMasterItem* KoujiMasterItem() const { return FKoujiMasterItem; }
        TKokubanDataItem* KokubanDataItem() const { return FKokubanDataItem; }
        bool NewKokubanData() const { return FNewKokubanData; }

        // Attaches a new blackboard to its node; the row keeps pointing at it.
        void RegistKokubanData();
        // Frees a new blackboard the row owns.
        void DisposeKokubanData();

        // The image path in the image column, the field's title for a title entry,
        // else its value; empty on a title row.
        QString GetText(const TColItem& col) const;
        // Sets a cell: bad control characters go, every CR goes and every LF becomes
        // CR LF. In the image column an empty text clears the image and the path of
        // an existing file becomes the image (a missing file changes nothing).
        void SetText(const TColItem& col, const QString& text);

    private:
        friend class TCalsKokubanRows;
        int FIndex = 0;
        TRowType FRowType;
        TKoujiMasterItem* FKoujiMasterItem;
        TKokubanDataItem* FKokubanDataItem = nullptr;
        std::unique_ptr<TKokubanNodeData> FOwned;  // a new blackboard, in the holder its node will take
        bool FNewKokubanData = false;
    };

    // One coloured tag of a title row's band.
    struct TTitleTag {
        QString Name;        // the path name, "(未記入)" when empty
        QColor Color;        // fills the band from Left to its right end
        QString Separator;   // image drawn at SeparatorLeft before the tag, or empty
        int SeparatorLeft = 0;
        int Left = 0;        // the tag's start; its text starts 8 px further
        int TextWidth = 0;   // the width the name is drawn in (with an ellipsis)
    };

    TCalsKokubanRows();
    ~TCalsKokubanRows();
    TCalsKokubanRows(const TCalsKokubanRows&) = delete;
    TCalsKokubanRows& operator=(const TCalsKokubanRows&) = delete;

    // Rebuilds columns and rows for the selected leaves below root. Reports
    // ckdctStarted, ckdctInterim whenever the percentage changes and, whatever
    // happens, ckdctFinished. A template that cannot be read raises (the editor is
    // then empty).
    void SetData(TTargetAppType tat, TKoujiMasterItem* root, TKokubanColor color, int kokubanType, bool useTCIM,
                 bool isEizenKouji);
    TCalsKokubanDataCallback Callback;

    TTargetAppType TargetAppType() const { return FTargetAppType; }
    bool UseTCIM() const { return FUseTCIM; }
    bool IsEizenKouji() const { return FIsEizenKouji; }
    TKokubanTextInfo KokubanTextInfo;

    int ColCount() const { return int(FColItems.size()); }
    const TColItem& Col(int index) const { return *FColItems.at(size_t(index)); }
    // The grid column of the image column (the last one), or -1 without columns.
    int MamezuGridCol() const;
    int RowCount() const { return int(FRowItems.size()); }
    const TRowItem& Row(int index) const { return *FRowItems.at(size_t(index)); }
    bool IsDataRow(int row) const;
    int KokubanCount() const;
    int NewKokubanCount() const;

    // The text of a grid cell: "黒板" for column 0 of a title row, the blackboard's
    // number for column 0 of a blackboard row.
    QString CellText(int row, int gridCol) const;
    // Sets a cell of a blackboard row (title rows and column 0 ignore it). A text
    // over the column's limit is cut to it; returns the limit then, else 0.
    int SetCellText(int row, int gridCol, const QString& text);

    // The row the cursor goes to when it moves from fromRow to toRow: toRow itself
    // on a blackboard row; past a title row in the direction of travel; -1 when
    // refused (row 0, outside the grid, a title row at the end).
    int SelectableRow(int fromRow, int toRow) const;
    // Whether a cell can hold the cursor and whether typing edits it.
    bool IsSelectableCell(int row, int gridCol) const;
    bool IsEditableCell(int row, int gridCol) const;

    // Plus: a new blackboard for the row's node carrying the row's titles, values and
    // image goes in below the row; returns the new row, or -1 when none can be made
    // (partner system, not a blackboard row, a node whose path makes no blackboard).
    bool CanPlus(int row) const;
    int Plus(int row);
    // Minus: only while the row above or below is a blackboard row of the same node.
    // The blackboard leaves its node's data and is freed, and the row goes.
    bool CanMinus(int row) const;
    bool Minus(int row);

    // The selection's texts, blackboard rows only, as tab-separated lines. sel holds
    // grid columns and rows.
    QString CopyText(const QRect& sel) const;
    // Empties every selected cell of the blackboard rows.
    void Clear(const QRect& sel);
    // The area a paste fills: from the cell to the last row and column when sel is
    // one cell, else sel; never column 0.
    QRect PasteArea(const QRect& sel) const;
    // Whether a pasted cell would exceed its column's limit inside area.
    bool PasteTooLong(const std::vector<QStringList>& rows, const QRect& area) const;
    // Puts the pasted rows into the blackboard rows from the area's top (title rows
    // skipped) until its bottom is passed; each cell cut to its column's limit. Rows
    // are never added.
    void Paste(const std::vector<QStringList>& rows, const QRect& area);

    // Gives the remarks fields of every blackboard row the alignments of
    // KokubanTextInfo and the blackboard its font size, then attaches each new
    // blackboard to its node.
    void RegistKokubanData();
    // Appends the blackboard of every blackboard row after applying KokubanTextInfo;
    // the list does not own them.
    void LitupKokubanData(std::vector<TKokubanDataItem*>& list);
    // Sorts the paths naturally and gives them in order to the blackboard rows
    // without an image; returns the number given.
    int SetMamezuFiles(QStringList files);

    // The tags of a title row's band, laid out from x = 58 for a band of that width.
    std::vector<TTitleTag> TitleTags(int row, const std::function<int(const QString&)>& textWidth) const;
    static QString TitleIconName(bool isEizen) { return isEizen ? "GRID_ICON_EIZEN" : "GRID_ICON_CALS"; }

    // Widths of the grid columns after a resize: each column after the fixed one but
    // the last widened to its widest cell line plus 16 px, at most 500; never
    // narrower than before.
    std::vector<int> FittedWidths(const std::vector<int>& widths,
                                  const std::function<int(const QString&)>& textWidth) const;
    // The width a column sizing drag gives: at least 120 px for the image column
    // and 80 for others, at most clientWidth - 55.
    int SizedWidth(int gridCol, int width, int clientWidth) const;

private:
    void Reset();
    void BuildColumns();
    // A new blackboard for node: a copy of the base blackboard with the node's path
    // in its classification fields; null when the node's path is empty.
    std::unique_ptr<TKokubanDataItem> NewKokubanForNode(const TKoujiMasterItem* node);
    void Number();
    void Report(TCalsKokubanDataCallbackType type, int progress);

    TTargetAppType FTargetAppType = tatNone;
    TKoujiMasterItem* FKoujiMasterRoot = nullptr;
    TKokubanColor FKokubanColor = kcGreen;
    int FKokubanType = 0;
    bool FUseTCIM = false;
    bool FIsEizenKouji = false;
    std::vector<std::unique_ptr<TColItem>> FColItems;
    std::vector<std::unique_ptr<TRowItem>> FRowItems;
    int FPreProgress = -1;
    bool FHasBase = false;
    int FBaseTmplVersion = 0;
    int FBaseTmplRevision = 0;
    QByteArray FBaseKokubanDataStream;
};
