// Pages of the blackboard grid editor, the folder overlay of small diagrams and the
// remarks alignment dialog, filled with a realistic construction.

#include "blackboard/KokubanTextInfoPack.h"
#include "blackboard/ui/AddMamezuAnyForm.h"
#include "blackboard/ui/KokubanDataFrame.h"
#include "blackboard/ui/KokubanGridModel.h"
#include "blackboard/ui/TextAlignDialog.h"
#include "gallery/Gallery.h"

#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A column owns its checker through a unique_ptr and can't be copied. The columns are therefore
// pushed one by one, as an initializer list would need copies, and the vector is moved out to the
// caller.
std::vector<TKokubanGridColumn> SampleColumns()
{
    std::vector<TKokubanGridColumn> columns;
    // index is the column's number from 1 on, the same number that OpenGrid uses in SetCellText.
    const auto add = [&](const char* caption, int index, TKokubanEntryType entry, TKokubanFieldType type,
                         const char* name) {
        columns.push_back({QString::fromUtf8(caption),
                           std::make_unique<TMaxCountChecker>(index, TMaxCountChecker::MaxCountOf(type), entry, type,
                                                              QString::fromUtf8(name))});
    };
    add("工事名タイトル", 1, ketTitle, kftKoujiName, "KoujiName");
    add("工種", 2, ketValue, kftAlbumName, "KoujiKind");
    add("測点", 3, ketValue, kftText, "locate");
    add("設計寸法", 4, ketValue, kftText, "designSize");
    add("備考", 5, ketValue, kftComment, "KoujiComment");
    return columns;
}

// The editor on a page of the host, as the registration wizard shows it.
TKokubanDataFrame* OpenGrid(QWidget* host)
{
    auto* frame = new TKokubanDataFrame(host);
    frame->setGeometry(24, 110, 976, 560);
    frame->show();
    frame->SetTitles(SampleColumns());
    TKokubanGridData& data = frame->GridData();
    const char* const kinds[] = {"護岸工", "掘削工", "床掘り", "基礎砕石工", "型枠工"};
    // Rows count from 1. The remainders spread filled and empty cells: the title is in rows 1, 5,
    // 9, 13 and 17, and the size is missing in rows 3, 6, 9 and so on.
    for (int row = 1; row <= 20; ++row) {
        data.SetCellText(1, row, row % 4 == 1 ? QStringLiteral("工事件名") : QString());
        data.SetCellText(2, row, QString::fromUtf8(kinds[row % 5]));
        // Row 4 gives No.8+5.0, as 4 * 2 is 8 and the remainder 1 times 5 is 5.
        data.SetCellText(3, row, QStringLiteral("No.%1+%2.0").arg(row * 2).arg(row % 3 * 5));
        data.SetCellText(4, row, row % 3 == 0 ? QString() : QStringLiteral("H=%1mm").arg(1200 + row * 50));
        // Rows 2, 7, 12 and 17 get a remark of two lines, rows 4, 9, 14 and 19 a long single line.
        if (row % 5 == 2)
            data.SetCellText(5, row, QStringLiteral("鉄筋かぶり確認\r\n立会：監督員 〇〇"));
        else if (row % 5 == 4)
            data.SetCellText(5, row, QStringLiteral("上流側から下流側を望む、基礎コンクリート打設前の状況写真"));
        // Column 6 lies after the five titled ones and takes the path of a small diagram; no image
        // is written here.
        if (row % 4 == 3)
            data.SetCellText(6, row, QDir::temp().filePath(QStringLiteral("豆図_%1.jpg").arg(row)));
    }
    // The cells were written straight into the grid data, so an empty change is passed through the
    // model once they are complete, before cells are selected.
    frame->Model->Change([](TKokubanGridData&) {});
    frame->SelectCells({2, 2, 3, 3});
    return frame;
}

}  // namespace

void RegisterBlackboardGridPages(TGallery& gallery)
{
    gallery.Add(QStringLiteral("blackboard_grid_editor"), [](QWidget* host) { OpenGrid(host); });
    gallery.Add(QStringLiteral("blackboard_grid_editor_no_entries"), [](QWidget* host) {
        TKokubanDataFrame* frame = OpenGrid(host);
        // Takes the titles away from a grid that is already filled, so the page starts from the
        // same rows as the one above.
        frame->SetTitles({});
    });
    gallery.Add(QStringLiteral("blackboard_add_mamezu_any"),
                [](QWidget* host) {
                    // Over the grid editor, whose white cells show through the blur.
                    OpenGrid(host);
                    TAddMamezuAnyForm::ShowDialog(host, {});
                });
    gallery.Add(QStringLiteral("blackboard_text_align"), [](QWidget* host) {
        TTextAlignDialog::ShowDialog(host, {}, PackKokubanTextInfo({kfstLarge, khalCenter, kvalBottom}));
    });
}
