/*
 * A dialog for composing a list of filter conditions. The user picks a field in ListBox1 and adds
 * conditions to StringGrid1, changes their operator and connector through combo-box delegates, and
 * sets values through a button delegate that opens an editor suited to the field type.
 * Conditions.Items is the single source of what is shown: each change edits that list and then
 * calls showConditions, which rebuilds the grid from it. Named condition sets for m_luId and
 * Conditions.Sada are loaded, saved and deleted through the one store::Transaction the dialog
 * holds for its whole life. OK stores the list under the default set name, which
 * DefaultFilterLines reads back as SQL lines.
 */
#include "catalogue/f_filtrdlg.h"

#include "catalogue/f_filtrdlg_dialog.h"
#include "catalogue/lookup_dlg.h"
#include "core/error.h"
#include "core/exchangeformat.h"
#include "store/transaction.h"
#include "widgets/calcedit.h"
#include "widgets/gridtools.h"
#include "widgets/messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using store::TCondition;

namespace
{
// Column indexes of StringGrid1. showConditions fills them, in this order, from a condition's
// name, operator, value name and connector.
enum Column { ColName, ColOperator, ColValue, ColAndOr };

// The operator and connector columns: a pick list of the condition's texts.
class PickListDelegate : public QStyledItemDelegate
{
public:
    // items supplies the choices for a row, and picked receives the chosen text with its row. The
    // delegate never writes to the model, so the cell changes only when the dialog rebuilds the
    // grid.
    PickListDelegate(std::function<QStringList(int)> items, std::function<void(int, const QString &)> picked,
                     QObject *parent)
        : QStyledItemDelegate(parent), m_items(std::move(items)), m_picked(std::move(picked))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *box = new QComboBox(parent);
        // For the operator column, a row outside Conditions.Items gets an empty list, so the combo
        // box opens with no choices.
        box->addItems(m_items(index.row()));
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // findText returns -1 when the cell text is not among the choices, which leaves the combo
        // box with nothing selected.
        box->setCurrentIndex(box->findText(index.data().toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The model argument is ignored on purpose; the chosen text goes to the callback, which
        // changes the condition itself.
        m_picked(index.row(), static_cast<QComboBox *>(editor)->currentText());
    }

private:
    std::function<QStringList(int)> m_items;
    std::function<void(int, const QString &)> m_picked;
};

// The value column: the value name with a button at the cell's right end that
// opens the value editor.
class ValueButtonDelegate : public QStyledItemDelegate
{
public:
    ValueButtonDelegate(std::function<void(int)> clicked, QObject *parent)
        : QStyledItemDelegate(parent), m_clicked(std::move(clicked))
    {
    }
    // The button is square and at most 22 px wide, at the cell's right end. Example: a cell 30 px
    // high whose right() is 299 gives w = 22 and a button covering x 278 to 299.
    static QRect buttonRect(const QRect &cell)
    {
        const int w = qMin(cell.height(), 22);
        return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem rest = option;
        // The text is painted only to the left of the button, so a long value name is cut off
        // there instead of running under it.
        rest.rect.setRight(buttonRect(option.rect).left() - 1);
        QStyledItemDelegate::paint(painter, rest, index);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("…");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QWidget *w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &button, painter, w);
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Only a left-button release inside the button counts. Every other event goes to the base
        // class, so a double-click elsewhere in the cell still reaches cellDoubleClicked.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton &&
                buttonRect(option.rect).contains(me->position().toPoint())) {
                m_clicked(index.row());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<void(int)> m_clicked;
};

QString numberText(double value)
{
    // Gives the shortest digits that round-trip, with the locale's decimal separator. Example: 0.1
    // gives "0.1", not "0.100000".
    return QLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}
} // namespace

// --- The contract ------------------------------------------------------------

QStringList DefaultFilterLines(fb::Database &db, int luId, int sada, const QString &leadingOperator)
{
    // A short-lived transaction used only for this read. It ends when the function returns.
    store::Transaction tr(db);
    // Loads the set saved under the default name for this luId and sada. These are the conditions
    // that StoreDefaultAndClose writes.
    const QList<TCondition> items = store::LoadSavedConditions(tr, luId, store::DefaultSetName(), sada);
    return store::ConditionSqlLines(items, leadingOperator);
}

bool EditDefaultFilter(QWidget *owner, fb::Database &db, int luId, int sada, QStringList &lines,
                       const QString &leadingOperator)
{
    TFiltrDlg dlg(owner, db, luId, leadingOperator, sada);
    dlg.LoadSet(store::DefaultSetName());
    // When the dialog is cancelled, lines keeps whatever the caller passed in.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    lines = dlg.SqlLines();
    return true;
}

// --- The dialog --------------------------------------------------------------

TFiltrDlg::TFiltrDlg(QWidget *owner, fb::Database &db, int luId, const QString &leadingOperator, int sada)
    : QDialog(owner), Conditions(sada, leadingOperator), IBTr(std::make_unique<store::Transaction>(db)),
      m_luId(luId)
{
    setObjectName(QStringLiteral("FiltrDlg"));
    setWindowTitle(QStringLiteral("Definice filtru"));

    // The filter fields.
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    BtnAdd = new QPushButton(QStringLiteral("Přidej"), this);
    BtnAddBetween = new QPushButton(QStringLiteral("Přidej \"mezi\""), this);
    BtnDateDef = new QToolButton(this);
    BtnDateDef->setText(QStringLiteral("Datum def."));
    BtnDateDef->setPopupMode(QToolButton::InstantPopup);
    MenuDateDef = new QMenu(BtnDateDef);
    using store::DateShortcut;
    // Each action passes its own shortcut to AddDateShortcut. The captions come from the store, so
    // the menu always matches what the store understands.
    for (DateShortcut s :
         {DateShortcut::Today, DateShortcut::Yesterday, DateShortcut::LastWeek, DateShortcut::ThisMonth,
          DateShortcut::LastMonth, DateShortcut::ThisYear, DateShortcut::LastYear})
        MenuDateDef->addAction(store::DateShortcutCaption(s), this, [this, s] { AddDateShortcut(s); });
    BtnDateDef->setMenu(MenuDateDef);
    // autoDefault is off so that pressing Enter while one of these buttons has focus does not
    // press it.
    BtnAdd->setAutoDefault(false);
    BtnAddBetween->setAutoDefault(false);

    // The conditions.
    StringGrid1 = new QTableWidget(0, 4, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Pole"), QStringLiteral("Operátor"),
                                            QStringLiteral("Hodnota"), QStringLiteral("->")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The triggers open editors only for cells that showConditions flags as editable, which are
    // the operator and connector cells. The value cell is edited through its button or by a
    // double-click.
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed);
    StringGrid1->setColumnWidth(ColName, 200);
    StringGrid1->setColumnWidth(ColOperator, 90);
    StringGrid1->setColumnWidth(ColValue, 180);
    StringGrid1->setColumnWidth(ColAndOr, 50);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    // Guards the row, because the delegate can ask about any index the view holds.
    const auto operators = [this](int row) {
        return row >= 0 && row < Conditions.Items.size()
                   ? store::OperatorTexts(Conditions.Items.at(row).OpTyp())
                   : QStringList();
    };
    StringGrid1->setItemDelegateForColumn(ColOperator,
                                          new PickListDelegate(
                                              operators,
                                              [this](int row, const QString &text) {
                                                  // Applied once the editor has gone.
                                                  QMetaObject::invokeMethod(
                                                      this, [this, row, text] { SetOperatorText(row, text); },
                                                      Qt::QueuedConnection);
                                              },
                                              this));
    // The connector choices are the same for every row. The pick is applied through a queued call,
    // like the operator column.
    StringGrid1->setItemDelegateForColumn(
        ColAndOr, new PickListDelegate([](int) { return store::ConnectorTexts(); },
                                       [this](int row, const QString &text) {
                                           QMetaObject::invokeMethod(
                                               this, [this, row, text] { SetAndOrText(row, text); },
                                               Qt::QueuedConnection);
                                       },
                                       this));
    StringGrid1->setItemDelegateForColumn(ColValue, new ValueButtonDelegate(
                                                        [this](int row) {
                                                            // Queued so that the modal value editor opens after
                                                            // the mouse event has returned to the view.
                                                            QMetaObject::invokeMethod(
                                                                this, [this, row] { EditValue(row); },
                                                                Qt::QueuedConnection);
                                                        },
                                                        this));
    ActionDelete = new QAction(QStringLiteral("Delete"), this);
    ActionDuplicate = new QAction(QStringLiteral("Duplicate"), this);
    // Both actions act on currentRow(), which is -1 when there is no condition. DeleteCondition
    // and DuplicateCondition ignore -1.
    StringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    StringGrid1->addAction(ActionDelete);
    StringGrid1->addAction(ActionDuplicate);

    // The saved sets.
    LabelSaves = new QLabel(QStringLiteral("Uložené filtry"), this);
    ListBoxSaves = new QListWidget(this);
    ListBoxSaves->setObjectName(QStringLiteral("ListBoxSaves"));
    LabelSaves->setBuddy(ListBoxSaves);
    BtnLoad = new QPushButton(QStringLiteral("Načti"), this);
    BtnSave = new QPushButton(QStringLiteral("Ulož"), this);
    BtnSaveNew = new QPushButton(QStringLiteral("Ulož nový"), this);
    ActionDeleteSave = new QAction(QStringLiteral("Zruš"), this);
    ListBoxSaves->setContextMenuPolicy(Qt::ActionsContextMenu);
    ListBoxSaves->addAction(ActionDeleteSave);

    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnClear = new QPushButton(QStringLiteral("Vymaž vše"), this);
    BtnClipboard = new QPushButton(QStringLiteral("Text do schránky"), this);
    for (QPushButton *b : {BtnLoad, BtnSave, BtnSaveNew, BtnOK, BtnClear, BtnClipboard})
        b->setAutoDefault(false);

    auto *left = new QVBoxLayout;
    left->addWidget(ListBox1, 1);
    left->addWidget(BtnAdd);
    left->addWidget(BtnAddBetween);
    left->addWidget(BtnDateDef);
    auto *right = new QVBoxLayout;
    right->addWidget(LabelSaves);
    right->addWidget(ListBoxSaves, 1);
    right->addWidget(BtnLoad);
    right->addWidget(BtnSave);
    right->addWidget(BtnSaveNew);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addWidget(StringGrid1, 5);
    top->addLayout(right, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(BtnClear);
    bottom->addWidget(BtnClipboard);
    bottom->addStretch(1);
    bottom->addWidget(BtnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    resize(900, 420);

    // Changing the field re-enables only the add commands that suit its type.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { updateCommands(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { AddCondition(); });
    connect(BtnAdd, &QPushButton::clicked, this, &TFiltrDlg::AddCondition);
    connect(BtnAddBetween, &QPushButton::clicked, this, &TFiltrDlg::AddBetween);
    connect(ActionDelete, &QAction::triggered, this, [this] { DeleteCondition(currentRow()); });
    connect(ActionDuplicate, &QAction::triggered, this, [this] { DuplicateCondition(currentRow()); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == ColValue)
            EditValue(row);
    });
    connect(BtnLoad, &QPushButton::clicked, this, &TFiltrDlg::LoadSelected);
    connect(BtnSave, &QPushButton::clicked, this, &TFiltrDlg::SaveSelected);
    connect(BtnSaveNew, &QPushButton::clicked, this, &TFiltrDlg::SaveNew);
    connect(ActionDeleteSave, &QAction::triggered, this, &TFiltrDlg::DeleteSelected);
    connect(BtnOK, &QPushButton::clicked, this, &TFiltrDlg::StoreDefaultAndClose);
    connect(BtnClear, &QPushButton::clicked, this, &TFiltrDlg::ClearAll);
    connect(BtnClipboard, &QPushButton::clicked, this, &TFiltrDlg::CopyText);

    // ListBox1 rows match Conditions.Sets by index. selectedField and SelectField both depend on
    // this.
    Conditions.Sets = store::LoadFilterFields(*IBTr, sada);
    for (const store::TCondSet &s : Conditions.Sets)
        ListBox1->addItem(s.name);
    // The first field is selected so that Add is usable at once whenever any field exists.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    showConditions();
    // showEvent reloads the saved sets again each time the dialog is shown.
    refreshSaved(store::DefaultSetName());
    updateCommands();
}

TFiltrDlg::~TFiltrDlg()
{
    Conditions.Items.clear();
    ListBoxSaves->clear();
}

void TFiltrDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refreshSaved(store::DefaultSetName());
}

void TFiltrDlg::LoadSet(const QString &name)
{
    // Replaces the whole list with the named set and puts the grid on the first row.
    Conditions.Items = store::LoadSavedConditions(*IBTr, m_luId, name, Conditions.Sada);
    showConditions(0);
}

const store::TCondSet *TFiltrDlg::selectedField() const
{
    const int i = ListBox1->currentRow();
    // The list row is used as the index into Sets. The result is nullptr when nothing is selected.
    return i >= 0 && i < Conditions.Sets.size() ? &Conditions.Sets.at(i) : nullptr;
}

bool TFiltrDlg::SelectField(const QString &name)
{
    for (int i = 0; i < Conditions.Sets.size(); ++i)
        if (Conditions.Sets.at(i).name == name) {
            ListBox1->setCurrentRow(i);
            return true;
        }
    return false;
}

int TFiltrDlg::currentRow() const
{
    const int row = StringGrid1->currentRow();
    // Returns -1 when the grid has no current row or when its row is past the end of Items.
    return row >= 0 && row < Conditions.Items.size() ? row : -1;
}

void TFiltrDlg::updateCommands()
{
    const store::TCondSet *def = selectedField();
    BtnAdd->setEnabled(def != nullptr);
    // "Between" applies only to number and date fields, and the date shortcuts only to dates.
    // AddBetween and AddDateShortcut check this again because they can be called directly.
    BtnAddBetween->setEnabled(def && (def->isNumber() || def->isDate()));
    BtnDateDef->setEnabled(def && def->isDate());
}

void TFiltrDlg::showConditions(int current)
{
    // A negative current keeps the row the grid has now.
    if (current < 0)
        current = currentRow();
    // setRowCount drops surplus rows when the list shrinks. Existing items are reused and only
    // missing ones are created.
    StringGrid1->setRowCount(Conditions.Items.size());
    for (int row = 0; row < Conditions.Items.size(); ++row) {
        const TCondition &c = Conditions.Items.at(row);
        const QString texts[] = {c.Name, c.Operator(), c.ValueName, c.AndOr()};
        for (int col = 0; col < 4; ++col) {
            QTableWidgetItem *item = StringGrid1->item(row, col);
            if (!item) {
                item = new QTableWidgetItem;
                StringGrid1->setItem(row, col, item);
            }
            item->setText(texts[col]);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (col == ColOperator || col == ColAndOr)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
        }
    }
    // The current row is clamped into range. Example: deleting the last of 3 rows calls
    // showConditions(2) with 2 items left, so row 1 becomes current. The column is kept, or 0 if
    // there was none. An empty list sets no current cell.
    if (!Conditions.Items.isEmpty())
        StringGrid1->setCurrentCell(qBound(0, current, int(Conditions.Items.size()) - 1),
                                    qMax(0, StringGrid1->currentColumn()));
}

void TFiltrDlg::addConditions(const QList<TCondition> &conditions)
{
    Conditions.Items.append(conditions);
    // The last added row becomes current. For BetweenConditions, which adds several rows, that is
    // the last of them.
    showConditions(Conditions.Items.size() - 1);
}

void TFiltrDlg::AddCondition()
{
    const store::TCondSet *def = selectedField();
    if (!def)
        return;
    // A field without parameters is added directly. Otherwise a lookup dialog chooses the key, and
    // closing it without a valid, non-null key adds nothing.
    if (!def->isParametrised()) {
        addConditions({TCondition(*def)});
        return;
    }
    try {
        TLookUpDlg lookup(*IBTr, this);
        lookup.Prepare(def->lookSql, def->name);
        lookup.exec();
        const QVariant key = lookup.Key();
        if (key.isValid() && !key.isNull())
            addConditions({TCondition::Parametrised(*def, key, lookup.Text())});
    } catch (const AppError &e) {
        // An AppError from the lookup is shown, and the list stays as it was.
        ShowException(this, e);
    }
}

void TFiltrDlg::AddBetween()
{
    const store::TCondSet *def = selectedField();
    if (def && (def->isNumber() || def->isDate()))
        addConditions(store::BetweenConditions(*def));
}

void TFiltrDlg::AddDateShortcut(store::DateShortcut shortcut, const QDate &today)
{
    const store::TCondSet *def = selectedField();
    if (def && def->isDate())
        addConditions(store::DateShortcutConditions(*def, shortcut, today));
}

void TFiltrDlg::EditValue(int row)
{
    if (row < 0 || row >= Conditions.Items.size())
        return;
    TCondition c = Conditions.Items.at(row);
    bool changed = false;
    try {
        // The editor is chosen by the first letter of Ftyp, ignoring case. An empty Ftyp falls to
        // the default branch.
        const QChar type = c.Ftyp.isEmpty() ? QChar() : c.Ftyp.at(0).toUpper();
        switch (type.unicode()) {
        case 'N':
            changed = editNumber(c);
            break;
        case 'D':
            changed = editDate(c);
            break;
        case 'S':
            changed = editString(c);
            break;
        case 'L':
            changed = editLookup(c);
            break;
        default: // B: the operator ANO/NE decides
            break;
        }
    } catch (const AppError &e) {
        ShowException(this, e);
        return;
    }
    // c is a copy, so a cancelled or refused edit leaves the row untouched. The index is checked
    // again before the copy is written back.
    if (changed && row < Conditions.Items.size()) {
        Conditions.Items[row] = c;
        showConditions(row);
    }
}

bool TFiltrDlg::editNumber(TCondition &c)
{
    CalcEdit calc(this);
    calc.hide();
    QDoubleSpinBox *spin = calc.spinBox();
    // The spin box accepts ±1e15 with 6 decimals and starts from the condition's value, or 0 when
    // it has none.
    spin->setRange(-1e15, 1e15);
    spin->setDecimals(6);
    spin->setValue(c.HasValue() ? c.ValueVar().toDouble() : 0.0);
    if (!calc.calculate())
        return false;
    const double value = spin->value();
    // When SetValue refuses the number, false is returned and EditValue discards the copy.
    if (!c.SetValue(value))
        return false;
    c.ValueName = numberText(value);
    return true;
}

bool TFiltrDlg::editDate(TCondition &c)
{
    QDialog picker(this);
    picker.setWindowTitle(QStringLiteral("Vyberte datum"));
    auto *calendar = new QCalendarWidget(&picker);
    calendar->setObjectName(QStringLiteral("Calendar"));
    // With no value yet, the calendar opens on today.
    calendar->setSelectedDate(c.HasValue() ? c.ValueVar().toDate() : QDate::currentDate());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &picker);
    auto *layout = new QVBoxLayout(&picker);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &picker, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &picker, &QDialog::reject);
    // Activating a date, by double-click or Enter, accepts the picker directly.
    connect(calendar, &QCalendarWidget::activated, &picker, &QDialog::accept);
    if (picker.exec() != QDialog::Accepted)
        return false;
    const QDate day = calendar->selectedDate();
    if (!c.SetValue(day))
        return false;
    c.ValueName = ExchangeDateToText(day);
    return true;
}

