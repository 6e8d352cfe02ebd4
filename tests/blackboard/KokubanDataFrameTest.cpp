/*
 * Drives the entry grid, the folder overlay for pictures and the text alignment dialog with real
 * key and mouse events in a shown window. Grid cells are numbered from 1 with the title row as 0,
 * whereas the Qt model and headers count from 0, so cell (col, row) is index (row - 1, col - 1).
 * Questions and notices go to hooks that the fixture sets and clears, so no box blocks a test
 * unless it wants the real one. Several widgets go by deferred deletion, which the tests carry out
 * themselves by sending those posted events.
 */
#include "blackboard/ui/KokubanDataFrame.h"

#include "blackboard/KokubanTextInfoPack.h"
#include "blackboard/ui/AddMamezuAnyForm.h"
#include "blackboard/ui/KokubanGridModel.h"
#include "blackboard/ui/QuestionBox.h"
#include "blackboard/ui/TextAlignDialog.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/ImageButton.h"
#include "shell/ui/DialogScope.h"
#include "support/ModalDialogDriver.h"
#include "support/OverlayTestEnv.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace {

// Each column's limit comes from its type through MaxCountOf, so the two text columns share one
// limit and the comment column has its own.
std::vector<TKokubanGridColumn> Columns()
{
    std::vector<TKokubanGridColumn> columns;
    for (const auto& [type, name] : {std::pair{kftText, "locate"}, {kftText, "designSize"}, {kftComment, "KoujiComment"}})
        columns.push_back({QString::fromLatin1(name), std::make_unique<TMaxCountChecker>(
                                                          1, TMaxCountChecker::MaxCountOf(type), ketValue, type,
                                                          QString::fromLatin1(name))});
    return columns;
}

