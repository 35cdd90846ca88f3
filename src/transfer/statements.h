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

// --- transfer context ---------------------------------------------------------

QString maxFatFis();
QString maxStkFis();
QString maxCarFis();
// The three maxima and the header check in one statement: columns FATFIS,
// STKFIS, CARFIS and ADET (the headerExists() count; same parameters).
QString maxRefNosAndHeader();
QString customerByTaxNo();                 // :pVDNO
QString customerByIdentity();              // :pkmNO
QString identityNo(const LogoNames &logo); // source, :pREF
// Whether a header of the same number, customer and date already stands in
// the target: :pEvrakNo1, :pCarKod, :pTar.
QString headerExists();

// --- writes -------------------------------------------------------------------

QString fatFisInsert();
QString fatHarInsert();
QString stkHarInsert();
QString stkFisInsert();
QString carFisInsert();
QString carHarInsert();
// The line inserts for n rows in one statement: each parameter :x of the
// one-row text appears as :x_1 ... :x_n.
QString fatHarInsertRows(int n);
QString stkHarInsertRows(int n);
QString invoiceCounterStep();    // HARREFNO module '3' + 1
QString stockVoucherCounter();   // HARREFNO module '1' := :pREFNO
QString accountVoucherCounter(); // HARREFNO module '2' := :pREFNO
// The three counter updates of one invoice in one statement: '3' + 1,
// '1' := :pStkRefNo, '2' := :pCarRefNo.
QString voucherCounters();
QString customerTotals();        // CARKART :pBTop, :pBak, :pKod

// Column names of the three inserts built from column tables (tests check
// them against the target tables).
QStringList fatFisColumns();
QStringList fatHarColumns();
QStringList stkHarColumns();

// --- line code mapping ---------------------------------------------------------

QString stockGroupForLine();       // source, "TOP (1)" form, :pKod
QString stockGroupForStock();      // source, "TOP(1)" form, :pKod
QString stockCardForLine();        // target, :pKod
QString stockCardForStock();       // target, :pKod
QString serviceCardForLine();      // target, :pKod
QString accountingGroupsAtStart(); // "SELECT * FROM VRN_MUHGRUP"
QString accountingGroupsForLine(); // same with one trailing blank
// One accounting-group test: :pKod ('%' + LOGO_KOD + '%') and :pREF.
QString accountingGroupTest(const LogoNames &logo);
// All tests of one invoice in one statement: columns m1..mN for the
// parameters :p1..:pN, then :pREF.
QString accountingGroupTests(const LogoNames &logo, int count);

} // namespace tarvel::transfer::sql
