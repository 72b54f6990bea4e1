#include "catalogue/lookup_dlg.h"

#include "fb/transaction.h"
#include "widgets/datagrid.h"
#include "widgets/querymodel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLookUpDlg::TLookUpDlg(fb::Transaction &tr, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LookUpDlg"));
    IBQ = new QueryModel(tr, this);
    IBQ->setObjectName(QStringLiteral("IBQ"));

    DBGrid1 = new DataGrid(QStringLiteral("DBGrid1"), this);
    DBGrid1->setDataModel(IBQ);
    DBGrid1->setColumns({{QStringLiteral("POPIS"), 273, true}});
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    Label1 = new QLabel(QStringLiteral("Rychlé hledání:"), this);
    DBFinderEdit1 = new QLineEdit(this);
    Label1->setBuddy(DBFinderEdit1);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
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
    connect(DBFinderEdit1, &QLineEdit::textEdited, this, &TLookUpDlg::search);
    connect(DBGrid1, &DataGrid::rowActivated, this, [this](int) { accept(); });
    DBFinderEdit1->installEventFilter(this);
    DBGrid1->keyHook = [this](QKeyEvent *event) {
        const QString text = event->text();
        if (text.isEmpty() || text.at(0) < QLatin1Char(' ') || text.at(0).unicode() == 127)
            return false;
        DBFinderEdit1->setFocus();
        DBFinderEdit1->setText(text);
        search(text);
        return true;
    };
}

TLookUpDlg::~TLookUpDlg() = default;

void TLookUpDlg::Prepare(const QString &sql, const QString &caption)
{
    setWindowTitle(caption);
    IBQ->close();
    IBQ->setSql(sql);
    IBQ->open();
    const int size = IBQ->fieldSize(IBQ->fieldIndex(QStringLiteral("POPIS")));
    DBFinderEdit1->setMaxLength(size > 0 ? size : 32767);
}

void TLookUpDlg::Position(const QVariant &value)
{
    IBQ->locate(QStringLiteral("KOD"), value);
}

QVariant TLookUpDlg::Key() const
{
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

void TLookUpDlg::search(const QString &text)
{
    if (!text.isEmpty())
        IBQ->locatePrefix(QStringLiteral("POPIS"), text);
}

bool TLookUpDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBFinderEdit1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            DBFinderEdit1->selectAll();
            return true;
        case Qt::Key_Escape:
            DBFinderEdit1->clear();
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (plain) {
                DBGrid1->setFocus();
                QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
                QApplication::sendEvent(DBGrid1, &copy);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
