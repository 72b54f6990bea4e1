#pragma once
// The shared dataset commands: they act on the dataset of the control that has
// the focus (a DataGrid or an edit bound by FieldBinder; any widget carrying
// the property "orbelinDataSet"), and are put on the tool bars of the windows.
//
//   DataSetFirst1 "První záznam", DataSetPrior1 "Předchozí záznam",
//   DataSetNext2 "Další záznam", DataSetLast1 "Poslední záznam",
//   DataSetRefresh2 "Znovunačtení", DataSetEdit1 "Editace záznamu",
//   DataSetInsert1 "Vložení nového záznamu", DataSetDelete1 "Smazání záznamu",
//   DataSetCancel1 "Zpět změny", DataSetPost1 "Ulož" / "Potvrzení změny",
//   IBDataSetCommit1 "Uložení všech změn", IBDataSetRollback1 "Zpět všechny změny".
//
// The hint is the tool tip, and the long hint (the same here) the status tip.
// update() evaluates the enabling rules; it runs by itself whenever the focus
// moves or the target dataset changes state or row. A failing command shows
// the error's text (ShowError) and the program goes on.

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;
class DatasetModel;

class DataSetActions : public QObject
{
    Q_OBJECT
public:
    explicit DataSetActions(QObject *parent = nullptr);

    QAction *DataSetFirst1;
    QAction *DataSetPrior1;
    QAction *DataSetNext2;
    QAction *DataSetLast1;
    QAction *DataSetRefresh2;
    QAction *DataSetEdit1;
    QAction *DataSetInsert1;
    QAction *DataSetDelete1;
    QAction *DataSetCancel1;
    QAction *DataSetPost1;
    QAction *IBDataSetCommit1;
    QAction *IBDataSetRollback1;

    // The dataset the commands act on now: that of the focused control (or one
    // of its parents), else the fallback.
    DatasetModel *target() const;
    // Used when the focus is on no dataset control (nullptr: none).
    void setFallbackTarget(DatasetModel *model);
    // The dataset a widget is bound to (its own or its parents' property).
    static DatasetModel *DataSetOf(QWidget *widget);
    // Marks widget as a control of model.
    static void BindWidget(QWidget *widget, DatasetModel *model);

    void update();

signals:
    // After IBDataSetCommit1 / IBDataSetRollback1 ended the dataset's work.
    void transactionEnded(DatasetModel *dataset, bool committed);

private:
    QAction *make(const QString &name, const QString &hint, const QString &caption = QString());
    void run(QAction *action);
    void retarget();

    QPointer<DatasetModel> m_fallback;
    QPointer<DatasetModel> m_watched;
};
