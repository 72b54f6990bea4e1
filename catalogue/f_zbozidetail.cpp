/*
 * Shows one goods item in a modal dialog with three tabs, all fed by six query models that share
 * one transaction created in the constructor. BuildModels must run before BuildUi, because the
 * grids and the field binder attach to the models it creates. Load closes every model, passes the
 * goods code to the four models keyed by it and reopens them. It then reloads the two
 * action-detail models for the current discount action, and they reload again whenever the action
 * grid's current row moves. Only the card model is edited: Save posts and commits it, Step and
 * done cancel pending edits, and done also rolls back the transaction.
 */
#include "catalogue/f_zbozidetail.h"

#include "catalogue/f_zbozi.h"

#include "models/querymodel.h"
#include "store/catalogue.h"
#include "store/reports.h"
#include "store/transaction.h"
#include "sync/session.h"
#include "widgets/calcedit.h"
#include "widgets/datagrid.h"
#include "widgets/datasetsetup.h"
#include "widgets/fieldbinder.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{
const QString kNoPicture = QStringLiteral("Obrázek není k dispozici");
const QString kKod = QStringLiteral("KOD_ZBO");

// Shows a whole-number percentage, e.g. a VAT code of 21 becomes "21 %". A null or invalid value
// shows an empty text.
QString PercentText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    return QStringLiteral("%1 %").arg(v.toInt());
}

// Drops the time part and shows only the day as dd.MM.yyyy. A null or invalid value shows nothing.
QString DateText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    return v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
}

QVariant NullOr(const QVariant &v, double result)
{
    return v.isNull() ? QVariant() : QVariant(result);
}

// A read-only value beside its caption.
QLabel *ValueLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    // The value can be selected and copied with the mouse but never edited. The framed panel sets
    // it apart from its caption.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(80);
    return l;
}
} // namespace

TFZboziDetail::TFZboziDetail(Session &session, DatasetModel *list, QWidget *parent)
    : QDialog(parent), m_session(session), m_list(list)
{
    setObjectName(QStringLiteral("FZboziDetail"));
    setWindowTitle(QStringLiteral("Detail položky"));
    setProperty("helpContext", HelpContext);
    setModal(true);
    // The transaction must exist before BuildModels, since every model is created on its native
    // handle. BuildModels must come before BuildUi, whose grids and binder take the models.
    IBT = std::make_unique<store::Transaction>(session.database());
    BuildModels();
    BuildUi();
}

TFZboziDetail::~TFZboziDetail()
{
    // The models go before the transaction they read through; unsaved edits
    // are dropped with it.
    for (QueryModel *m : {IBQRC, IBQRZ, IBQRabats, IBQRab, IBQ_zbozi_nahr, IBQ_zboziD}) {
        if (m)
            m->close();
    }
    // The binder and the grids are tied to the models, so they are deleted before the models
    // themselves. This way no widget is left pointing at a deleted model.
    delete m_binder;
    m_binder = nullptr;
    const QList<DataGrid *> grids = findChildren<DataGrid *>();
    qDeleteAll(grids);
    delete IBQRC;
    delete IBQRZ;
    delete IBQRabats;
    delete IBQRab;
    delete IBQ_zbozi_nahr;
    delete IBQ_zboziD;
}

