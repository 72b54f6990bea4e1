/*
 * Builds the start-up splash window and keeps one file-level pointer to the window most recently
 * constructed, so that start-up code can write progress text into it without holding a reference.
 * The constructor lays out a fixed 475×270 picture with two labels, centres the window on the
 * primary screen and registers it. The destructor unregisters it, and SplashInfo updates the text
 * and pumps pending non-input events so that the text appears while start-up work blocks the event
 * loop.
 */
#include "shell/splash.h"

#include "core/identity.h"
#include "shell/icons.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace
{
// A newer splash replaces the pointer. The destructor clears it only while it still points at
// itself, so destroying an older window leaves a newer one registered.
TFSplashScreen *g_splash = nullptr;
}

TFSplashScreen::TFSplashScreen(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FSplashScreen"));
    // The picture fills the whole client area: no background erase needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(475, 270);
    auto *picture = new QLabel(this);
    picture->setPixmap(SplashPicture());
    picture->setGeometry(0, 0, 475, 270);

    LabelFirma = new QLabel(GetCompanyName(), this);
    LabelFirma->setObjectName(QStringLiteral("LabelFirma"));
    LabelFirma->setStyleSheet(QStringLiteral("color: #c8d8f0;"));
    LabelFirma->setGeometry(132, 200, 330, 20);

    LabelInfoText = new QLabel(this);
    LabelInfoText->setObjectName(QStringLiteral("LabelInfoText"));
    LabelInfoText->setStyleSheet(QStringLiteral("color: white;"));
    LabelInfoText->setGeometry(20, 236, 440, 20);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // For a 1920×1080 area at the origin, the centre is (959, 539), so the window moves to
        // (722, 404).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    g_splash = this;
}

TFSplashScreen::~TFSplashScreen()
{
    if (g_splash == this)
        g_splash = nullptr;
}

TFSplashScreen *CurrentSplash()
{
    return g_splash;
}

void SplashInfo(const QString &Text)
{
    if (!g_splash)
        return;
    g_splash->LabelInfoText->setText(Text);
    g_splash->repaint();
    // Paint and timer events run, but clicks and keys stay queued during start-up.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
