#pragma once
// The condition model of the filter dialog, without widgets: the filter field
// definitions of a set (TCondSet), one condition on such a field (TCondition,
// a value object), the list of conditions (TConditions) with its SQL lines and
// its text for people, and the saved sets of a local user (F_SAVES/F_SAVE).
//
//     store::TConditions c(1, QStringLiteral("AND"));
//     c.Items = store::LoadSavedConditions(tr, store::FindSavedFilter(tr, luId, "DEFAULT", 1), 1);
//     QStringList lines = c.SqlLines();  // "AND (z.cena> 10.5) AND (z.skladem=1)"
//
// TCondition::Sql() is the one place a condition becomes SQL. Its value is held
// typed (a number, a date, an integer key, a text), never as SQL: numbers and
// integer keys are written as numbers ("." whatever the locale), dates as
// 'dd.mm.yyyy', texts as literals with their delimiter doubled (core/sqltext.h).
// A literal never holds "/*", so no value can look like a marker of the
// sections the windows keep in their query texts.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace store
{

class Transaction;

// Operator kinds: N and D numeric operators, L lookup, S string, B logical.
enum class TOpTyp { opNum, opLookUp, opString, opLogic };

// The operators of a kind in index order, and the connectors "AND", "OR".
const QStringList &OperatorTexts(TOpTyp kind);
const QStringList &ConnectorTexts();
// The kind of a type code ("N", "N1", "D", "LI", "LS", "S", "B").
TOpTyp OpTypOf(const QString &ftyp);

// The longest value and value name a saved set holds (F_SAVE.VAL, VAL_NAME);
// longer values are cut when they are set.
constexpr int kMaxValueLength = 250;
// The longest name of a saved set (F_SAVES.NAME).
constexpr int kMaxSetNameLength = 40;
// The user's current filter.
inline QString DefaultSetName()
{
    return QStringLiteral("DEFAULT");
}

// One filter field of a set (F_SET joined with F_SET_SADA).
struct TCondSet {
    int id = 0;
    QString name;
    QString nameFrmt; // "N1": the condition's name, %s = the chosen item's text
    QString field;    // the tested SQL expression ("N1": %s = the chosen item's key)
    QString ftyp;
    QString lookSql; // for the lookup dialog: columns kod, popis
    QString subquery;

    TOpTyp opTyp() const { return OpTypOf(ftyp); }
    bool isNumber() const { return ftyp.startsWith(QLatin1Char('N')); }
    bool isDate() const { return ftyp.startsWith(QLatin1Char('D')); }
    bool isParametrised() const { return ftyp == QLatin1String("N1"); }
};

class TCondition
{
public:
    TCondition() = default;
    // A new condition on the definition: operator index 0, connector AND, no value.
    explicit TCondition(const TCondSet &def);
    // A condition on a parametrised ("N1") definition for the chosen item:
    // the name format with the item's text, the field format with its key
    // (a number as a number, any other key as a quoted text).
    static TCondition Parametrised(const TCondSet &def, const QVariant &key, const QString &text);

    QString Name;
    QString Field; // the tested SQL expression
    QString ValueName;
    QString Ftyp;
    QString LookSql;
    QString Subquery;
    int DefinitionId = 0;

    TOpTyp OpTyp() const { return OpTypOf(Ftyp); }

    // The value: invalid while unassigned. Set through SetValue, which keeps
    // only values that suit the type code: numbers (N; a text in the exchange
    // form or with a decimal comma), dates (D; a QDate or "dd.mm.yyyy"),
    // integer keys (LI), texts (LS, other L, S, cut to kMaxValueLength). An
    // unsuitable value leaves the condition without value and returns false.
    const QVariant &ValueVar() const { return m_value; }
    bool SetValue(const QVariant &value);
    void ClearValue() { m_value = QVariant(); }
    bool HasValue() const { return m_value.isValid(); }
    // The value as text: numbers with ".", dates "dd.mm.yyyy"; "" without value.
    QString ValueStr() const;

    // The operator and connector, as indexes and as texts. The text setters
    // refuse a text outside the list (UserRefusal "Nepřípustná hodnota
    // operátoru!" / "Nepřípustná hodnota logického operátoru!") and keep the
    // previous setting; the index setters take only an index of the list.
    int OperatorIndex() const { return m_op; }
    bool SetOperatorIndex(int index);
    QString Operator() const;
    void SetOperator(const QString &text);
    int AndOrIndex() const { return m_andOr; }
    bool SetAndOrIndex(int index);
    QString AndOr() const;
    void SetAndOr(const QString &text);
    bool IsOr() const { return m_andOr == 1; }
    bool IsNullOperator() const { return Operator().contains(QLatin1String("NULL")); }

    // The condition's SQL ("" when it has none: no value, no NULL operator,
    // not logical).
    QString Sql() const;
    // Whether pruning keeps it and saving stores it: a value, type B or a NULL operator.
    bool IsKept() const;

    bool operator==(const TCondition &other) const;
    bool operator!=(const TCondition &other) const { return !(*this == other); }

private:
    QVariant m_value;
    int m_op = 0;
    int m_andOr = 0;
};

// The SQL lines of conditions: parentheses around runs joined by OR, a new
// line rather than one grown past 249 characters, the leading operator before
// the first line; no lines when no condition has SQL.
QStringList ConditionSqlLines(const QList<TCondition> &conditions, const QString &leadingOperator);
// The text for people: "name operator value" per condition with a value name
// (or logical), each followed by "  " and its connector, the last connector left out.
QStringList ConditionText(const QList<TCondition> &conditions);
// Removes every condition that IsKept() refuses.
void PruneConditions(QList<TCondition> &conditions);

// The conditions of a window with their set number and leading operator.
struct TConditions {
    TConditions(int sada = 1, const QString &leadingOperator = QStringLiteral("AND"))
        : Sada(sada), LeadingOperator(leadingOperator)
    {
    }
    QList<TCondition> Items;
    QList<TCondSet> Sets; // the field definitions of the set
    int Sada;
    QString LeadingOperator;

    QStringList SqlLines() const { return ConditionSqlLines(Items, LeadingOperator); }
    QStringList Text() const { return ConditionText(Items); }
    void Prune() { PruneConditions(Items); }
};

// The date shortcuts of the filter dialog for a date field, relative to today.
enum class DateShortcut { Today, Yesterday, LastWeek, ThisMonth, LastMonth, ThisYear, LastYear };
// Their captions ("Dnes", "Včera", "Poslední týden", "Tento měsíc",
// "Minulý měsíc", "Letos", "Loni").
QString DateShortcutCaption(DateShortcut shortcut);
// "=" the day, or ">=" the first day and "<=" the last day of the period.
QList<TCondition> DateShortcutConditions(const TCondSet &def, DateShortcut shortcut, const QDate &today);
// "Přidej \"mezi\"": ">=" and "<=" without values.
QList<TCondition> BetweenConditions(const TCondSet &def);

// --- The database: field definitions and saved sets -------------------------

struct SavedFilter {
    int id = -1;
    QString name;
};

// The field definitions of a set, by name.
QList<TCondSet> LoadFilterFields(Transaction &tr, int sada);
// The user's saved sets of a set number, by name.
QList<SavedFilter> LoadSavedFilters(Transaction &tr, int sada, int user);
// The id of the user's set of that name, -1 when there is none.
int FindSavedFilter(Transaction &tr, int user, const QString &name, int sada);
// The conditions of a saved set in their stored order (none for id -1 or a
// missing set). A stored value that does not suit its type is dropped (the
// condition stays without value); a condition whose operator is not one of
// its kind is left out.
QList<TCondition> LoadSavedConditions(Transaction &tr, int id, int sada);
// The user's saved set by name: FindSavedFilter + LoadSavedConditions.
QList<TCondition> LoadSavedConditions(Transaction &tr, int user, const QString &name, int sada);

// Stores the kept conditions as the set id (-1: a new set of that name,
// its id from GET_NEW_F_SAVES_ID) in one transaction. Returns the set's id,
// or -1 when the database refused: then everything is rolled back and
// nothing is reported.
int SaveConditions(Transaction &tr, int user, int sada, int id, const QString &name,
                   const QList<TCondition> &conditions);
// Stores into the user's set of that name, replacing it when it exists
// (keeping its id), else creating it. The name is cut to kMaxSetNameLength.
int SaveConditionsAs(Transaction &tr, int user, int sada, const QString &name,
                     const QList<TCondition> &conditions);
// Deletes a saved set (its F_SAVES row; its conditions go with it). The set
// "DEFAULT" is refused (UserRefusal "Nelze zrušit výchozí uložení!"). False
// when the database refused: rolled back, nothing reported.
bool DeleteSavedFilter(Transaction &tr, const SavedFilter &set);

} // namespace store
