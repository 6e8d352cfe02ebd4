#include "blackboard/ui/CalsKokubanDataFrame.h"

#include "blackboard/CalsTree.h"
#include "blackboard/TmplStore.h"
#include "blackboard/ui/OrqDrawGrid.h"
#include "blackboard/ui/OrqInplaceEdit.h"
#include "shell/FileFunctions.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "support/ModalDialogDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int CalsType = 111;

class CalsKokubanDataFrameTest : public ::testing::Test {
protected:
    CalsKokubanDataFrameTest()
    {
        FStore.Install(tatNormal, CalsType);
        FTree.AddPath({"工事写真", "施工状況", "道路土工", "路体盛土工"});
        FTree.AddPath({"工事写真", "施工状況", "道路土工", "掘削工"});
        SetConfirmAsker([this](const TConfirmRequest& request) {
            FMessages << request.Text;
            return std::optional<bool>(true);
        });
        FFrame.resize(1000, 600);
        FFrame.show();
        FFrame.SetData(tatNormal, FTree.Root.get(), kcGreen, CalsType, false, false);
        QApplication::clipboard()->clear();
    }
    ~CalsKokubanDataFrameTest() override
    {
        CloseConfirmDialog();
        SetConfirmAsker({});
    }

    int GridCol(const QString& caption) const
    {
        for (int c = 0; c < FFrame.Rows().ColCount(); ++c)
            if (FFrame.Rows().Col(c).Title() == caption)
                return c + 1;
        return -1;
    }
    TOrqDrawGrid* Grid() { return FFrame.DGKokuban; }
    QWidget* Viewport() { return Grid()->viewport(); }
    void SetCurrent(int row, int col)
    {
        Grid()->setCurrentIndex(Grid()->model()->index(row, col));
        Grid()->setFocus();
    }
    QPoint CellPoint(int row, int col, int x, int y)
    {
        return QPoint(Grid()->columnViewportPosition(col) + x, Grid()->rowViewportPosition(row) + y);
    }

    TTestTmplStore FStore;
    TCalsTree FTree;
    TCalsKokubanDataFrame FFrame;
    QStringList FMessages;
};

}  // namespace

TEST_F(CalsKokubanDataFrameTest, CellEditorKeys)
{
    const int locate = GridCol("測点");
    SetCurrent(1, locate);

    // A typed key opens the editor with the text selected: typing replaces it.
    QTest::keyClicks(Grid(), "z");
    ASSERT_NE(Grid()->Editor(), nullptr);
    QTest::keyClicks(Grid()->Editor(), "b");
    EXPECT_EQ(Grid()->Editor()->Text(), "zb");
    QTest::keyClick(Grid()->Editor(), Qt::Key_Return);
    EXPECT_EQ(FFrame.Rows().CellText(1, locate), "zb");
    QTest::keyClicks(Grid(), "a");
    ASSERT_NE(Grid()->Editor(), nullptr);
    QTest::keyClicks(Grid()->Editor(), "b");
    QTest::keyClick(Grid()->Editor(), Qt::Key_Return);
    EXPECT_EQ(Grid()->Editor(), nullptr);
    EXPECT_EQ(FFrame.Rows().CellText(1, locate), "ab");

    // F2 opens it with the caret at the end; plain arrows stay in the cell.
    QTest::keyClick(Grid(), Qt::Key_F2);
    TOrqInplaceEdit* editor = Grid()->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->textCursor().hasSelection());
    QTest::keyClick(editor, Qt::Key_Right);
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(Grid()->Editor(), editor);
    EXPECT_EQ(Grid()->currentIndex().row(), 1);
    QTest::keyClicks(editor, "X");
    EXPECT_EQ(editor->Text(), "aXb");

    // Ctrl with an arrow keeps the text and goes on to the next cell; downwards past
    // the next leaf's title row.
    QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Grid()->Editor(), nullptr);
    EXPECT_EQ(FFrame.Rows().CellText(1, locate), "aXb");
    EXPECT_EQ(Grid()->currentIndex().row(), 3);
    EXPECT_EQ(Grid()->currentIndex().column(), locate);

    // Enter opens the editor without selecting; Escape leaves the text as it was.
    QTest::keyClick(Grid(), Qt::Key_Return);
    ASSERT_NE(Grid()->Editor(), nullptr);
    EXPECT_FALSE(Grid()->Editor()->textCursor().hasSelection());
    QTest::keyClick(Grid()->Editor(), Qt::Key_Escape);
    EXPECT_EQ(Grid()->Editor(), nullptr);

    // The grid's own arrows skip title rows and refuse row 0.
    QTest::keyClick(Grid(), Qt::Key_Up);
    EXPECT_EQ(Grid()->currentIndex().row(), 1);
    QTest::keyClick(Grid(), Qt::Key_Up);
    EXPECT_EQ(Grid()->currentIndex().row(), 1);
    QTest::keyClick(Grid(), Qt::Key_Left);
    QTest::keyClick(Grid(), Qt::Key_Home);
    EXPECT_EQ(Grid()->currentIndex().column(), 1);  // never the fixed column
}

