// Pages of the album product linkage: the bookshelf selection frame (a list and the
// empty list), the missing-product frame and the organisation item selection frame
// for a CALS and a 営繕 tree.

#include "gallery/Gallery.h"

#include "album/ui/NoPellaroFrame.h"
#include "album/ui/SelectBksFrame2.h"
#include "album/ui/SelectOrganizeInfoFrame.h"

#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <memory>

namespace {

// The frames sit where a wizard page puts them, below the page's title.
const QRect kPageArea(24, 120, 976, 560);

// Reads the bookshelf list from a JSON fixture whose folder is joined to the path at compile time
// through TC_FIXTURES_DIR. The predicate accepts whatever shelf it is given, so the filter drops
// none. If the file can't be opened, the list comes back empty and a page built on it has no rows,
// without an error.
TPellaroBookShelfList StandInConstructions()
{
    QFile file(QStringLiteral(TC_FIXTURES_DIR "/album/constructions.json"));
    TPellaroBookShelfList list;
    if (file.open(QIODevice::ReadOnly))
        TPellaroBookShelf::ParseBookShelfList(QString::fromUtf8(file.readAll()),
                                              [](const TPellaroBookShelf&) { return true; }, list);
    return list;
}

// Adds one node below parent and returns a plain pointer to it, so the tree builders can hang
// further nodes under it. The pointer is taken before AddChild receives the unique_ptr, because
// item can't be relied on to hold the node afterwards.
TKoujiMasterItem* AddNode(TKoujiMasterItem* parent, const QString& id, const QString& name, TKoujiMasterKind kind)
{
    auto item = std::make_unique<TKoujiMasterItem>(id, name, kind);
    TKoujiMasterItem* raw = item.get();
    parent->AddChild(item);
    return raw;
}

// Trees shown by the organisation pages; they live as long as the gallery.
TKoujiMasterItem* CalsTree()
{
    // Built on the first call and handed out again later, so a change a page makes to the nodes,
    // such as a selection, is still there for the next caller.
    static std::unique_ptr<TKoujiMasterItem> root;
    if (root)
        return root.get();
    root = std::make_unique<TKoujiMasterItem>(QStringLiteral("0"), QString(), kmkUnknown);
    TKoujiMasterItem* photo = AddNode(root.get(), QStringLiteral("1"), QStringLiteral("工事"), kmkDaibunrui);
    TKoujiMasterItem* kubun = AddNode(photo, QStringLiteral("2"), QStringLiteral("施工状況写真"), kmkKubun);
    TKoujiMasterItem* koushu = AddNode(kubun, QStringLiteral("3"), QStringLiteral("道路土工"), kmkKoushu);
    TKoujiMasterItem* shubetu = AddNode(koushu, QStringLiteral("4"), QStringLiteral("掘削工"), kmkShubetu);
    TKoujiMasterItem* saibetu = AddNode(shubetu, QStringLiteral("5"), QStringLiteral("土砂掘削"), kmkSaibetu);
    TKoujiMasterItem* title = AddNode(saibetu, QStringLiteral("6"), QStringLiteral("掘削状況"), kmkPhotoTitle);
    // A photo title with an empty name, next to the selected title 6, so the tree also holds an
    // entry without text.
    AddNode(saibetu, QStringLiteral("7"), QString(), kmkPhotoTitle);
    AddNode(shubetu, QStringLiteral("8"), QStringLiteral("軟岩掘削"), kmkSaibetu);
    AddNode(koushu, QStringLiteral("9"), QStringLiteral("盛土工"), kmkShubetu);
    // The longest name in this tree, the one to look at when column widths or text shortening
    // change.
    AddNode(kubun, QStringLiteral("10"), QStringLiteral("排水構造物工（小型水路工、集水桝・マンホール工）"), kmkKoushu);
    AddNode(photo, QStringLiteral("11"), QStringLiteral("着手前及び完成写真"), kmkKubun);
    AddNode(root.get(), QStringLiteral("12"), QStringLiteral("測量"), kmkDaibunrui);
    title->SetSelected(true);
    // Selects the whole path and not just the leaf: from title 6 the loop goes through 5, 4, 3, 2
    // and 1 to the root 0, and ends where Parent() gives null.
    for (TKoujiMasterItem* p = title->Parent(); p; p = p->Parent())
        p->SetSelected(true);
    return root.get();
}

// Unlike the CALS tree, this one has a root of kind kmkRoot, ends at kmkShubetu, four levels below
// the root, and has no node selected.
TKoujiMasterItem* EizenTree()
{
    static std::unique_ptr<TKoujiMasterItem> root;
    if (root)
        return root.get();
    root = std::make_unique<TKoujiMasterItem>(QStringLiteral("0"), QString(), kmkRoot);
    TKoujiMasterItem* shumoku = AddNode(root.get(), QStringLiteral("1"), QStringLiteral("建築"), kmkDaibunrui);
    TKoujiMasterItem* sekou = AddNode(shumoku, QStringLiteral("2"), QStringLiteral("施工状況"), kmkKubun);
    TKoujiMasterItem* shousai = AddNode(sekou, QStringLiteral("3"), QStringLiteral("鉄筋工事"), kmkKoushu);
    AddNode(shousai, QStringLiteral("4"), QStringLiteral("配筋検査"), kmkShubetu);
    AddNode(shousai, QStringLiteral("5"), QStringLiteral("ガス圧接"), kmkShubetu);
    AddNode(sekou, QStringLiteral("6"), QStringLiteral("コンクリート工事"), kmkKoushu);
    AddNode(root.get(), QStringLiteral("7"), QStringLiteral("電気設備"), kmkDaibunrui);
    return root.get();
}

}  // namespace

