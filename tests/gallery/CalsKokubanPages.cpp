// Pages of the CALS/営繕 tree editor, filled with a road construction of three
// classification levels and twenty blackboards with small diagrams.

#include "blackboard/CalsTree.h"
#include "blackboard/KokubanTmpl.h"
#include "blackboard/ui/CalsKokubanDataFrame.h"
#include "blackboard/ui/OrqDrawGrid.h"
#include "blackboard/ui/OrqInplaceEdit.h"
#include "gallery/Gallery.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "shell/FileFunctions.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

// Opens the classification tree editor over a host widget on a data root in a temporary directory,
// so that pages touch none of the user's files. The first opener to run fills that directory with
// two template files, a registry entry and twelve pictures; later ones reuse it. Each opener
// builds a tree, ties its life to a new frame and hands it over through SetData, all inside
// WithGalleryRoot, because the root variable has its former value again once that returns. The
// template type given to the tree and to SetData must be one of the two written to disk.
const char* CalsTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<template version="3" type="201">
  <colors><_ type="black" foreground="https://tmpl.example/201/black.png"/></colors>
  <fields>
    <_ index="1" type="koujiName" fieldname="KoujiName" fieldtitle="工事名"><entrys>
      <_ type="title" editable="false" left="0" top="0" width="10" height="10"/>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="2" type="cals" fieldname="PhotoClass" fieldtitle="写真区分"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="3" type="cals" fieldname="Koushu" fieldtitle="工種"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="4" type="cals" fieldname="Shubetu" fieldtitle="種別"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="5" type="text" fieldname="locate" fieldtitle="測点"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="6" type="comment" fieldname="KoujiComment" fieldtitle="備考"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10" multiline="true"/></entrys></_>
  </fields>
</template>)";

// Type 202 has three cals fields and no koujiName field; the three-part paths of the eizen page go
// with them. The number 202 occurs here, in the list that GalleryRoot writes and in that page's
// SetData call, and has to agree in all three.
const char* EizenTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<template version="3" type="202">
  <colors><_ type="black" foreground="https://tmpl.example/202/black.png"/></colors>
  <fields>
    <_ index="1" type="cals" fieldname="Koushu" fieldtitle="工事種目"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="2" type="cals" fieldname="Situation" fieldtitle="施工状況"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="3" type="cals" fieldname="Detail" fieldtitle="詳細"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="4" type="text" fieldname="locate" fieldtitle="部位"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10"/></entrys></_>
    <_ index="5" type="comment" fieldname="KoujiComment" fieldtitle="備考"><entrys>
      <_ type="value" editable="true" left="0" top="0" width="10" height="10" multiline="true"/></entrys></_>
  </fields>
</template>)";

