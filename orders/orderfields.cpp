/*
 * Sets up the field labels, money formatting, alignment and grid columns for the two lists of
 * order items, keyed by ItemGrid. View and Overview share most settings but differ in the POCET
 * and POCET_DLUH labels. View also gets the calculated "D" column, and Overview shows POCET_RABAT
 * in that column's place.
 */
#include "orders/orderfields.h"

#include "models/querymodel.h"
#include "reports/format.h"

namespace orders
{

// Every money field of the order windows goes through this one formatter, so changing the "money"
// format changes them all.
QString MoneyText(const QVariant &value)
{
    return reports::FormatValue(value, QStringLiteral("money"));
}

void SetItemFields(QueryModel &items, ItemGrid grid)
{
    // The grid kind is read once. It then decides two labels and whether the calculated field is
    // added.
    const bool view = grid == ItemGrid::View;
    items.setFieldLabel(QStringLiteral("NAZEV"), QStringLiteral("Položka"));
    items.setFieldLabel(QStringLiteral("POCET"),
                        view ? QStringLiteral("Počet") : QStringLiteral("Poč. obj."));
    items.setFieldLabel(QStringLiteral("POCET_OBJ"), QStringLiteral("Potvrzeno"));
    items.setFieldLabel(QStringLiteral("POCET_DLUH"),
                        view ? QStringLiteral("V evidenci") : QStringLiteral("Poč. dluh."));
    items.setFieldLabel(QStringLiteral("POCET_RABAT"), QStringLiteral("Poč. rab."));
    items.setFieldLabel(QStringLiteral("CENA"), QStringLiteral("Cena/ks"));
    items.setFieldLabel(QStringLiteral("CENA_KS"), QStringLiteral("Cena"));
    items.setFieldFormat(QStringLiteral("CENA"), MoneyText);
    items.setFieldFormat(QStringLiteral("CENA_KS"), MoneyText);
    items.setFieldAlignment(QStringLiteral("CENA"), Qt::AlignRight | Qt::AlignVCenter);
    items.setFieldAlignment(QStringLiteral("CENA_KS"), Qt::AlignRight | Qt::AlignVCenter);
    // Only View gets "D". That keeps it in step with ItemColumns, where only View lists a "D"
    // column.
    if (view)
        items.addCalculatedField(
            QStringLiteral("D"), QStringLiteral("Evidovat"), [](const QueryModel &m, int row) {
                // Only an EVIDOVAT of exactly 1 gives 1. A null value reads as 0 through toInt(),
                // so an unset EVIDOVAT shows as unchecked.
                return QVariant(m.value(row, QStringLiteral("EVIDOVAT")).toInt() == 1 ? 1 : 0);
            });
}

QList<DataGrid::Column> ItemColumns(ItemGrid grid)
{
    // The two lists match except for the fifth column, which is "D" for View and "POCET_RABAT" for
    // Overview. Each field named here needs its label from SetItemFields.
    if (grid == ItemGrid::View)
        return {{QStringLiteral("NAZEV"), 300, true},    {QStringLiteral("POCET"), 60, true},
                {QStringLiteral("POCET_OBJ"), 70, true}, {QStringLiteral("POCET_DLUH"), 70, true},
                {QStringLiteral("D"), 60, true},         {QStringLiteral("CENA"), 90, true},
                {QStringLiteral("CENA_KS"), 100, true}};
    return {{QStringLiteral("NAZEV"), 300, true},      {QStringLiteral("POCET"), 60, true},
            {QStringLiteral("POCET_OBJ"), 70, true},   {QStringLiteral("POCET_DLUH"), 70, true},
            {QStringLiteral("POCET_RABAT"), 70, true}, {QStringLiteral("CENA"), 90, true},
            {QStringLiteral("CENA_KS"), 100, true}};
}

} // namespace orders
