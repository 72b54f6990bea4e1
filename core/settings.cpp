/*
 * Reads values from the settings file and the per-user settings, and works out the database login.
 * GetDatabaseCredentials takes the user and the password from the environment first. For each one
 * left empty it falls back to the settings file through IniValue, and the password goes through
 * ReadPasswordFile at the path that the file names.
 */
#include "core/settings.h"

#include "core/identity.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QVariant IniValue(const QString &section, const QString &key, const QVariant &def)
{
    const QString ini = GetIniFileName();
    // When the settings file is missing, every key gives def. The file name is resolved and
    // checked again on each call, so a settings file created later is picked up.
    if (!QFileInfo::exists(ini))
        return def;
    QSettings settings(ini, QSettings::IniFormat);
    return settings.value(section + QLatin1Char('/') + key, def);
}

std::unique_ptr<QSettings> UserSettings()
{
    return std::make_unique<QSettings>(QStringLiteral("ORBELIN"), QStringLiteral("DESK"));
}

QString ReadPasswordFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Accepts lines such as PASSWORD=abc or ISC_PASSWORD = "abc" and strips the optional quotes.
    // The first matching line wins, and a file with no such line gives an empty password.
    static const QRegularExpression line(
        QStringLiteral("^\\s*(?:ISC_)?PASSWORD\\s*=\\s*\"?([^\"\\r\\n]*)\"?\\s*$"));
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine());
        const auto m = line.match(text);
        if (m.hasMatch())
            return m.captured(1);
    }
    return {};
}

DatabaseCredentials GetDatabaseCredentials()
{
    DatabaseCredentials c;
    c.user = qEnvironmentVariable("ISC_USER");
    if (c.user.isEmpty())
        c.user =
            IniValue(QStringLiteral("SETUP"), QStringLiteral("DBUser"), QStringLiteral("sysdba")).toString();
    c.password = qEnvironmentVariable("ISC_PASSWORD");
    if (c.password.isEmpty())
        c.password =
            ReadPasswordFile(IniValue(QStringLiteral("SETUP"), QStringLiteral("DBPasswordFile")).toString());
    return c;
}
