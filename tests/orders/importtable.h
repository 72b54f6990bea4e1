#pragma once
// An import table as the other system writes it (export.db): the columns
// KOD_ZBO and POCET as long integers, written with pxlib's own writer.

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
// pxlib's header declares C functions without saying so to C++.
extern "C" {
#include <paradox.h>
}

namespace ordertest
{

inline void writeImportTable(const QString &path, const QList<QPair<int, int>> &rows)
{
    QFile::remove(path);
    static const bool booted = (PX_boot(), true);
    Q_UNUSED(booted)
    pxdoc_t *doc = PX_new();
    ASSERT_NE(doc, nullptr);
    // pxlib owns the descriptions from here and frees them with the document.
    auto *fields = static_cast<pxfield_t *>(std::malloc(sizeof(pxfield_t) * 2));
    const char *names[] = {"KOD_ZBO", "POCET"};
    for (int i = 0; i < 2; ++i) {
        fields[i].px_fname = PX_strdup(doc, names[i]);
        fields[i].px_ftype = pxfLong;
        fields[i].px_flen = 4;
        fields[i].px_fdc = 0;
    }
    ASSERT_EQ(PX_create_file(doc, fields, 2, path.toLocal8Bit().constData(), pxfFileTypNonIndexDB), 0);
    for (const auto &row : rows) {
        pxval_t values[2];
        std::memset(values, 0, sizeof values);
        values[0].type = pxfLong;
        values[0].value.lval = row.first;
        values[1].type = pxfLong;
        values[1].value.lval = row.second;
        pxval_t *pointers[] = {&values[0], &values[1]};
        ASSERT_GE(PX_insert_record(doc, pointers), 0);
    }
    PX_close(doc);
    PX_delete(doc);
}

} // namespace ordertest
