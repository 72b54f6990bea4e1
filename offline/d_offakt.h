#pragma once
// The offline update dialog (`TDOffAkt`, caption "Offline aktualizace"): the
// catalogue of another copy of the local database, for a workstation that
// cannot reach the supplier's server.
//
//     TDOffAkt dialog(IBDB, UserInfo.RU_ID, mainWindow);
//     dialog.exec();
//     if (dialog.Updated()) RefreshInfoPanel();
//
// The source file is chosen only through the file dialog (the path cannot be
// typed). The source is accepted when its catalogue date (account 1) is later
// than the current database's (any dated source when the current database has
// none); ActionStart is enabled exactly while an accepted source is open. The
// update copies code lists, producers, goods and substitutes in one
// transaction of the current database; a failure rolls all of it back.

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

namespace fb
{
class Database;
} // namespace fb
namespace store
{
class OfflineSource;
} // namespace store

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TDOffAkt : public QDialog
{
    Q_OBJECT
public:
    // Asks for the source file: the chosen path, or "" when cancelled.
    using FileChooser = std::function<QString(QWidget *parent)>;
    // Replaces the file dialog (tests); an empty chooser restores it.
    static void SetFileChooser(FileChooser chooser);

    TDOffAkt(fb::Database &db, int ruId, QWidget *parent = nullptr);
    ~TDOffAkt() override;

    // The file chooser's button: asks for the file and opens it as the source.
    void ChooseSource();
    // `ActionStart`: the update.
    void ActionStartExecute();
    // True once an update has been committed.
    bool Updated() const { return m_updated; }
    bool SourceConnected() const { return m_source != nullptr; }

    QLineEdit *EditSource = nullptr;
    QToolButton *ButtonChoose = nullptr;
    QLabel *LabelSourceDate = nullptr;
    QLabel *LabelCurrentDate = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *ActionStart = nullptr;
    QPushButton *ButtonBack = nullptr;

protected:
    void done(int result) override;

private:
    void openSource(const QString &path);
    void disconnectSource();

    fb::Database &m_db;
    int m_ruId;
    QDateTime m_currentDate;
    QString m_sourceDateText;
    std::unique_ptr<store::OfflineSource> m_source;
    bool m_updated = false;
};