void TFZboziDetail::BuildModels()
{
    // The unit id feeds the card query's urid parameter. The user's percentage is captured by
    // value into the selling-price fields, so a later change to it is not seen by this dialog.
    const int ruId = m_session.UserInfo.RU_ID;
    const double procento = m_session.UserInfo.PROCENTO;
    // Every model runs on the dialog's single transaction and is a child of the dialog.
    auto make = [this](const QString &name) {
        auto *m = new QueryModel(IBT->native(), this);
        m->setObjectName(name);
        return m;
    };
    IBQ_zboziD = make(QStringLiteral("IBQ_zboziD"));
    SetDataset(*IBQ_zboziD, store::goodsCardDataset());
    IBQ_zboziD->setParam(QStringLiteral("urid"), ruId);
    // The purchase price with VAT uses the catalogue VAT code KOD_DPH. The selling price with VAT
    // below uses the own rate KOD_DPH_ACTUAL, which the user can edit on the card.
    IBQ_zboziD->addCalculatedField(
        QStringLiteral("CENA_NAKUP_DPH"), QString(), [](const QueryModel &m, int row) {
            const QVariant nakup = m.value(row, QStringLiteral("CENA_NAKUP"));
            return NullOr(nakup, store::priceWithVat(nakup.toDouble(),
                                                     m.value(row, QStringLiteral("KOD_DPH")).toDouble()));
        });
    IBQ_zboziD->addCalculatedField(
        QStringLiteral("CENA_PRODEJ"), QString(), [procento](const QueryModel &m, int row) {
            const QVariant cena = m.value(row, QStringLiteral("CENA"));
            return NullOr(cena, store::goodsSellingPrice(cena.toDouble(), procento));
        });
    IBQ_zboziD->addCalculatedField(
        QStringLiteral("CENA_PRODEJ_DPH"), QString(), [procento](const QueryModel &m, int row) {
            const QVariant cena = m.value(row, QStringLiteral("CENA"));
            return NullOr(
                cena, store::goodsSellingPriceVat(cena.toDouble(), procento,
                                                  m.value(row, QStringLiteral("KOD_DPH_ACTUAL")).toDouble()));
        });
    // All six price columns, stored and calculated alike, share the goods price format.
    for (const char *f :
         {"CENA", "CENA_DPH", "CENA_NAKUP", "CENA_NAKUP_DPH", "CENA_PRODEJ", "CENA_PRODEJ_DPH"})
        IBQ_zboziD->setFieldFormat(QString::fromLatin1(f), GoodsPriceText);
    IBQ_zboziD->setFieldFormat(QStringLiteral("KOD_DPH"), PercentText);

    IBQ_zbozi_nahr = make(QStringLiteral("IBQ_zbozi_nahr"));
    IBQ_zbozi_nahr->setSql(store::goodsSubstitutesSql());
    IBQ_zbozi_nahr->setFieldLabel(QStringLiteral("NAZEV"), QStringLiteral("Náhrada"));
    IBQ_zbozi_nahr->setFieldLabel(QStringLiteral("POZNAMKA"), QStringLiteral("Pozn."));

    IBQRab = make(QStringLiteral("IBQRab"));
    IBQRab->setSql(store::goodsDiscountTextsSql());

    IBQRabats = make(QStringLiteral("IBQRabats"));
    IBQRabats->setSql(store::goodsDiscountActionsSql());
    IBQRabats->setKeyField(QStringLiteral("ID"));
    IBQRabats->addCalculatedField(
        QStringLiteral("AKTUAL"), QStringLiteral("Aktualní"), [](const QueryModel &m, int row) {
            const QDate today = QDate::currentDate();
            const QVariant od = m.value(row, QStringLiteral("DATUM_OD"));
            const QVariant d = m.value(row, QStringLiteral("DATUM_DO"));
            if (od.isNull() || d.isNull())
                return QVariant(0);
            return QVariant(od.toDateTime().date() <= today && d.toDateTime().date() >= today ? 1 : 0);
        });
    IBQRabats->setFieldLabel(QStringLiteral("DATUM_OD"), QStringLiteral("Od"));
    IBQRabats->setFieldLabel(QStringLiteral("DATUM_DO"), QStringLiteral("Do"));
    IBQRabats->setFieldLabel(QStringLiteral("POPIS"), QStringLiteral("Popis akce"));
    IBQRabats->setFieldLabel(QStringLiteral("ZA_POCET"), QStringLiteral("Suma pro rabat"));
    IBQRabats->setFieldFormat(QStringLiteral("DATUM_OD"), DateText);
    IBQRabats->setFieldFormat(QStringLiteral("DATUM_DO"), DateText);
    // ZA_POCET is bold on every row. The two date cells are bold and recoloured only on rows whose
    // AKTUAL is 1, so currently valid actions stand out.
    IBQRabats->setCellStyleHook([](const QueryModel &m, int row, int column, bool, CellStyle &s) {
        const QString field = m.fieldName(column);
        if (field == QLatin1String("ZA_POCET"))
            s.bold = true;
        if ((field == QLatin1String("DATUM_OD") || field == QLatin1String("DATUM_DO")) &&
            m.value(row, QStringLiteral("AKTUAL")).toInt() == 1) {
            s.bold = true;
            s.foreground = ColorFromBgr(0x0000FF);
        }
    });

    IBQRZ = make(QStringLiteral("IBQRZ"));
    IBQRZ->setSql(store::discountActionGoodsSql());
    IBQRZ->setFieldLabel(QStringLiteral("NAZEV"), QStringLiteral("Za zboží"));
    IBQRZ->setFieldLabel(QStringLiteral("KOEF"), QStringLiteral("Koeficient"));

    IBQRC = make(QStringLiteral("IBQRC"));
    IBQRC->setSql(store::discountActionGiftsSql());
    IBQRC->setFieldLabel(QStringLiteral("NAZEV"), QStringLiteral("Rabatové zboží"));
    IBQRC->setFieldLabel(QStringLiteral("POCET"), QStringLiteral("Počet"));
    IBQRC->setFieldLabel(QStringLiteral("INFO"), QStringLiteral("Info"));
    // Only INFO cells that hold text get the tooltip background colour. Empty INFO cells keep the
    // normal background.
    IBQRC->setCellStyleHook([](const QueryModel &m, int row, int column, bool, CellStyle &s) {
        if (m.fieldName(column) == QLatin1String("INFO") &&
            !m.value(row, QStringLiteral("INFO")).toString().isEmpty())
            s.background = QToolTip::palette().color(QPalette::ToolTipBase);
    });

    // Moving to another action row reloads the counted and given goods for that action. Load also
    // calls LoadActionDetail directly, right after opening IBQRabats.
    connect(IBQRabats, &QueryModel::currentRowChanged, this, [this] { LoadActionDetail(); });
}

