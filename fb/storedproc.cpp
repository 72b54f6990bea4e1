/*
 * Wraps a stored procedure in two statements, "execute procedure NAME(:A, ...)" and "select * from
 * NAME(...)", and checks generator names before reading them. declare() runs lazily from every
 * public entry point: it reads the system tables for the procedure type and its input and output
 * parameter names, then prepares the statements. Parameter values live on the select statement for
 * selectable procedures and on the execute statement otherwise, and execute() and open() copy them
 * across. m_selecting records which statement ran last, and field() reads from that one.
 */
#include "fb/storedproc.h"

#include "fb/transaction.h"

#include <QRegularExpression>

namespace fb
{

bool IsPlainIdentifier(const QString &name)
{
    // A leading letter and at most 31 characters in all; only such names are written unquoted into
    // SQL text here.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return re.match(name).hasMatch();
}

namespace
{
// "(:A, :B)" for the inputs, "" without inputs.
QString argList(const QStringList &inputs)
{
    if (inputs.isEmpty())
        return {};
    QStringList names;
    for (const QString &in : inputs)
        names << QLatin1Char(':') + in;
    // Example: inputs {"A", "B"} give "(:A, :B)".
    return QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}
} // namespace

StoredProc::StoredProc(Transaction &tr, const QString &name) : m_exec(tr), m_select(tr)
{
    if (!name.isEmpty())
        setProcName(name);
}

StoredProc::~StoredProc() = default;

void StoredProc::setProcName(const QString &name)
{
    // The upper-cased form is what declare() compares against rdb$procedure_name and writes into
    // the statements.
    const QString upper = name.trimmed().toUpper();
    if (!IsPlainIdentifier(upper))
        throw Error(QStringLiteral("\"%1\" is not a procedure name.").arg(name));
    // The same name keeps the prepared statements and the declaration.
    if (upper == m_name)
        return;
    // A new name drops both statements and forces declare() to read the system tables again on
    // next use.
    m_exec.unprepare();
    m_select.unprepare();
    m_name = upper;
    m_declared = m_selectable = m_selecting = false;
    m_inputs.clear();
    m_outputs.clear();
}

void StoredProc::setTransaction(Transaction &tr)
{
    m_exec.setTransaction(tr);
    m_select.setTransaction(tr);
}

void StoredProc::declare()
{
    if (m_declared)
        return; // after a new attach the statements prepare again by themselves
    if (m_name.isEmpty())
        throw Error(QStringLiteral("No procedure name is set."));
    Transaction &tr = m_exec.transaction();
    Statement proc(
        tr, QStringLiteral("select rdb$procedure_type from rdb$procedures where rdb$procedure_name = :name"));
    proc.param(0).setText(m_name);
    proc.execute();
    if (!proc.fetch())
        throw Error(QStringLiteral("The procedure \"%1\" does not exist.").arg(m_name));
    // rdb$procedure_type 1 marks a selectable procedure, which also gets the select statement
    // prepared.
    m_selectable = proc.field(0).toInt() == 1;
    proc.close();

    Statement params(
        tr, QStringLiteral("select rdb$parameter_name, rdb$parameter_type from rdb$procedure_parameters "
                           "where rdb$procedure_name = :name "
                           "order by rdb$parameter_type, rdb$parameter_number"));
    params.param(0).setText(m_name);
    params.execute();
    m_inputs.clear();
    m_outputs.clear();
    while (params.fetch())
        (params.field(1).toInt() == 0 ? m_inputs : m_outputs) << params.field(0).toString().trimmed();

    const QString args = argList(m_inputs);
    // Parameter names are read from the system tables: plain identifiers in
    // this schema; anything else would not survive ":name" anyway.
    for (const QString &in : m_inputs)
        if (!IsPlainIdentifier(in))
            throw Error(QStringLiteral("The procedure \"%1\" has a parameter \"%2\" this layer cannot name.")
                            .arg(m_name, in));
    // The execute statement is always prepared; the select statement only for selectable
    // procedures.
    m_exec.prepare(QStringLiteral("execute procedure ") + m_name + args);
    if (m_selectable)
        m_select.prepare(QStringLiteral("select * from ") + m_name + args);
    m_declared = true;
}

void StoredProc::prepare()
{
    declare();
}

Param StoredProc::param(QAnyStringView name)
{
    declare();
    // The statement that holds the values depends on whether the procedure is selectable; the
    // other one gets a copy at execute() or open().
    return (m_selectable ? m_select : m_exec).param(name);
}

Param StoredProc::param(int index)
{
    declare();
    return (m_selectable ? m_select : m_exec).param(index);
}

void StoredProc::clearParams()
{
    declare();
    m_exec.clearParams();
    if (m_selectable)
        m_select.clearParams();
}

void StoredProc::execute()
{
    declare();
    if (m_selectable)
        m_exec.copyParamsFrom(m_select);
    // Any open selection is closed, and field() then reads the row the execute statement returns.
    m_select.close();
    m_selecting = false;
    m_exec.execute();
}

void StoredProc::open()
{
    declare();
    // A non-selectable procedure gets its select statement only here, on the first open().
    if (!m_select.isPrepared())
        m_select.prepare(QStringLiteral("select * from ") + m_name + argList(m_inputs));
    if (!m_selectable)
        m_select.copyParamsFrom(m_exec);
    m_selecting = true;
    m_select.execute();
}

bool StoredProc::fetch()
{
    // Returns false until open() has run, and again after any execute().
    return m_selecting ? m_select.fetch() : false;
}

void StoredProc::close()
{
    m_select.close();
    m_exec.close();
}

Statement &StoredProc::active() const
{
    return m_selecting ? m_select : m_exec;
}

Field StoredProc::field(QAnyStringView name) const
{
    return active().field(name);
}
Field StoredProc::field(int index) const
{
    return active().field(index);
}
int StoredProc::fieldIndex(QAnyStringView name) const
{
    return active().fieldIndex(name);
}

Generator::Generator(Transaction &tr, const QString &name) : m_name(name.trimmed().toUpper()), m_st(tr)
{
    if (!IsPlainIdentifier(m_name))
        throw Error(QStringLiteral("\"%1\" is not a generator name.").arg(name));
}

qint64 Generator::next(qint64 step)
{
    // The step is a number written into the text (the server cannot type a
    // parameter there); the statement is prepared again only when it changes.
    m_st.prepare(QStringLiteral("select gen_id(") + m_name + QStringLiteral(", ") + QString::number(step) +
                 QStringLiteral(") from rdb$database"));
    m_st.execute();
    if (!m_st.fetch())
        throw Error(QStringLiteral("The generator \"%1\" gave no value.").arg(m_name));
    const qint64 value = m_st.field(0).toInt64();
    m_st.close();
    return value;
}

qint64 Generator::current()
{
    // Step 0 reads the current value without changing it.
    return next(0);
}

qint64 NextGeneratorValue(Transaction &tr, const QString &name, qint64 step)
{
    // A fresh Generator prepares its statement on every call; keep a Generator for repeated use.
    Generator g(tr, name);
    return g.next(step);
}

} // namespace fb
