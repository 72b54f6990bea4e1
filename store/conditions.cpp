/*
 * Turns filter conditions into SQL and into text for people, and reads and writes field
 * definitions and saved sets. A TCondition holds three things: a typed value that SetValue gets
 * through the parse helpers, an operator index into OperatorTexts for its kind, and a connector
 * index into ConnectorTexts. Sql() builds one parenthesised condition from these, and
 * ConditionSqlLines joins the non-empty ones into lines. Each database function opens a
 * TransactionGuard on tr.native() and commits after its last fetch. The save and delete functions
 * catch fb::Error and return -1 or false, and the guard's rollback undoes their work.
 */
#include "store/conditions.h"

#include "core/error.h"
#include "core/exchangeformat.h"
#include "core/sqltext.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "store/filters.h"
#include "store/transaction.h"

#include <QLocale>

#include <cmath>

namespace store
{
namespace
{
// The longest line ConditionSqlLines grows; a piece that would push a line past it starts a new
// line, but a single piece longer than this still becomes a line of its own, because an empty line
// is never flushed.
const int kLineLimit = 249;

// Returns a null QChar when the code is shorter than i + 1, so a one-letter code like "N" can be
// tested at index 1 without reading past its end.
QChar typeChar(const QString &ftyp, int i)
{
    return ftyp.size() > i ? ftyp.at(i).toUpper() : QChar();
}

// A number as SQL: "." as decimal separator, never locale-dependent. Very
// large or very small numbers in exponent form: the server takes at most 18
// digits of a plain integer literal.
QString numberSql(double value)
{
    const QString plain = ExchangeFloatToText(value);
    // Only a plain text of more than 20 characters is rewritten, in the C locale's exponent form
    // with the fewest digits that still give the same double.
    if (plain.size() <= 20)
        return plain;
    return QLocale::c().toString(value, 'e', QLocale::FloatingPointShortest);
}

// A number typed by a person or stored as text: the exchange form, or a decimal comma.
std::optional<double> parseNumber(const QString &text)
{
    QString t = text.trimmed();
    // The comma becomes a point only when it is the only separator: "12,5" gives "12.5", while
    // "1,234.5" and "1,2,3" are left unchanged for ExchangeTextToFloat.
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    auto v = ExchangeTextToFloat(t);
    // Infinities and NaN are refused here, so numberSql is never asked to write them.
    if (v && !std::isfinite(*v))
        return std::nullopt;
    return v;
}

// Reads whole numbers only, giving nullopt for anything that is not exactly one.
std::optional<qint64> parseInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    // An unsigned 64-bit value goes through its text, so one above the qint64 range fails
    // toLongLong instead of wrapping to a negative key.
    case QMetaType::ULongLong: {
        bool ok = false;
        const qint64 v = value.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Only finite whole doubles no larger than 9e15 are taken, inside the range a double holds
        // integers exactly: 12.0 gives 12, while 12.5 and 1e16 give nullopt.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    default: {
        bool ok = false;
        // Any other type is read as trimmed text, so " 42 " gives 42.
        const qint64 v = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    }
}

// A QDate, or the date part of a QDateTime, is kept when valid; anything else is read as text by
// ExchangeTextToDate.
std::optional<QDate> parseDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? std::optional<QDate>(value.toDate()) : std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().isValid() ? std::optional<QDate>(value.toDateTime().date()) : std::nullopt;
    return ExchangeTextToDate(value.toString());
}

// Numeric types are converted and checked to be finite; texts go through parseNumber, so "12,5"
// gives 12.5.
std::optional<double> parseDouble(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return parseNumber(value.toString());
    }
}

// The first of the month plus one month minus one day: for a first of February in a leap year it
// gives the 29th.
QDate monthEnd(const QDate &first)
{
    return first.addMonths(1).addDays(-1);
}

// Runs one statement without parameters or result rows in the caller's transaction; errors come
// out as the statement's exceptions.
void exec(fb::Transaction &tr, const QString &sql)
{
    fb::Statement st(tr, sql);
    st.execute();
}
} // namespace

