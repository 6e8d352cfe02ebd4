#pragma once
// The first menu: the program's main window and the hub that opens every wizard. It
// takes the hand-overs of a second start of the program: it restores and raises
// itself and accepts the handed-over start-up command.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class THandOverServer;

class TFirstMenuForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TFirstMenuForm(QWidget* parent = nullptr);
    ~TFirstMenuForm() override;

    static QString ProgramTitle();

    // Starts taking hand-overs from a second start; false (logged) when it cannot.
    bool ListenForHandOver();
    // One hand-over block: an empty block activates the window, a copy-data block
    // also carries a start-up command, a notice is logged. Always answers 1 at once;
    // the block is acted on from a queued call when no nested event loop turns.
    int HandOverReceived(const QByteArray& block);

    // The open wizard window, told through commandReceived when a command arrives
    // while it is open.
    void SetOpenWizard(QWidget* wizard, std::function<void()> commandReceived);
    // Set when a start-up command may be waiting: the menu looks at it on its next idle.
    bool CheckCommandOnIdle() const { return FCheckCommandOnIdle; }

private:
    void DeliverHandOver(const QByteArray& block);
    void RestoreAndRaise();

    std::unique_ptr<THandOverServer> FHandOver;
    QPointer<QWidget> FWizard;
    std::function<void()> FWizardCommandReceived;
    bool FCheckCommandOnIdle = false;
};
