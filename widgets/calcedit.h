#pragma once
// A number field with a calculator button: the button asks for an arithmetic
// expression (+ - * / and parentheses; "." or "," as the decimal point),
// pre-filled with the current value, and puts its result into the field.
// Bind the field itself (spinBox()) to a dataset field with FieldBinder.

#include <QWidget>

class QDoubleSpinBox;
class QToolButton;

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