TEST_F(CalsKokubanDataFrameTest, TypingOverTheLimitCutsAndTells)
{
    const int locate = GridCol("測点");
    SetCurrent(1, locate);
    QTest::keyClick(Grid(), Qt::Key_F2);
    TOrqInplaceEdit* editor = Grid()->Editor();
    ASSERT_NE(editor, nullptr);
    editor->SetText(QString(399, QChar(u'測')));
    QTextCursor c = editor->textCursor();
    c.setPosition(10);
    editor->setTextCursor(c);
    QTest::keyClicks(editor, "AB");
    EXPECT_EQ(editor->Text().size(), 400);
    EXPECT_EQ(editor->textCursor().position(), 12);  // the caret stays where it was
    EXPECT_EQ(FMessages, QStringList({"入力できる文字数を超えています。\r\n400文字以内で入力してください。"}));
    Grid()->FinishEditor();
    EXPECT_EQ(FFrame.Rows().CellText(1, locate).size(), 400);
}

TEST_F(CalsKokubanDataFrameTest, PlusMinusAndImageButtons)
{
    ASSERT_EQ(FFrame.Rows().RowCount(), 4);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellPoint(1, 0, 10, 40));  // plus
    ASSERT_EQ(FFrame.Rows().RowCount(), 5);
    EXPECT_EQ(FFrame.KokubanCount(), 3);
    EXPECT_EQ(Grid()->rowHeight(3), 54);  // the title row below moved down with its height
    EXPECT_EQ(Grid()->rowHeight(2), 58);

    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellPoint(4, 0, 30, 40));  // minus on a lone row
    EXPECT_EQ(FFrame.Rows().RowCount(), 5);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellPoint(2, 0, 30, 40));  // minus on the copy
    EXPECT_EQ(FFrame.Rows().RowCount(), 4);

    // The image button asks for a picture, starting in the Pictures folder.
    const QString file = FStore.FRoot.FilePath("zu/mamezu.jpg");
    QDir().mkpath(FStore.FRoot.FilePath("zu"));
    SaveFileBytes(file, TTestTmplStore::DrawImage(Qt::blue, "JPG"));
    QStringList starts;
    FFrame.ChoosePicture = [&](const QString& start) {
        starts << start;
        return file;
    };
    const int image = FFrame.Rows().MamezuGridCol();
    const QRect cell = Grid()->visualRect(Grid()->model()->index(3, image));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(FFrame.Rows().CellText(3, image), file);
    ASSERT_EQ(starts.size(), 1);
    // The next choice starts in the folder chosen last.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 20, cell.center().y()));
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[1], FStore.FRoot.FilePath("zu"));
}

// The real picture dialog names each file type once, with its patterns.
TEST_F(CalsKokubanDataFrameTest, PictureDialogListsEachFileTypeOnce)
{
    QStringList types;
    OnNextModalDialog([&](QWidget* dialog) {
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i)
                types << combo->itemText(i);
        PressEscapeIn(dialog);
    });
    EXPECT_EQ(FFrame.ChoosePicture(FStore.FRoot.Path()), QString());
    EXPECT_EQ(types, (QStringList{"すべてのファイル (*.jpg *.jpeg *.bmp *.png)", "JPEG イメージファイル (*.jpg *.jpeg)",
                                  "ビットマップ (*.bmp)"}));
}

TEST_F(CalsKokubanDataFrameTest, ClipboardActions)
{
    const int locate = GridCol("測点");
    const int date = GridCol("撮影日");
    QClipboard* clipboard = QApplication::clipboard();

    // Paste from the first blackboard: the second line lands below the title row.
    clipboard->setText("No.1\t2024/05/01\r\nNo.2\t2024/05/02\r\n");
    SetCurrent(1, locate);
    FFrame.AcPaste->trigger();
    EXPECT_EQ(FFrame.Rows().CellText(1, date), "2024/05/01");
    EXPECT_EQ(FFrame.Rows().CellText(3, locate), "No.2");

    // Cut copies even when the clipboard held nothing, then clears.
    clipboard->clear();
    Grid()->selectionModel()->select(QItemSelection(Grid()->model()->index(0, locate), Grid()->model()->index(3, date)),
                                     QItemSelectionModel::ClearAndSelect);
    FFrame.AcCut->trigger();
    EXPECT_EQ(clipboard->text(), "No.1\t2024/05/01\r\nNo.2\t2024/05/02\r\n");
    EXPECT_EQ(FFrame.Rows().CellText(1, locate), "");

    // A text over the limit is asked about; cancel leaves the cells alone.
    clipboard->setText(QString(401, QChar(u'長')));
    SetCurrent(1, locate);
    QStringList asked;
    FFrame.AskOkCancel = [&](const QString& text) {
        asked << text;
        return false;
    };
    FFrame.AcPaste->trigger();
    EXPECT_EQ(asked, QStringList({"クリップボードのデータは入力できる文字数を超えています。（超えている部分は切り捨てられます。）"
                                  "\r\n\r\nよろしいですか？"}));
    EXPECT_EQ(FFrame.Rows().CellText(1, locate), "");

    FFrame.AcSelectAll->trigger();
    EXPECT_EQ(FFrame.SelectionRect(), QRect(QPoint(1, 1), QPoint(FFrame.Rows().ColCount(), 3)));
    EXPECT_FALSE(Grid()->selectionModel()->isSelected(Grid()->model()->index(2, 1)));  // a title row
}

