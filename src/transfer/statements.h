#pragma once
// Statement texts of the invoice list and the transfer. Texts that depend on
// the LOGO firm and period take them from LogoNames, which admits digits only;
// every value that changes per row or comes from an input box travels as a
// bound parameter.

#include "connect/session.h"

#include <QString>
#include <QStringList>

namespace tarvel::transfer::sql {

// --- invoice list and lines -------------------------------------------------

// Invoice list of one month and series; parameters :pTrans (integer),
// :pSeri (text, series + "%"), :pAY (text, month number). count is placed into
// TOP (...) after it has been checked to be a whole number.
QString invoiceList(const LogoNames &logo, int count);
// Lines of one invoice with their item or service code and name; parameter :pID.
QString invoiceLines(const LogoNames &logo);

// The three lists of the stock-card mapping window, refilled by the list load.
QString etaStockList();                       // target
QString stockGroupRows();                     // target
QString logoStockList(const LogoNames &logo); // source

// --- reads of a run ------------------------------------------------------------
// Each takes an IN list of n markers; callers keep n far below the parameter
// limits of both engines.

// Lines of n invoices (:pID1..:pIDn) in invoice and line order: INVOICEREF,
// AMOUNT, PRICE, TOTAL, VAT, DISCPER and CODE (item or service code).
QString linesOfInvoices(const LogoNames &logo, int n);
// The three highest reference numbers: columns FATFIS, STKFIS, CARFIS.
QString maxRefNos();
// Headers whose FATFISEVRAKNO1 is one of :p1..:pn (number, customer, date).
QString headersWithNumbers(int n);
// Customers (first address, identity row) by tax number or identity number,
// :p1..:pn; the first column ANAHTAR is the number matched.
QString customersByTaxNo(int n);
QString customersByIdentity(int n);
QString identityNos(const LogoNames &logo, int n); // source: LOGICALREF, TCKNO of :p1..:pn
QString stockGroups(int n);                        // source: B_KOD, TIP, E_KOD, CARP
QString stockCards(int n);                         // target: STKKOD, STKCINSI, STKBIRIM
QString serviceCards(int n);                       // target: same columns from HIZMET
QString accountingGroupsAtStart();                 // "SELECT * FROM VRN_MUHGRUP"
// For invoices :r1..:rN, whether GENEXP1 matches each pattern :p1..:pG:
// columns LOGICALREF, m1..mG.
QString accountingGroupMatches(const LogoNames &logo, int groups, int invoices);

// --- writes -------------------------------------------------------------------

// The six written tables. Each insert is built from its column table: a column
// takes a ":name" parameter or an SQL literal.
enum class Table { FatFis, StkFis, FatHar, StkHar, CarFis, CarHar };

struct ColumnItem {
    const char *column;
    const char *item;        // ":name" parameter or SQL literal
    bool blankAfter = false; // the column list has a blank after this name
    bool isParameter() const { return item[0] == ':'; }
};

struct ColumnTable {
    const char *name;
    const char *head;       // "INSERT INTO T(" up to the first column
    const char *valuesWord; // ") VALUES(" as the text spells it
    const ColumnItem *items;
    int count;
    const ColumnItem *begin() const { return items; }
    const ColumnItem *end() const { return items + count; }
    const ColumnTable &columns() const { return *this; }
    int indexOf(const QString &column) const; // -1 if none
    QStringList columnNames() const;
    QStringList parameterNames() const; // without the colon, in column order
};

const ColumnTable &columnTable(Table t);
QString insertText(Table t);
// n rows in one statement: each parameter :x of the one-row text appears as
// :x_1 ... :x_n.
QString insertRowsText(Table t, int n);

QString fatFisInsert();
QString fatHarInsert();
QString stkHarInsert();
QString stkFisInsert();
QString carFisInsert();
QString carHarInsert();
QString fatHarInsertRows(int n);
QString stkHarInsertRows(int n);
QString invoiceCounterStep();    // HARREFNO module '3' + 1
QString stockVoucherCounter();   // HARREFNO module '1' := :pREFNO
QString accountVoucherCounter(); // HARREFNO module '2' := :pREFNO
// The three counter updates of one invoice in one statement: '3' + 1,
// '1' := :pStkRefNo, '2' := :pCarRefNo.
QString voucherCounters();
QString customerTotals(); // CARKART :pBTop, :pBak, :pKod
// The transfer mark of one invoice, as the list's row update sends it:
// SENDCNT := :pSet0 where LOGICALREF = :pKey.
QString markSent(const LogoNames &logo);

// Column names of the three inserts built from column tables (tests check
// them against the target tables).
QStringList fatFisColumns();
QStringList fatHarColumns();
QStringList stkHarColumns();

} // namespace tarvel::transfer::sql
