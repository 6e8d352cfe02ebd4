// Pages of the application shell: the overlay dialogs, the progress overlay and the
// notice and help overlays.

#include "gallery/Gallery.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/ProgressForm2.h"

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
}