// The frame with three entry columns (400, 400, 2000), the image column 4 and the
// delete column 5, in a shown window; questions and notices are recorded and answered.
class KokubanDataFrameTest : public ::testing::Test {
protected:
    // The owner holds the frame as a child and deletes it. The window is shown and given a fixed
    // size because the mouse tests need visible cells and headers with real positions.
    void SetUp() override
    {
        FOwner = MakeOverlayOwner();
        FFrame = new TKokubanDataFrame(FOwner.get());
        FFrame->setGeometry(0, 0, 900, 600);
        FFrame->show();
        FFrame->SetTitles(Columns());
        // FAnswer is read when the question comes, so a test can change it between two actions.
        SetQuestionAsker([this](const TQuestionRequest& request) -> std::optional<TQuestionAnswer> {
            FQuestions << request.Text;
            return FAnswer;
        });
        SetConfirmAsker([this](const TConfirmRequest& request) -> std::optional<bool> {
            FNotices << request.Text;
            return true;
        });
    }
    // The hooks go first because they refer to this fixture or to a test's locals. Open dialogs
    // are closed before their owner goes, and deletions still queued are carried out here so that
    // they do not reach into the next test.
    void TearDown() override
    {
        SetQuestionAsker({});
        SetConfirmAsker({});
        TKokubanDataFrame::SetPictureChooser({});
        CloseConfirmDialog();
        TTextAlignDialog::CloseDialog();
        FOwner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTableView* Grid() const { return FFrame->SGCSV; }
    // The cell editor that is open, or null.
    QPlainTextEdit* Editor() const
    {
        // A closed editor can remain a child of the viewport until its deferred deletion, so only
        // a visible one counts as open.
        for (QPlainTextEdit* editor : Grid()->viewport()->findChildren<QPlainTextEdit*>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }
    QString Cell(int col, int row) const { return FFrame->GridData().CellText(col, row); }
    // The centre of a cell (grid numbers) in the grid's viewport.
    QPoint CellCentre(int col, int row) const
    {
        // Turns grid numbers into a model index: cell (5, 2) is index (1, 4).
        return Grid()->visualRect(FFrame->Model->index(row - 1, col - 1)).center();
    }
    // Sections are Qt's and count from 0, unlike the cell numbers above: section 3 is the image
    // column 4. Along the header the centre depends on the scroll position, across it on the
    // header's size.
    QPoint SectionCentre(QHeaderView* header, int section) const
    {
        const int pos = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        return header->orientation() == Qt::Horizontal ? QPoint(pos, header->height() / 2)
                                                       : QPoint(header->width() / 2, pos);
    }

    TTestDataRoot FRoot;
    std::unique_ptr<QWidget> FOwner;
    // Owned by FOwner. A test that has the frame deleted earlier must not use this pointer
    // afterwards.
    TKokubanDataFrame* FFrame = nullptr;
    TQuestionAnswer FAnswer = TQuestionAnswer::Yes;
    QStringList FQuestions;
    QStringList FNotices;
};

TEST_F(KokubanDataFrameTest, TypingOverTheLimitIsCutWithAMessage)
{
    // Keys are sent to the grid, and editing starts at its current cell, so both are set first.
    Grid()->setFocus();
    Grid()->setCurrentIndex(FFrame->Model->index(0, 0));
    QTest::keyClick(Grid(), Qt::Key_F2);
    auto* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // One character over the limit of 400. Setting the text in one go shows that the length is
    // checked when the entry is taken over and not only while typing.
    editor->setPlainText(QString(401, u'測'));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Cell(1, 1), QString(400, u'測'));
    EXPECT_EQ(FNotices, QStringList{QStringLiteral("入力できる文字数を超えています。\r\n400文字以内で入力してください。")});

    // Line breaks typed with Alt+Enter are stored as CR LF.
    Grid()->setCurrentIndex(FFrame->Model->index(1, 2));
    // The current index (1, 2) is row 2 of column 3, the comment column.
    QTest::keyClick(Grid(), Qt::Key_F2);
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->insertPlainText(QStringLiteral("上"));
    // With Alt the key adds a line and the editor stays open; the plain Enter below ends the
    // entry.
    QTest::keyClick(editor, Qt::Key_Return, Qt::AltModifier);
    editor->insertPlainText(QStringLiteral("下"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Cell(3, 2), QStringLiteral("上\r\n下"));
}

TEST_F(KokubanDataFrameTest, EditorInTheLastRowAddsTenRows)
{
    // The title row and two entry rows.
    FFrame->GridData().SetRowCount(3);
    // The row count was set in the data behind the model's back; an empty change lets the model
    // and the view catch up.
    FFrame->Model->Change([](TKokubanGridData&) {});
    Grid()->setFocus();
    Grid()->setCurrentIndex(FFrame->Model->index(0, 0));
    QTest::keyClick(Grid(), Qt::Key_F2);
    // Row 1 is not the last, so opening its editor adds nothing.
    EXPECT_EQ(FFrame->GridData().RowCount(), 3);
    // Closes this editor first, so that F2 below opens a new one in the next row.
    QTest::keyClick(Editor(), Qt::Key_Escape);
    Grid()->setCurrentIndex(FFrame->Model->index(1, 0));
    QTest::keyClick(Grid(), Qt::Key_F2);
    // Opening the editor in row 2, the last, is enough, without any typing: 3 + 10 = 13. The model
    // leaves out the title row and has 12.
    EXPECT_EQ(FFrame->GridData().RowCount(), 13);
    EXPECT_EQ(FFrame->Model->rowCount(), 12);
}

TEST_F(KokubanDataFrameTest, EnterAndDoubleClickSwitchTheEditingMode)
{
    Grid()->setFocus();
    EXPECT_TRUE(FFrame->Editing());
    // No cell editor is open, so Enter goes to the grid itself and switches editing off.
    QTest::keyClick(Grid(), Qt::Key_Return);
    EXPECT_FALSE(FFrame->Editing());
    // With editing off the view must not open editors by itself.
    EXPECT_EQ(Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // One double click both switches editing back on and opens the editor of the cell under it.
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(2, 1));
    EXPECT_TRUE(FFrame->Editing());
    EXPECT_NE(Editor(), nullptr);
}

TEST_F(KokubanDataFrameTest, HeadersSelectEntryColumnsRowsAndEverything)
{
    QHeaderView* top = Grid()->horizontalHeader();
    QHeaderView* side = Grid()->verticalHeader();
    // The count includes the title row, so the last row number is one less.
    const int lastRow = FFrame->GridData().RowCount() - 1;

    // The drag runs from column 1 to the delete column 5, but the selection stops at column 3, the
    // last entry column.
    QTest::mousePress(top->viewport(), Qt::LeftButton, {}, SectionCentre(top, 0));
    QTest::mouseMove(top->viewport(), SectionCentre(top, 4));  // over the delete column
    QTest::mouseRelease(top->viewport(), Qt::LeftButton, {}, SectionCentre(top, 4));
    EXPECT_EQ(FFrame->SelectedRect(), (TGridRect{1, 1, 3, lastRow}));
    EXPECT_FALSE(FFrame->Editing());

    // Switched on again so that the row header is seen to switch it off by itself.
    FFrame->SetEditing(true);
    // Side sections 1 to 3 are rows 2 to 4; all three entry columns are taken.
    QTest::mousePress(side->viewport(), Qt::LeftButton, {}, SectionCentre(side, 1));
    QTest::mouseMove(side->viewport(), SectionCentre(side, 3));
    QTest::mouseRelease(side->viewport(), Qt::LeftButton, {}, SectionCentre(side, 3));
    EXPECT_EQ(FFrame->SelectedRect(), (TGridRect{1, 2, 3, 4}));
    EXPECT_FALSE(FFrame->Editing());

    // The image column's header selects nothing.
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, SectionCentre(top, 3));
    EXPECT_EQ(FFrame->SelectedRect(), (TGridRect{1, 2, 3, 4}));

    // The table view gives no access to its corner button, so it is looked up among the children.
    auto* corner = Grid()->findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    QTest::mouseClick(corner, Qt::LeftButton);
    EXPECT_EQ(FFrame->SelectedRect(), (TGridRect{1, 1, 3, lastRow}));
}

TEST_F(KokubanDataFrameTest, ClipboardCommandsOfThePopupMenu)
{
    TKokubanGridData& data = FFrame->GridData();
    data.SetCellText(1, 1, QStringLiteral("a"));
    data.SetCellText(2, 1, QStringLiteral("b"));
    data.SetCellText(1, 2, QStringLiteral("c\r\nd"));
    FFrame->SetEditing(false);
    FFrame->SelectCells({1, 1, 3, 2});
    QStringList captions;
    // The clear command has no shortcut, which is why its expected text ends in a blank.
    for (QAction* action : {FFrame->Copy1, FFrame->Cut1, FFrame->Clear1, FFrame->Paste1, FFrame->Add1, FFrame->Insert1,
                            FFrame->Undo1})
        captions << action->text() + u' ' + action->shortcut().toString();
    EXPECT_EQ(captions, (QStringList{"コピー Ctrl+C", "切り抜き Ctrl+X", "クリアー ", "貼り付け Ctrl+V",
                                     "後ろに張り付け Ctrl+Shift+V", "前に張り付け Ctrl+Alt+V", "元に戻す Ctrl+Z"}));

    // Cut puts the selection on the clipboard whatever it held, then clears it.
    QApplication::clipboard()->setText(QStringLiteral("old"));
    FFrame->Cut1->trigger();
    // The empty third column leaves no tab at the end of a line, and the cell with a line break is
    // quoted.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\tb\r\n\"c\r\nd\"\r\n"));
    EXPECT_EQ(Cell(1, 1), QString());
    EXPECT_EQ(Cell(1, 2), QString());

    // Pasting a block onto one cell asks about the block first; cancel keeps the cells.
    FFrame->SelectCells({2, 3, 2, 3});
    // The clipboard holds two lines of up to two cells and one cell is selected, which is what
    // brings up the question.
    FAnswer = TQuestionAnswer::Cancel;
    FFrame->Paste1->trigger();
    EXPECT_EQ(FQuestions, QStringList{QStringLiteral("選択されている範囲のデータを更新してよろしいですか？")});
    EXPECT_EQ(Cell(2, 3), QString());
    EXPECT_EQ(FFrame->SelectedRect(), (TGridRect{2, 3, 2, 3}));  // the selection comes back
    // The selection is one cell again after the cancel, so the same command asks once more and now
    // pastes to columns 2 and 3 from row 3.
    FAnswer = TQuestionAnswer::Yes;
    FFrame->Paste1->trigger();
    EXPECT_EQ(Cell(2, 3), QStringLiteral("a"));
    EXPECT_EQ(Cell(3, 3), QStringLiteral("b"));
    EXPECT_EQ(Cell(2, 4), QStringLiteral("c\r\nd"));

    // Paste behind appends to each cell's text.
    QApplication::clipboard()->setText(QStringLiteral("!"));
    FFrame->SelectCells({2, 3, 2, 3});
    // A single text on a single cell needs no question. Behind makes "a!", and the command after
    // it puts another in front: "!a!".
    FFrame->Add1->trigger();
    EXPECT_EQ(Cell(2, 3), QStringLiteral("a!"));
    FFrame->Insert1->trigger();
    EXPECT_EQ(Cell(2, 3), QStringLiteral("!a!"));

    // Pasting rows beyond the last row extends the grid when the user agrees.
    data.SetRowCount(4);
    // A count of 4 leaves rows 1 to 3. Four lines from row 2 need rows 2 to 5, so the count has to
    // grow to 6 and the model to 5.
    FFrame->Model->Change([](TKokubanGridData&) {});
    QApplication::clipboard()->setText(QStringLiteral("1\n2\n3\n4\n"));
    FFrame->SelectCells({1, 2, 1, 2});
    FQuestions.clear();
    FFrame->Paste1->trigger();
    // An ASSERT, because the next line reads the first question.
    ASSERT_EQ(FQuestions.size(), 1);
    EXPECT_TRUE(FQuestions[0].startsWith(QStringLiteral("クリップボードのデータは、現在の行数を超えています。")));
    EXPECT_EQ(data.RowCount(), 6);
    EXPECT_EQ(FFrame->Model->rowCount(), 5);
    EXPECT_EQ(Cell(1, 5), QStringLiteral("4"));
}

TEST_F(KokubanDataFrameTest, DeleteButtonAndDeletingEveryRow)
{
    TKokubanGridData& data = FFrame->GridData();
    for (int row = 1; row <= 3; ++row)
        data.SetCellText(1, row, QString::number(row));
    FFrame->Model->Change([](TKokubanGridData&) {});

    // Refusing first shows that a click on the delete cell changes nothing before the answer.
    FAnswer = TQuestionAnswer::No;
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(5, 2));
    EXPECT_EQ(FQuestions, QStringList{QStringLiteral("選択中の行を削除します。よろしいですか？")});
    EXPECT_EQ(Cell(1, 2), QStringLiteral("2"));