// m_op is an index into these lists, and SaveConditions stores it as OP. Reordering a list
// therefore changes the meaning of every saved set and of the fixed indexes 3 ("<=") and 4 (">=")
// used by the date shortcuts. opLogic, and any value outside the switch, reach the logic list
// after it.
const QStringList &OperatorTexts(TOpTyp kind)
{
    static const QStringList num = {QStringLiteral("="),   QStringLiteral("<"),  QStringLiteral(">"),
                                    QStringLiteral("<="),  QStringLiteral(">="), QStringLiteral("!="),
                                    QStringLiteral("NULL")};
    static const QStringList lookUp = {QStringLiteral("="), QStringLiteral("!="), QStringLiteral("NULL")};
    static const QStringList string = {QStringLiteral("="), QStringLiteral("!="),
                                       QStringLiteral("Na začátku"), QStringLiteral("Kdekoliv"),
                                       QStringLiteral("NULL")};
    static const QStringList logic = {QStringLiteral("ANO"), QStringLiteral("NE")};
    switch (kind) {
    case TOpTyp::opNum:
        return num;
    case TOpTyp::opLookUp:
        return lookUp;
    case TOpTyp::opString:
        return string;
    case TOpTyp::opLogic:
        break;
    }
    return logic;
}

// Index 0 is AND and 1 is OR; IsOr tests index 1, and LoadSavedConditions takes a stored AND_OR of
// 1 as OR.
const QStringList &ConnectorTexts()
{
    static const QStringList texts = {QStringLiteral("AND"), QStringLiteral("OR")};
    return texts;
}

TOpTyp OpTypOf(const QString &ftyp)
{
    // Only the first letter decides, upper-cased: "LI" and "LS" are both lookups, and an empty
    // code gives a null character and falls to opNum.
    switch (typeChar(ftyp, 0).unicode()) {
    case 'L':
        return TOpTyp::opLookUp;
    case 'S':
        return TOpTyp::opString;
    case 'B':
        return TOpTyp::opLogic;
    default: // N, D
        return TOpTyp::opNum;
    }
}

// --- TCondition --------------------------------------------------------------

TCondition::TCondition(const TCondSet &def)
    : Name(def.name), Field(def.field), Ftyp(def.ftyp), LookSql(def.lookSql), Subquery(def.subquery),
      DefinitionId(def.id)
{
}

TCondition TCondition::Parametrised(const TCondSet &def, const QVariant &key, const QString &text)
{
    TCondition c(def);
    QString keySql;
    // A key that parses as a number and is not a QString is written as a number: an int 7 gives 7,
    // while the text "7" becomes a quoted literal.
    if (const auto n = parseDouble(key); n && key.typeId() != QMetaType::QString)
        keySql = numberSql(*n);
    else
        keySql = SqlQuoteInSection(key.toString());
    // Every "%s" is replaced, in the name format by the item's text and in the field by the key's
    // SQL.
    c.Name = QString(def.nameFrmt).replace(QStringLiteral("%s"), text);
    c.Field = QString(def.field).replace(QStringLiteral("%s"), keySql);
    return c;
}

bool TCondition::SetValue(const QVariant &value)
{
    // The value is cleared first, so a refused value never leaves the previous one behind.
    m_value = QVariant();
    if (!value.isValid() || value.isNull())
        return false;
    const QChar t0 = typeChar(Ftyp, 0);
    const QChar t1 = typeChar(Ftyp, 1);
    if (t0 == QLatin1Char('N')) {
        if (const auto v = parseDouble(value))
            m_value = *v;
    } else if (t0 == QLatin1Char('D')) {
        if (const auto v = parseDate(value))
            m_value = *v;
    } else if (t0 == QLatin1Char('L') && t1 == QLatin1Char('I')) {
        // Only "LI" reads an integer key; "LS" and other L codes fall to the text branch below.
        if (const auto v = parseInteger(value))
            m_value = *v;
    } else if (t0 == QLatin1Char('B')) {
        // A logical condition keeps no value: its SQL comes from the operator index alone, and
        // IsKept keeps it anyway.
        return false; // the operator ANO/NE decides
    } else {
        m_value = value.toString().left(kMaxValueLength);
    }
    return m_value.isValid();
}

QString TCondition::ValueStr() const
{
    if (!m_value.isValid())
        return QString();
    // The stored type picks the form: a Double from N, a LongLong from LI, a QDate from D, and a
    // text for the rest. SaveConditions stores this text as VAL, and LoadSavedConditions feeds it
    // back through SetValue.
    switch (m_value.typeId()) {
    case QMetaType::Double:
        return numberSql(m_value.toDouble());
    case QMetaType::LongLong:
        return QString::number(m_value.toLongLong());
    case QMetaType::QDate:
        return ExchangeDateToText(m_value.toDate());
    default:
        return m_value.toString();
    }
}