TEST_F(CalsKokubanDataFrameTest, ProgressReachesTheCallback)
{
    std::vector<int> progress;
    FFrame.Callback = [&](TCalsKokubanDataFrame* sender, TCalsKokubanDataCallbackType, int p) {
        EXPECT_EQ(sender, &FFrame);
        progress.push_back(p);
    };
    FFrame.SetData(tatNormal, FTree.Root.get(), kcGreen, CalsType, false, false);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(1, 1));
    EXPECT_EQ(Grid()->columnWidth(0), 47);
    EXPECT_EQ(Grid()->columnWidth(GridCol("備考")), 500);
}

TEST_F(CalsKokubanDataFrameTest, ColumnSizingDragHasBounds)
{
    const int locate = GridCol("測点");
    const int left = Grid()->columnViewportPosition(locate);
    const int y = Grid()->rowViewportPosition(1) + 40;  // 33 px or more below the cell's top
    struct Case {
        int releaseX;
        int width;
    };
    for (const Case& c : {Case{left + 200, 200}, Case{left + 10, 80}, Case{left + 2000, Viewport()->width() - 55}}) {
        const int edge = left + Grid()->columnWidth(locate) - 1;
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, QPoint(edge - 3, y));
        QTest::mouseMove(Viewport(), QPoint(c.releaseX, y));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(c.releaseX, y));
        EXPECT_EQ(Grid()->columnWidth(locate), c.width) << c.releaseX - left;
    }
    // Higher in the cell there is no grip: the click selects the cell.
    Grid()->setColumnWidth(locate, 80);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(left + 80 - 3, y - 30));
    EXPECT_EQ(Grid()->columnWidth(locate), 80);
    EXPECT_EQ(Grid()->currentIndex(), Grid()->model()->index(1, locate));
}

// The number column stays in place while the columns scroll sideways, and its plus
// button still adds a blackboard there.
TEST_F(CalsKokubanDataFrameTest, NumberColumnStaysWhileTheColumnsScroll)
{
    FFrame.resize(400, 600);
    QApplication::processEvents();
    QScrollBar* bar = Grid()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    const QRect strip(Viewport()->mapTo(&FFrame, QPoint(0, 0)), QSize(47, Viewport()->height()));
    const QImage before = FFrame.grab(strip).toImage();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_EQ(FFrame.grab(strip).toImage(), before);

    const QPoint plus = strip.topLeft() + QPoint(10, Grid()->rowViewportPosition(1) + 40);
    QWidget* shown = FFrame.childAt(plus);
    ASSERT_NE(shown, nullptr);
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->mapFrom(&FFrame, plus));
    EXPECT_EQ(FFrame.Rows().RowCount(), 5);
    EXPECT_EQ(FFrame.KokubanCount(), 3);
}

// A text cell wraps as the printed blackboards do: a run of full-width characters is
// never broken inside, so the cell shows what an explicit line break before the run
// shows.
TEST_F(CalsKokubanDataFrameTest, WrapKeepsARunOfFullWidthCharactersWhole)
{
    const int locate = GridCol("測点");
    const QString run = QStringLiteral("工事写真黒板");
    Grid()->setColumnWidth(locate, QFontMetrics(Grid()->font()).horizontalAdvance(run) + 16 + 4);
    const QModelIndex cell = Grid()->model()->index(2, locate);
    auto shows = [&](const QString& text) {
        Grid()->model()->setData(cell, text);
        SetCurrent(1, locate);
        QApplication::processEvents();
        return Viewport()->grab(Grid()->visualRect(cell)).toImage();
    };
    EXPECT_EQ(shows(QStringLiteral("ab ") + run), shows(QStringLiteral("ab\n") + run));
    EXPECT_EQ(TCalsKokubanDataFrame::WrapCellText(QStringLiteral("ab ") + run,
                                                  Grid()->columnWidth(locate) - 16, Grid()->font()),
              QStringList({QStringLiteral("ab"), run}));
}
