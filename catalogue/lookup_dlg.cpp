/*
 * Builds a picker dialog in which a query model feeds a one-column grid showing POPIS, and a
 * finder edit bound to that same POPIS column searches the grid. Prepare reopens the query with
 * new SQL and caps the search box at the column's size. Position moves to a KOD value, and Key and
 * Text read whichever row is current. The calls go in that order: construct, Prepare, optionally
 * Position, exec, then read.
 */
#include "catalogue/lookup_dlg.h"

#include "models/querymodel.h"
#include "store/transaction.h"
#include "widgets/datagrid.h"
#include "widgets/finderedit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TLookUpDlg::TLookUpDlg(store::Transaction &tr, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LookUpDlg"));
    IBQ = new QueryModel(tr.native(), this);
    IBQ->setObjectName(QStringLiteral("IBQ"));

    DBGrid1 = new DataGrid(QStringLiteral("DBGrid1"), this);
    DBGrid1->setDataModel(IBQ);
    DBGrid1->setColumns({{QStringLiteral("POPIS"), 273, true}});
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    Label1 = new QLabel(QStringLiteral("Rychlé hledání:"), this);
    DBFinderEdit1 = new FinderEdit(this);
    DBFinderEdit1->attach(DBGrid1, QStringLiteral("POPIS"));
    Label1->setBuddy(DBFinderEdit1);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    // Not auto-default, so pressing Enter elsewhere in the dialog does not close it through this
    // button.
    BitBtnOK->setAutoDefault(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label1);
    bottom->addWidget(DBFinderEdit1, 1);
    bottom->addWidget(BitBtnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bottom);
    resize(300, 360);

    connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    // The activated row is already current, so the index is ignored and Key/Text read it.
    connect(DBGrid1, &DataGrid::rowActivated, this, [this](int) { accept(); });
}

TLookUpDlg::~TLookUpDlg() = default;

void TLookUpDlg::Prepare(const QString &sql, const QString &caption)
{
    setWindowTitle(caption);
    // Closed first, so the new SQL replaces the old query rather than altering an open one.
    IBQ->close();
    IBQ->setSql(sql);
    IBQ->open();
    const int size = IBQ->fieldSize(IBQ->fieldIndex(QStringLiteral("POPIS")));
    // With a POPIS size of, say, 60, typing stops at 60 characters. A size of zero or less falls
    // back to 32767.
    DBFinderEdit1->setMaxLength(size > 0 ? size : 32767);
}

void TLookUpDlg::Position(const QVariant &value)
{
    IBQ->locate(QStringLiteral("KOD"), value);
}

QVariant TLookUpDlg::Key() const
{
    // Only Key checks for its column; a query without KOD yields a null key instead of a failed
    // read.
    if (IBQ->isEmpty() || !IBQ->hasField(QStringLiteral("KOD")))
        return QVariant();
    return IBQ->currentValue(QStringLiteral("KOD"));
}

QString TLookUpDlg::Text() const
{
    if (IBQ->isEmpty())
        return QString();
    return IBQ->currentValue(QStringLiteral("POPIS")).toString();
}
