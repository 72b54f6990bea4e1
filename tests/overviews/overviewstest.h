#pragma once
// The overviews' tests on data the update engine fetched from the supplier
// simulator: the engine fixture with a hand on the simulator's data set.
#include "models/querymodel.h"
#include "overviews/f_evidpol.h"
#include "overviews/f_stats.h"
#include "tests/sync/enginetest.h"
#include "tests/widgets/guitest.h"
#include "tools/supplier-sim/data/simworld.h"
#include "widgets/datagrid.h"
#include "widgets/gridcolumnsetup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>

namespace overviewstest
{

inline const QColor kYellow(255, 255, 0);
inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kTeal(0, 128, 128);

// The row whose field's trimmed text is the value; -1 when none.
inline int RowOf(QueryModel *model, const QString &field, const QString &value)
{
    model->fetchAll();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->value(row, field).toString().trimmed() == value)
            return row;
    return -1;
}

class Overviews : public enginetest::EngineTest
{
protected:
    // The simulator's handler of a data kind, with the world changed first
    // (under the simulator's lock) and the document made as the simulator
    // makes it.
    template <class Change, class Make> void serve(int kind, Change change, Make make)
    {
        sim->SetHandler({kind, SimTakes::MessageOnly, [change, make](const SimRequest &request) {
                             std::lock_guard<std::recursive_mutex> lock(request.context.Mutex());
                             SimDataSet &world = SimWorldData(request.context);
                             change(world);
                             return SimReply::Data(QStringLiteral("OK"), make(world, request));
                         }});
    }

    void runOk(std::initializer_list<int> kinds)
    {
        queue(kinds);
        const SyncRunResult r = run();
        ASSERT_TRUE(r.ok()) << qPrintable(r.error);
        ASSERT_TRUE(rec.errors.isEmpty()) << qPrintable(rec.errors.join(QLatin1Char('\n')));
    }

    guitest::RecordingMessages boxes;
};

} // namespace overviewstest
