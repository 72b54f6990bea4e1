/*
 * Base fixture for price list report tests over a real schema. SetUp seeds one row in each of five
 * code tables, and the fixed codes that card passes (manufacturer 1, order type 'OB', kind 1,
 * price list 'A') are the keys of those rows. After seeding, it opens the transaction str that the
 * tests hand to the report code. card fills goods through ZBOZI_IU on tr, and request builds the
 * report's input from the goods list query.
 */
#pragma once
// A database with a small catalogue, filled by the procedures the catalogue
// update calls, and the report folder of the source tree.

#include "fb/storedproc.h"
#include "reports/programreports.h"
#include "store/catalogue.h"
#include "store/transaction.h"
#include "tests/db/dbtestsupport.h"

#include "core/sqltext.h"

namespace reportstest
{

inline QString ShippedReports()
{
    // The trailing slash is part of the returned folder path.
    return testsupport::SourceDir() + QStringLiteral("/Report/");
}

class ReportDb : public dbtest::SchemaTest
{
protected:
    void SetUp() override
    {
        dbtest::SchemaTest::SetUp();
        // A skipped or failed base setup leaves no schema, so the inserts and the transaction are
        // not attempted.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec({QStringLiteral("insert into vyrobce (kod_vyr, nazev, aktiva) values (1, 'Výrobce', 1)"),
              QStringLiteral("insert into cis_cenik (kod_cen, popis) values ('A', 'Ceník A')"),
              QStringLiteral("insert into cis_dz (id, popis) values (1, 'Krmivo')"),
              QStringLiteral("insert into cis_druh (id, dz1_id) values (1, 1)"),
              QStringLiteral("insert into cis_objtyp (kod_objtyp, typobj) values ('OB', 'Na objednávku')")});
        // Opened only after the seed rows are executed.
        str = std::make_unique<store::Transaction>(database);
    }
    void TearDown() override
    {
        // The transaction is released before the base teardown, which runs while str no longer
        // holds the database.
        str.reset();
        dbtest::SchemaTest::TearDown();
    }

    // ZBOZI_IU as the catalogue update calls it (not committed).
    void card(int kod, const QString &nazev, double cena, int dph, int volno)
    {
        // Runs on tr, not on str, and nothing here commits it.
        fb::StoredProc sp(*tr, QStringLiteral("ZBOZI_IU"));
        sp.param("KOD_ZBO").setInt(kod);
        sp.param("NAZEV").setText(nazev);
        sp.param("NAZEV_DOPL").setText(QStringLiteral("dopl"));
        sp.param("KOD_VYR").setInt(1);
        sp.param("KOD_OBJTYP").setText(QStringLiteral("OB"));
        sp.param("KOD_DRU").setInt(1);
        sp.param("KOD_CEN").setText(QStringLiteral("A"));
        sp.param("KOD_CSK").setText(QStringLiteral("CS"));
        sp.param("BALENI1").setInt(6);
        sp.param("AKTIVA").setInt(1);
        sp.param("VOLNE").setInt(1);
        sp.param("VOLNO").setInt(volno);
        sp.param("CENA").setDouble(cena);
        sp.param("KOD_DPH").setInt(dph);
        sp.param("IS_FOTO").setInt(0);
        // Derived from the card code, so card(7, ...) gets "P-7".
        sp.param("KOD_PRI").setText(QStringLiteral("P-%1").arg(kod));
        sp.param("FOTO").setNull();
        sp.execute();
    }

    // A price list request over the goods list as it opens, narrowed by the sections given.
    reports::PriceListRequest request(const QList<QPair<QString, QString>> &sections, const QString &sortLine,
                                      double procento = 0)
    {
        reports::PriceListRequest r;
        // The list query for 1, before any section is inserted.
        r.goodsQuery = store::goodsListSql(1);
        for (const auto &s : sections)
            SqlSectionInsert(r.goodsQuery, s.second, s.first);
        r.sortLine = sortLine;
        r.volne = 1;
        r.procento = procento;
        r.ruId = 1;
        return r;
    }

    // Null until SetUp gets past the seeding, and reset again in TearDown.
    std::unique_ptr<store::Transaction> str;
};

} // namespace reportstest
