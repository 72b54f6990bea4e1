#pragma once
// The detail refresher (`ThreadRefreshQuery`): a detail list that follows the
// current key of a master list. A window owns one per master/detail pair:
//
//     m_refresher = new ThreadRefreshQuery({batches}, "ID", "ID", items, this);
//     connect(items, &DatasetModel::currentRowChanged, m_refresher, &ThreadRefreshQuery::Wake);
//
// Quick moves through the master coalesce: the detail ends showing the last
// row's details, never reopens for an unchanged key or for a null key against
// a null parameter, and RefreshNow() reopens it without comparing. The window
// stays responsive while a detail is re-queried. Stop() (also run by the
// destructor) ends the refresher; no step runs after it returns.

#include <QList>
#include <QObject>
#include <QString>

class DatasetModel;
class QueryModel;

class ThreadRefreshQuery : public QObject
{
    Q_OBJECT
public:
    ThreadRefreshQuery(const QList<QueryModel *> &details, const QString &paramName,
                       const QString &masterField, DatasetModel *master, QObject *parent = nullptr);
    ~ThreadRefreshQuery() override;

public slots:
    // The master's current row or its data changed.
    void Wake();
    // Every detail's parameter set from the master and reopened keeping its
    // current row, whatever the keys (the windows' reload commands).
    void RefreshNow();
    void Stop();

signals:
    // A detail was reopened for a new key (tests and windows that follow it).
    void DetailRefreshed(QueryModel *detail);

private:
    struct Private;
    Private *d;
};
