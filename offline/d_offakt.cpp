/*
 * A modal dialog that updates the catalogue from a chosen source database. The constructor reads
 * the current database's last catalogue update date. ChooseSource gets a path from a replaceable
 * chooser, and openSource opens it as an OfflineSource, shows its catalogue date and enables the
 * start button only when that date is valid and later than the current one. ActionStartExecute
 * runs the update in one transaction with a progress callback, then commits. Each outcome of
 * openSource and ActionStartExecute, and closing the dialog, ends in disconnectSource, which drops
 * the source and disables the start button.
 */
#include "offline/d_offakt.h"

#include "core/exchangeformat.h"
#include "store/offline.h"
#include "store/transaction.h"
#include "store/updatedates.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
const QString kNone = QStringLiteral("není");
const QString kChooseTitle = QStringLiteral("Výběr zdrojové databáze");

QString DialogChooser(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, kChooseTitle, QString(),
                                        QStringLiteral("IB/FB database (*.fbd);;IB/FB database (*.gdb)"),
                                        nullptr, QFileDialog::ReadOnly);
}

// A function-local static holding the replaceable chooser; while it is empty, ChooseSource falls
// back to the file dialog.
TDOffAkt::FileChooser &Chooser()
{
    static TDOffAkt::FileChooser chooser;
    return chooser;
}
} // namespace

void TDOffAkt::SetFileChooser(FileChooser chooser)
{
    Chooser() = std::move(chooser);
}

TDOffAkt::TDOffAkt(fb::Database &db, int ruId, QWidget *parent) : QDialog(parent), m_db(db), m_ruId(ruId)
{
    setObjectName(QStringLiteral("DOffAkt"));
    setWindowTitle(QStringLiteral("Offline aktualizace"));
    setModal(true);

    auto *heading = new QLabel(QStringLiteral("Ofline aktualizace sortimentu ze zdrojové databáze"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);

    EditSource = new QLineEdit(this);
    EditSource->setReadOnly(true); // the path comes from the file dialog only
    EditSource->setFocusPolicy(Qt::NoFocus);
    EditSource->setMinimumWidth(320);
    ButtonChoose = new QToolButton(this);
    ButtonChoose->setText(QStringLiteral("..."));
    ButtonChoose->setToolTip(kChooseTitle);
    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(EditSource, 1);
    sourceRow->addWidget(ButtonChoose);

    LabelSourceDate = new QLabel(kNone, this);
    LabelCurrentDate = new QLabel(kNone, this);
    ProgressBar1 = new QProgressBar(this);
    // A range of 0..1 at value 0 shows an empty bar until the update callback sets the real
    // maximum.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Zdrojová databáze:"), sourceRow);
    form->addRow(QStringLiteral("Datum aktualizace zdrojové databáze:"), LabelSourceDate);
    form->addRow(QStringLiteral("Datum aktualizace aktuální databáze:"), LabelCurrentDate);
    form->addRow(QStringLiteral("Průběh:"), ProgressBar1);

    ActionStart = new QPushButton(QStringLiteral("Spuštění aktualizace"), this);
    ActionStart->setDefault(true);
    // Stays disabled until openSource accepts a source.
    ActionStart->setEnabled(false);
    ButtonBack = new QPushButton(QStringLiteral("Zpět"), this);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ActionStart, QDialogButtonBox::ActionRole);
    buttons->addButton(ButtonBack, QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(ButtonChoose, &QToolButton::clicked, this, &TDOffAkt::ChooseSource);
    connect(ActionStart, &QPushButton::clicked, this, &TDOffAkt::ActionStartExecute);
    connect(ButtonBack, &QPushButton::clicked, this, &QDialog::reject);

    // If reading fails, the error is shown and m_currentDate stays invalid, so openSource accepts
    // any dated source.
    try {
        store::Transaction tr(m_db);
        m_currentDate = store::lastUpdateDateTime(tr, m_ruId, UpdateTopic::Catalogue);
        if (m_currentDate.isValid()) {
            const QTime t = m_currentDate.time();
            // Drops the milliseconds: for example, 10:15:30.500 becomes 10:15:30 before openSource
            // compares dates.
            m_currentDate.setTime(QTime(t.hour(), t.minute(), t.second()));
            LabelCurrentDate->setText(ExchangeDateTimeToText(m_currentDate));
        }
    } catch (const std::exception &e) {
        ShowException(this, e);
    }

    adjustSize();
    // Centres the dialog on the parent's screen, or on the primary screen when there is no parent.
    if (const QScreen *screen = parent ? parent->screen() : QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TDOffAkt::~TDOffAkt() = default;

void TDOffAkt::done(int result)
{
    // done runs for both accept and reject, so the source is released however the dialog closes.
    disconnectSource();
    QDialog::done(result);
}

void TDOffAkt::disconnectSource()
{
    m_source.reset();
    ActionStart->setEnabled(false);
}

void TDOffAkt::ChooseSource()
{
    const QString path = Chooser() ? Chooser()(this) : DialogChooser(this);
    // A cancelled chooser returns an empty path, which keeps the current source and labels.
    if (path.isEmpty())
        return;
    EditSource->setText(path);
    openSource(path);
}

void TDOffAkt::openSource(const QString &path)
{
    // The previous source is dropped first, so a failed or rejected open leaves no source and a
    // disabled start button.
    disconnectSource();
    LabelSourceDate->setText(kNone);
    try {
        m_source = store::OfflineSource::open(path, m_db);
    } catch (const std::exception &e) {
        disconnectSource();
        ShowException(this, e);
        return;
    }
    const QDateTime date = m_source->catalogueDate();
    if (!date.isValid()) {
        disconnectSource();
        ShowInfo(this, QStringLiteral("Zdrojová databáze není aktualizovaná!"));
        return;
    }
    m_sourceDateText = ExchangeDateTimeToText(date);
    LabelSourceDate->setText(m_sourceDateText);
    // A source with the same date as the current database counts as not newer.
    if (m_currentDate.isValid() && date <= m_currentDate) {
        disconnectSource();
        ShowInfo(this, QStringLiteral("Zdrojová databáze je starší než aktualní!"));
        return;
    }
    ActionStart->setEnabled(true);
}

void TDOffAkt::ActionStartExecute()
{
    if (!m_source)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        store::Transaction IBTrAkt(m_db);
        store::TransactionGuard guard(IBTrAkt);
        // Position 0 sets the range; qMax keeps a maximum of 0 from giving an empty range. Events
        // run every 50 positions and at the end, so for a maximum of 120 the bar repaints at 0,
        // 50, 100 and 120 while user input is held back.
        store::runOfflineUpdate(IBTrAkt, *m_source, m_sourceDateText, [this](int position, int maximum) {
            if (position == 0) {
                ProgressBar1->setRange(0, qMax(maximum, 1));
                ProgressBar1->setValue(0);
            } else {
                ProgressBar1->setValue(position);
            }
            if (position % 50 == 0 || position == maximum)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        // Reached only when runOfflineUpdate returns without throwing.
        guard.commit();
        m_updated = true;
        // Dropping the source disables the start button again, so another run needs a new choice.
        disconnectSource();
        // The wait cursor is restored before any message box, on both the success and the failure
        // path.
        QApplication::restoreOverrideCursor();
        ShowInfo(this, QStringLiteral("Offline aktualizace byla úspěšně provedena."));
        return;
    } catch (const std::exception &e) {
        disconnectSource();
        QApplication::restoreOverrideCursor();
        ShowException(this, e);
    }
}