bool TCondition::SetOperatorIndex(int index)
{
    // The bound is the list of the current Ftyp's kind, so Ftyp must be set before this call: a
    // default TCondition has an empty code and allows the seven numeric operators.
    if (index < 0 || index >= OperatorTexts(OpTyp()).size())
        return false;
    m_op = index;
    return true;
}

QString TCondition::Operator() const
{
    const QStringList &ops = OperatorTexts(OpTyp());
    // Gives "" for an index outside the kind's list, as after Ftyp is changed to a kind with fewer
    // operators.
    return m_op >= 0 && m_op < ops.size() ? ops.at(m_op) : QString();
}

void TCondition::SetOperator(const QString &text)
{
    const int i = OperatorTexts(OpTyp()).indexOf(text);
    // A refused text throws before m_op is touched, so the previous operator stays.
    if (i < 0)
        throw UserRefusal(QStringLiteral("Nepřípustná hodnota operátoru!"));
    m_op = i;
}

bool TCondition::SetAndOrIndex(int index)
{
    if (index < 0 || index >= ConnectorTexts().size())
        return false;
    m_andOr = index;
    return true;
}

QString TCondition::AndOr() const
{
    // QStringList::value gives "" for an out-of-range index.
    return ConnectorTexts().value(m_andOr);
}

void TCondition::SetAndOr(const QString &text)
{
    const int i = ConnectorTexts().indexOf(text);
    if (i < 0)
        throw UserRefusal(QStringLiteral("Nepřípustná hodnota logického operátoru!"));
    m_andOr = i;
}

// Trace for Ftyp "N", Field "z.cena", operator ">" and value 10.5: "(z.cena> 10.5)". The operator
// follows the field with no blank between them.
QString TCondition::Sql() const
{
    const QString &F = Field;
    const QString O = Operator();
    QString text;
    if (HasValue()) {
        const QChar t0 = typeChar(Ftyp, 0);
        const QChar t1 = typeChar(Ftyp, 1);
        const QString V = ValueStr();
        const QChar quote = QLatin1Char('\'');
        const QChar dquote = QLatin1Char('"');
        if (t0 == QLatin1Char('D')) {
            text =
                QLatin1Char('(') + F + O + QLatin1Char(' ') + SqlQuoteInSection(V, quote) + QLatin1Char(')');
        } else if (t0 == QLatin1Char('L') && t1 == QLatin1Char('I')) {
            text = QLatin1Char('(') + F + O + QLatin1Char(' ') + V + QLatin1Char(')');
        } else if (t0 == QLatin1Char('L') && t1 == QLatin1Char('S')) {
            text =
                QLatin1Char('(') + F + O + QLatin1Char(' ') + SqlQuoteInSection(V, quote) + QLatin1Char(')');
        } else if (t0 == QLatin1Char('N')) {
            text = QLatin1Char('(') + F + O + QLatin1Char(' ') + V + QLatin1Char(')');
        } else if (t0 == QLatin1Char('S')) {
            // The text is escaped without delimiters because the quotes sit in the fixed parts.
            // With "Kdekoliv" and abc this gives "(Upper(F) LIKE Upper('%abc%') collate pxw_csy)".
            const QString v = SqlEscapeInSection(V, quote);
            const QString upperF = QStringLiteral("(Upper(") + F + QStringLiteral(") ");
            const QString collate = QStringLiteral("') collate pxw_csy)");
            if (O == QStringLiteral("Na začátku"))
                text = upperF + QStringLiteral("LIKE Upper('") + v + QLatin1Char('%') + collate;
            else if (O == QStringLiteral("Kdekoliv"))
                text = upperF + QStringLiteral("LIKE Upper('%") + v + QLatin1Char('%') + collate;
            else
                text = upperF + O + QStringLiteral(" Upper('") + v + collate;
        } else {
            text =
                QLatin1Char('(') + F + O + QLatin1Char(' ') + SqlQuoteInSection(V, dquote) + QLatin1Char(')');
        }
    }
    // A NULL operator replaces whatever was built, even without a value, giving "(F IS NULL)".
    if (O.contains(QLatin1String("NULL")))
        text = QLatin1Char('(') + F + QStringLiteral(" IS ") + O + QLatin1Char(')');
    // A logical condition ignores any value: index 0 (ANO) tests =1 and index 1 (NE) tests =0.
    if (OpTyp() == TOpTyp::opLogic)
        text = QLatin1Char('(') + F + (m_op == 0 ? QStringLiteral("=1)") : QStringLiteral("=0)"));
    // A non-blank Subquery wraps the finished condition at each "%s"; a condition without SQL
    // stays "".
    if (!text.isEmpty() && !Subquery.trimmed().isEmpty())
        text = QString(Subquery).replace(QStringLiteral("%s"), text);
    return text;
}

