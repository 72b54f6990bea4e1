/*
 * Copies one dataset's statements into a QueryModel; the key, generator and edit statements are
 * set only when given, so empty ones leave the model's previous settings untouched.
 */
#include "widgets/datasetsetup.h"

#include "models/querymodel.h"

void SetDataset(QueryModel &model, const store::DatasetSql &sql)
{
    model.setSql(sql.select);
    if (!sql.keyField.isEmpty())
        model.setKeyField(sql.keyField);
    if (!sql.generator.isEmpty())
        model.setGenerator(sql.keyField, sql.generator);
    if (!sql.insertSql.isEmpty() || !sql.updateSql.isEmpty())
        model.setEditStatements({sql.insertSql, sql.updateSql, sql.deleteSql, sql.refreshSql});
}
