#pragma once
// Plain values the transfer works with: a listed LOGO invoice and its lines as
// read, and the answers the lookups give for them. No dataset, no connection.

#include <QDateTime>
#include <QList>
#include <QString>

namespace tarvel::transfer {

// One row of the invoice list, as taken before the run starts.
struct InvoiceHeader {
    qint64 ref = 0; // LOGICALREF
    QString ficheNo;
    QDateTime date;
    QString definition; // LOGO customer title
    QString taxNr;
    double totalDiscounted = 0;
    double totalVat = 0;
    double grossTotal = 0;
    double netTotal = 0;
    qint64 eInvoiceType = 0;
    qint64 clientRef = 0;
    QString clientCode; // LOGO customer code (the run report)
    qint64 sendCnt = 0; // the transfer mark when the run started
    QString genexp1;    // first explanation line (the pre-flight check shows it)
};

// One LOGO line of an invoice, in line order.
struct InvoiceLine {
    QString code; // item or service code, empty for other line types
    double amount = 0;
    double price = 0;
    double total = 0;
    double vatRate = 0;
    double discount = 0; // DISCPER
};

// The target customer of an invoice (found or not).
struct Customer {
    bool found = false;
    QString kod, unvan, adr1, adr2, adr3, postaKod, ulke, il, ilce, verDaire, verHesNo;
    double borcTop = 0;
    double bakiye = 0;
    QString tckNo; // LOGO identity number, identity-number path only
};

// The stock-card mapping row of a LOGO code (empty when there is none).
struct StockGroup {
    QString tip; // as stored
    QString eKod;
    double carp = 0;
    bool found = false; // a row was there (the pre-flight check tells the two apart)
};

// A target stock or service card (empty when there is none).
struct Card {
    QString kod, cins, birim;
    bool found = false; // a card was there
};

// Reference numbers an invoice is written under.
struct RefNos {
    qint32 fatFis = 0;
    qint32 stkFis = 0;
    qint32 carFis = 0;
};

} // namespace tarvel::transfer
