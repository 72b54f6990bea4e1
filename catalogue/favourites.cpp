/*
 * Exports and imports a user's favourite goods codes as text files with one code per line. Every
 * file name comes from a chooser, which is a QFileDialog unless replaced through
 * SetFavouritesFileChooser. Export reads the codes in its own transaction, proposes a name built
 * from the user's name and writes all lines at once through QSaveFile. Import limits the size,
 * reads the file and parses every line before touching the database, then passes the whole list to
 * store::importFavourites in one transaction. Every outcome except a cancelled dialog ends in a
 * message box.
 */
#include "catalogue/favourites.h"

#include "store/catalogue.h"
#include "store/login.h"
#include "store/transaction.h"
#include "widgets/messages.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace
{
// A favourites file of a few hundred thousand codes stays far below this.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

QString DialogChooser(QWidget *parent, bool save, const QString &proposed)
{
    // Save mode accepts any name and preselects the proposed one, while open mode accepts only an
    // existing file. Cancelling, or selecting nothing, gives an empty string.
    QFileDialog dialog(parent, save ? QStringLiteral("Export oblíbených položek")
                                    : QStringLiteral("Import oblíbených položek"));
    dialog.setNameFilter(QStringLiteral("QORV Favorite files (*.fav *.FAV)"));
    dialog.setDefaultSuffix(QStringLiteral("fav"));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(proposed);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

FavouritesFileChooser &Chooser()
{
    // A function-local static, so a replacement set by SetFavouritesFileChooser stays in place for
    // every later call.
    static FavouritesFileChooser chooser;
    return chooser;
}

QString ChooseFile(QWidget *parent, bool save, const QString &proposed)
{
    // An empty std::function tests false, so the real dialog is used until a replacement is set,
    // and again after an empty one is set.
    return Chooser() ? Chooser()(parent, save, proposed) : DialogChooser(parent, save, proposed);
}

// The user's name as a file name to propose: no folder parts.
QString ProposedName(const QString &userName)
{
    // For example, " a/b " becomes "a_b.fav". An empty name, "." or ".." becomes "oblibene.fav".
    QString name = userName.trimmed();
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("oblibene");
    return name + QStringLiteral(".fav");
}

// The codes of the file's lines; on a line that is no goods code, error says
// which and the result is empty.
QList<qint64> ParseCodes(const QByteArray &content, QString &error)
{
    QList<qint64> codes;
    // For example, "12\r\n345\r\n" splits into "12\r", "345\r" and an empty piece. The empty piece
    // is removed, giving the codes 12 and 345.
    QList<QByteArray> lines = content.split('\n');
    // The line end of the last line leaves one empty piece behind it.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray code = line.trimmed();
        // The ten-digit limit keeps toLongLong from overflowing, and the check against 2147483647
        // then rejects values such as 4000000000. A blank line fails the digit check, so it counts
        // as an error.
        bool digits = !code.isEmpty() && code.size() <= 10;
        for (char c : code)
            digits = digits && c >= '0' && c <= '9';
        const qint64 value = digits ? code.toLongLong() : -1;
        if (!digits || value > 2147483647) {
            // Line numbers count from 1, and at most 40 bytes of the offending line are quoted.
            error = QStringLiteral("řádek %1 („%2“) není kód zboží")
                        .arg(i + 1)
                        .arg(QString::fromLatin1(line.left(40)));
            return {};
        }
        codes.append(value);
    }
    return codes;
}
} // namespace

void SetFavouritesFileChooser(FavouritesFileChooser chooser)
{
    Chooser() = std::move(chooser);
}

bool ExportFavourites(QWidget *parent, fb::Database &db, const TLoginUserInfo &user)
{
    QList<qint64> codes;
    try {
        store::Transaction tr(db);
        codes = store::favouriteCodes(tr, user.LU_ID);
    } catch (const std::exception &e) {
        ShowException(parent, e);
        return false;
    }
    if (codes.isEmpty()) {
        ShowInfo(parent, QStringLiteral("Přihlášený uživatel nemá žádné oblíbené položky."));
        return false;
    }
    const QString file = ChooseFile(parent, true, ProposedName(user.LU_JMENO));
    if (file.isEmpty())
        return false;
    QByteArray content;
    // Every line ends with CR LF, the last one included.
    for (qint64 code : codes)
        content += QByteArray::number(code) + "\r\n";
    const QString fullName = QFileInfo(file).absoluteFilePath();
    QSaveFile out(file);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed write
    // therefore leaves any existing file untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
        ShowError(parent, QStringLiteral("Soubor '%1' nelze zapsat: %2")
                              .arg(QDir::toNativeSeparators(fullName), out.errorString()));
        return false;
    }
    ShowInfo(parent, QStringLiteral("Oblíbené položky byly úspěšně vyexportovány jako '%1'.")
                         .arg(QDir::toNativeSeparators(fullName)));
    return true;
}

bool ImportFavourites(QWidget *parent, fb::Database &db, const TLoginUserInfo &user)
{
    const QString file = ChooseFile(parent, false, QString());
    if (file.isEmpty())
        return false;
    const QString fullName = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowError(parent, QStringLiteral("Soubor '%1' nelze přečíst: %2").arg(fullName, in.errorString()));
        return false;
    }
    // The size is checked before reading, so an oversized file is refused without being loaded.
    if (in.size() > kMaxFileSize) {
        ShowError(parent, QStringLiteral("Soubor '%1' není soubor oblíbených položek: je příliš velký. "
                                         "Nic nebylo naimportováno.")
                              .arg(fullName));
        return false;
    }
    // Reading at most one byte past the limit bounds memory even if the file grows after the size
    // check.
    const QByteArray content = in.read(kMaxFileSize + 1);
    if (in.error() != QFileDevice::NoError) {
        ShowError(parent, QStringLiteral("Soubor '%1' nelze přečíst: %2").arg(fullName, in.errorString()));
        return false;
    }
    QString error;
    const QList<qint64> codes = ParseCodes(content, error);
    // error is filled only on a bad line. An empty file therefore passes with no codes and goes on
    // to the import.
    if (!error.isEmpty()) {
        ShowError(parent,
                  QStringLiteral("Soubor '%1' není soubor oblíbených položek: %2. Nic nebylo naimportováno.")
                      .arg(fullName, error));
        return false;
    }
    try {
        store::Transaction tr(db);
        // All codes reach the database within this one transaction.
        store::importFavourites(tr, user.LU_ID, codes);
    } catch (const std::exception &e) {
        ShowException(parent, e);
        return false;
    }
    ShowInfo(parent, QStringLiteral("Oblíbené položky byly úspěšně naimportovány ze '%1'.").arg(fullName));
    return true;
}
