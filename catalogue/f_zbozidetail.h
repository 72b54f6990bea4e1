#pragma once
// The goods detail (`TFZboziDetail`, "Detail položky"): the card of one goods
// item with all its prices, its substitutes and current discounts ("Informace"),
// its picture ("Foto") and the discount actions that involve it ("Rabaty,akce
// detail"). Of the card only the own VAT rate and the own selling price with
// VAT are ever written ("Ulož"); closing the window rolls back what was not
// saved.
//
// The goods list creates one detail with its own goods query as the list to
// step through ("  Předchozí" / "Další   ", Page Up / Page Down) and shows it
// modally: Show(kodZbo, page).

#include <QDialog>
#include <QVariant>

#include <memory>

namespace store
{
class Transaction;
} // namespace store

class Session;
class DatasetModel;
class QueryModel;
class DataGrid;
class FieldBinder;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TFZboziDetail : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 402;
    enum Page { PageInfo = 0, PageFoto = 1, PageRabaty = 2 };

    // list: the goods list's query (stepping moves its current row).
    TFZboziDetail(Session &session, DatasetModel *list, QWidget *parent = nullptr);
    ~TFZboziDetail() override;

    // Loads the goods, makes the page current and shows the window modally.
    int Show(const QVariant &kodZbo, int page);
    // The same without showing (Show runs it first).
    void Prepare(const QVariant &kodZbo, int page);
    // Loads the goods: the card, discounts, actions, substitutes, picture.
    void Load(const QVariant &kodZbo);
    const QVariant &KodZbo() const { return m_kodZbo; }

    // "  Předchozí" / "Další   ": the list's row moves by one, its goods load.
    void Step(int delta);
    // "<-": the selling price with VAT into the own price.
    void CopySellingPrice();
    // "Ulož": stores the card's two own values and commits; false and the
    // error shown when the database refuses.
    bool Save();
    // True when "Ulož" stored something since the window was shown.
    bool Saved() const { return m_saved; }

    void done(int result) override;

    std::unique_ptr<store::Transaction> IBT;
    QueryModel *IBQ_zboziD = nullptr;
    QueryModel *IBQ_zbozi_nahr = nullptr;
    QueryModel *IBQRab = nullptr;
    QueryModel *IBQRabats = nullptr;
    QueryModel *IBQRZ = nullptr; // goods that count for the current action
    QueryModel *IBQRC = nullptr; // goods given by it

    QTabWidget *PageControl = nullptr;
    QLabel *LabelNazev = nullptr, *LabelKod = nullptr, *LabelNazevDopl = nullptr, *LabelVyrobce = nullptr,
           *LabelDruh = nullptr, *LabelCenik = nullptr, *LabelDph = nullptr, *LabelBaleni = nullptr,
           *LabelCena = nullptr, *LabelCenaDph = nullptr, *LabelCenaNakup = nullptr,
           *LabelCenaNakupDph = nullptr, *LabelCenaProdej = nullptr, *LabelCenaProdejDph = nullptr;
    QCheckBox *CheckNaObjednavku = nullptr, *CheckSkladem = nullptr;
    QSpinBox *EditDphActual = nullptr;
    QDoubleSpinBox *EditCenaOwn = nullptr;
    QPushButton *ButtonCopyPrice = nullptr; // "<-"
    DataGrid *DBGridRab = nullptr, *DBGridNahr = nullptr, *DBGridRabats = nullptr, *DBGridRZ = nullptr,
             *DBGridRC = nullptr;
    QLabel *LabelFoto = nullptr; // the picture, or "Obrázek není k dispozici"
    QPushButton *ButtonPrior = nullptr, *ButtonNext = nullptr, *ButtonSave = nullptr, *ButtonClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildModels();
    void BuildUi();
    void LoadActionDetail();
    void LoadPhoto();
    void UpdateButtons();

    Session &m_session;
    DatasetModel *m_list;
    FieldBinder *m_binder = nullptr;
    QVariant m_kodZbo;
    bool m_saved = false;
};
