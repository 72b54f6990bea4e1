#include "widgets/fieldbinder.h"

#include "models/datasetmodel.h"
#include "widgets/datasetactions.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

FieldBinder::FieldBinder(DatasetModel *model, QObject *parent) : QObject(parent), m_model(model)
{
    connect(model, &DatasetModel::currentRowChanged, this, &FieldBinder::load);
    connect(model, &DatasetModel::stateChanged, this, &FieldBinder::load);
    connect(model, &QAbstractItemModel::modelReset, this, &FieldBinder::load);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &tl, const QModelIndex &br) {
                if (m_model->currentRow() >= tl.row() && m_model->currentRow() <= br.row())
                    load();
            });
}

void FieldBinder::add(QWidget *w, const QString &field, bool readOnly, std::function<void()> loader)
{
    DataSetActions::BindWidget(w, m_model);
    m_bindings.append(Binding{w, field, readOnly, std::move(loader)});
    const bool wasLoading = m_loading;
    m_loading = true;
    m_bindings.last().load();
    m_loading = wasLoading;
}

bool FieldBinder::beginUserChange()
{
    return !m_loading && m_model->isOpen() && m_model->currentRow() >= 0;
}

void FieldBinder::load()
{
    if (m_loading)
        return;
    m_loading = true;
    for (const Binding &b : m_bindings)
        if (b.widget)
            b.load();
    m_loading = false;
}

void FieldBinder::SetOrReport(QWidget *w, const QString &field, const QVariant &v)
{
    // The widget already shows the value: the model's change (and its entering
    // edit state, announced while it still holds the old value) must not load
    // the widgets again under the user's cursor.
    m_loading = true;
    try {
        m_model->setValue(field, v);
    } catch (const std::exception &e) {
        m_loading = false;
        ShowException(w, e);
        return;
    }
    // The other widgets follow at once: a calculated field bound beside the
    // edited one (a price with the VAT rate being typed) shows its new value.
    for (const Binding &b : m_bindings)
        if (b.widget && b.widget != w)
            b.load();
    m_loading = false;
}

void FieldBinder::bind(QLineEdit *edit, const QString &field, bool readOnly)
{
    edit->setReadOnly(readOnly);
    add(edit, field, readOnly, [this, edit, field] {
        const int row = m_model->currentRow();
        const QString text = row >= 0 ? m_model->displayText(row, field) : QString();
        if (edit->text() != text) {
            edit->setText(text);
            edit->setCursorPosition(0); // the start of a long text, as a new row shows it
        }
        const int size = m_model->fieldSize(m_model->fieldIndex(field));
        if (size > 0)
            edit->setMaxLength(size);
        edit->setEnabled(row >= 0);
    });
    if (!readOnly)
        connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString &text) {
            if (beginUserChange())
                SetOrReport(edit, field, text.isEmpty() ? QVariant() : QVariant(text));
        });
}

void FieldBinder::bindPassword(QLineEdit *edit, const QString &field)
{
    edit->setEchoMode(QLineEdit::Password);
    add(edit, field, false, [this, edit, field] {
        const int row = m_model->currentRow();
        // The stored value is never shown; what the user typed into the row
        // being edited stays in the edit.
        const QVariant typed = m_model->isEditing() ? m_model->value(row, field) : QVariant();
        const QString text = typed.toString();
        if (edit->text() != text)
            edit->setText(text);
        edit->setEnabled(row >= 0);
    });
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString &text) {
        if (beginUserChange())
            SetOrReport(edit, field, text.isEmpty() ? QVariant() : QVariant(text));
    });
}

void FieldBinder::bind(QCheckBox *box, const QString &field)
{
    add(box, field, false, [this, box, field] {
        const int row = m_model->currentRow();
        box->setChecked(row >= 0 && m_model->value(row, field).toInt() == 1);
        box->setEnabled(row >= 0);
    });
    connect(box, &QCheckBox::clicked, this, [this, box, field](bool checked) {
        if (beginUserChange())
            SetOrReport(box, field, checked ? 1 : 0);
    });
}

namespace
{
// What a spin box shows for a null field.
int BlankValue(const QSpinBox *box)
{
    return box->minimum();
}
double BlankValue(const QDoubleSpinBox *)
{
    return 0.0;
}
} // namespace

template <typename Box> void FieldBinder::bindSpinBox(Box *box, const QString &field)
{
    using Value = decltype(box->value());
    add(box, field, false, [this, box, field] {
        const int row = m_model->currentRow();
        const QVariant v = row >= 0 ? m_model->value(row, field) : QVariant();
        const Value shown = v.isNull() ? BlankValue(box) : qvariant_cast<Value>(v);
        // Setting even the same value rewrites the text: while the user types,
        // the value just typed comes back here and must leave the text alone.
        if (box->value() != shown || box->text().isEmpty())
            box->setValue(shown);
        box->setEnabled(row >= 0);
    });
    connect(box, &Box::valueChanged, this, [this, box, field](Value value) {
        if (beginUserChange())
            SetOrReport(box, field, value);
    });
}

void FieldBinder::bind(QSpinBox *box, const QString &field)
{
    bindSpinBox(box, field);
}

void FieldBinder::bind(QDoubleSpinBox *box, const QString &field)
{
    bindSpinBox(box, field);
}

void FieldBinder::bind(QLabel *label, const QString &field)
{
    add(label, field, true, [this, label, field] {
        const int row = m_model->currentRow();
        label->setText(row >= 0 ? m_model->displayText(row, field) : QString());
    });
}