bool TFiltrDlg::editString(TCondition &c)
{
    QString text = c.ValueStr();
    if (!AskText(this, QStringLiteral("Řetězec"), QStringLiteral("Řetězec:"), text))
        return false;
    if (!c.SetValue(text))
        return false;
    // ValueName is read back from ValueStr after SetValue, so the cell shows the stored form
    // rather than the raw typed text.
    c.ValueName = c.ValueStr();
    return true;
}

bool TFiltrDlg::editLookup(TCondition &c)
{
    TLookUpDlg lookup(*IBTr, this);
    lookup.Prepare(c.LookSql, c.Name);
    // The lookup opens positioned on the current value, when there is one.
    if (c.HasValue())
        lookup.Position(c.ValueVar());
    lookup.exec();
    // The current row is taken however the dialog was closed.
    const QVariant key = lookup.Key();
    if (!key.isValid() || key.isNull() || !c.SetValue(key))
        return false;
    // The shown text is clipped to kMaxValueLength.
    c.ValueName = lookup.Text().left(store::kMaxValueLength);
    return true;
}

void TFiltrDlg::DeleteCondition(int row)
{
    if (row < 0 || row >= Conditions.Items.size())
        return;
    Conditions.Items.removeAt(row);
    // Passing the same row keeps the cursor in place; the clamp in showConditions moves it up when
    // the last row was deleted.
    showConditions(row);
}

