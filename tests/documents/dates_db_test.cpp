// Exchange date-times on their way into the database and back, on a
// workstation in Central European time: the hour the change to summer time
// skips and the hour the change back repeats keep their reading of the clock.

#include "core/exchangeformat.h"
#include "documents/aktualizace.h"
#include "documents/objednavka.h"
#include "documentstest.h"
#include "tests/fb/fbtestsupport.h"

namespace
{

struct DateCase {
    const char *name;
    const char *text;   // as the server writes it
    const char *stored; // as the server's own CAST to text writes it (dialect 1)
};

const DateCase kDateCases[] = {
    {"skipped hour", "29.03.2026 02:30:00", "29-MAR-2026 2:30:00.0000"},
    {"start of the skipped hour", "29.03.2026 02:00:00", "29-MAR-2026 2:00:00.0000"},
    {"repeated hour", "25.10.2026 02:30:00", "25-OCT-2026 2:30:00.0000"},
    {"midnight of the spring change", "29.03.2026", "29-MAR-2026"},
};

class ExchangeDates : public fbtest::DbTest
{
};

// Each date-time goes in as the documents hand it over (a bound QDateTime and
// the text form the action handlers' statements use) and comes back the same.
TEST_P(ExchangeDates, KeepTheirReadingThroughTheDatabase)
{
    const testsupport::ScopedTimeZone prague("Europe/Prague");
    // The zone is in force: a local time in the skipped hour does not exist.
    ASSERT_FALSE(QDateTime(QDate(2026, 3, 29), QTime(2, 30)).isValid());

    exec({"create table d (id integer, bound date, as_text date, required date)"});
    fb::Transaction tr(db);
    fb::Statement ins(tr, QStringLiteral("insert into d values (:id, :bound, :as_text, :required)"));
    int id = 0;
    for (const DateCase &c : kDateCases) {
        const XmlDocumentPtr doc = FromText(QByteArray("<IFaktura ID_FAKTURA='1'><DATUM_F>") + c.text +
                                            "</DATUM_F><DATUM_ZAPL>" + c.text + "</DATUM_ZAPL></IFaktura>");
        const TXMLIFaktura f = BindRoot<TXMLIFaktura>(doc);
        ins.param("id").setInt(++id);
        ins.param("bound").setValue(f.GetDATUM_ZAPL().value_or(QDateTime()));
        ins.param("as_text").setText(f.ElementText("DATUM_ZAPL"));
        ins.param("required").setDateTime(f.GetDATUM_F());
        ins.execute();
    }
    tr.commit();

    fb::Statement sel(tr, QStringLiteral("select bound, as_text, required, cast(bound as varchar(30)) s1, "
                                         "cast(as_text as varchar(30)) s2, cast(required as varchar(30)) s3 "
                                         "from d order by id"));
    sel.execute();
    for (const DateCase &c : kDateCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sel.fetch());
        for (const char *column : {"s1", "s2", "s3"})
            EXPECT_EQ(sel.field(column).toString(), QString::fromLatin1(c.stored)) << column;
        for (const char *column : {"bound", "as_text", "required"}) {
            EXPECT_EQ(ExchangeDateTimeToText(sel.field(column).toDateTime()), QString::fromLatin1(c.text))
                << column;
            EXPECT_EQ(sel.field(column).toDateTime(), *ExchangeTextToDateTime(QString::fromLatin1(c.text)))
                << column;
        }
    }
    EXPECT_FALSE(sel.fetch());
}

ORBELIN_INSTANTIATE_BOTH_MODES(ExchangeDates);

} // namespace
