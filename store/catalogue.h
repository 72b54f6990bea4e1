#pragma once
// The catalogue: the goods list with its marked sections and what the
// narrowing commands put into them, the category tree, the own prices, the
// favourites export, and the goods detail window's datasets.
//
// The goods list is one text of lines with empty marked sections (cena, fav,
// qsearch, filtr, tree, fast_filtr, inside from_start/from_end); a window fills
// a section with SqlSectionClear/SqlSectionInsert (core/sqltext.h) and one of
// the section texts below. Every value goes into a section as a number or as a
// literal with its delimiter doubled and any "/*" split (SqlQuoteInSection), so
// no line can hold a marker and every section is found where it is.

#include "store/datasetsql.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace store
{

class Transaction;

// The goods list's base text with section "cena" filled for the remote
// account (goodsPurchasePriceSection: without it the text does not run);
// parameter :volne, the account's visibility level. The sort line goes after
// its last line (goodsListSortLine).
QStringList goodsListSql(int ruId);
// The sort line the list opens with, and the one a column title click makes
// (column: the SQL name of the column, a name of the list's own columns).
QString goodsListInitialSortLine();
QString goodsListSortLine(const QString &column, bool descending);

// Section "cena": the account's purchase price (goodsListSql fills it).
QString goodsPurchasePriceSection(int ruId);
// Section "fav": only the local user's favourites.
QString goodsFavouritesSection(int luId);
// Section "qsearch": the quick search. Groups split at "+", words at blanks;
// the words of a group are joined by OR, the groups by AND; empty groups and
// words are dropped. Empty when no word is left.
QString goodsQuickSearchSection(const QString &text);
// Section "tree": goods assigned to the category tree node.
QString goodsTreeSection(int nodeId);
// Section "fast_filtr", one per kind of column. The field is one of the
// list's column names; a name that is not a plain SQL name gives "".
QString goodsFastFilterText(const QString &field, const QString &text); // and F="text"
QString goodsFastFilterFlag(const QString &field, int value);           // and F=1
QString goodsFastFilterOrderType(int naObjednavku);                     // on-order kinds
QString goodsFastFilterNumber(const QString &field, double value);      // and F=12.5
QString goodsFastFilterNull(const QString &field);                      // and F is null
QString goodsFastFilterNoOrderType(); // goods whose kind of order is unknown
// The purchase price is a sub-select named CENA_NAKUP, a name a WHERE clause
// cannot use: the condition repeats the sub-select (null: no price row).
QString goodsFastFilterPurchasePrice(int ruId, const QVariant &value);

// The category tree (IDKEY, DEPTH, ID, NAZEV; the first row, ID 0, is "all").
QStringList categoryTreeSql();
struct CategoryNode {
    int depth = 0;
    int id = 0;
    QString nazev;
};
// The tree's rows in IDKEY order.
QList<CategoryNode> readCategoryTree(Transaction &tr);

// Own selling prices from the selling prices of the goods the list shows now
// (its from_start..from_end lines, so every narrowing applies; :volne stays).
QString ownPricesSql(double procento, const QStringList &goodsList);
// Runs it with :volne in tr and commits; rolled back on error (fb::Error).
// Returns the number of goods changed.
int applyOwnPrices(Transaction &tr, double procento, const QStringList &goodsList, int volne);

// The goods list's computed prices (VAT rates in percent).
double priceWithVat(double price, double vatRate);
double priceWithoutVat(double priceWithVat, double vatRate);

// Favourites of a local user: one goods item added (kept when already there)
// or removed, each committed at once and rolled back on error.
void addFavourite(Transaction &tr, int luId, int kodZbo);
void removeFavourite(Transaction &tr, int luId, int kodZbo);

// The local user's favourite goods codes (the favourites export).
QString favouritesExportSql(int luId);
// Its rows, in the order the database returns them.
QList<qint64> favouriteCodes(Transaction &tr, int luId);
// Adds the codes to the user's favourites in file order, all in one
// transaction: a code the database refuses rolls all of them back (fb::Error).
void importFavourites(Transaction &tr, int luId, const QList<qint64> &codes);

// Goods detail: the card (editable: own VAT rate and own price with VAT),
// parameters :kod_zbo and :urid.
DatasetSql goodsCardDataset();
// The substitutes, the discounts in short form and the discount actions of
// the goods (:kod_zbo); the goods counted and given by one action (:id).
QStringList goodsSubstitutesSql();
QStringList goodsDiscountTextsSql();
QStringList goodsDiscountActionsSql();
QStringList discountActionGoodsSql();
QStringList discountActionGiftsSql();

} // namespace store