void TFiltrDlg::DuplicateCondition(int row)
{
    if (row < 0 || row >= Conditions.Items.size())
        return;
    // The copy is inserted before the original, so the two rows are equal and the current row
    // stays at the same index.
    Conditions.Items.insert(row, Conditions.Items.at(row));
    showConditions(row);
}

void TFiltrDlg::SetOperatorText(int row, const QString &text)
{
    if (row < 0 || row >= Conditions.Items.size())
        return;
    try {
        // SetOperator can throw UserRefusal, which is shown. The grid is rebuilt either way, so
        // the cell shows the operator the condition really holds, even after a refused pick.
        Conditions.Items[row].SetOperator(text);
    } catch (const UserRefusal &e) {
        ShowException(this, e);
    }
    showConditions(row);
}

void TFiltrDlg::SetAndOrText(int row, const QString &text)
{
    if (row < 0 || row >= Conditions.Items.size())
        return;
    try {
        // Handled like SetOperatorText: a refused connector is shown, and the redraw puts the
        // condition's own connector back in the cell.
        Conditions.Items[row].SetAndOr(text);
    } catch (const UserRefusal &e) {
        ShowException(this, e);
    }
    showConditions(row);
}

void TFiltrDlg::ClearAll()
{
    Conditions.Items.clear();
    showConditions();
}