bool TCondition::IsKept() const
{
    // Type B is kept without a value; this is the same test Prune and SaveConditions use.
    return HasValue() || typeChar(Ftyp, 0) == QLatin1Char('B') || IsNullOperator();
}

bool TCondition::operator==(const TCondition &o) const
{
    // All fields take part, ValueName and the private value, operator and connector included.
    return Name == o.Name && Field == o.Field && ValueName == o.ValueName && Ftyp == o.Ftyp &&
           LookSql == o.LookSql && Subquery == o.Subquery && DefinitionId == o.DefinitionId &&
           m_value == o.m_value && m_op == o.m_op && m_andOr == o.m_andOr;
}

// --- The list ----------------------------------------------------------------

QStringList ConditionSqlLines(const QList<TCondition> &conditions, const QString &leadingOperator)
{
    struct Piece {
        QString sql;
        bool isOr;
    };
    // Only conditions with SQL become pieces, so the parentheses below depend on neighbours that
    // have SQL.
    QList<Piece> pieces;
    for (const TCondition &c : conditions) {
        const QString sql = c.Sql();
        if (!sql.isEmpty())
            pieces.append({sql, c.IsOr()});
    }
    QStringList lines;
    QString line;
    for (int i = 0; i < pieces.size(); ++i) {
        const Piece &c = pieces.at(i);
        const bool first = i == 0;
        const bool last = i == pieces.size() - 1;
        const bool previousOr = !first && pieces.at(i - 1).isOr;
        QString piece = c.sql;
        // A condition's connector joins it to the next one. For A (AND), B (OR), C (AND) the
        // pieces are "A AND ", "(B OR " and "C)", giving "A AND (B OR C)".
        if (c.isOr && (first || !previousOr))
            piece.prepend(QLatin1Char('('));
        // The last condition with SQL closes a run of OR (a condition without
        // SQL after it must not leave the parenthesis open).
        if (c.isOr && last)
            piece.append(QLatin1Char(')'));
        if (!c.isOr && !first && previousOr)
            piece.append(QLatin1Char(')'));
        if (!last)
            piece += QLatin1Char(' ') + ConnectorTexts().at(c.isOr ? 1 : 0) + QLatin1Char(' ');
        // The break comes before a piece, never inside one, so a condition's SQL is never split
        // across lines.
        if (!line.isEmpty() && line.size() + piece.size() > kLineLimit) {
            lines.append(line);
            line.clear();
        }
        line += piece;
    }
    if (!line.isEmpty())
        lines.append(line);
    // The leading operator goes only before the first line: "AND A AND (B OR C)".
    if (!lines.isEmpty())
        lines.first().prepend(leadingOperator + QLatin1Char(' '));
    return lines;
}

QStringList ConditionText(const QList<TCondition> &conditions)
{
    QStringList out;
    for (const TCondition &c : conditions) {
        // A condition without a value name is skipped unless it is logical, since logical ones
        // show their ANO/NE as the operator.
        if (c.ValueName.isEmpty() && c.OpTyp() != TOpTyp::opLogic)
            continue;
        out.append(QStringLiteral("%1 %2 %3").arg(c.Name, c.Operator(), c.ValueName));
        out.append(QStringLiteral("  ") + c.AndOr());
    }
    // Each condition adds two entries, so the removed last entry is always the connector of the
    // last condition shown.
    if (out.size() > 1)
        out.removeLast();
    return out;
}

void PruneConditions(QList<TCondition> &conditions)
{
    conditions.removeIf([](const TCondition &c) { return !c.IsKept(); });
}