void TFZboziDetail::BuildUi()
{
    PageControl = new QTabWidget(this);

    // --- "Informace" -------------------------------------------------------------
    auto *info = new QWidget;
    LabelNazev = ValueLabel(info);
    QFont bold = LabelNazev->font();
    bold.setBold(true);
    LabelNazev->setFont(bold);
    LabelKod = new QLabel(info);
    LabelKod->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LabelNazevDopl = ValueLabel(info);
    LabelVyrobce = ValueLabel(info);
    LabelDruh = ValueLabel(info);
    LabelCenik = ValueLabel(info);
    LabelDph = ValueLabel(info);
    LabelBaleni = ValueLabel(info);
    LabelCena = ValueLabel(info);
    LabelCenaDph = ValueLabel(info);
    LabelCenaNakup = ValueLabel(info);
    LabelCenaNakupDph = ValueLabel(info);
    LabelCenaProdej = ValueLabel(info);
    LabelCenaProdejDph = ValueLabel(info);
    CheckNaObjednavku = new QCheckBox(QStringLiteral("Na objednávku"), info);
    CheckSkladem = new QCheckBox(QStringLiteral("Skladem"), info);
    // The check boxes only display the card's flags. They ignore the mouse and take no focus, so
    // the user cannot toggle them.
    for (QCheckBox *c : {CheckNaObjednavku, CheckSkladem}) {
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        c->setFocusPolicy(Qt::NoFocus);
    }

    auto *card = new QGridLayout;
    int r = 0;
    // row puts the caption in column 0 and the widget from column 1 across span columns, then
    // advances the shared counter r. The name spans columns 1 to 3, which leaves column 4 of row 0
    // for LabelKod.
    auto row = [&](const QString &caption, QWidget *w, int span = 3) {
        card->addWidget(new QLabel(caption, info), r, 0);
        card->addWidget(w, r, 1, 1, span);
        ++r;
    };
    row(QStringLiteral("Název:"), LabelNazev);
    card->addWidget(LabelKod, 0, 4);
    row(QStringLiteral("Doplňující název:"), LabelNazevDopl);
    row(QStringLiteral("Výrobce:"), LabelVyrobce);
    row(QStringLiteral("Druh:"), LabelDruh);
    row(QStringLiteral("Zařazení v ceníku:"), LabelCenik);
    card->addWidget(new QLabel(QStringLiteral("DPH:"), info), r, 0);
    card->addWidget(LabelDph, r, 1);
    card->addWidget(new QLabel(QStringLiteral("Balení:"), info), r, 2);
    card->addWidget(LabelBaleni, r, 3);
    ++r;
    card->addWidget(CheckNaObjednavku, r, 1);
    card->addWidget(CheckSkladem, r, 3);
    ++r;
    // pair fills one row with a price without VAT in column 1 and the same price with VAT in
    // column 3.
    auto pair = [&](const QString &caption, QLabel *a, QLabel *b) {
        card->addWidget(new QLabel(caption, info), r, 0);
        card->addWidget(a, r, 1);
        card->addWidget(new QLabel(QStringLiteral("s DPH:"), info), r, 2);
        card->addWidget(b, r, 3);
        ++r;
    };
    pair(QStringLiteral("Cena katalog:"), LabelCena, LabelCenaDph);
    pair(QStringLiteral("Cena nakupní:"), LabelCenaNakup, LabelCenaNakupDph);
    pair(QStringLiteral("Cena prodejní:"), LabelCenaProdej, LabelCenaProdejDph);

    auto *editable = new QGroupBox(QStringLiteral("Editovatelné údaje"), info);
    EditDphActual = new QSpinBox(editable);
    EditDphActual->setRange(0, 100);
    EditDphActual->setSuffix(QStringLiteral(" %"));
    EditCenaOwn = new DecimalSpinBox(editable);
    EditCenaOwn->setRange(0, 999999999);
    EditCenaOwn->setDecimals(2);
    ButtonCopyPrice = new QPushButton(QStringLiteral("<-"), editable);
    // With autoDefault off, focusing this button does not make it the dialog's default button.
    ButtonCopyPrice->setAutoDefault(false);
    ButtonCopyPrice->setToolTip(QStringLiteral("Prodejní cena s DPH do vlastní ceny"));
    auto *editLayout = new QGridLayout(editable);
    editLayout->addWidget(new QLabel(QStringLiteral("Vlastní sazba DPH:"), editable), 0, 0);
    editLayout->addWidget(EditDphActual, 0, 1);
    editLayout->addWidget(new QLabel(QStringLiteral("Vlastní prodejní cena s DPH:"), editable), 1, 0);
    editLayout->addWidget(EditCenaOwn, 1, 1);
    editLayout->addWidget(ButtonCopyPrice, 1, 2);
    // The editable group spans all five grid columns below the price rows.
    card->addWidget(editable, r, 0, 1, 5);
    ++r;

    DBGridRab = new DataGrid(QStringLiteral("DBGridRab"), info);
    DBGridRab->setDataModel(IBQRab);
    DBGridRab->setColumns({{QStringLiteral("POZNAMKA"), 300, true}});
    DBGridRab->horizontalHeader()->setStretchLastSection(true);
    DBGridRab->horizontalHeader()->hide(); // one column of texts under the group's caption
    DBGridNahr = new DataGrid(QStringLiteral("DBGridNahr"), info);
    DBGridNahr->setDataModel(IBQ_zbozi_nahr);
    DBGridNahr->setColumns({{QStringLiteral("NAZEV"), 260, true}, {QStringLiteral("POZNAMKA"), 150, true}});
    DBGridNahr->horizontalHeader()->setStretchLastSection(true);
    auto *rabBox = new QGroupBox(QStringLiteral(" Aktuální platné rabaty - jednoduchý přehled"), info);
    (new QVBoxLayout(rabBox))->addWidget(DBGridRab);
    auto *nahrBox = new QGroupBox(QStringLiteral(" Náhrady"), info);
    (new QVBoxLayout(nahrBox))->addWidget(DBGridNahr);

    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->addLayout(card);
    infoLayout->addWidget(rabBox, 1);
    infoLayout->addWidget(nahrBox, 1);
    PageControl->addTab(info, QStringLiteral("Informace"));

    // --- "Foto" ---------------------------------------------------------------------
    auto *foto = new QWidget;
    LabelFoto = new QLabel(foto);
    LabelFoto->setObjectName(QStringLiteral("LabelFoto"));
    LabelFoto->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(foto))->addWidget(LabelFoto);
    PageControl->addTab(foto, QStringLiteral("Foto"));

    // --- "Rabaty,akce detail" ----------------------------------------------------------
    auto *rabaty = new QWidget;
    DBGridRabats = new DataGrid(QStringLiteral("DBGridRabats"), rabaty);
    DBGridRabats->setDataModel(IBQRabats);
    DBGridRabats->setColumns({{QStringLiteral("DATUM_OD"), 85, true},
                              {QStringLiteral("DATUM_DO"), 85, true},
                              {QStringLiteral("POPIS"), 300, true},
                              {QStringLiteral("AKTUAL"), 60, true},
                              {QStringLiteral("ZA_POCET"), 90, true}});
    // AKTUAL is drawn as a check mark instead of as 0 or 1.
    DBGridRabats->setCheckMarkField(QStringLiteral("AKTUAL"));
    DBGridRZ = new DataGrid(QStringLiteral("DBGridRZ"), rabaty);
    DBGridRZ->setDataModel(IBQRZ);
    DBGridRZ->setColumns({{QStringLiteral("NAZEV"), 260, true}, {QStringLiteral("KOEF"), 70, true}});
    DBGridRC = new DataGrid(QStringLiteral("DBGridRC"), rabaty);
    DBGridRC->setDataModel(IBQRC);
    DBGridRC->setColumns({{QStringLiteral("NAZEV"), 260, true},
                          {QStringLiteral("POCET"), 50, true},
                          {QStringLiteral("INFO"), 120, true}});
    auto *below = new QSplitter(Qt::Horizontal, rabaty);
    below->addWidget(DBGridRZ);
    below->addWidget(DBGridRC);
    auto *rabatyLayout = new QVBoxLayout(rabaty);
    rabatyLayout->addWidget(DBGridRabats, 1);
    rabatyLayout->addWidget(below, 1);
    PageControl->addTab(rabaty, QStringLiteral("Rabaty,akce detail"));

    // --- buttons ----------------------------------------------------------------------
    ButtonPrior = new QPushButton(QStringLiteral("  Předchozí"), this);
    ButtonNext = new QPushButton(QStringLiteral("Další   "), this);
    ButtonSave = new QPushButton(QStringLiteral("Ulož"), this);
    ButtonSave->setToolTip(QStringLiteral("Potvrzení změny"));
    ButtonClose = new QPushButton(QStringLiteral("  Zpět"), this);
    // Enter closes the dialog. The other three buttons have autoDefault off, so focusing them
    // never takes over that role.
    ButtonClose->setDefault(true);
    for (QPushButton *b : {ButtonPrior, ButtonNext, ButtonSave})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonPrior);
    buttons->addWidget(ButtonNext);
    buttons->addStretch(1);
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    resize(640, 600);

    // The binder shows the card model's current row in each widget. The two spin boxes for
    // KOD_DPH_ACTUAL and CENA_DPH_OWN are the only bound widgets the user can edit.
    m_binder = new FieldBinder(IBQ_zboziD, this);
    m_binder->bind(LabelNazev, QStringLiteral("NAZEV"));
    m_binder->bind(LabelKod, kKod);
    m_binder->bind(LabelNazevDopl, QStringLiteral("NAZEV_DOPL"));
    m_binder->bind(LabelVyrobce, QStringLiteral("NAZEV_VYR"));
    m_binder->bind(LabelDruh, QStringLiteral("Z_DRUH"));
    m_binder->bind(LabelCenik, QStringLiteral("Z_CENIK"));
    m_binder->bind(LabelDph, QStringLiteral("KOD_DPH"));
    m_binder->bind(LabelBaleni, QStringLiteral("BALENI1"));
    m_binder->bind(LabelCena, QStringLiteral("CENA"));
    m_binder->bind(LabelCenaDph, QStringLiteral("CENA_DPH"));
    m_binder->bind(LabelCenaNakup, QStringLiteral("CENA_NAKUP"));
    m_binder->bind(LabelCenaNakupDph, QStringLiteral("CENA_NAKUP_DPH"));
    m_binder->bind(LabelCenaProdej, QStringLiteral("CENA_PRODEJ"));
    m_binder->bind(LabelCenaProdejDph, QStringLiteral("CENA_PRODEJ_DPH"));
    m_binder->bind(CheckNaObjednavku, QStringLiteral("NA_OBJEDNAVKU"));
    m_binder->bind(CheckSkladem, QStringLiteral("SKLADEM"));
    m_binder->bind(EditDphActual, QStringLiteral("KOD_DPH_ACTUAL"));
    m_binder->bind(EditCenaOwn, QStringLiteral("CENA_DPH_OWN"));

    connect(ButtonPrior, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(ButtonNext, &QPushButton::clicked, this, [this] { Step(1); });
    connect(ButtonSave, &QPushButton::clicked, this, [this] { Save(); });
    // Zpět rejects the dialog, so this way out also passes through done.
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonCopyPrice, &QPushButton::clicked, this, [this] { CopySellingPrice(); });
    // Every edit-state change re-runs UpdateButtons, which enables Ulož only while the card is
    // being edited.
    connect(IBQ_zboziD, &QueryModel::stateChanged, this, [this] { UpdateButtons(); });
}

