#include "platform/DirReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

bool ReplaceDirWith(const QString& staging, const QString& target)
{
    const QByteArray from = QFile::encodeName(staging);
    const QByteArray to = QFile::encodeName(target);
    const QFileInfo old(target);
    if (!old.exists() && !old.isSymLink())
        return std::rename(from.constData(), to.constData()) == 0;
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
#endif
    // No exchange on this file system: the old folder goes aside first. A crash
    // between the two renames leaves it whole under the aside name.
    const QString aside = target + QStringLiteral(".~old");
    QDir(aside).removeRecursively();
    if (std::rename(to.constData(), QFile::encodeName(aside).constData()) != 0)
        return false;
    if (std::rename(from.constData(), to.constData()) != 0) {
        std::rename(QFile::encodeName(aside).constData(), to.constData());
        return false;
    }
    // The caller removes staging; hand it the old contents like the exchange does.
    if (std::rename(QFile::encodeName(aside).constData(), from.constData()) != 0)
        QDir(aside).removeRecursively();
    return true;
}
