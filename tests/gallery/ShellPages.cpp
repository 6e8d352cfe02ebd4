// Pages of the application shell: the overlay dialogs, the progress overlay and the
// notice and help overlays.

#include "gallery/Gallery.h"
#include "shell/ui/NoticeBrowser.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ArtResources.h"
#include "shell/ui/ConfirmKokubanForm2.h"
#include "shell/ui/DisConnectForm.h"
#include "shell/ui/InformationWebForm.h"
#include "shell/ui/NoPdfViewerForm.h"
#include "shell/ui/ProgressForm2.h"
#include "shell/ui/SuppotInfoForm2.h"
#include "shell/WaitingTitle.h"

#include "shell/Fonts.h"
#include "shell/ui/SkinStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

namespace {

// The browser draws the page some time after it has loaded it, in processes of its
// own: turns the event loop until the page's middle is no longer blank (at most 60 s).
void WaitForNoticeDrawn(QWidget* host)
{
    // With no notice overlay up, or one without a browser, there is nothing to wait for.
    TInformationWebForm* form = CurrentInformation();
    if (!form || !form->FBrowser)
        return;
    // Set by the signal whatever flag it carries, so a load that failed ends this half of the wait
    // as well.
    bool loaded = false;
    QObject::connect(form, &TInformationWebForm::PageLoaded, form, [&](bool) { loaded = true; });
    QElapsedTimer timer;
    timer.start();
    // Tells whether anything has been painted: grabs the browser's area from the host and samples
    // every eighth pixel both ways, so 640 by 420 pixels cost at most 80 × 53 = 4240 reads. One
    // sample that is not white is enough; an empty grab counts as not drawn.
    auto drawn = [&] {
        const QRect browser = form->WebBrowser1->geometry();
        const QImage image = host->grab(browser).toImage();
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8)
                if (image.pixelColor(x, y) != Qt::white)
                    return true;
        return false;
    };
    // loaded is tested first, which spares the grab until the page has loaded. When the time runs
    // out the function simply returns, and the page is shown as it is.
    while (timer.elapsed() < 60000 && !(loaded && drawn())) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        // processEvents() returns as soon as no event is pending, so without the pause this loop
        // would keep a processor busy while the browser's processes work.
        QThread::msleep(20);
    }
}

}  // namespace

// Registers the shell's pages, each as a name and a function that builds the page on the host it
// is given. The functions capture nothing, so what a page needs is made inside them or held in a
// static.
void RegisterShellPages(TGallery& gallery)
{
    gallery.Add(QStringLiteral("shell_confirm_two_buttons"), [](QWidget* host) {
        ShowConfirmDialog(host, QStringLiteral("入力した内容が失われます。\r\n画面を閉じてもよろしいですか？"), false, 0, {});
    });
    gallery.Add(QStringLiteral("shell_confirm_one_button"), [](QWidget* host) {
        ShowConfirmDialog(host, QStringLiteral("黒板の登録が完了しました。"), true, 0, {});
    });
    gallery.Add(QStringLiteral("shell_confirm_memo"), [](QWidget* host) {
        ShowConfirmDialog(host,
                          QStringLiteral("次の黒板は文字数が上限を超えています。\r\n1. 工事名\r\n2. 工種\r\n"
                                         "3. 測点\r\n4. 備考\r\n5. 施工者"),
                          true, 0, {});
    });
    // Qt's own save dialog, as the program's choosers open it: in Japanese.
    gallery.Add(QStringLiteral("shell_save_dialog"), [](QWidget* host) {
        // A window of its own in the program: the platform's light colours.
        host->setStyleSheet(SkinStyleSheet());
        // Static, so the folder is still there while the dialog shows it; it is deleted when the
        // program ends.
        static QTemporaryDir folder;
        QDir(folder.path()).mkpath(QStringLiteral("連携"));
        auto* dialog = new QFileDialog(host, QString(), folder.path(), QStringLiteral("wzb (*.wzb)"));
        // A native dialog would be a window of the platform, which could neither sit inside the
        // host nor take its style sheet.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // Turns the dialog from a window into a child of the host, so the geometry below is in the
        // host's coordinates.
        dialog->setWindowFlags(Qt::Widget);
        dialog->selectFile(QStringLiteral("kokuban_20260401_093015.wzb"));
        dialog->setGeometry(112, 100, 800, 500);
        dialog->show();
    });
    gallery.Add(QStringLiteral("shell_progress"), [](QWidget* host) {
        auto* form = new TProgressForm2(host);
        form->SetOwnerForm(host);
        form->SetTitle(QStringLiteral("黒板データを作成しています。"));
        form->SetProgress(40);
    });
    gallery.Add(QStringLiteral("shell_progress_two_lines"), [](QWidget* host) {
        auto* form = new TProgressForm2(host);
        form->SetOwnerForm(host);
        form->SetTitle(QStringLiteral("アップロードしています。\r\nしばらくお待ちください。"));
        form->SetProgress(100);
    });
    // The blackboard upload while the HTTP client waits to retry: three lines.
    gallery.Add(QStringLiteral("shell_progress_reconnecting"), [](QWidget* host) {
        auto* form = new TProgressForm2(host);
        form->SetOwnerForm(host);
        form->SetTitle(ReconnectingTitle(QStringLiteral("黒板情報をアップロードしています。\r\nしばらくお待ちください。"), 3));
        form->SetProgress(0);
    });
    // The album registration while the album product does not answer.
    gallery.Add(QStringLiteral("shell_progress_album_product_waiting"), [](QWidget* host) {
        auto* form = new TProgressForm2(host);
        form->SetOwnerForm(host);
        form->SetTitle(AlbumProductWaitingTitle(QStringLiteral("台帳を作成しています。")));
        form->SetProgress(57);
    });
    gallery.Add(QStringLiteral("shell_disconnect"), [](QWidget* host) { ShowDisConnect(host, {}); });
    gallery.Add(QStringLiteral("shell_disconnect_held"), [](QWidget* host) { ShowDisConnect(host, {}, true); });
    gallery.Add(QStringLiteral("shell_support_info"), [](QWidget* host) { TSuppotInfoForm2::ShowSupportInfo(host, {}); });
    gallery.Add(QStringLiteral("shell_no_pdf_viewer"), [](QWidget* host) { TNoPdfViewerForm::ShowNoPdfInfo(host); });
    gallery.Add(QStringLiteral("shell_confirm_kokuban"), [](QWidget* host) {
        // Scaled before the text is drawn, so the letters are not stretched along with the
        // picture.
        QImage board = LoadPngResource(QStringLiteral("KOKUBAN_BACK_G")).scaled(1000, 750);
        QPainter painter(&board);
        painter.setPen(Qt::white);
        painter.setFont(KokubanFont(80));
        painter.drawText(board.rect(), Qt::AlignCenter, QStringLiteral("工事名\n〇〇川護岸改修工事"));
        // The painter has to let go of the image before it is handed on.
        painter.end();
        ShowConfirmKokuban(host, board, {});
    });
    gallery.Add(QStringLiteral("shell_information"), [](QWidget* host) {
        TNoticeRecord notice;
        notice.Url = QUrl::fromLocalFile(QStringLiteral(TC_FIXTURES_DIR "/demo/notice.html")).toString();
        notice.Width = 640;
        notice.Height = 420;
        ShowInformation(host, notice, {});
        // The browser draws on its own time, so the builder must not return before there is
        // something to see.
        WaitForNoticeDrawn(host);
    });
}