// A data root of the gallery's own holding both templates and a folder of small
// diagrams; it stays for the whole run.
const QTemporaryDir& GalleryRoot()
{
    // Being static, the directory lasts until the program exits, when QTemporaryDir removes it
    // with its contents.
    static QTemporaryDir dir;
    static bool filled = false;
    if (!filled) {
        // Set before the work starts, so the directory is filled once per run and a second call
        // goes straight to the return.
        filled = true;
        // Has to come before the registry and template calls below, so that they run with the
        // gallery's root in force. It overwrites the caller's value, which is why WithGalleryRoot
        // saves that first.
        qputenv(TPlatformFolders::RootVariable(), QFile::encodeName(dir.path()));
        TRegistry reg(THive::LocalMachine);
        reg.OpenKey(QStringLiteral("SoftWare\\Merdane\\TovelinConnect2020_iOS\\KokubanTmpls"), true);
        // The same 3 as the version attribute in both templates.
        reg.WriteInteger(QStringLiteral("CuurentVersion"), 3);
        // The folder is made first, since the file is written straight into it.
        for (const auto& [type, xml] : {std::pair{201, CalsTemplate}, std::pair{202, EizenTemplate}}) {
            QDir().mkpath(TKokubanTmpl::GetTmplDir(tatNormal, type));
            SaveFileBytes(TKokubanTmpl::GetTmplFilePath(tatNormal, type), QByteArray(xml));
        }
        QDir(dir.path()).mkpath(QStringLiteral("豆図"));
        for (int i = 1; i <= 12; ++i) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(4, 40, 60, 40);
            // The slanted line ends at x = 20 + 2i, from 22 for the first picture to 44 for the
            // twelfth, so the diagrams can be told apart and stay within the 64 pixels.
            p.drawLine(10, 40, 20 + i * 2, 10);
            p.end();
            // The number is padded to two digits, giving 01 to 12. OpenCals builds the same names
            // again for its file list, so both patterns must change together.
            image.save(dir.filePath(QStringLiteral("豆図/断面図%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));
        }
    }
    return dir;
}

// Runs open with the gallery's data root, then gives the old one back.
void WithGalleryRoot(const std::function<void()>& open)
{
    // Read before GalleryRoot is called, because its first call sets the variable itself and the
    // old value would be lost.
    const QByteArray old = qgetenv(TPlatformFolders::RootVariable());
    // qgetenv returns an empty array both for an unset variable and for an empty one; this flag
    // tells them apart when the state is put back.
    const bool had = qEnvironmentVariableIsSet(TPlatformFolders::RootVariable());
    const QTemporaryDir& root = GalleryRoot();
    // Needed from the second call on: GalleryRoot then skips its filling, and the variable was put
    // back at the end of the previous call.
    qputenv(TPlatformFolders::RootVariable(), QFile::encodeName(root.path()));
    open();
    if (had)
        qputenv(TPlatformFolders::RootVariable(), old);
    else
        qunsetenv(TPlatformFolders::RootVariable());
}

// Takes over the tree: the caller must not delete it. The frame is still without data on return,
// so SetData has to follow.
TCalsKokubanDataFrame* MakeFrame(QWidget* host, TCalsTree* tree)
{
    auto* frame = new TCalsKokubanDataFrame(host);
    // The frame gets the tree's root as a bare pointer, so the tree must outlive it. QObject emits
    // destroyed from its own destructor, after the frame's destructor body has run, so the tree is
    // still there during that.
    QObject::connect(frame, &QObject::destroyed, [tree] { delete tree; });
    // On a host of 1024 x 700 this gives 992 x 588, leaving 16 pixels free at the left, right and
    // bottom.
    frame->setGeometry(16, 96, host->width() - 32, host->height() - 112);
    frame->show();
    return frame;
}

// Fills the two fields that do not come from the tree path, addressed by the fieldname given in
// the template.
void SetTexts(TKokubanDataItem* item, const QString& locate, const QString& remarks)
{
    item->SetValue(QStringLiteral("locate"), locate);
    item->SetValue(QStringLiteral("KoujiComment"), remarks);
}

void OpenCals(QWidget* host, bool withEditor, bool scrolled = false)
{
    WithGalleryRoot([&] {
        auto* tree = new TCalsTree(QStringLiteral("国道１２号線道路改良工事"));
        // The position in a path is the level, the same number that OrganizeTitleToLevel yields
        // for a field title.
        const QStringList leaves[] = {
            {"工事写真", "施工状況写真", "道路土工", "路体盛土工"}, {"工事写真", "施工状況写真", "道路土工", "掘削工"},
            {"工事写真", "施工状況写真", "擁壁工", "場所打擁壁工"}, {"工事写真", "品質管理写真", "舗装工", "アスファルト舗装工"},
            {"工事写真", "出来形管理写真", "排水構造物工", "側溝工"}};
        // Blackboards per leaf, parallel to leaves and 20 in total. The loop below has the length
        // 5 written out, so a new leaf needs a count here and a higher limit there.
        const int counts[] = {5, 4, 4, 4, 3};
        const QString remarks[] = {QStringLiteral("敷均し厚さ 30cm 以下\r\n締固め度 90%以上"), QStringLiteral("床掘り完了"),
                                   QStringLiteral("型枠設置状況"), QStringLiteral("基準高 +12mm"), QString()};
        int n = 0;
        for (int l = 0; l < 5; ++l) {
            TKoujiMasterItem* leaf = tree->AddPath(leaves[l]);
            // k starts again at each leaf, while n counts on through all twenty blackboards.
            for (int k = 0; k < counts[l]; ++k, ++n) {
                TKokubanDataItem* item = TCalsTree::Attach(leaf, 201);
                for (int i = 0; i < item->DataCount(); ++i) {
                    TDataItem2* f = item->GetDataItem(i);
                    const int level = OrganizeTitleToLevel(false, f->Title());
                    // A title without a level, or with one beyond the path, leaves its field as it
                    // is. For the first leaf, level 2 gives 道路土工.
                    if (level >= 0 && level < leaves[l].size())
                        f->SetValue(leaves[l][level]);
                }
                // The third blackboard of the second leaf has k = 2 and n = 7: it reads No.19+10.0
                // and takes remark (7 + 2) % 5 = 4, the empty one.
                SetTexts(item, QStringLiteral("No.%1+%2.0").arg(12 + n).arg(k * 5), remarks[(n + k) % 5]);
            }
        }
        auto* frame = MakeFrame(host, tree);
        frame->SetData(tatNormal, tree->Root.get(), kcGreen, 201, false, false);
        QStringList files;
        for (int i = 1; i <= 12; ++i)
            files << GalleryRoot().filePath(QStringLiteral("豆図/断面図%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        frame->SetMamezuFiles(files);
        if (scrolled) {
            // A remark that wraps before its run of full-width characters, and the
            // columns scrolled sideways past the fixed number column.
            TOrqDrawGrid* grid = frame->DGKokuban;
            const int remarksCol = grid->model()->columnCount() - 2;
            // Written through the grid's model, in the third row, after SetData has filled the
            // grid.
            grid->model()->setData(grid->model()->index(2, remarksCol),
                                   QStringLiteral("No.3 付近 擁壁基礎コンクリート打設前の床掘り完了状況を上流側から望む"));
            grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        }
        if (withEditor) {
            TOrqDrawGrid* grid = frame->DGKokuban;
            // OpenEditor is given no cell, so the current index has to be set first: second row,
            // sixth column.
            grid->setCurrentIndex(grid->model()->index(1, 5));
            grid->OpenEditor(false);
            // Without an editor the page is still drawn, just with no open cell. The text has
            // three lines, one more than the longest remark above.
            if (grid->Editor())
                grid->Editor()->SetText(QStringLiteral("敷均し厚さ 30cm 以下\r\n締固め度 90%以上\r\n含水比 管理値内"));
        }
    });
}

}  // namespace

// Only stores the openers; each runs later with a host of its own, and the first to run pays for
// filling the data root.
void RegisterCalsKokubanPages(TGallery& gallery)
{
    gallery.Add(QStringLiteral("blackboard_cals_tree_editor"), [](QWidget* host) { OpenCals(host, false); });
    gallery.Add(QStringLiteral("blackboard_cals_tree_editor_editing"), [](QWidget* host) { OpenCals(host, true); });
    gallery.Add(QStringLiteral("blackboard_cals_tree_editor_scrolled"), [](QWidget* host) { OpenCals(host, false, true); });
    gallery.Add(QStringLiteral("blackboard_eizen_tree_editor"), [](QWidget* host) {
        WithGalleryRoot([&] {
            // Only paths are added here; unlike OpenCals, no blackboard is attached to the leaves
            // before SetData.
            auto* tree = new TCalsTree(QStringLiteral("市民会館改修工事"));
            tree->AddPath({"鉄筋工事", "配筋検査", "基礎"});
            tree->AddPath({"鉄筋工事", "配筋検査", "1階柱"});
            tree->AddPath({"コンクリート工事", "打設状況", ""});
            // A partner system: one new blackboard per leaf, no plus or minus.
            auto* frame = MakeFrame(host, tree);
            frame->SetData(tatNormal, tree->Root.get(), kcGreen, 202, true, true);
        });
    });
}
