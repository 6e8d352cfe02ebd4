#pragma once
// The cell editor of TOrqDrawGrid: a plain text editor that wraps inside its cell.
// Arrow keys move the caret in the text and never leave the cell; Ctrl with an arrow
// asks the grid to go to the neighbouring cell; Enter asks to finish. With a limit
// set, a text that grows over it is cut back at once (the caret stays where it was)
// and limitExceeded reports the limit.

#include <QPlainTextEdit>

class TOrqInplaceEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TOrqInplaceEdit(QWidget* parent);

    // The text with CR LF line breaks, as cells hold it; SetText takes it so.
    QString Text() const;
    void SetText(const QString& text);
    // Characters the text may hold (line breaks count as CR LF); 0 for no limit.
    void SetMaxCount(int max) { FMaxCount = max; }
    int MaxCount() const { return FMaxCount; }
    // Caret at the end, nothing selected; or everything selected.
    void SelectNone();

signals:
    // Ctrl with an arrow: the plain arrow key the grid should act on.
    void moveRequested(int key);
    void finishRequested();
    void limitExceeded(int max);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CheckLimit();
    int FMaxCount = 0;
    bool FAdjusting = false;
};
