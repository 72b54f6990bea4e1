#pragma once
// A number field (DecimalSpinBox) with a calculator button: the button asks for an arithmetic
// expression (+ - * / and parentheses; "." or "," as the decimal point),
// pre-filled with the current value, and puts its result into the field.
// Bind the field itself (spinBox()) to a dataset field with FieldBinder.

#include <QDoubleSpinBox>
#include <QWidget>

class QToolButton;

// A number field that takes the decimal point in both forms people type: the
// Czech "5,5" and the exchange form "5.5" (either, whatever the locale). It
// shows its value in the locale's form. Blanks are ignored; no thousands
// separators are taken (a comma is always the decimal point).
class DecimalSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit DecimalSpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;

private:
    // The text as the C locale reads it ("5.5"), or "" when it is no number form.
    QString normalised(const QString &text) const;
};

// The value of an arithmetic expression; ok false (and 0) when it is not one
// or divides by zero.
double EvaluateExpression(const QString &text, bool *ok);

class CalcEdit : public QWidget
{
    Q_OBJECT
public:
    explicit CalcEdit(QWidget *parent = nullptr);

    QDoubleSpinBox *spinBox() const { return m_spin; }
    QToolButton *calculatorButton() const { return m_button; }

    // What the button does; false when the user cancels or the expression is wrong.
    bool calculate();

private:
    QDoubleSpinBox *m_spin;
    QToolButton *m_button;
};
