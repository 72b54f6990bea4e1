/*
 * Builds the SQL of the filter dialog: four fixed selects returned as line lists with named
 * parameters, plus insert and delete texts assembled from values, with user text quoted by dq. A
 * saved filter is one F_SAVES row with one F_SAVE row per condition, so its id must exist before
 * conditions that refer to it are inserted, and its conditions are deleted by that id.
 * filterStatements lists every statement under a name, with the assembled texts built from sample
 * values.
 */
#include "store/filters.h"

#include "core/sqltext.h"
#include "store/statements.h"

namespace store
{
namespace
{
const QStringList kFilterFields = {QStringLiteral("SELECT * "),
                                   QStringLiteral("FROM F_SET fs join F_SET_SADA fsd on fsd.id_set=fs.id"),
                                   QStringLiteral("where fsd.sada=:sada"), QStringLiteral("order by NAME")};
const QStringList kSavedFilter = {QStringLiteral("select * "), QStringLiteral("from f_saves"),
                                  QStringLiteral("where kod_uziv = :user and name= :name and sada=:sada")};
const QStringList kSavedConditions = {QStringLiteral("select f.* ,fs.ftyp,fs.look_sql,fs.subquery"),
                                      QStringLiteral("from f_save f join f_set fs on f.id_set=fs.id"),
                                      QStringLiteral("      join f_saves fa on fa.id=f.id_saves"),
                                      QStringLiteral("where f.id_saves = :id and fa.sada=:sada")};
const QStringList kSavedFilters = {QStringLiteral("SELECT * "), QStringLiteral("FROM F_SAVES"),
                                   QStringLiteral("where sada=:sada and kod_uziv=:kod_uziv"),
                                   QStringLiteral("order by NAME")};

// Wraps the text in double quotes through SqlQuote; per the header, inner double quotes are
// doubled, so Můj "nejlepší" becomes "Můj ""nejlepší""".
QString dq(const QString &text)
{
    return SqlQuote(text, QLatin1Char('"'));
}
} // namespace

QStringList filterFieldsSql()
{
    return kFilterFields;
}

QStringList savedFilterSql()
{
    return kSavedFilter;
}

QStringList savedConditionsSql()
{
    return kSavedConditions;
}

QStringList savedFiltersSql()
{
    return kSavedFilters;
}

QString insertSavedFilterSql(int id, int user, const QString &name, int sada)
{
    // The multi-argument arg fills all four markers in one pass, so a percent sign inside a quoted
    // name is not read as a further marker. Numbers go in unquoted through QString::number.
    return QStringLiteral("INSERT INTO F_SAVES (ID,KOD_UZIV,NAME,SADA) VALUES\n(%1,%2,%3,%4)")
        .arg(QString::number(id), QString::number(user), dq(name), QString::number(sada));
}

QString insertSavedConditionSql(int savedId, const SavedCondition &c)
{
    return QStringLiteral(
               "INSERT INTO F_SAVE (ID_SAVES,ID_SET,VAL,VAL_NAME,FIELD_NAME,NAME,OP,AND_OR) VALUES\n"
               "(%1,%2,%3,%4,%5,%6,%7,%8)")
        .arg(QString::number(savedId), QString::number(c.definitionId), dq(c.value), dq(c.valueName),
             dq(c.field), dq(c.name), QString::number(c.op), QString::number(c.andOr));
}

QString deleteSavedFilterSql(int id)
{
    return QStringLiteral("DELETE FROM F_SAVES where id=%1").arg(id);
}

QString deleteSavedConditionsSql(int savedId)
{
    return QStringLiteral("DELETE FROM F_SAVE where id_saves=%1").arg(savedId);
}

// The sample condition carries a value with double quotes and a percent sign, so the listed insert
// shows both the doubling of quotes and the single-pass substitution.
QList<NamedSql> filterStatements()
{
    SavedCondition c;
    c.definitionId = 1;
    c.value = QStringLiteral("Pes \"Rex\" 100%");
    c.valueName = c.value;
    c.field = QStringLiteral("z.nazev");
    c.name = QStringLiteral("Název");
    return {{"filter fields", kFilterFields},
            {"saved filter", kSavedFilter},
            {"saved conditions", kSavedConditions},
            {"saved filters", kSavedFilters},
            {"save filter", {insertSavedFilterSql(77, 1, QStringLiteral("Můj \"nejlepší\""), 1)}},
            {"save condition", {insertSavedConditionSql(1, c)}},
            {"delete filter", {deleteSavedFilterSql(1)}},
            {"delete conditions", {deleteSavedConditionsSql(1)}}};
}

} // namespace store
