#pragma once
// The price list document (root Cenik, a list of Ceny) and the remote SQL
// document (root RemoteSql, a list of items).

#include "documents/aktualizace.h"

// TXMLCenikTyp and TXMLCeny are shared with the Cenik section of the update
// document (aktualizace.h): the same shape, CENA read as a decimal number.

#define TXMLItems_FIELDS(A, E, C, L) E(Int, ID) E(Text, INFO) E(Text, SQL)
#define TXMLRemoteSql_FIELDS(A, E, C, L) L(TXMLItems, items)
ORBELIN_XML_TYPE(TXMLItems, "items", TXMLItems_FIELDS)
ORBELIN_XML_COLLECTION(TXMLRemoteSql, "RemoteSql", TXMLRemoteSql_FIELDS, TXMLItems, items)
