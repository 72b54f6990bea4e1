/*
 * Runs the store's database upgrade with its questions and errors shown as message boxes over the
 * given window, and tells whether the session may go on.
 */
#include "shell/schema.h"

#include "store/schema.h"
#include "sync/session.h"
#include "widgets/messages.h"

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
                                               MessageBoxCaption(), question);
    }
    void showError(const QString &text) override { ShowError(m_parent, text); }

private:
    QWidget *m_parent;
};
} // namespace

bool UpgradeDatabaseWithQuestions(Session &session, QWidget *parent)
{
    UpgradeBoxes boxes(parent);
    const db::UpgradeReport report = store::upgradeDatabase(session.database(), boxes);
    // Either a failed upgrade or a session no longer connected after it means the program may not
    // go on.
    return report.result != db::UpgradeResult::Failed && session.isConnected();
}
