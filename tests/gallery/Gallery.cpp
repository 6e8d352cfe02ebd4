// tc_gallery <folder>: writes one PNG per registered page into the folder.

#include "gallery/Gallery.h"
#include "shell/Fonts.h"

#include "shell/ui/Application.h"
#include "shell/ui/SkinStyle.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTextStream>
#include <QVBoxLayout>

void TGallery::Add(const QString& name, std::function<void(QWidget* host)> open)
{
    FPages.push_back({name, std::move(open)});
}

namespace {

std::unique_ptr<QWidget> MakeHost()
{
    auto host = std::make_unique<QWidget>();
    host->setAttribute(Qt::WA_StyledBackground);
    // The window's colours and the skin's scroll bars and headers.
    host->setStyleSheet(QStringLiteral("* { background: rgb(40, 41, 42); color: white; }") + SkinStyleSheet());
    auto* layout = new QVBoxLayout(host.get());
    auto* title = new QLabel(QStringLiteral("工事黒板の登録"), host.get());
    title->setFont(UiFont(28, true));
    layout->addWidget(title);
    auto* body = new QLabel(QStringLiteral("登録先の端末を選択してください。\n工事名：〇〇川護岸改修工事"), host.get());
    body->setFont(UiFont(21));
    layout->addWidget(body);
    layout->addStretch();
    host->resize(1024, 700);
    host->show();
    return host;
}

}  // namespace

// The notice page's browser engine frees some of its own objects through a base of
// another size, which the sanitizer would report as a new/delete mismatch inside it.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser of the notice page refuses to start its sandbox as root (CI).
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TApplication app(argc, argv);
    RegisterFonts();
    TApplication::InstallQtTranslations();
    QTextStream err(stderr);
    if (argc < 2) {
        err << "usage: tc_gallery <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        err << "can not create " << folder.path() << "\n";
        return 1;
    }
    TGallery gallery;
    RegisterShellPages(gallery);
    RegisterBlackboardPages(gallery);
    RegisterMenuPages(gallery);
    RegisterAlbumPages(gallery);
    RegisterBlackboardGridPages(gallery);
    RegisterCalsKokubanPages(gallery);
    RegisterRegistPages(gallery);
    RegisterRegistWizardPages(gallery);
    RegisterAsBuiltWizardPages(gallery);
    RegisterAlbumWizardPages(gallery);
    RegisterMeasureWizardPages(gallery);
    RegisterChouhyouWizardPages(gallery);
    int failed = 0;
    for (const TGalleryPage& page : gallery.Pages()) {
        auto host = MakeHost();
        page.Open(host.get());
        QApplication::processEvents();
        const QString path = folder.filePath(page.Name + QStringLiteral(".png"));
        if (!host->grab().save(path)) {
            err << "can not write " << path << "\n";
            ++failed;
        }
        host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QTextStream(stdout) << gallery.Pages().size() - failed << " pages written to " << folder.path() << "\n";
    return failed == 0 ? 0 : 1;
}
