#include "app/FirstMenuForm.h"

#include "platform/HandOver.h"
#include "platform/NestedEventLoop.h"
#include "shell/BootUtils.h"
#include "shell/CopyData.h"
#include "shell/Log.h"

namespace {
const QString kLogTag = QStringLiteral("TFirstMenuForm");
}

TFirstMenuForm::TFirstMenuForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TFirstMenuForm"));
    setWindowTitle(ProgramTitle());
    resize(800, 600);
}

TFirstMenuForm::~TFirstMenuForm() = default;

QString TFirstMenuForm::ProgramTitle() { return GetAppTitle(); }

bool TFirstMenuForm::ListenForHandOver()
{
    if (!FHandOver)
        FHandOver = std::make_unique<THandOverServer>(
            HandOverNameOf(QStringLiteral("TFirstMenuForm"), ProgramTitle()),
            [this](const QByteArray& block) { return qint32(HandOverReceived(block)); });
    if (!FHandOver->Listen())
        return false;
    WriteLog(kLogTag, QStringLiteral("Listening for hand-overs."));
    return true;
}

int TFirstMenuForm::HandOverReceived(const QByteArray& block)
{
    // Answered at once; acted on from a queued call once no nested event loop turns
    // (an album product command, a sleep, a dialog), so a command that closes a wizard
    // never closes it under its own stack.
    RunWhenUnwound(this, [this, block] { DeliverHandOver(block); });
    return 1;
}

void TFirstMenuForm::DeliverHandOver(const QByteArray& block)
{
    QString notice;
    if (DecodeHandOverNotice(block, notice)) {
        WriteLog(kLogTag, QStringLiteral("Another start : %1").arg(notice));
        return;
    }
    RestoreAndRaise();
    if (block.isEmpty()) {
        WriteLog(kLogTag, QStringLiteral("Activated by another start."));
        return;
    }
    const QString text = DecodeCopyDataBlock(block);
    if (!text.isEmpty())
        TBootUtils::SetCmdLineData(text);
    WriteLog(kLogTag, QStringLiteral("Command handed over.(%1)").arg(GetCommandLogText()));

    if (!IsCommandPending() || !FWizard) {
        FCheckCommandOnIdle = true;
    } else if (FWizardCommandReceived) {
        FWizardCommandReceived();
    }
}

void TFirstMenuForm::SetOpenWizard(QWidget* wizard, std::function<void()> commandReceived)
{
    FWizard = wizard;
    FWizardCommandReceived = wizard ? std::move(commandReceived) : std::function<void()>();
}

void TFirstMenuForm::RestoreAndRaise()
{
    // A hidden menu (a wizard is in front) stays hidden.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}