    FAnswer = TQuestionAnswer::Yes;
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(5, 2));
    // The rows below move up: "3" was in row 3.
    EXPECT_EQ(Cell(1, 2), QStringLiteral("3"));
    EXPECT_EQ(data.RowCount(), 100);
    EXPECT_EQ(FFrame->SelectedRect(), (TGridRect{1, 1, 1, 1}));  // the row above

    FFrame->SetEditing(false);
    // Selects all rows there are, from 1 to the last.
    FFrame->SelectCells({1, 1, 3, data.RowCount() - 1});
    FFrame->DeleteSelectedRows();
    // One empty row always remains, here the title row plus row 1, so that there is a cell to type
    // in.
    EXPECT_EQ(data.RowCount(), 2);
    EXPECT_EQ(FFrame->Model->rowCount(), 1);
    EXPECT_EQ(Cell(1, 1), QString());
}

TEST_F(KokubanDataFrameTest, ImageButtonChoosesAPictureAndRemembersItsFolder)
{
    const QString pictures = GetMyPicturesPath();
    ASSERT_TRUE(QDir().mkpath(pictures));
    const QString folder = FRoot.FilePath(QStringLiteral("zu"));
    QDir().mkpath(folder);
    const QString picture = QDir(folder).filePath(QStringLiteral("図1.jpg"));
    // One byte that is no picture is enough: the cell takes the path of an existing file.
    SaveFileBytes(picture, "x");
    QStringList starts;
    QString answer = picture;
    int pressedRow = -1;
    // Stands in for the file dialog. It notes where the dialog would start and which row's button
    // counts as pressed meanwhile; the row is 0 again once the choice is made.
    TKokubanDataFrame::SetPictureChooser([&](QWidget*, const QString& start) {
        starts << start;
        pressedRow = FFrame->MamezuBtnRow();
        return answer;
    });
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(4, 2));
    EXPECT_EQ(pressedRow, 2);
    EXPECT_EQ(FFrame->MamezuBtnRow(), 0);
    EXPECT_EQ(Cell(4, 2), picture);
    // A path to a file that does not exist is refused, so the cell stays empty.
    answer = QDir(folder).filePath(QStringLiteral("missing.jpg"));
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(4, 3));
    EXPECT_EQ(Cell(4, 3), QString());
    // The first dialog starts in Pictures, the next ones in the folder chosen last.
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[0], pictures);
    // The first choice lay in this folder, so the second dialog starts there and no longer in
    // Pictures.
    EXPECT_EQ(starts[1], folder);
    // Only the accepted picture counts as a change, not the refused one.
    EXPECT_EQ(FFrame->ModifiedDataCount(), 1);
}

