/*
 * Evaluates typed arithmetic and feeds the result into a decimal spin box. A recursive-descent
 * Parser walks the text once with a shared position; each grammar level calls the next and reports
 * failure by returning false. EvaluateExpression wraps that into a value plus an ok flag.
 * DecimalSpinBox accepts either ',' or '.' as the decimal point by normalising text to the C
 * locale form before validating or converting it. CalcEdit pairs such a spin box with a '=' button
 * whose calculate() pre-fills a prompt with the current value, evaluates the answer and writes it
 * back.
 */
#include "widgets/calcedit.h"

#include "widgets/messages.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QToolButton>
#include <cmath>

namespace
{

// Recursive descent over: expr = term {(+|-) term}; term = factor {(*|/) factor};
// factor = [+|-] (number | "(" expr ")").
class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) {}

    bool parse(double &result)
    {
        if (!expr(result))
            return false;
        skip();
        // Succeeds only when the whole text was consumed and the value is finite, so leftover text
        // such as "2 3" fails, and so does a product that overflows to infinity.
        return m_pos == m_text.size() && std::isfinite(result);
    }

private:
    void skip()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    bool take(QChar c)
    {
        skip();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool expr(double &v)
    {
        if (!term(v))
            return false;
        for (;;) {
            double r = 0;
            if (take(QLatin1Char('+'))) {
                if (!term(r))
                    return false;
                v += r;
            } else if (take(QLatin1Char('-'))) {
                if (!term(r))
                    return false;
                v -= r;
            } else {
                return true;
            }
        }
    }
    bool term(double &v)
    {
        if (!factor(v))
            return false;
        for (;;) {
            double r = 0;
            if (take(QLatin1Char('*'))) {
                if (!factor(r))
                    return false;
                v *= r;
            } else if (take(QLatin1Char('/'))) {
                // A zero divisor fails the whole expression instead of producing infinity;
                // "1/(2-2)" gives false.
                if (!factor(r) || r == 0)
                    return false;
                v /= r;
            } else {
                return true;
            }
        }
    }
    bool factor(double &v)
    {
        // Unary signs recurse, so "--3" is 3 and "-(2+1)" is -3.
        if (take(QLatin1Char('-'))) {
            if (!factor(v))
                return false;
            v = -v;
            return true;
        }
        if (take(QLatin1Char('+')))
            return factor(v);
        if (take(QLatin1Char('('))) {
            if (!expr(v))
                return false;
            return take(QLatin1Char(')'));
        }
        skip();
        const int start = m_pos;
        while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.') ||
                                         m_text.at(m_pos) == QLatin1Char(',')))
            ++m_pos;
        QString number = m_text.mid(start, m_pos - start);
        // A comma is the decimal point, so "1,5" reads as 1.5 and no group separators are
        // possible.
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        v = QLocale::c().toDouble(number, &ok);
        return ok;
    }

    QString m_text;
    int m_pos = 0;
};

} // namespace

double EvaluateExpression(const QString &text, bool *ok)
{
    double result = 0;
    const bool good = Parser(text).parse(result);
    if (ok)
        *ok = good;
    // Callers get 0 on failure, so the ok flag is the only way to tell a bad expression from a
    // zero result.
    return good ? result : 0;
}

DecimalSpinBox::DecimalSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
}

QString DecimalSpinBox::normalised(const QString &text) const
{
    // Blanks and both no-break spaces are dropped and a comma becomes a point, e.g. "1 234,5"
    // becomes "1234.5".
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0)); // no-break space
    t.remove(QChar(0x202F)); // narrow no-break space (the Czech group separator)
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

QValidator::State DecimalSpinBox::validate(QString &input, int &) const
{
    const QString t = normalised(input);
    int i = 0;
    // One optional leading sign, then digits with at most one point; anything else, including a
    // second point, is Invalid.
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    int digits = 0, fraction = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit()) {
            ++digits;
            if (point)
                ++fraction;
        } else if (t[i] == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return QValidator::Invalid;
        }
    }
    // Too many fraction digits are refused outright: with 2 decimals, "3,141" is Invalid.
    if (fraction > decimals())
        return QValidator::Invalid;
    // A lone sign or point is Intermediate, so the user can keep typing.
    if (digits == 0)
        return QValidator::Intermediate;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return QValidator::Invalid;
    // Out-of-range values stay Intermediate rather than Invalid, so "1" can be typed on the way to
    // "15" when the minimum is 10.
    if (v < minimum() || v > maximum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

double DecimalSpinBox::valueFromText(const QString &text) const
{
    bool ok = false;
    const double v = QLocale::c().toDouble(normalised(text), &ok);
    // Text that still fails to convert yields 0.0.
    return ok ? v : 0.0;
}

CalcEdit::CalcEdit(QWidget *parent) : QWidget(parent)
{
    m_spin = new DecimalSpinBox(this);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("="));
    m_button->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_spin, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_spin);
    connect(m_button, &QToolButton::clicked, this, [this] { calculate(); });
}

bool CalcEdit::calculate()
{
    // The prompt starts from the current value in C locale form with the shortest exact digits,
    // e.g. 5.5 as "5.5".
    QString text = QLocale::c().toString(m_spin->value(), 'f', QLocale::FloatingPointShortest);
    if (!AskText(this, QStringLiteral("Kalkulačka"), QStringLiteral("Výraz:"), text))
        return false;
    bool ok = false;
    const double value = EvaluateExpression(text, &ok);
    if (!ok) {
        ShowError(this, QStringLiteral("Neplatný výraz: %1").arg(text));
        return false;
    }
    // As typed by the user, so that a bound dataset takes the value.
    m_spin->setValue(value);
    return true;
}
