/*
 * Holds the statistics window's statement texts as line lists in which marker comments bound the
 * sections that core's SqlSectionInsert and SqlSectionClear fill by name. The accessors return
 * copies of the constants, and the three builders produce the text for the "mesic", "vyr" and
 * "order" sections. statisticsStatements lists every query twice for the statement test: once as
 * it is and once with its sections filled.
 */
#include "store/statistics.h"

#include "core/sqltext.h"
#include "store/statements.h"

namespace store
{
namespace
{
// Every query filters by the account through :urid, and the period section follows directly after
// this line.
const QString kWhere = QStringLiteral("WHERE user_remote_id=:urid");
const QStringList kPeriod = {QStringLiteral("/*mesic_start*/"), QStringLiteral("/*mesic_end*/")};

// Puts the keys between markers after the ORDER BY line, so the window can clear and replace the
// keys while the ORDER BY line stays.
QStringList ordered(const QString &keys)
{
    return {QStringLiteral("ORDER BY"), QStringLiteral("/*order_start*/"), keys,
            QStringLiteral("/*order_end*/")};
}

const QStringList kTurnover =
    QStringList{
        QStringLiteral("SELECT MESIC, ROK,  POC_DODAVEK, POC_FAK,SUMA, SUMA_DPH, SUMA_DPH_EL, SUMA_ZAKL   "),
        QStringLiteral(" from STAT_OBRAT"), kWhere} +
    kPeriod + ordered(QStringLiteral("MESIC DESC, ROK DESC"));
// The totals return one row of sums and have no order section.
const QStringList kTurnoverTotals =
    QStringList{
        QStringLiteral("SELECT SUM(poc_dodavek)  S_poc_dodavek, SUM(poc_fak)               S_poc_fak, "
                       "SUM(SUMA) S_SUMA ,  SUM(SUMA_DPH) S_SUMA_DPH, "),
        QStringLiteral("              SUM(SUMA_DPH_EL) S_SUMA_DPH_EL,  SUM(SUMA_ZAKL) S_SUMA_ZAKL"),
        QStringLiteral("from STAT_OBRAT"), kWhere} +
    kPeriod;
const QStringList kAssortment = QStringList{QStringLiteral("SELECT MESIC,ROK,CELK_POL, CELK_ZBO       "),
                                            QStringLiteral(" from STAT_SORTIMENT"), kWhere} +
                                kPeriod + ordered(QStringLiteral("MESIC DESC, ROK DESC"));
const QStringList kAssortmentTotals = QStringList{QStringLiteral("SELECT SUM(celk_pol)  S_celk_pol, "),
                                                  QStringLiteral("               SUM(celk_zbo)  S_celk_zbo"),
                                                  QStringLiteral("from STAT_SORTIMENT"), kWhere} +
                                      kPeriod;
// The "vyr" section sits after the period and before GROUP BY, so a producer condition lands in
// the WHERE clause.
const QStringList kGoodsSales =
    QStringList{QStringLiteral("SELECT z.nazev, SUM(s.poc_ks)  poc_ks, "),
                QStringLiteral("     SUM(s.pocet_aj) pocet_aj, SUM(s.cena_dph) cena_dph, z.kod_vyr"),
                QStringLiteral(" from STAT_SORT_ZBO s join ZBOZI z ON z.kod_zbo = s.kod_zbo"), kWhere} +
    kPeriod +
    QStringList{QStringLiteral("/*vyr_start*/"), QStringLiteral("/*vyr_end*/"),
                QStringLiteral("GROUP BY s.kod_zbo,z.nazev,z.kod_vyr")} +
    ordered(QStringLiteral("NAZEV"));
const QStringList kProducerSales =
    QStringList{QStringLiteral("SELECT v.nazev, SUM(s.suma_dph) suma_dph"),
                QStringLiteral("from STAT_SORT_VYR s join vyrobce v ON v.kod_vyr = s.kod_vyr"), kWhere} +
    kPeriod + QStringList{QStringLiteral("GROUP BY s.kod_vyr, v.nazev")} + ordered(QStringLiteral("NAZEV"));
const QStringList kPriceListSales =
    QStringList{QStringLiteral("SELECT c.popis, SUM(s.suma_dph) suma_dph "),
                QStringLiteral("from STAT_SORT_CEN s join CIS_CENIK c ON c.kod_cen = s.kod_cen"), kWhere} +
    kPeriod + QStringList{QStringLiteral("GROUP BY s.kod_cen, c.popis")} + ordered(QStringLiteral("POPIS"));
// The producer choice has a fixed ORDER BY and no order section, so sort keys from the window
// never apply to it.
const QStringList kProducersInPeriod =
    QStringList{QStringLiteral("Select DISTINCT v.nazev,v.kod_vyr from vyrobce v"),
                QStringLiteral("join zbozi z on z.kod_vyr=v.kod_vyr"),
                QStringLiteral("join STAT_SORT_ZBO s on s.kod_zbo=z.kod_zbo"), kWhere} +
    kPeriod + QStringList{QStringLiteral("order by v.nazev")};
} // namespace

QStringList turnoverSql()
{
    return kTurnover;
}

QStringList turnoverTotalsSql()
{
    return kTurnoverTotals;
}

QStringList assortmentSql()
{
    return kAssortment;
}

QStringList assortmentTotalsSql()
{
    return kAssortmentTotals;
}

QStringList goodsSalesSql()
{
    return kGoodsSales;
}

QStringList producerSalesSql()
{
    return kProducerSales;
}

QStringList priceListSalesSql()
{
    return kPriceListSales;
}

QStringList producersInPeriodSql()
{
    return kProducersInPeriod;
}

QString statisticsPeriodClause(int fromYear, int fromMonth, int toYear, int toMonth)
{
    // MESIC+ROK*100 maps each month to yyyymm, so the range compares in time order. Example:
    // 2025/3 to 2026/2 gives 202503 to 202602. Months outside 1..12 are not checked.
    return QStringLiteral("AND ((MESIC+(ROK*100))>=%1) AND ((MESIC+(ROK*100))<=%2)")
        .arg(fromYear * 100 + fromMonth)
        .arg(toYear * 100 + toMonth);
}

QString statisticsProducerSection(int kodVyr)
{
    return QStringLiteral("AND KOD_VYR=%1").arg(kodVyr);
}

// The 0-based column becomes the 1-based select position. Example: column 2 descending gives "3
// DESC ,2 DESC", while column 0 gives "1" alone with no second key.
QString statisticsSortKeys(int column, bool descending)
{
    const QString desc = descending ? QStringLiteral(" DESC") : QString();
    QString keys = QString::number(column + 1) + desc;
    if (column > 0)
        keys += QStringLiteral(" ,") + QString::number(column) + desc;
    return keys;
}

QList<NamedSql> statisticsStatements()
{
    // Pairs each query with the test names of its unchanged and its filled text.
    struct Query {
        const char *where;
        const char *inPeriod;
        QStringList lines;
    };
    const QList<Query> queries = {{"turnover", "turnover in period", kTurnover},
                                  {"turnover totals", "turnover totals in period", kTurnoverTotals},
                                  {"assortment", "assortment in period", kAssortment},
                                  {"assortment totals", "assortment totals in period", kAssortmentTotals},
                                  {"by goods", "by goods in period", kGoodsSales},
                                  {"by producer", "by producer in period", kProducerSales},
                                  {"by price list", "by price list in period", kPriceListSales},
                                  {"producers in period", "producers in a period", kProducersInPeriod}};
    QList<NamedSql> out;
    for (const Query &q : queries) {
        out << NamedSql{q.where, q.lines};
        QStringList limited = q.lines;
        // The sections get fixed sample values only so that the filled texts can be prepared.
        SqlSectionInsert(limited, statisticsPeriodClause(2026, 1, 2026, 12), QStringLiteral("mesic"));
        SqlSectionInsert(limited, statisticsProducerSection(1), QStringLiteral("vyr"));
        // Only the list queries carry the order markers. Their default keys are cleared first so
        // that the sample keys "2 DESC ,1 DESC" replace them rather than add to them.
        if (limited.join(QLatin1Char('\n')).contains(QLatin1String("/*order_start*/"))) {
            SqlSectionClear(limited, QStringLiteral("order"));
            SqlSectionInsert(limited, statisticsSortKeys(1, true), QStringLiteral("order"));
        }
        out << NamedSql{q.inPeriod, limited};
    }
    return out;
}

} // namespace store