int TFZboziDetail::Show(const QVariant &kodZbo, int page)
{
    // Prepare runs before exec, so the window opens on the goods already loaded. The return value
    // is exec's result.
    Prepare(kodZbo, page);
    return exec();
}

void TFZboziDetail::Prepare(const QVariant &kodZbo, int page)
{
    // m_saved is reset for each showing, so Saved reports only saves made since this Prepare.
    m_saved = false;
    Load(kodZbo);
    // qBound clamps the page to the three tabs. For example, 5 opens Rabaty (2) and -1 opens
    // Informace (0).
    PageControl->setCurrentIndex(qBound(0, page, 2));
}

void TFZboziDetail::Load(const QVariant &kodZbo)
{
    m_kodZbo = kodZbo;
    // Closing all six models first, the action-detail ones before their master, leaves nothing
    // from the previous goods. IBQRZ and IBQRC are keyed by action id rather than by goods code,
    // so they get no kod_zbo.
    for (QueryModel *m : {IBQRC, IBQRZ, IBQRabats, IBQRab, IBQ_zbozi_nahr, IBQ_zboziD})
        m->close();
    for (QueryModel *m : {IBQ_zboziD, IBQRab, IBQRabats, IBQ_zbozi_nahr})
        m->setParam(QStringLiteral("kod_zbo"), kodZbo);
    // IBQRabats must be open before LoadActionDetail, which reads its current ID. An exception
    // stops the remaining opens, but the picture, title and buttons below are still refreshed.
    try {
        IBQ_zboziD->open();
        IBQRab->open();
        IBQRabats->open();
        LoadActionDetail();
        IBQ_zbozi_nahr->open();
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
    LoadPhoto();
    // With no card row, or an empty NAZEV, the title falls back to the generic one.
    const QString name =
        IBQ_zboziD->isEmpty() ? QString() : IBQ_zboziD->currentValue(QStringLiteral("NAZEV")).toString();
    setWindowTitle(name.isEmpty() ? QStringLiteral("Detail položky") : name);
    UpdateButtons();
}

void TFZboziDetail::LoadActionDetail()
{
    // With no action row the id is a null QVariant. Both models are then closed with that id set
    // and not reopened, which leaves their grids empty.
    const QVariant id = IBQRabats->isEmpty() ? QVariant() : IBQRabats->currentValue(QStringLiteral("ID"));
    try {
        for (QueryModel *m : {IBQRZ, IBQRC}) {
            m->close();
            m->setParam(QStringLiteral("id"), id);
            if (!id.isNull() && id.isValid())
                m->open();
        }
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
}

void TFZboziDetail::LoadPhoto()
{
    QPixmap picture;
    // A missing card, an empty FOTO or bytes that QPixmap cannot decode all leave picture null. In
    // each case the no-picture text is shown instead.
    if (!IBQ_zboziD->isEmpty()) {
        const QByteArray bytes = IBQ_zboziD->currentValue(QStringLiteral("FOTO")).toByteArray();
        if (!bytes.isEmpty())
            picture.loadFromData(bytes);
    }
    if (picture.isNull()) {
        LabelFoto->setPixmap(QPixmap());
        LabelFoto->setText(kNoPicture);
    } else {
        LabelFoto->setText(QString());
        LabelFoto->setPixmap(picture);
    }
}

void TFZboziDetail::UpdateButtons()
{
    const bool card = !IBQ_zboziD->isEmpty();
    // Ulož needs both a card row and a pending edit. Prior and Next depend only on the list being
    // non-empty, not on whether its current row is at either end.
    ButtonSave->setEnabled(card && IBQ_zboziD->isEditing());
    ButtonCopyPrice->setEnabled(card);
    EditDphActual->setEnabled(card);
    EditCenaOwn->setEnabled(card);
    ButtonPrior->setEnabled(m_list && !m_list->isEmpty());
    ButtonNext->setEnabled(m_list && !m_list->isEmpty());
}

void TFZboziDetail::Step(int delta)
{
    if (!m_list || m_list->isEmpty())
        return;
    // A pending edit of the own VAT rate or own price is cancelled, not saved, before moving on.
    if (IBQ_zboziD->isEditing())
        IBQ_zboziD->cancel();
    if (delta < 0)
        m_list->prior();
    else
        m_list->next();
    // The goods loaded are whatever KOD_ZBO the list's current row holds after the move.
    Load(m_list->currentValue(kKod));
}

void TFZboziDetail::CopySellingPrice()
{
    if (IBQ_zboziD->isEmpty())
        return;
    try {
        // This copies the calculated selling price with VAT, which follows the own VAT rate. If
        // CENA is null, the copied value is null too.
        IBQ_zboziD->setValue(QStringLiteral("CENA_DPH_OWN"),
                             IBQ_zboziD->currentValue(QStringLiteral("CENA_PRODEJ_DPH")));
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
}

bool TFZboziDetail::Save()
{
    // With nothing pending there is nothing to store, so true is returned without committing.
    if (!IBQ_zboziD->isEditing())
        return true;
    try {
        IBQ_zboziD->post();
        // commitRetaining keeps the transaction usable, so Load can reopen the models on it right
        // after.
        IBT->commitRetaining();
    } catch (const std::exception &e) {
        ShowException(this, e);
        // On failure m_saved stays unchanged and nothing is reloaded.
        return false;
    }
    m_saved = true;
    // Reloading the same goods shows the stored values and the prices recalculated from them.
    Load(m_kodZbo);
    return true;
}

void TFZboziDetail::done(int result)
{
    // What was not saved is dropped.
    if (IBQ_zboziD->isEditing())
        IBQ_zboziD->cancel();
    // Every model is closed before the rollback. This runs for accept, reject, Zpět and Esc alike.
    for (QueryModel *m : {IBQRC, IBQRZ, IBQRabats, IBQRab, IBQ_zbozi_nahr, IBQ_zboziD})
        m->close();
    // The rollback runs only while the transaction is active. It discards anything Save did not
    // commit.
    if (IBT->isActive())
        IBT->rollback();
    QDialog::done(result);
}

void TFZboziDetail::keyPressEvent(QKeyEvent *event)
{
    // Only Page Up or Page Down, plain or with the keypad modifier, steps through the list. With
    // Ctrl, Shift or Alt, and for every other key, QDialog's handling runs, e.g. Enter pressing
    // the default button.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_PageUp) {
            Step(-1);
            return;
        }
        if (event->key() == Qt::Key_PageDown) {
            Step(1);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
