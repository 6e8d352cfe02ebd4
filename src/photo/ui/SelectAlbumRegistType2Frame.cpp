/*
 * Turns the wizard's current choices into a list of painted preview rows. Each setter stores one
 * input and runs UpdateKoujiNode, which drops the old tree, builds a new one, flattens it into
 * list items and then emits OnChange. The indent and picture names travel from there to the
 * delegate in item data roles, so painting never touches the tree. The frame keeps the tree until
 * the next rebuild or until ReleaseKoujiNode moves it out.
 */
#include "photo/ui/SelectAlbumRegistType2Frame.h"

#include "shell/ArtResources.h"
#include "shell/Fonts.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int kRowHeight = 48;
constexpr int kImageGap = 10;
const QColor kListBack(40, 41, 42);

// Written by UpdateKoujiNode and read back by the delegate's paint, so both must agree on them.
// The row's text uses the ordinary display role instead.
enum { RoleLeft = Qt::UserRole, RoleNodeImage, RoleLevelImage };

}  // namespace

QSize TAlbumPreviewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kRowHeight};
}

void TAlbumPreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    painter->save();
    const QRect rect = option.rect;
    painter->fillRect(rect, kListBack);
    // The running left edge of the next thing drawn. With an indent of 20 and one picture 30 wide,
    // the text starts at 20 + 30 + 10 = 60 from the row's left.
    int left = rect.left() + index.data(RoleLeft).toInt();
    for (int role : {int(RoleNodeImage), int(RoleLevelImage)}) {
        const QString name = index.data(role).toString();
        // A row without this picture reserves no space for it, so what follows moves left.
        if (name.isEmpty())
            continue;
        const QImage image = LoadPngResource(name);
        painter->drawImage(QPoint(left, rect.top() + (rect.height() - image.height()) / 2), image);
        left += image.width() + kImageGap;
    }
    painter->setFont(UiFont(PointSizeToPixels(16)));
    painter->setPen(Qt::white);
    // The width is held at 0 when indent and pictures already pass the right edge, so the text
    // rectangle never gets a negative width.
    const QRect text(left, rect.top(), std::max(rect.right() - left, 0), rect.height());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        text.width()));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

TSelectAlbumRegistType2Frame::TSelectAlbumRegistType2Frame(QWidget* parent) : QWidget(parent)
{
    LBAlbumTree = new QListWidget(this);
    LBAlbumTree->setFrameShape(QFrame::NoFrame);
    // Every row has the height the delegate returns, so the list does not need to measure each
    // one.
    LBAlbumTree->setUniformItemSizes(true);
    // Rows cut their text with an ellipsis: nothing to scroll sideways.
    LBAlbumTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LBAlbumTree->setStyleSheet(QStringLiteral("QListWidget { background: %1; border: none; }").arg(kListBack.name()));
    LBAlbumTree->setItemDelegate(new TAlbumPreviewDelegate(LBAlbumTree));
}

TSelectAlbumRegistType2Frame::~TSelectAlbumRegistType2Frame() = default;

void TSelectAlbumRegistType2Frame::SetKoujiItem(std::shared_ptr<TKoujiItem> value)
{
    FKoujiItem = std::move(value);
    // No construction counts as standard number 0. The result has to be stored before the rebuild,
    // which uses it for the rows and for the canExpand flag.
    FRegistKoujiType = RegistKoujiTypeOf(FKoujiItem ? FKoujiItem->ReferenceNumber() : 0);
    UpdateKoujiNode();
}

void TSelectAlbumRegistType2Frame::SetRegistKoujiName(const QString& value)
{
    FRegistKoujiName = value;
    UpdateKoujiNode();
}

void TSelectAlbumRegistType2Frame::SetRegistBookShelfName(const QString& value)
{
    FRegistBookShelfName = value;
    UpdateKoujiNode();
}

void TSelectAlbumRegistType2Frame::SetAlbumRegistKind(TAlbumRegistKind value)
{
    FAlbumRegistKind = value;
    UpdateKoujiNode();
}

void TSelectAlbumRegistType2Frame::SetAlbumRegistType2(TAlbumRegistType2 value)
{
    FAlbumRegistType2 = value;
    UpdateKoujiNode();
}

bool TSelectAlbumRegistType2Frame::CanIncAlbumRegistType() const
{
    // The leading :: reaches the free function; without it the name would resolve to this method,
    // which takes no arguments.
    return ::CanIncAlbumRegistType(FAlbumRegistKind, FRegistKoujiType, FAlbumRegistType2);
}

void TSelectAlbumRegistType2Frame::IncAlbumRegistType()
{
    // Steps to the next enumerator through the setter, so the tree is rebuilt and reported. When
    // no further step is allowed, nothing happens and no signal is sent.
    if (CanIncAlbumRegistType())
        SetAlbumRegistType2(TAlbumRegistType2(FAlbumRegistType2 + 1));
}

std::shared_ptr<TAlbumRegistNode> TSelectAlbumRegistType2Frame::ReleaseKoujiNode()
{
    std::shared_ptr<TAlbumRegistNode> tree = std::move(FKoujiNode);
    FKoujiNode.reset();
    LBAlbumTree->clear();
    // Set directly and not through the setter, which would build a new tree at once and emit
    // OnChange.
    FAlbumRegistType2 = art2None;
    return tree;
}

void TSelectAlbumRegistType2Frame::UpdateKoujiNode()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LBAlbumTree->clear();
    FKoujiNode.reset();
    if (FKoujiItem) {
        // Without a construction this step is skipped: the list stays empty and the signal below
        // carries a null tree.
        FKoujiNode = BuildAlbumRegistTree(FKoujiItem, FRegistKoujiName, FRegistBookShelfName, FAlbumRegistKind,
                                          FAlbumRegistType2);
        for (const TAlbumPreviewRow& row :
             AlbumPreviewRows(FKoujiNode.get(), FAlbumRegistKind, FAlbumRegistType2, FRegistKoujiType)) {
            // Giving the list as parent appends the item and hands its ownership to the list, so
            // the rows keep the order of AlbumPreviewRows.
            auto* item = new QListWidgetItem(row.Text, LBAlbumTree);
            item->setData(RoleLeft, row.Left);
            item->setData(RoleNodeImage, row.NodeImage);
            item->setData(RoleLevelImage, row.LevelImage);
        }
    }
    QApplication::restoreOverrideCursor();
    // Sent after the cursor is restored, so receivers do not run under the wait cursor. The tree
    // goes out as a plain pointer and the frame keeps its share; a receiver must not hold it past
    // the next change.
    emit OnChange(this, FAlbumRegistType2, FKoujiNode.get(), CanIncAlbumRegistType());
}

void TSelectAlbumRegistType2Frame::resizeEvent(QResizeEvent*)
{
    LBAlbumTree->setGeometry(rect());
}
