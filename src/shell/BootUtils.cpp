#include "shell/BootUtils.h"

#include "platform/Clock.h"
#include "platform/Registry.h"
#include "shell/CopyData.h"
#include "shell/Log.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

namespace {

// The boot lock and the pending command it guards.
QMutex gBootLock;
struct TPendingCommand {
    bool Pending = false;
    QString Mode;
    int KoujiId = 0;
    QString CsvFile;
    int DocumentId = 0;
};
TPendingCommand gCommand;
QStringList gArguments;

// Hand-overs wait this long for the first instance's answer; its handler returns at
// once, so only a hanging first instance reaches it.
constexpr int kHandOverTimeoutMs = 15000;
constexpr qsizetype kMaxHandOverChars = 511;

void ClearLocked() { gCommand = TPendingCommand(); }

// The value of the first item "name=value" whose name matches (ASCII case-insensitive).
QString ValueOf(const QStringList& items, const QString& name)
{
    for (const QString& item : items) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq >= 0 && SameText(item.left(eq), name))
            return item.mid(eq + 1);
    }
    return QString();
}

void PrintToStandardError(const QString& text)
{
    QTextStream(stderr) << text << Qt::endl;
}

}  // namespace

void TBootUtils::SetCmdLineData(const QString& csvCmdText) { ParseBootCommand(CommaTextToList(csvCmdText)); }

bool TBootUtils::IsCreateBlackboard(const QString& modeText)
{
    return SameText(modeText, QStringLiteral("createBlackboard"));
}

bool TBootUtils::IsRegisterPhoto(const QString& modeText)
{
    return SameText(modeText, QStringLiteral("registerPhoto"));
}

bool TBootUtils::IsDekigata(const QString& modeText) { return SameText(modeText, QStringLiteral("dekigata")); }

void TBootUtils::ClearCommand()
{
    QMutexLocker lock(&gBootLock);
    ClearLocked();
}

bool TBootUtils::ExtractCommand(QString& mode, int& koujiId, int& documentId)
{
    QMutexLocker lock(&gBootLock);
    const TPendingCommand command = gCommand;
    ClearLocked();
    mode = command.Mode;
    koujiId = command.KoujiId;
    documentId = command.DocumentId;
    return command.Pending;
}

void TBootUtils::WriteBootDateTime() { WriteBootLog(DateTimeFromQDateTime(TClock::Instance().Now())); }

bool TBootUtils::ShowConnectWindow(const QString& className, const QString& windowTitle)
{
    const QString target = HandOverNameOf(className, windowTitle);
    // Restoring and raising happen in the first instance: a window manager lets no
    // other process bring a window to the front.
    if (!ActivateHandOverTarget(target, kHandOverTimeoutMs))
        return false;
    const QString text = BuildCommandLineCsv(ProgramArguments());
    if (text.isEmpty())
        return true;
    if (text.size() > kMaxHandOverChars) {
        // Cutting it could change the construction id: the command is not handed over.
        // This process keeps no log: the first instance's log gets the line.
        const QString line = QStringLiteral("The command line is too long to hand over.(%1 characters)").arg(text.size());
        SendHandOverNotice(target, line, kHandOverTimeoutMs);
        PrintToStandardError(line);
        return true;
    }
    CopyDataToHWnd(target, text, kHandOverTimeoutMs);
    return true;
}

void ParseCommandLine(const QStringList& arguments)
{
    {
        QMutexLocker lock(&gBootLock);
        gArguments = arguments;
    }
    ParseBootCommand(arguments);
}

QStringList ProgramArguments()
{
    QMutexLocker lock(&gBootLock);
    return gArguments;
}

void ParseBootCommand(const QStringList& items)
{
    const QString mode = ValueOf(items, QStringLiteral("mode"));
    const QString constructionId = ValueOf(items, QStringLiteral("constructionId"));
    if (!TBootUtils::IsDekigata(mode) && constructionId.isEmpty())
        return;
    QMutexLocker lock(&gBootLock);
    gCommand.Pending = true;
    gCommand.Mode = mode;
    gCommand.KoujiId = StrToIntDef(constructionId, 0);
    gCommand.CsvFile = ValueOf(items, QStringLiteral("csvfile"));
    gCommand.DocumentId = StrToIntDef(ValueOf(items, QStringLiteral("documentId")), 0);
}

QString GetAppGuid() { return QStringLiteral("{6A1F3C52-8B9D-4E07-A2C4-5D3E9F710B86}"); }

QString GetAppTitle() { return QStringLiteral("TovelinConnect2020 for 工事黒板"); }

QString HandOverNameOf(const QString& className, const QString& windowTitle)
{
    // The title holds characters that do not belong in a file name: it enters as a hash.
    const QByteArray title = QCryptographicHash::hash(windowTitle.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return GetAppGuid() + u'.' + className + u'.' + QString::fromLatin1(title);
}

bool IsCommandPending()
{
    QMutexLocker lock(&gBootLock);
    return gCommand.Pending;
}

QString GetCommandMode()
{
    QMutexLocker lock(&gBootLock);
    return gCommand.Mode;
}

int GetCommandConstructionId()
{
    QMutexLocker lock(&gBootLock);
    return gCommand.KoujiId;
}

QString GetCommandDisplayName()
{
    const QString mode = GetCommandMode();
    if (TBootUtils::IsCreateBlackboard(mode))
        return QStringLiteral("黒板の作成");
    if (TBootUtils::IsRegisterPhoto(mode))
        return QStringLiteral("台帳の作成");
    if (TBootUtils::IsDekigata(mode))
        return QStringLiteral("実測準備");
    return QStringLiteral("不明な処理");
}

QString GetCommandLogText()
{
    QMutexLocker lock(&gBootLock);
    // One pass: a "%3" inside the handed-over texts stays as it is.
    return QStringLiteral("pending=%1, mode=%2, constructionId=%3, documentId=%4, csvfile=%5")
        .arg(QString::number(gCommand.Pending ? 1 : 0), gCommand.Mode, QString::number(gCommand.KoujiId),
             QString::number(gCommand.DocumentId), gCommand.CsvFile);
}

QString BootKeyPath() { return QStringLiteral("Software\\Merdane\\Vuzedez2019\\Boot"); }

void WriteBootLog(TDateTime time)
{
    QMutexLocker lock(&gBootLock);
    try {
        TRegistry reg(THive::CurrentUser);
        if (!reg.OpenKey(BootKeyPath(), true))
            throw TBootUtils::EInnerError(QStringLiteral("Reg.OpenKey(%1) failed.").arg(BootKeyPath()));
        reg.WriteDateTime(GetAppGuid(), time);
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        WriteLog(QStringLiteral("TBootUtils"),
                 QStringLiteral("WriteBootLog failed.(%1 raised : %2)").arg(caught.ClassName, caught.Message));
    }
}

QString BuildCommandLineCsv(const QStringList& arguments)
{
    QStringList quoted;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        quoted.append(AnsiQuotedStr(arguments[i]));
    return quoted.join(u',');
}
