#pragma once
// The review gallery: every window, page and overlay opened with stand-in data and
// written as a PNG. Each subsystem adds its pages in its own file through one
// registration function, listed in Gallery.cpp.

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class TTileGridView;

// A page draws itself over (or into) a host window of 1024 x 700 that shows a plain
// stand-in window; the gallery grabs the host once the event loop has turned.
struct TGalleryPage {
    QString Name;  // file name without ".png"
    std::function<void(QWidget* host)> Open;
};

class TGallery {
public:
    void Add(const QString& name, std::function<void(QWidget* host)> open);
    const std::vector<TGalleryPage>& Pages() const { return FPages; }

private:
    std::vector<TGalleryPage> FPages;
};

// Registration functions, one per subsystem file.
void RegisterShellPages(TGallery& gallery);
void RegisterBlackboardPages(TGallery& gallery);
void RegisterMenuPages(TGallery& gallery);
void RegisterAlbumPages(TGallery& gallery);
void RegisterBlackboardGridPages(TGallery& gallery);
void RegisterCalsKokubanPages(TGallery& gallery);
void RegisterRegistPages(TGallery& gallery);
void RegisterRegistWizardPages(TGallery& gallery);
void RegisterAsBuiltWizardPages(TGallery& gallery);
void RegisterAlbumWizardPages(TGallery& gallery);
void RegisterMeasureWizardPages(TGallery& gallery);
void RegisterChouhyouWizardPages(TGallery& gallery);

// Clicks the tile of that index as the mouse does.
void ClickTile(TTileGridView* page, int index);

// Opens a page in the registration pages' data root (installed templates, the
// download catalogue) and paints it once there; the former data root is given back.
void WithRegistRoot(const std::function<QWidget*()>& open);
