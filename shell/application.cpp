/*
 * Sets up the QApplication before any window exists: its name, its icon, Qt's Czech translations,
 * and a style that shows password characters as "*". InstallCzechTranslations and UsePasswordStars
 * can each be called more than once, because each first checks whether its work is already done.
 */
#include "shell/application.h"

#include "shell/icons.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <memory>

namespace
{

// The style in use, with one hint changed.
class PasswordStarStyle : public QProxyStyle
{
public:
    explicit PasswordStarStyle(QStyle *base) : QProxyStyle(base) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return QLatin1Char('*').unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

bool InstallCzechTranslations()
{
    // The installed translator is kept for the program's lifetime, so a later call returns true
    // without loading again; a failed load leaves it null, so the next call tries again.
    static QTranslator *qtbase = nullptr;
    if (qtbase)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    qtbase = translator.release();
    QCoreApplication::installTranslator(qtbase);
    return true;
}

void UsePasswordStars()
{
    // The style is already wrapped; returning here keeps proxies from stacking.
    if (dynamic_cast<PasswordStarStyle *>(QApplication::style()))
        return;
    // A fresh style of the same name becomes the proxy's base, and QApplication takes ownership of
    // the proxy.
    QApplication::setStyle(new PasswordStarStyle(QStyleFactory::create(QApplication::style()->name())));
}

void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("orbelin-desk"));
    QApplication::setWindowIcon(ApplicationIcon());
    InstallCzechTranslations();
    UsePasswordStars();
}
