/*
 * Reduces a name the server sends to a bare file name and writes the program bytes under it
 * through a temporary file that replaces the target only on commit. Any unusable name, folder or
 * write becomes an AppError carrying the path and reason.
 */
#include "sync/programfile.h"

#include "core/error.h"

#include <QDir>
#include <QSaveFile>

QString BareFileName(const QString &serverName)
{
    QString name = serverName.trimmed();
    // Cuts after whichever separator comes last. lastIndexOf gives -1 when neither is present, so
    // cut + 1 is 0 and the whole name stays. For example, "a\\b/c.exe" becomes "c.exe".
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(cut + 1);
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        name = name.mid(2);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QString SaveProgramFile(const QString &folder, const QString &serverName, const QByteArray &bytes)
{
    const QString name = BareFileName(serverName);
    if (name.isEmpty())
        throw AppError(
            QStringLiteral("Server poslal soubor programu s neplatným jménem „%1“.").arg(serverName));
    if (!folder.isEmpty() && !QDir(folder).exists() && !QDir().mkdir(folder))
        throw AppError(QStringLiteral("Nelze vytvořit složku %1.").arg(QDir::toNativeSeparators(folder)));
    const QString path = folder.isEmpty() ? name : QDir(folder).filePath(name);
    QSaveFile file(path);
    // A short write also fails, and commit is reached only after the full write.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Soubor %1 nelze uložit: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    return path;
}