void TFiltrDlg::CopyText()
{
    // The condition texts are joined with CRLF before being put on the clipboard.
    CopyTextToClipboard(Conditions.Text().join(QStringLiteral("\r\n")));
}

void TFiltrDlg::refreshSaved(const QString &select)
{
    try {
        // On failure the list is left empty, so SelectSaved finds nothing to select.
        m_saved = store::LoadSavedFilters(*IBTr, Conditions.Sada, m_luId);
    } catch (const AppError &e) {
        m_saved.clear();
        ShowException(this, e);
    }
    ListBoxSaves->clear();
    for (const store::SavedFilter &s : m_saved)
        ListBoxSaves->addItem(s.name);
    // The selection is restored by name. If the name is not in the list, no saved set is selected.
    SelectSaved(select);
}

bool TFiltrDlg::SelectSaved(const QString &name)
{
    for (int i = 0; i < m_saved.size(); ++i)
        if (m_saved.at(i).name == name) {
            ListBoxSaves->setCurrentRow(i);
            return true;
        }
    return false;
}

void TFiltrDlg::LoadSelected()
{
    const int i = ListBoxSaves->currentRow();
    if (i < 0 || i >= m_saved.size())
        return;
    try {
        // Loads by the id of the selected saved set. When this throws, Items keeps its previous
        // contents and is redrawn.
        Conditions.Items = store::LoadSavedConditions(*IBTr, m_saved.at(i).id, Conditions.Sada);
    } catch (const AppError &e) {
        ShowException(this, e);
    }
    showConditions(0);
}

