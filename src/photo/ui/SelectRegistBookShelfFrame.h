#pragma once
// The bookshelf page of the album creation wizard: the bookshelves of the album
// product's construction that takes the photos, in the album product's order, or the
// single row "新しい本棚" when it has none (or is not found). A click reports the
// chosen bookshelf.

#include <QString>
#include <QStringList>
#include <QWidget>

class TCheckListBox;

class TSelectRegistBookShelfFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSelectRegistBookShelfFrame(QWidget* parent = nullptr);

    // The album product's construction when the wizard knows it (0: looked up by name
    // and standard, which finds nothing when two constructions share the name).
    int KoujiId() const { return FKoujiId; }
    void SetKoujiId(int value);
    QString KoujiName() const { return FKoujiName; }
    // These three refill the list from the album product (no row chosen); a failure to
    // read it is logged and leaves the single row "新しい本棚".
    void SetKoujiName(const QString& value);
    // -1 until set: the list stays unread while the wizard sets the id and name first.
    int ReferenceNumber() const { return FReferenceNumber; }
    void SetReferenceNumber(int value);
    // The chosen row's text, empty when none.
    QString BookShelfName() const;
    // Chooses the row of that text in any letter case (none when absent) and reports
    // it as a click does.
    void SetBookShelfName(const QString& value);
    // Lists these rows (the single row "新しい本棚" for none), none chosen.
    void ShowBookShelfNames(const QStringList& names);

    TCheckListBox* LBBookShelfName = nullptr;

signals:
    void OnSelectBookShelf(QWidget* sender, const QString& bookShelfName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateBookShelfList();

    int FKoujiId = 0;
    QString FKoujiName;
    int FReferenceNumber = -1;
};
