#pragma once
// A grid model set up from the data layer's statements of one dataset.

#include "store/datasetsql.h"

class QueryModel;

// The select, the key field, the key's generator and the edit statements.
void SetDataset(QueryModel &model, const store::DatasetSql &sql);
