#include "blackboard/ui/PdfSaveDialog.h"

#include "blackboard/PDFCreator.h"
#include "shell/ui/DialogScope.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

// The save dialog of the PDF: before it closes on OK it asks whether files that the
// output would write may be overwritten; No keeps it open.
class TSavePdfDialog : public QFileDialog {
public:
    TSavePdfDialog(QWidget* owner, int count) : QFileDialog(owner), FCount(count) {}

protected:
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && TPDFCreator::PdfFileExists(files.first(), FCount)) {
            const auto answer =
                QMessageBox::warning(this, QStringLiteral("上書き保存の確認"),
                                     QStringLiteral("既に存在しているファイルは上書きされます\r\nよろしいですか？"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
        }
        QFileDialog::accept();
    }

private:
    int FCount;
};

}  // namespace

std::optional<QString> RunSaveDialog(QFileDialog& dialog, const QString& folder, const QString& fileName)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(folder);
    dialog.selectFile(fileName);
    // The window that owns the dialog stays until it has returned.
    TDialogScope scope(dialog.parentWidget());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> ChoosePdfSavePath(QWidget* owner, const QString& folder, const QString& fileName, int count)
{
    TSavePdfDialog dialog(owner, count);
    dialog.setWindowTitle(QStringLiteral("PDFの保存先を選択してください"));
    dialog.setNameFilters({QStringLiteral("PDFファイル (*.pdf)"), QStringLiteral("全てのファイル (*)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The overwrite question is the dialog's own, for every file of the output.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    return RunSaveDialog(dialog, folder, fileName);
}
