#pragma once
// The upgrade's questions and messages on a terminal (`orbelin init-db`,
// `orbelin upgrade-db`).

#include "db/upgrade.h"

#include <QTextStream>

namespace db
{

class ConsoleUpgradeFeedback : public UpgradeFeedback
{
public:
    enum class Answer {
        Ask,        // read "y"/"n" from in; anything else, or the end of input, is "n"
        IgnoreAll,  // answer every question with yes (--ignore-errors)
        StopAtOnce, // answer every question with no
    };
    ConsoleUpgradeFeedback(QTextStream &in, QTextStream &out, QTextStream &err, Answer answer = Answer::Ask);

    bool askIgnoreError(const QString &question) override;
    void showError(const QString &text) override;

    // "\r" (the message boxes' line break) as "\n".
    static QString ForTerminal(const QString &text);

private:
    QTextStream &m_in;
    QTextStream &m_out;
    QTextStream &m_err;
    Answer m_answer;
};

} // namespace db