QString DateShortcutCaption(DateShortcut shortcut)
{
    switch (shortcut) {
    case DateShortcut::Today:
        return QStringLiteral("Dnes");
    case DateShortcut::Yesterday:
        return QStringLiteral("Včera");
    case DateShortcut::LastWeek:
        return QStringLiteral("Poslední týden");
    case DateShortcut::ThisMonth:
        return QStringLiteral("Tento měsíc");
    case DateShortcut::LastMonth:
        return QStringLiteral("Minulý měsíc");
    case DateShortcut::ThisYear:
        return QStringLiteral("Letos");
    case DateShortcut::LastYear:
        break;
    }
    // LastYear, and any value outside the switch, get "Loni".
    return QStringLiteral("Loni");
}

QList<TCondition> DateShortcutConditions(const TCondSet &def, DateShortcut shortcut, const QDate &today)
{
    // ValueName is set in the exchange form so that ConditionText shows the day. Indexes 3 and 4
    // fit because date codes map to the numeric operator list.
    const auto make = [&def](int op, const QDate &day) {
        TCondition c(def);
        c.SetOperatorIndex(op);
        c.SetValue(day);
        c.ValueName = ExchangeDateToText(day);
        return c;
    };
    const auto range = [&make](const QDate &from, const QDate &to) {
        return QList<TCondition>{make(4, from), make(3, to)}; // ">=", "<="
    };
    const QDate monthStart(today.year(), today.month(), 1);
    switch (shortcut) {
    case DateShortcut::Today:
        return {make(0, today)};
    case DateShortcut::Yesterday:
        return {make(0, today.addDays(-1))};
    case DateShortcut::LastWeek:
        // Both ends are inclusive, so the last week spans eight days: today and the seven before
        // it.
        return range(today.addDays(-7), today);
    case DateShortcut::ThisMonth:
        return range(monthStart, monthEnd(monthStart));
    case DateShortcut::LastMonth:
        // The previous month's first day to the day before this month's first, so its length
        // follows the calendar.
        return range(monthStart.addMonths(-1), monthStart.addDays(-1));
    case DateShortcut::ThisYear:
        return range(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
    case DateShortcut::LastYear:
        break;
    }
    return range(QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31));
}

QList<TCondition> BetweenConditions(const TCondSet &def)
{
    // Both come without values: their Sql() is "" and IsKept() is false until values are set, so
    // Prune would drop them.
    TCondition from(def);
    from.SetOperatorIndex(4);
    TCondition to(def);
    to.SetOperatorIndex(3);
    return {from, to};
}

// --- The database ------------------------------------------------------------

QList<TCondSet> LoadFilterFields(Transaction &tr, int sada)
{
    QList<TCondSet> out;
    fb::TransactionGuard guard(tr.native());
    fb::Statement q(tr.native(), filterFieldsSql().join(QLatin1Char('\n')));
    q.param("sada").setInt(sada);
    q.execute();
    while (q.fetch()) {
        TCondSet s;
        s.id = q.field("ID").toInt();
        s.name = q.field("NAME").toString();
        s.nameFrmt = q.field("NAME_FRMT").toString();
        s.field = q.field("FIELD").toString();
        // Trimmed so that trailing blanks of the stored code do not break comparisons such as
        // isParametrised's == "N1".
        s.ftyp = q.field("FTYP").toString().trimmed();
        s.lookSql = q.field("LOOK_SQL").toString();
        s.subquery = q.field("SUBQUERY").toString();
        out.append(s);
    }
    // The statement is closed before the commit ends its transaction.
    q.close();
    guard.commit();
    return out;
}

QList<SavedFilter> LoadSavedFilters(Transaction &tr, int sada, int user)
{
    QList<SavedFilter> out;
    fb::TransactionGuard guard(tr.native());
    fb::Statement q(tr.native(), savedFiltersSql().join(QLatin1Char('\n')));
    q.param("sada").setInt(sada);
    q.param("kod_uziv").setInt(user);
    q.execute();
    while (q.fetch())
        out.append({q.field("ID").toInt(), q.field("NAME").toString()});
    q.close();
    guard.commit();
    return out;
}

int FindSavedFilter(Transaction &tr, int user, const QString &name, int sada)
{
    int id = -1;
    fb::TransactionGuard guard(tr.native());
    fb::Statement q(tr.native(), savedFilterSql().join(QLatin1Char('\n')));
    q.param("user").setInt(user);
    // The name is cut as SaveConditions cuts it, so a long name finds the set it was stored under;
    // only the first row's ID is taken.
    q.param("name").setText(name.left(kMaxSetNameLength));
    q.param("sada").setInt(sada);
    q.execute();
    if (q.fetch())
        id = q.field("ID").toInt();
    q.close();
    guard.commit();
    return id;
}

