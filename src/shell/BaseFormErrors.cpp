/*
 * Holds the table behind the wizard's error handling as three independent lookups: exception to
 * kind, kind to message text, and kind to follow-up action. The kind links them, so a new one
 * needs an entry in each. Nothing here shows a window or keeps state.
 */
#include "shell/BaseFormErrors.h"

#include "shell/PellaroErrors.h"

// Error must hold an exception, because rethrowing a null exception_ptr is undefined behaviour.
// Kind starts as Unexpected and keeps that value when no row matches, while class name and message
// are filled in either case.
TMappedError MapBaseFormException(std::exception_ptr error)
{
    const TExceptionInfo caught = DescribeException(error);
    TMappedError mapped;
    mapped.ClassName = caught.ClassName;
    mapped.Message = caught.Message;
    // Rethrowing is the way to get from an exception_ptr to a typed object that dynamic_cast can
    // test. The general command error is tested last, so that it takes just what the specific rows
    // left over.
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        // Most derived first: the first matching row wins.
        if (dynamic_cast<const EPellaroLockBusyError*>(&e))
            mapped.Kind = TBaseFormError::LockBusy;
        else if (dynamic_cast<const EPellaroBoxTimeoutError*>(&e))
            mapped.Kind = TBaseFormError::BoxTimeout;
        else if (dynamic_cast<const EPellaroProcessExistsError*>(&e))
            mapped.Kind = TBaseFormError::ProcessExists;
        else if (dynamic_cast<const EPellaroCloudUpdatedError*>(&e))
            mapped.Kind = TBaseFormError::CloudUpdated;
        else if (dynamic_cast<const EPellaroCloudBusyError*>(&e))
            mapped.Kind = TBaseFormError::CloudBusy;
        else if (dynamic_cast<const EPellaroRenkeiVersionError*>(&e))
            mapped.Kind = TBaseFormError::RenkeiVersion;
        else if (dynamic_cast<const EPellaroCommandError*>(&e))
            mapped.Kind = TBaseFormError::Command;
    } catch (...) {
        // No kind of its own: the common message.
    }
    return mapped;
}

// The line breaks are part of the texts. Kinds other than BoxTimeout, LockBusy and Unexpected
// ignore the name.
QString BaseFormErrorText(TBaseFormError kind, const QString& name)
{
    switch (kind) {
    case TBaseFormError::BoxTimeout:
        if (!name.isEmpty())
            return QStringLiteral("『%1』の同期処理が\r\nタイムアウトによって失敗しました。\r\n"
                                  "少し時間をおいてから再度実行してください。")
                .arg(name);
        return QStringLiteral("共有された工事の同期がタイムアウトに\r\nよって失敗しました。\r\n"
                              "少し時間をおいてから再度実行してください。");
    case TBaseFormError::LockBusy:
        if (!name.isEmpty())
            return QStringLiteral("『%1』は\r\n他のPCで使用中です。\r\n共有された工事を使用しているPCで\r\n"
                                  "Pellaroを終了させてから実行してください。")
                .arg(name);
        return QStringLiteral("共有された工事を他のPCで使用中です。\r\n共有された工事を使用しているPCで\r\n"
                              "Pellaroを終了させてから実行してください。");
    // MapBaseFormException does not produce this kind; a caller has to pass it in itself.
    case TBaseFormError::DiskSpace:
        return QStringLiteral("パソコンの空き容量が足りないため\r\n台帳の作成ができません。");
    case TBaseFormError::ProcessExists:
        return QStringLiteral("Pellaroを終了させてから\r\n再度実行してください。");
    case TBaseFormError::CloudUpdated:
        return QStringLiteral("Tovelinクラウドに保管されている\r\n工事データが更新されています。\r\n"
                              "Pellaroを起動して、工事データを\r\n最新化してください。");
    case TBaseFormError::CloudBusy:
        return QStringLiteral("他の方が編集を行っているため、\r\n工事の編集権限を取得出来ませんでした。\r\n"
                              "他の方が編集していない時に\r\n取り込みを行ってください。");
    case TBaseFormError::RenkeiVersion:
        return QStringLiteral("使用しているPellaroのバージョンに\r\n対応していないため、\r\nアップデートを行ってください。");
    case TBaseFormError::Command:
        return QStringLiteral("予期せぬPellaroとの連携エラーが発生しました。\r\n"
                              "PellaroとTovelinConnectの両方を終了させてから\r\n再度実行してください。");
    // Leaves the switch for the common text below. With no default label here, a compiler that
    // checks enum switches can point out a kind without a message.
    case TBaseFormError::Unexpected:
        break;
    }
    // With the name EResNotFound the last line reads "(EResNotFound raised.)".
    return QStringLiteral("予期せぬ連携エラーが発生しました。\r\n\r\n(%1 raised.)").arg(name);
}

// BoxTimeout, LockBusy, DiskSpace and Command reach the default and close the window. A kind added
// later would do the same unless it gets its own case.
TErrorFollowUp BaseFormErrorFollowUp(TBaseFormError kind)
{
    switch (kind) {
    case TBaseFormError::ProcessExists: return TErrorFollowUp::AskProcessExists;
    case TBaseFormError::CloudUpdated: return TErrorFollowUp::AskCloudUpdated;
    case TBaseFormError::CloudBusy: return TErrorFollowUp::AskCloudBusy;
    case TBaseFormError::RenkeiVersion: return TErrorFollowUp::AskRenkeiVersion;
    case TBaseFormError::Unexpected: return TErrorFollowUp::Stay;
    default: return TErrorFollowUp::Close;
    }
}