// Registers one builder for each page name. A builder makes its frame as a child of the host, so
// Qt deletes the frame together with the host and no pointer is kept here.
void RegisterAlbumPages(TGallery& gallery)
{
    gallery.Add(QStringLiteral("album_select_bks"), [](QWidget* host) {
        auto* frame = new TSelectBksFrame2(host);
        frame->setGeometry(kPageArea);
        frame->SetBookShelfList(StandInConstructions());
        // The list has to be filled first, since the name, folder and number given here pick out
        // one of its entries.
        frame->SelectBks(QStringLiteral("〇〇川護岸改修工事"), QStringLiteral("/home/sato/Pellaro/Data/BKS00102"), 9);
        frame->show();
    });
    gallery.Add(QStringLiteral("album_select_bks_scrolled"), [](QWidget* host) {
        auto* frame = new TSelectBksFrame2(host);
        frame->setGeometry(kPageArea);
        frame->SetBookShelfList(StandInConstructions());
        frame->SelectBks(QStringLiteral("〇〇小学校 体育館改修工事"), QStringLiteral("/home/sato/Pellaro/Data/BKS00104"), 691);
        // The last columns, with the standards and the data folders (one shortened in
        // the middle of its path).
        frame->DGBks()->horizontalHeader()->resizeSection(bcDataFolder, 360);
        frame->show();
        // Scrolled only after the section was widened and the frame shown: the scroll bar's
        // maximum follows from the column widths and the laid out viewport, so an earlier value
        // could stop short of the last column.
        frame->DGBks()->horizontalScrollBar()->setValue(frame->DGBks()->horizontalScrollBar()->maximum());
    });
    gallery.Add(QStringLiteral("album_select_bks_empty"), [](QWidget* host) {
        auto* frame = new TSelectBksFrame2(host);
        frame->setGeometry(kPageArea);
        frame->SetBookShelfList({});
        frame->show();
    });
    gallery.Add(QStringLiteral("album_no_pellaro"), [](QWidget* host) {
        auto* frame = new TNoPellaroFrame(host);
        frame->setGeometry(kPageArea);
        frame->show();
    });
    gallery.Add(QStringLiteral("album_select_organize_info_cals"), [](QWidget* host) {
        auto* frame = new TSelectOrganizeInfoFrame(host);
        frame->setGeometry(kPageArea);
        frame->SetKoujiMasterRoot(CalsTree(), true, false);
        frame->show();
    });
    gallery.Add(QStringLiteral("album_select_organize_info_eizen"), [](QWidget* host) {
        auto* frame = new TSelectOrganizeInfoFrame(host);
        frame->setGeometry(kPageArea);
        // Both selection settings are made before the tree is handed over. The CALS page above
        // sets neither and so shows the frame's initial behaviour.
        frame->SetMultiSelect(false);
        frame->SetLastItemOnly(true);
        frame->SetKoujiMasterRoot(EizenTree(), false, true);
        frame->show();
    });
}
