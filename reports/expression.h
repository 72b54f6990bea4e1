#pragma once
// The arithmetic of report columns: numbers, names (a field of the current row
// or a variable), + - * / and parentheses, as "CENA * prir * (1 + KOD_DPH_ACTUAL / 100)".
// A lone name gives its value as it is (text, date, number); arithmetic gives
// a double, and NULL when any operand is NULL. Division by zero gives NULL.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace reports
{

class Expression
{
public:
    // ReportError with the text and the place of the fault when text is not an expression.
    static Expression parse(const QString &text);

    // The names the expression reads, in order of appearance.
    QStringList names() const;
    // Evaluates with the value of each name from lookup (by the index in names()).
    QVariant evaluate(const std::function<QVariant(int nameIndex)> &lookup) const;

private:
    enum class Op { Number, Name, Add, Sub, Mul, Div, Neg };
    struct Step {
        Op op;
        double number = 0;
        int name = -1;
    };
    std::vector<Step> m_steps; // postfix
    QStringList m_names;
    friend class ExpressionParser;
};

} // namespace reports
