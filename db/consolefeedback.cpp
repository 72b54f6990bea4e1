/*
 * Answers the upgrade's ignore-error questions and shows its errors on text streams, turning the
 * message boxes' \r breaks into newlines.
 */
#include "db/consolefeedback.h"

db::ConsoleUpgradeFeedback::ConsoleUpgradeFeedback(QTextStream &in, QTextStream &out, QTextStream &err,
                                                   Answer answer)
    : m_in(in), m_out(out), m_err(err), m_answer(answer)
{
}

QString db::ConsoleUpgradeFeedback::ForTerminal(const QString &text)
{
    QString t = text;
    // The \r\n pair is replaced first so that it becomes one newline rather than two.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

bool db::ConsoleUpgradeFeedback::askIgnoreError(const QString &question)
{
    m_out << ForTerminal(question);
    switch (m_answer) {
    case Answer::IgnoreAll:
        // The preset answer is echoed after the question, so a log of the run shows what was
        // chosen.
        m_out << " y\n";
        m_out.flush();
        return true;
    case Answer::StopAtOnce:
        m_out << " n\n";
        m_out.flush();
        return false;
    case Answer::Ask:
        break;
    }
    m_out << " [y/N] ";
    m_out.flush();
    const QString answer = m_in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes") || answer == QLatin1String("a") ||
           answer == QLatin1String("ano");
}

void db::ConsoleUpgradeFeedback::showError(const QString &text)
{
    // Flushing out first keeps pending question text ahead of the error when both streams go to
    // one terminal.
    m_out.flush();
    m_err << ForTerminal(text) << '\n';
    m_err.flush();
}
