#pragma once
// Edits bound to fields of a DatasetModel's current row (the data-aware edits).
//
// The binder fills its widgets from the current row whenever the row, its data
// or the model's state change; typing into a widget puts the model into edit
// state and sets the field (an empty text sets NULL). Bound widgets carry the
// model for the shared dataset commands (DataSetActions).

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class DatasetModel;
class QWidget;
class QLineEdit;
class QCheckBox;
class QSpinBox;
class QDoubleSpinBox;
class QLabel;

class FieldBinder : public QObject
{
    Q_OBJECT
public:
    explicit FieldBinder(DatasetModel *model, QObject *parent = nullptr);

    void bind(QLineEdit *edit, const QString &field, bool readOnly = false);
    // A password that is never shown: the edit starts empty on every row; a
    // typed text is set into the field, an emptied edit sets NULL (keep the old).
    void bindPassword(QLineEdit *edit, const QString &field);
    void bind(QCheckBox *box, const QString &field); // ticked = 1, cleared = 0
    void bind(QSpinBox *box, const QString &field);
    void bind(QDoubleSpinBox *box, const QString &field);
    void bind(QLabel *label, const QString &field); // read-only, display text

    // Model -> widgets.
    void load();

private:
    struct Binding {
        QPointer<QWidget> widget;
        QString field;
        bool readOnly = false;
        std::function<void()> load;
    };
    void add(QWidget *w, const QString &field, bool readOnly, std::function<void()> load);
    bool beginUserChange(); // false while loading or without a current row
    // Sets the field to what the user gave; a refusal is shown.
    void SetOrReport(QWidget *w, const QString &field, const QVariant &v);
    // QSpinBox and QDoubleSpinBox: a null field shows the box's blank value.
    template <typename Box> void bindSpinBox(Box *box, const QString &field);

    DatasetModel *m_model;
    QList<Binding> m_bindings;
    bool m_loading = false;
};
