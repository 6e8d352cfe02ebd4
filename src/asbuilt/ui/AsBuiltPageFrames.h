#pragma once
// The pages of the two as-built wizards: the transfer type, the file books to send,
// the finish page of a measurement transfer, the cloud constructions of a report and
// the documents of the downloaded construction. Each page reports through its
// signal and never switches pages itself.

#include "asbuilt/AsBuiltPages.h"
#include "blackboard/DekigataCloudKouji.h"
#include "blackboard/ui/TileGridView.h"

#include <QImage>
#include <QListWidget>
#include <QWidget>
#include <array>
#include <map>

class QLabel;
class TDekigataData;
class TDekigataFileBook;

class TSelectTransferTypeFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSelectTransferTypeFrame(QWidget* parent = nullptr);
    TTransferDataType TransferDataType() const { return FTransferDataType; }
    // Repaints both buttons and reports; an unchanged value does nothing.
    void SetTransferDataType(TTransferDataType value);
    QWidget* Button(TTransferDataType type) const { return FPBArray.at(type == tdtKokuban ? 1 : 0); }

signals:
    void OnTransferDataTypeChanged(QObject* sender, TTransferDataType type);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TTransferDataType FTransferDataType = tdtNone;
    std::array<QWidget*, 2> FPBArray{};
};

// The file books as 220 px tiles: the structure drawing (or its stand-in) and the
// name; a chosen book on the chosen-tile picture, a registered one under its overlay.
class TSelectFileBookFrame : public TTileGridView {
    Q_OBJECT
public:
    explicit TSelectFileBookFrame(QWidget* parent = nullptr);
    TTransferDataType TransferDataType() const { return FSelection.TransferDataType(); }
    void SetTransferDataType(TTransferDataType value) { FSelection.SetTransferDataType(value); }
    void SetFileBooks(const std::vector<TDekigataFileBook*>& books);
    void SelectDocumentId(int documentId);
    int SelectedCount() const { return FSelection.SelectedCount(); }
    const TFileBookSelection& Selection() const { return FSelection; }

signals:
    void OnSelectFileBookChanged(QObject* sender, int selectedCount);

protected:
    void PaintCell(QPainter& painter, int index, const QRect& cell) override;

private:
    void Layout();
    // The book's drawing, read once per book.
    const QImage& Thumbnail(const TDekigataFileBook* book);

    TFileBookSelection FSelection;
    QImage FNoMamezuPng, FSelectedPng, FRegistedPng;
    std::map<const TDekigataFileBook*, QImage> FThumbnails;
};

class TFinishedRegistDekigataDataFrame : public QWidget {
    Q_OBJECT
public:
    explicit TFinishedRegistDekigataDataFrame(QWidget* parent = nullptr);
    QLabel* Image1 = nullptr;
    QLabel* LBTitle = nullptr;
    QLabel* LBAlert = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The cloud constructions, newest first, one 60 px row each with its storage time.
class TSelectCloudKoujiFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSelectCloudKoujiFrame(QWidget* parent = nullptr);
    // Sorts the caller's array in place (newest first) and lists it in that order.
    void SetKoujiList(std::vector<TDekigataCloudKouji*>& koujis);
    TDekigataCloudKouji* Selected() const;
    void SetSelected(TDekigataCloudKouji* kouji);
    QString KoujiName() const;
    void SetKoujiName(const QString& name);
    QListWidget* LBKoujiName = nullptr;

signals:
    void OnSelectChanged(QObject* sender, const QString& name, TDekigataCloudKouji* kouji);
};

// The documents of the downloaded construction, one 60 px row each.
class TConfirmFileBookFrame : public QWidget {
    Q_OBJECT
public:
    explicit TConfirmFileBookFrame(QWidget* parent = nullptr);
    void SetDekigataData(const std::vector<TDekigataData*>& datas);
    QListWidget* LBFileBook = nullptr;
};