// Adds nothing to the fixture; it gives the overlay's tests a suite name of their own.
class MamezuOverlayTest : public KokubanDataFrameTest {};

TEST_F(MamezuOverlayTest, FolderFilesReachTheCallbackOnce)
{
    const QString pngs = FRoot.FilePath(QStringLiteral("pngs"));
    const QString jpgs = FRoot.FilePath(QStringLiteral("jpgs"));
    QDir().mkpath(pngs);
    QDir().mkpath(jpgs);
    SaveFileBytes(QDir(pngs).filePath(QStringLiteral("1.png")), "x");
    SaveFileBytes(QDir(jpgs).filePath(QStringLiteral("2.jpg")), "x");
    SaveFileBytes(QDir(jpgs).filePath(QStringLiteral("10.JPG")), "x");
    std::vector<std::pair<bool, QStringList>> calls;
    const auto callback = [&](bool ok, const QStringList& files) { calls.emplace_back(ok, files); };

    TAddMamezuAnyForm::ShowDialog(FOwner.get(), callback);
    TAddMamezuAnyForm* form = TAddMamezuAnyForm::Current();
    ASSERT_NE(form, nullptr);
    TAddMamezuAnyForm::ShowDialog(FOwner.get(), callback);  // one at a time
    EXPECT_EQ(TAddMamezuAnyForm::Current(), form);

    // This folder has a PNG and nothing else, which is not taken as a picture file: the user gets
    // a notice, the dialog stays open and the callback is not called.
    QString chosen = pngs;
    QStringList captions;
    // Refers to locals of this test, so it has to be removed again before they go.
    TAddMamezuAnyForm::SetFolderChooser([&](QWidget*, const QString& caption, const QString&) {
        captions << caption;
        return chosen;
    });
    form->SelectFolder();
    EXPECT_EQ(FNotices, QStringList{QStringLiteral("豆図のファイルが見つかりません。")});
    EXPECT_EQ(captions, QStringList{QStringLiteral("豆図のフォルダを選択してください。")});
    EXPECT_EQ(TAddMamezuAnyForm::Current(), form);  // the dialog stays
    EXPECT_TRUE(calls.empty());
    CloseConfirmDialog();

    // Dropped items: files are ignored, folders give their files.
    form->TakeFolders({QDir(jpgs).filePath(QStringLiteral("2.jpg")), pngs, jpgs});
    // The two files come from the jpgs folder: the file dropped by itself is not added a second
    // time, the folder of PNGs gives nothing, and "10.JPG" shows that the case of the ending does
    // not matter.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].first);
    EXPECT_EQ(calls[0].second.size(), 2);
    // Finding files ends the dialog, unlike the failed choice above.
    EXPECT_EQ(TAddMamezuAnyForm::Current(), nullptr);
    TAddMamezuAnyForm::SetFolderChooser({});

    // The files go to the grid in natural order.
    FFrame->SetMamezuFiles(calls[0].second);
    // Natural order compares the numbers, so 2 comes before 10; plain text order would put
    // "10.JPG" first. The files fill the image column from row 1 down.
    EXPECT_EQ(QFileInfo(Cell(4, 1)).fileName(), QStringLiteral("2.jpg"));
    EXPECT_EQ(QFileInfo(Cell(4, 2)).fileName(), QStringLiteral("10.JPG"));

    // The close button answers false; Escape in the wizard only releases it.
    TAddMamezuAnyForm::ShowDialog(FOwner.get(), callback);
    QTest::mouseClick(TAddMamezuAnyForm::Current()->PBClose, Qt::LeftButton);
    EXPECT_EQ(TAddMamezuAnyForm::Current(), nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[1].first);
    EXPECT_TRUE(calls[1].second.isEmpty());
    TAddMamezuAnyForm::ShowDialog(FOwner.get(), callback);
    // Closing from outside is not an answer, so the count of calls stays at 2.
    TAddMamezuAnyForm::CloseDialog();
    EXPECT_EQ(TAddMamezuAnyForm::Current(), nullptr);
    EXPECT_EQ(calls.size(), 2u);
}