QList<TCondition> LoadSavedConditions(Transaction &tr, int id, int sada)
{
    QList<TCondition> out;
    // A missing set (-1 from FindSavedFilter) gives an empty list without touching the database.
    if (id < 0)
        return out;
    fb::TransactionGuard guard(tr.native());
    fb::Statement q(tr.native(), savedConditionsSql().join(QLatin1Char('\n')));
    q.param("id").setInt(id);
    q.param("sada").setInt(sada);
    q.execute();
    while (q.fetch()) {
        TCondition c;
        c.Name = q.field("NAME").toString();
        c.Field = q.field("FIELD_NAME").toString();
        c.ValueName = q.field("VAL_NAME").toString();
        // Ftyp is set before SetOperatorIndex because the accepted range depends on the kind; a
        // stored index outside it skips the whole row.
        c.Ftyp = q.field("FTYP").toString().trimmed();
        c.LookSql = q.field("LOOK_SQL").toString();
        c.Subquery = q.field("SUBQUERY").toString();
        c.DefinitionId = q.field("ID_SET").toInt();
        if (!c.SetOperatorIndex(q.field("OP").toInt()))
            continue;
        c.SetAndOrIndex(q.field("AND_OR").toInt() == 1 ? 1 : 0);
        // A null or empty VAL leaves the condition without a value, as does a text SetValue
        // refuses.
        if (!q.field("VAL").isNull() && !q.field("VAL").toString().isEmpty())
            c.SetValue(q.field("VAL").toString());
        out.append(c);
    }
    q.close();
    guard.commit();
    return out;
}

QList<TCondition> LoadSavedConditions(Transaction &tr, int user, const QString &name, int sada)
{
    // The lookup and the load run as two guarded transactions, one after the other.
    return LoadSavedConditions(tr, FindSavedFilter(tr, user, name, sada), sada);
}

int SaveConditions(Transaction &tr, int user, int sada, int id, const QString &name,
                   const QList<TCondition> &conditions)
{
    try {
        fb::TransactionGuard guard(tr.native());
        // A new set gets its id from the stored procedure and a header row; an existing set has
        // its conditions deleted and written again, so the stored order is the list's order.
        if (id < 0) {
            fb::StoredProc sp(tr.native(), QStringLiteral("GET_NEW_F_SAVES_ID"));
            sp.execute();
            id = sp.field("KOD").toInt();
            exec(tr.native(), insertSavedFilterSql(id, user, name.left(kMaxSetNameLength), sada));
        } else {
            exec(tr.native(), deleteSavedConditionsSql(id));
        }
        for (const TCondition &c : conditions) {
            // The same test as Prune, so unkept conditions are never stored even when the list was
            // not pruned.
            if (!c.IsKept())
                continue;
            SavedCondition s;
            s.definitionId = c.DefinitionId;
            s.value = c.ValueStr();
            s.valueName = c.ValueName.left(kMaxValueLength);
            s.field = c.Field;
            s.name = c.Name;
            s.op = c.OperatorIndex();
            s.andOr = c.AndOrIndex();
            exec(tr.native(), insertSavedConditionSql(id, s));
        }
        guard.commit();
        return id;
    } catch (const fb::Error &) {
        return -1; // rolled back by the guard
    }
}

int SaveConditionsAs(Transaction &tr, int user, int sada, const QString &name,
                     const QList<TCondition> &conditions)
{
    const QString cut = name.left(kMaxSetNameLength);
    int id = -1;
    try {
        // The lookup runs in its own guarded transaction before the save's, using the same cut
        // name the save stores.
        id = FindSavedFilter(tr, user, cut, sada);
    } catch (const fb::Error &) {
        return -1;
    }
    return SaveConditions(tr, user, sada, id, cut, conditions);
}

bool DeleteSavedFilter(Transaction &tr, const SavedFilter &set)
{
    // The default set is refused by name before any database access, by throwing rather than
    // returning false.
    if (set.name == DefaultSetName())
        throw UserRefusal(QStringLiteral("Nelze zrušit výchozí uložení!"));
    try {
        fb::TransactionGuard guard(tr.native());
        exec(tr.native(), deleteSavedFilterSql(set.id));
        guard.commit();
        return true;
    } catch (const fb::Error &) {
        return false;
    }
}

} // namespace store
