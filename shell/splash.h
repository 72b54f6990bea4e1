#pragma once
// The splash window shown while the program starts.

#include <QWidget>

class QLabel;

class TFSplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TFSplashScreen(QWidget *parent = nullptr);
    ~TFSplashScreen() override;

    QLabel *LabelFirma = nullptr;
    QLabel *LabelInfoText = nullptr;
};

// When the splash window exists: shows the text in its LabelInfoText and lets
// the window repaint at once. Otherwise nothing happens.
void SplashInfo(const QString &Text);
// The splash window that is on screen, or nullptr.
TFSplashScreen *CurrentSplash();
