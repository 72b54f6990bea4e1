/*
 * Answers where the program, its data and its settings live, and which version it is. Name and
 * version come from build-time constants, and every path starts from GetProgramFile, which
 * SetProgramFileOverride can replace. A program in a directory named bin with share/orbelin-desk
 * beside it counts as an installed layout: its data comes from share, and its ini file from the
 * user's or the system's config folder. Otherwise data and ini file sit beside the program. The
 * three version numbers pack parts of the a.b.c.d file version.
 */
#include "core/identity.h"

#include "core/buildinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <stdexcept>

namespace
{
// Empty means no override; a set value is returned by GetProgramFile ahead of any other source.
QString &programFileOverride()
{
    static QString value;
    return value;
}

// The four parts of a.b.c.d; a part that is not a number throws.
QList<int> versionParts(const QString &fileVersion)
{
    const QStringList parts = fileVersion.split(QLatin1Char('.'));
    QList<int> out;
    for (int i = 0; i < 4; ++i) {
        // Missing parts become empty text, which fails toInt, so "1.2" throws. Parts after the
        // fourth are ignored, and blanks around each part are dropped.
        const QString part = i < parts.size() ? parts.at(i).trimmed() : QString();
        bool ok = false;
        const int v = part.toInt(&ok);
        if (!ok)
            throw std::invalid_argument("'" + part.toStdString() + "' is not a valid integer value");
        out << v;
    }
    return out;
}
} // namespace

QString GetProductName()
{
    return QStringLiteral(ORBELIN_BUILD_PRODUCT_NAME);
}
QString GetCompanyName()
{
    return QStringLiteral(ORBELIN_BUILD_COMPANY_NAME);
}
QString GetFileVersion()
{
    return QStringLiteral(ORBELIN_BUILD_FILE_VERSION);
}

QString GetProductTitle()
{
    const QString version = GetFileVersion();
    if (version.isEmpty())
        return {};
    const QString name = GetProductName();
    if (name.isEmpty())
        return QStringLiteral(" v. ") + version;
    return name + QStringLiteral(" v. ") + version;
}

void SetProgramFileOverride(const QString &programFile)
{
    programFileOverride() = programFile;
}

QString GetProgramFile()
{
    if (!programFileOverride().isEmpty())
        return programFileOverride();
    // applicationFilePath needs an application object; before one exists, the link /proc/self/exe
    // is resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString GetProgramFolder()
{
    QString dir = QFileInfo(GetProgramFile()).absolutePath();
    // The trailing slash lets callers append file names directly.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString GetInstalledDataFolder()
{
    // <prefix>/bin/<program> with <prefix>/share/orbelin-desk/ beside it.
    const QDir bin(QFileInfo(GetProgramFile()).absolutePath());
    // For /opt/x/bin/orbelin the data folder is /opt/x/share/orbelin-desk/. Any other directory
    // name, or a missing share folder, gives an empty result, which means the layout is not
    // installed.
    if (bin.dirName() != QLatin1String("bin"))
        return {};
    const QString data =
        QDir::cleanPath(bin.absolutePath() + QStringLiteral("/../share/orbelin-desk")) + QLatin1Char('/');
    return QFileInfo(data).isDir() ? data : QString();
}

bool IsInstalledLayout()
{
    return !GetInstalledDataFolder().isEmpty();
}

QString GetDataFolder()
{
    const QString installed = GetInstalledDataFolder();
    return installed.isEmpty() ? GetProgramFolder() : installed;
}

QString GetSystemConfigFolder()
{
    const QString prefix =
        QDir::cleanPath(QFileInfo(GetProgramFile()).absolutePath() + QStringLiteral("/.."));
    // A program in /usr/bin reads /etc/orbelin-desk/; one in /opt/x/bin reads
    // /opt/x/etc/orbelin-desk/.
    const QString etc =
        prefix == QLatin1String("/usr") ? QStringLiteral("/etc") : prefix + QStringLiteral("/etc");
    return etc + QStringLiteral("/orbelin-desk/");
}

QString GetUserConfigFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        const QString home = qEnvironmentVariable("HOME");
        // With neither XDG_CONFIG_HOME nor HOME set there is no user folder, and GetIniFileName
        // then skips it.
        if (home.isEmpty())
            return {};
        base = home + QStringLiteral("/.config");
    }
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("orbelin-desk/");
}

QString GetIniFileName()
{
    const QFileInfo file(GetProgramFile());
    const QString name = file.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "orbelin.bin" gives "orbelin.ini". The dot > 0 test keeps a name whose only dot is its first
    // character whole, so ".x" gives ".x.ini".
    const QString iniName = (dot > 0 ? name.left(dot) : name) + QStringLiteral(".ini");
    if (!IsInstalledLayout())
        return QString(file.absolutePath() + QLatin1Char('/') + iniName);
    const QString user = GetUserConfigFolder();
    if (!user.isEmpty() && QFileInfo::exists(user + iniName))
        return user + iniName;
    // In the installed layout the user's file wins only if it exists; otherwise the system path is
    // returned whether or not that file exists.
    return GetSystemConfigFolder() + iniName;
}

QString GetAppDataFolder()
{
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty())
        base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) {
        const QString home = qEnvironmentVariable("HOME");
        if (!home.isEmpty())
            base = home + QStringLiteral("/.local/share");
    }
    // With none of APPDATA, XDG_DATA_HOME and HOME set, the folder is empty, and GetExportPath
    // then yields the relative path "export.db".
    if (base.isEmpty())
        return {};
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("ORBELINQORV/");
}

QString GetExportPath()
{
    if (IsInstalledLayout())
        return GetAppDataFolder() + QStringLiteral("export.db");
    return GetProgramFolder() + QStringLiteral("export.db");
}

int SchemaVersionOf(const QString &fileVersion)
{
    const auto p = versionParts(fileVersion);
    return p[0] * 10000 + p[1] * 100 + p[2];
}

int ProgramVersionNumberOf(const QString &fileVersion)
{
    const auto p = versionParts(fileVersion);
    return p[0] * 1000000 + p[1] * 10000 + p[2] * 100 + p[3];
}

int LoginVersionNumberOf(const QString &fileVersion)
{
    const auto p = versionParts(fileVersion);
    return p[0] * 100 + p[1];
}

int SchemaVersion()
{
    return SchemaVersionOf(GetFileVersion());
}
int ProgramVersionNumber()
{
    return ProgramVersionNumberOf(GetFileVersion());
}
int LoginVersionNumber()
{
    return LoginVersionNumberOf(GetFileVersion());
}
