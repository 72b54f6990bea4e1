/*
 * Compiles an expression text into the postfix steps of Expression by recursive descent, then
 * evaluates those steps on a stack of doubles. ExpressionParser walks the text once with a
 * position cursor and has one method per precedence level (sum, then product, then unary, then
 * primary). Each operand is pushed before its operator, so the steps come out in postfix order.
 * Names are stored once in m_names and steps refer to them by index. evaluate asks lookup for each
 * name's value and folds the steps, with NaN carrying NULL.
 */
#include "reports/expression.h"

#include "reports/reporttemplate.h"

#include <cmath>

namespace reports
{

class ExpressionParser
{
public:
    ExpressionParser(const QString &text, Expression &out) : m_text(text), m_out(out) {}

    void run()
    {
        // Parsing starts at sum, the lowest precedence. Afterwards the whole text must be used up:
        // "1 2" stops after "1" and fails at the "2".
        sum();
        skipBlanks();
        if (m_pos < m_text.size())
            fail(QStringLiteral("nečekaný znak"));
    }

private:
    void fail(const QString &what) const
    {
        throw ReportError(
            QStringLiteral("Chybný výraz „%1“ (znak %2): %3.").arg(m_text).arg(m_pos + 1).arg(what));
    }
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void push(Expression::Op op, double number = 0, int name = -1)
    {
        m_out.m_steps.push_back({op, number, name});
    }
    void sum()
    {
        product();
        // The loop makes operators left-associative: "8 - 3 - 2" pushes 8 3 Sub 2 Sub, which gives
        // 3, not 7.
        for (;;) {
            if (take(QLatin1Char('+'))) {
                product();
                push(Expression::Op::Add);
            } else if (take(QLatin1Char('-'))) {
                product();
                push(Expression::Op::Sub);
            } else
                return;
        }
    }
    void product()
    {
        unary();
        for (;;) {
            if (take(QLatin1Char('*'))) {
                unary();
                push(Expression::Op::Mul);
            } else if (take(QLatin1Char('/'))) {
                unary();
                push(Expression::Op::Div);
            } else
                return;
        }
    }
    void unary()
    {
        // Minus is taken here, below product, so it binds tighter than * and /. "--x" gives Name
        // Neg Neg.
        if (take(QLatin1Char('-'))) {
            unary();
            push(Expression::Op::Neg);
            return;
        }
        primary();
    }
    void primary()
    {
        // m_depth counts nested primary calls. Each parenthesis level adds one, so more than 64
        // nested levels fail before the recursion grows further. The decrement at the end runs
        // only on success; a failure throws out of the whole parse.
        if (++m_depth > 64)
            fail(QStringLiteral("příliš mnoho závorek"));
        skipBlanks();
        if (take(QLatin1Char('('))) {
            sum();
            if (!take(QLatin1Char(')')))
                fail(QStringLiteral("chybí „)“"));
        } else if (m_pos < m_text.size() &&
                   (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.'))) {
            const int start = m_pos;
            while (m_pos < m_text.size() &&
                   (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')))
                ++m_pos;
            bool ok = false;
            const double v = m_text.mid(start, m_pos - start).toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("chybné číslo"));
            push(Expression::Op::Number, v);
        } else if (m_pos < m_text.size() &&
                   (m_text.at(m_pos).isLetter() || m_text.at(m_pos) == QLatin1Char('_'))) {
            const int start = m_pos;
            // After the first character a name may also hold digits and dots, so "a.CENA" is a
            // single name.
            while (m_pos < m_text.size() &&
                   (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_') ||
                    m_text.at(m_pos) == QLatin1Char('.')))
                ++m_pos;
            const QString name = m_text.mid(start, m_pos - start);
            int index = -1;
            // Matching ignores case, so "cena" after "CENA" reuses index 0, and m_names keeps the
            // first spelling.
            for (int i = 0; i < m_out.m_names.size(); ++i)
                if (m_out.m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                    index = i;
            if (index < 0) {
                index = int(m_out.m_names.size());
                m_out.m_names << name;
            }
            push(Expression::Op::Name, 0, index);
        } else
            fail(m_pos < m_text.size() ? QStringLiteral("nečekaný znak")
                                       : QStringLiteral("výraz nemá konec"));
        --m_depth;
    }

    const QString &m_text;
    Expression &m_out;
    int m_pos = 0;
    int m_depth = 0;
};

Expression Expression::parse(const QString &text)
{
    Expression e;
    ExpressionParser(text, e).run();
    return e;
}

QStringList Expression::names() const
{
    return m_names;
}

QVariant Expression::evaluate(const std::function<QVariant(int)> &lookup) const
{
    // A lone name skips the numeric stack, so a text or date value is returned unchanged.
    if (m_steps.size() == 1 && m_steps.front().op == Op::Name)
        return lookup(m_steps.front().name);
    // NaN stands for NULL while computing.
    std::vector<double> stack;
    stack.reserve(m_steps.size());
    for (const Step &s : m_steps) {
        switch (s.op) {
        case Op::Number:
            stack.push_back(s.number);
            break;
        case Op::Name: {
            const QVariant v = lookup(s.name);
            bool ok = false;
            const double d = v.isNull() ? 0 : v.toDouble(&ok);
            stack.push_back(ok ? d : std::nan(""));
            break;
        }
        case Op::Neg:
            stack.back() = -stack.back();
            break;
        // b is the right operand (on top); the result overwrites a in place. For "10 / 4" the
        // stack 10 4 becomes 2.5. NaN spreads through every operator, and a zero divisor gives
        // NaN.
        default: {
            const double b = stack.back();
            stack.pop_back();
            double &a = stack.back();
            if (s.op == Op::Add)
                a = a + b;
            else if (s.op == Op::Sub)
                a = a - b;
            else if (s.op == Op::Mul)
                a = a * b;
            else
                a = b == 0 ? std::nan("") : a / b;
        }
        }
    }
    // A successful parse leaves well-formed postfix, so exactly one value remains; an empty text
    // already fails with "výraz nemá konec".
    const double result = stack.back();
    return std::isnan(result) ? QVariant() : QVariant(result);
}

} // namespace reports