// WCAG's relative luminance of a colour.
double Luminance(QRgb rgb)
{
    // Brings a channel from 0..255 to 0..1 and undoes its gamma, with a straight line for very
    // dark values. The weights below add up to 1, so white gives 1 and black 0.
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// Over the white grid, the instruction's white text stands on a background it can be
// read on: the median of the pixels under the label (the background; the glyphs are
// thin) contrasts with the glyphs at least as WCAG asks of body text.
TEST_F(MamezuOverlayTest, InstructionContrastsWithTheGridBehindIt)
{
    TAddMamezuAnyForm::ShowDialog(FOwner.get(), {});
    TAddMamezuAnyForm* form = TAddMamezuAnyForm::Current();
    ASSERT_NE(form, nullptr);
    const QRect label = form->LBCaption->geometry();
    // The label's position is relative to the overlay and the frame's to the owner; comparing them
    // directly takes both to start at the owner's top left corner.
    ASSERT_TRUE(FFrame->geometry().contains(label));  // the grid lies behind it
    // What is measured is the overlay as drawn, in a format with plain 32-bit pixels.
    const QImage image = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<double> under;
    // The bottom and right of a QRect are inside it, hence "<=".
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            under.push_back(Luminance(image.pixel(x, y)));
    // Only the middle value is needed, so the rest stays unsorted; the search for the brightest
    // value below must therefore go through all of them.
    std::nth_element(under.begin(), under.begin() + under.size() / 2, under.end());
    const double background = under[under.size() / 2];
    // The brightest pixels under the label are the white glyphs'.
    const double text = *std::max_element(under.begin(), under.end());
    // Makes sure that glyphs were drawn at all; otherwise the brightest pixel would only be more
    // background.
    EXPECT_GT(text, 0.9);
    // The contrast ratio runs from 1 to 21. With pure white text the background may have a
    // luminance of at most 1.05 / 4.5 - 0.05, about 0.18.
    const double contrast = (text + 0.05) / (background + 0.05);
    EXPECT_GE(contrast, 4.5) << "text " << text << ", background " << background;
    TAddMamezuAnyForm::CloseDialog();
}

// The real folder dialog, a child of the overlay: closing the overlay while it runs
// (the wizard closing) keeps the overlay until the dialog has returned.
TEST_F(MamezuOverlayTest, ClosedWhileItsFolderDialogRunsItGoesAfterTheDialog)
{
    int calls = 0;
    TAddMamezuAnyForm::ShowDialog(FOwner.get(), [&](bool, const QStringList&) { ++calls; });
    // Becomes null when the form is deleted, which makes the moment of its deletion visible.
    QPointer<TAddMamezuAnyForm> form = TAddMamezuAnyForm::Current();
    ASSERT_NE(form, nullptr);
    bool keptWhileOpen = false;
    // Set up beforehand, because SelectFolder does not return until the dialog has ended; the
    // handler runs while the dialog is open.
    OnNextModalDialog([&](QWidget* dialog) {
        TAddMamezuAnyForm::CloseDialog();
        // Carries out any deletion already queued. If closing had simply queued one for the
        // overlay, the overlay would go here and take its child, the running dialog, with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        keptWhileOpen = form && dialog->isVisible();
        // Ends the dialog so that SelectFolder can return.
        PressEscapeIn(dialog);
    });
    form->SelectFolder();
    EXPECT_TRUE(keptWhileOpen);
    // The overlay stops being the current one on closing, while the object itself goes only with
    // the deferred deletions sent below.
    EXPECT_EQ(TAddMamezuAnyForm::Current(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    // Closed from outside and with the folder dialog cancelled, the form has no answer to give.
    EXPECT_EQ(calls, 0);
}

// The grid's own standard dialogs, the picture dialog of the image column and the
// question box before rows are deleted: the page released while one runs (the wizard
// switching pages) stays until the dialog has returned, and the grid stays as it was.
enum class TFrameDialog { Picture, DeleteQuestion };
class KokubanDataFrameDialogTest : public KokubanDataFrameTest, public ::testing::WithParamInterface<TFrameDialog> {};

TEST_P(KokubanDataFrameDialogTest, ReleasedWhileItsDialogRunsItGoesAfterTheDialog)
{
    // SetUp's hook would answer without opening anything. The picture dialog needs no such step,
    // as no chooser is set here.
    SetQuestionAsker({});  // the real question box
    FFrame->GridData().SetCellText(1, 1, QStringLiteral("1"));
    FFrame->Model->Change([](TKokubanGridData&) {});
    const int rows = FFrame->GridData().RowCount();
    QPointer<TKokubanDataFrame> frame = FFrame;
    bool keptWhileOpen = false;
    // As in the overlay's test, the release and the deletions happen while the dialog runs, and
    // the frame and its dialog must both still be there afterwards.
    OnNextModalDialog([&](QWidget* dialog) {
        ReleaseWhenDialogsReturn(frame);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        keptWhileOpen = frame && dialog->isVisible();
        PressEscapeIn(dialog);
    });
    if (GetParam() == TFrameDialog::Picture) {
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(4, 1));
    } else {
        FFrame->SelectCells({1, 1, 1, 1});
        FFrame->DeleteSelectedRows();
    }
    EXPECT_TRUE(keptWhileOpen);
    // The frame is still alive here, which the checks below depend on as they read its cells; it
    // goes with the deferred deletions sent after them.
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(Cell(4, 1), QString());
    EXPECT_EQ(Cell(1, 1), QStringLiteral("1"));
    EXPECT_EQ(FFrame->GridData().RowCount(), rows);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // From here on FFrame points to a deleted frame. The owner no longer lists it as a child, so
    // TearDown does not delete it twice.
    EXPECT_TRUE(frame.isNull());
}

// Without this the parameterised test has no cases to run. Each value gets its own run with a new
// fixture.
INSTANTIATE_TEST_SUITE_P(PictureAndQuestion, KokubanDataFrameDialogTest,
                         ::testing::Values(TFrameDialog::Picture, TFrameDialog::DeleteQuestion));

class TextAlignDialogTest : public KokubanDataFrameTest {};

TEST_F(TextAlignDialogTest, ShowsThePackedValueAndHandsItBackAfterClosing)
{
    std::vector<std::pair<bool, uint32_t>> calls;
    const auto callback = [&](bool ok, uint32_t value) { calls.emplace_back(ok, value); };
    // The lowest byte is the font, the next the horizontal and the third the vertical alignment:
    // 03, 01 and 02 give big, centre and bottom. The top byte, AB, is ignored and comes back as 0
    // in the result.
    TTextAlignDialog::ShowDialog(FOwner.get(), callback, 0xAB020103u);
    TTextAlignDialog* dialog = TTextAlignDialog::Current();
    ASSERT_NE(dialog, nullptr);
    TTextAlignDialog::ShowDialog(FOwner.get(), callback, 0);  // the first one stays
    EXPECT_EQ(TTextAlignDialog::Current(), dialog);
    EXPECT_EQ(dialog->TextAlignInfo(), (TKokubanTextInfo{kfstBig, khalCenter, kvalBottom}));
    QStringList chosen;
    // The image names show which choice is lit; each of the three rows must have exactly one that
    // ends in "_ON".
    for (TTextAlignChoice* c : dialog->PBFontArray)
        chosen << c->ImageName();
    for (TTextAlignChoice* c : dialog->PBHorzArray)
        chosen << c->ImageName();
    for (TTextAlignChoice* c : dialog->PBVertArray)
        chosen << c->ImageName();
    EXPECT_EQ(chosen, (QStringList{"FONT_SMALL_OFF", "FONT_MIDDLE_OFF", "FONT_LARGE_OFF", "FONT_BIG_ON", "HORZ_LEFT_OFF",
                                   "HORZ_CENTER_ON", "HORZ_RIGHT_OFF", "VERT_TOP_OFF", "VERT_CENTER_OFF",
                                   "VERT_BOTTOM_ON"}));
    // Rows from right to left: the highest value ends 60 px inside the picture.
    EXPECT_LT(dialog->PBFontArray[0]->x(), dialog->PBFontArray[3]->x());
    // right() is the last pixel inside, so + 1 gives the edge; the gap to the next picture is 30
    // px.
    EXPECT_EQ(dialog->PBFontArray[2]->geometry().right() + 1 + 30, dialog->PBFontArray[3]->x());

    QTest::mouseClick(dialog->PBReturn, Qt::LeftButton);
    EXPECT_EQ(TTextAlignDialog::Current(), nullptr);
    EXPECT_TRUE(calls.empty());  // not before the dialog is gone
    // The callback comes after the dialog's deletion, so the deletion is carried out first and the
    // event loop then gets a turn to deliver the call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::pair<bool, uint32_t>{true, 0x020103u}));

    // Cancel after changing the choices hands back false.
    TTextAlignDialog::ShowDialog(FOwner.get(), callback, 0x020103u);
    dialog = TTextAlignDialog::Current();
    // The click lights the small font, so there is a changed choice for Cancel to discard.
    QTest::mouseClick(dialog->PBFontArray[0], Qt::LeftButton);
    EXPECT_EQ(dialog->PBFontArray[0]->ImageName(), QStringLiteral("FONT_SMALL_ON"));
    QTest::mouseClick(dialog->PBCancel, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[1].first);

    // A value outside the ranges opens with the defaults.
    TTextAlignDialog::ShowDialog(FOwner.get(), callback, 0x000909u);
    // Font and horizontal alignment are both 9, beyond their four and three choices. The dialog
    // opens with the default for all three parts, and TearDown closes it.
    EXPECT_EQ(TTextAlignDialog::Current()->TextAlignInfo(), TKokubanTextInfo{});
}

}  // namespace
