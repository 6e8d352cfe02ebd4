// Pages of the blackboard subsystem: the installation selection frame in normal and
// management mode (a drag under way with its drop mark) and its two dialogs.

#include "blackboard/ui/SelectSerialIdFrame.h"
#include "blackboard/ui/SerialIdCommentForm.h"
#include "blackboard/ui/SerialIdInfoForm.h"
#include "gallery/Gallery.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// Three groups and ten tablets, built in the tree directly: the frame works on no
// app's stores (tatNone), so the gallery reads and writes no user data.
TSelectSerialIdFrame* MakeFrame(QWidget* host, bool manage)
{
    auto* frame = new TSelectSerialIdFrame(host);
    frame->setGeometry(16, 110, host->width() - 32, host->height() - 126);
    TRootGroupItem& root = frame->Model().Root();
    auto tablet = [](TGroupItem* group, const QString& id, const QString& memo, bool selected) {
        auto item = std::make_unique<TSerialIdItem>(tatNone, std::make_shared<TPairingInfo>("app-" + id, "pk-" + id, id));
        item->SetComment(memo);
        TCustomListItem* added = group->AddItem(std::move(item));
        added->SetSelected(selected);
    };
    tablet(&root, "A1B2-C3D4", QStringLiteral("現場代理人 田中"), true);
    tablet(&root, "E5F6-G7H8", QStringLiteral("予備機"), false);
    tablet(&root, "J9K0-L1M2", QString(), false);
    auto* office = static_cast<TGroupItem*>(root.AddItem(std::make_unique<TGroupItem>(tatNone, QStringLiteral("1階 事務所"))));
    tablet(office, "N3P4-Q5R6", QStringLiteral("監督員用 タブレット"), true);
    tablet(office, "S7T8-U9V0", QStringLiteral("写真担当"), false);
    tablet(office, "W1X2-Y3Z4", QStringLiteral("２階 詰所から移動した端末の長いメモ"), false);
    office->SetExpanded(true);
    auto* site = static_cast<TGroupItem*>(root.AddItem(std::make_unique<TGroupItem>(tatNone, QStringLiteral("〇〇川護岸改修工事 第二工区"))));
    for (const char* id : {"B5C6-D7E8", "F9G0-H1J2", "K3L4-M5N6", "P7Q8-R9S0"})
        tablet(site, QString::fromLatin1(id), QStringLiteral("第二工区"), false);
    root.AddItem(std::make_unique<TGroupItem>(tatNone, QStringLiteral("資材置き場")));
    frame->show();
    frame->SetManageMode(manage);
    frame->Rebuild();
    return frame;
}

void Mouse(QWidget* viewport, QEvent::Type type, const QPoint& pos)
{
    QMouseEvent event(type, QPointF(pos), viewport->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

}  // namespace

void RegisterBlackboardPages(TGallery& gallery)
{
    gallery.Add(QStringLiteral("blackboard_select_serial_normal"), [](QWidget* host) {
        // Scrolled to the end: the open group, the closed one and the empty one.
        TSelectSerialIdFrame* frame = MakeFrame(host, false);
        frame->verticalScrollBar()->setValue(frame->verticalScrollBar()->maximum());
    });
    gallery.Add(QStringLiteral("blackboard_select_serial_manage_drag"), [](QWidget* host) {
        TSelectSerialIdFrame* frame = MakeFrame(host, true);
        // The second tablet dragged by its grip to the right half of the first one.
        TSelectSerialIdModel& model = frame->Model();
        const QPoint grip = TSelectSerialIdModel::GripRect(model.TileRect(0, 1)).center();
        Mouse(frame->viewport(), QEvent::MouseButtonPress, grip);
        Mouse(frame->viewport(), QEvent::MouseMove, grip + QPoint(-10, 10));
        Mouse(frame->viewport(), QEvent::MouseMove, model.TileRect(2, 0).center() + QPoint(150, 10));
    });
    gallery.Add(QStringLiteral("blackboard_serial_comment"), [](QWidget* host) {
        TSerialIdCommentForm::ShowCommentForm(host, QStringLiteral("監督員用 タブレット"), {});
    });
    gallery.Add(QStringLiteral("blackboard_serial_group_name"), [](QWidget* host) {
        TSerialIdCommentForm::ShowGroupNameForm(host, QStringLiteral("1階 事務所"), {});
    });
    gallery.Add(QStringLiteral("blackboard_serial_info"), [](QWidget* host) { TSerialIdInfoForm::ShowSerialIdInfoForm(host, {}); });
}
