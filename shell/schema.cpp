#include "shell/schema.h"

#include "fb/database.h"
#include "fb/transaction.h"
#include "widgets/messages.h"

#include <QApplication>

#include "db/upgrade.h"

namespace
{
// The upgrade's questions as message boxes.
class UpgradeBoxes : public db::UpgradeFeedback
{
public:
    explicit UpgradeBoxes(QWidget *parent) : m_parent(parent) {}
    bool askIgnoreError(const QString &question) override
    {
        return CurrentMessageHandler().message(m_parent, MessageKind::Confirmation,
                                               QApplication::applicationDisplayName(), question);
    }
    void showError(const QString &text) override { ShowError(m_parent, text); }

private:
    QWidget *m_parent;
};
} // namespace

bool UpgradeDatabaseWithQuestions(fb::Database &IBDB, fb::Transaction &IBTrDef, QWidget *parent)
{
    UpgradeBoxes boxes(parent);
    const db::UpgradeReport report = db::UpgradeDatabase(IBDB, IBTrDef, boxes);
    return report.result != db::UpgradeResult::Failed && IBDB.isConnected();
}