void TFiltrDlg::SaveSelected()
{
    const int i = ListBoxSaves->currentRow();
    if (i < 0 || i >= m_saved.size())
        return;
    // Prune runs and the grid is redrawn before saving, so the grid shows exactly the list that
    // gets stored.
    Conditions.Prune();
    showConditions();
    store::SaveConditions(*IBTr, m_luId, Conditions.Sada, m_saved.at(i).id, m_saved.at(i).name,
                          Conditions.Items);
}

void TFiltrDlg::SaveNew()
{
    QString name;
    if (!AskText(this, QStringLiteral("Uložení nového filtru"), QStringLiteral("Zadejte název:"), name))
        return;
    // The name is clipped to kMaxSetNameLength before the blank check, so a name of spaces only is
    // rejected. refreshSaved(name) then selects the new set.
    name = name.left(store::kMaxSetNameLength);
    if (name.trimmed().isEmpty())
        return;
    Conditions.Prune();
    showConditions();
    store::SaveConditionsAs(*IBTr, m_luId, Conditions.Sada, name, Conditions.Items);
    refreshSaved(name);
}

void TFiltrDlg::DeleteSelected()
{
    const int i = ListBoxSaves->currentRow();
    if (i < 0 || i >= m_saved.size())
        return;
    try {
        // When the store refuses, the refusal is shown and the list is not reloaded. After a
        // deletion, the selection moves to the default set if it exists.
        store::DeleteSavedFilter(*IBTr, m_saved.at(i));
    } catch (const UserRefusal &e) {
        ShowException(this, e);
        return;
    }
    refreshSaved(store::DefaultSetName());
}

void TFiltrDlg::StoreDefaultAndClose()
{
    Conditions.Prune();
    showConditions();
    // The set saved under the default name is the one DefaultFilterLines and EditDefaultFilter's
    // next LoadSet read.
    store::SaveConditionsAs(*IBTr, m_luId, Conditions.Sada, store::DefaultSetName(), Conditions.Items);
    accept();
}
