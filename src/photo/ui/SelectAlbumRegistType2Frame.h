#pragma once
// The album preview of the album creation wizard: the registration tree the chosen
// construction, names, kind and type give, one row per bookshelf, divider, box and
// album, with the number of new photos of each album. Every change rebuilds the tree
// and reports it; the wizard takes the tree over with ReleaseKoujiNode on Next.

#include "album/KoujiItems.h"
#include "photo/AlbumPreviewRows.h"

#include <QListWidget>
#include <QStyledItemDelegate>
#include <memory>

class TAlbumPreviewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TSelectAlbumRegistType2Frame : public QWidget {
    Q_OBJECT
public:
    explicit TSelectAlbumRegistType2Frame(QWidget* parent = nullptr);
    ~TSelectAlbumRegistType2Frame() override;

    std::shared_ptr<TKoujiItem> KoujiItem() const { return FKoujiItem; }
    // Also decides the kind of standard from the construction's standard number.
    void SetKoujiItem(std::shared_ptr<TKoujiItem> value);
    QString RegistKoujiName() const { return FRegistKoujiName; }
    void SetRegistKoujiName(const QString& value);
    QString RegistBookShelfName() const { return FRegistBookShelfName; }
    void SetRegistBookShelfName(const QString& value);
    TAlbumRegistKind AlbumRegistKind() const { return FAlbumRegistKind; }
    void SetAlbumRegistKind(TAlbumRegistKind value);
    TAlbumRegistType2 AlbumRegistType2() const { return FAlbumRegistType2; }
    void SetAlbumRegistType2(TAlbumRegistType2 value);

    bool CanIncAlbumRegistType() const;
    void IncAlbumRegistType();
    // Hands the tree to the caller; the list empties and the type becomes none.
    std::shared_ptr<TAlbumRegistNode> ReleaseKoujiNode();
    TAlbumRegistNode* KoujiNode() const { return FKoujiNode.get(); }

    QListWidget* LBAlbumTree = nullptr;

signals:
    void OnChange(QWidget* sender, TAlbumRegistType2 art2, TAlbumRegistNode* koujiNode, bool canExpand);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateKoujiNode();

    std::shared_ptr<TKoujiItem> FKoujiItem;
    QString FRegistKoujiName;
    QString FRegistBookShelfName;
    TAlbumRegistKind FAlbumRegistKind = arkNone;
    TAlbumRegistType2 FAlbumRegistType2 = art2None;
    TRegistKoujiType FRegistKoujiType = rktNormal;
    std::shared_ptr<TAlbumRegistNode> FKoujiNode;
};
