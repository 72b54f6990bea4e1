#pragma once
// Stored procedures called by name (`IBStoredProc`, `IBSP_...`) and generators.
//
// The input and output parameters are taken from the database's own
// declaration (RDB$PROCEDURE_PARAMETERS), read once per procedure object when
// it is first used; the calls are prepared once and executed many times.
//
//     fb::StoredProc sp(tr, QStringLiteral("OBJ_ZBO_IU"));
//     sp.param("OBJ_ID").setInt(orderId);   // every input starts NULL
//     sp.execute();                         // EXECUTE PROCEDURE, outputs ready
//     int id = sp.field("ID").toInt();
//
//     fb::StoredProc list(tr, QStringLiteral("ZBOZI_S"));
//     list.param("KAT").setInt(7);
//     list.open();                          // SELECT * FROM ZBOZI_S(?)
//     while (list.fetch()) ...

#include "fb/statement.h"

#include <QString>
#include <QStringList>

namespace fb
{

class Transaction;

class StoredProc
{
public:
    explicit StoredProc(Transaction &tr, const QString &name = {});
    ~StoredProc();
    StoredProc(const StoredProc &) = delete;
    StoredProc &operator=(const StoredProc &) = delete;

    // Names a procedure (case-insensitive, a plain identifier; anything else is
    // an fb::Error). Changing the name forgets the declaration and the values.
    void setProcName(const QString &name);
    const QString &procName() const { return m_name; }

    // Reads the declaration and prepares the EXECUTE PROCEDURE call (done by
    // execute() when needed). fb::Error when the procedure does not exist.
    void prepare();
    bool isPrepared() const { return m_declared; }
    // Input and output parameter names in declaration order (upper case).
    const QStringList &inputNames() const { return m_inputs; }
    const QStringList &outputNames() const { return m_outputs; }
    // True when the database marks it selectable (it returns rows with SUSPEND).
    bool isSelectable() const { return m_selectable; }

    // Inputs by name or by position; values stay between calls.
    Param param(QAnyStringView name);
    Param param(int index);
    void clearParams();

    // EXECUTE PROCEDURE: runs once, outputs readable through field()/value().
    void execute();
    // SELECT * FROM proc(...): opens the rows; fetch() moves to the next.
    void open();
    bool fetch();
    void close();

    // Outputs of the last execute(), or columns of the current row after open().
    Field field(QAnyStringView name) const;
    Field field(int index) const;
    QVariant value(QAnyStringView name) const { return field(name).toVariant(); }
    int fieldIndex(QAnyStringView name) const;

    Transaction &transaction() const { return m_exec.transaction(); }
    void setTransaction(Transaction &tr);

private:
    void declare();
    Statement &active() const;

    QString m_name;
    bool m_declared = false;
    bool m_selectable = false;
    bool m_selecting = false; // the last call was open()
    QStringList m_inputs;
    QStringList m_outputs;
    mutable Statement m_exec;   // EXECUTE PROCEDURE name(:in, ...)
    mutable Statement m_select; // SELECT * FROM name(:in, ...)
};

// A generator (sequence): next() runs GEN_ID(name, step) through a statement
// prepared once. The name must be a plain identifier.
class Generator
{
public:
    Generator(Transaction &tr, const QString &name);
    qint64 next(qint64 step = 1);
    qint64 current(); // GEN_ID(name, 0)
    const QString &name() const { return m_name; }

private:
    QString m_name;
    Statement m_st;
};

// One-off form of Generator::next().
qint64 NextGeneratorValue(Transaction &tr, const QString &name, qint64 step = 1);

// True for a plain SQL identifier usable without quotes in dialect 1:
// a letter, then letters, digits, "_" or "$", at most 31 characters.
bool IsPlainIdentifier(const QString &name);

} // namespace fb
