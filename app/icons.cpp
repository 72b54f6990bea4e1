// Writes the application icon as PNG files for the desktop's icon theme:
// orbelin-desk-icons FOLDER writes FOLDER/<size>x<size>/apps/orbelin-desk.png.

#include "shell/icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QTextStream>

// Without DISPLAY the platform plugin still needs a QGuiApplication to render the icon. Exit
// codes: 2 for wrong usage, 1 for a size that cannot be written.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: orbelin-desk-icons FOLDER\n";
        return 2;
    }
    const QIcon icon = ApplicationIcon();
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args.at(1)).arg(size);
        const QPixmap pm = icon.pixmap(QSize(size, size));
        // QIcon::pixmap may return a smaller pixmap than requested, so a size mismatch counts as a
        // failure rather than saving a wrongly sized file.
        if (!QDir().mkpath(dir) || pm.size() != QSize(size, size) ||
            !pm.save(dir + QStringLiteral("/orbelin-desk.png"))) {
            err << "orbelin-desk-icons: cannot write the " << size << " px icon into " << dir << '\n';
            return 1;
        }
    }
    return 0;
}
