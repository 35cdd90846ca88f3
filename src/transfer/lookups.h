#pragma once
// What the transfer asks the databases about the listed invoices, with the
// engine's own statements and one cache per run: the lines of each invoice,
// the target customer (tax number, else identity number), the stock-card
// mapping and the cards it names, the accounting code, the reference numbers
// and whether an invoice already stands in the target. Invoices are read in
// chunks (one statement per kind of answer for a chunk), so the number of
// reads does not grow with the lines or the target's size.
//
// The run is the only writer of the target while it runs: reference numbers
// are read once and counted on, the headers already standing are read once for
// the listed document numbers, and a customer's totals are those the run last
// wrote.

#include "connect/session.h"
#include "invoice_data.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace tarvel::transfer {

struct LineAnswer;

class Lookups {
public:
    Lookups(db::Connection &target, db::Connection &source, const LogoNames &logo);

    // Start of a run: the accounting groups (a missing table fails here,
    // before anything is written), the highest reference numbers and the
    // target's headers carrying the listed document numbers. Clears the caches.
    void startRun(const QList<InvoiceHeader> &listed);

    // Reads what these invoices need that the run does not know yet.
    void prepare(const QList<const InvoiceHeader *> &chunk);
    // prepare() for the unsent invoices of listed[first, first + kChunk).
    void prepareFrom(const QList<InvoiceHeader> &listed, int first);

    // Answers for invoices of prepared chunks.
    QList<InvoiceLine> lines(qint64 invoiceRef) const;
    Customer customer(const InvoiceHeader &inv) const;
    StockGroup stockGroup(const QString &code) const;
    Card card(const QString &code, bool service) const;
    // The mapping row and card of each line, as planning takes them.
    QList<LineAnswer> lineAnswers(const QList<InvoiceLine> &lines) const;
    QString accountingCode(qint64 invoiceRef) const;
    RefNos nextRefNos() const;
    // A header with the same number, customer and date stands in the target.
    bool alreadyTransferred(const InvoiceHeader &inv, const QString &carKod) const;

    // After an invoice's target rows were committed.
    void written(const InvoiceHeader &inv, const Customer &cust, double newBorcTop, double newBakiye);

    // Invoices of one chunk; keeps every IN list and pattern test far below
    // the parameter limits of both engines.
    static constexpr int kChunk = 100;

private:
    static QString headerKey(const QString &ficheNo, const QString &carKod, const QDateTime &date);
    void readCustomers(const QStringList &keys, bool byTaxNo);
    void readGroups(const QStringList &codes);
    void readCards(const QStringList &codes, bool service);

    db::Connection &m_target;
    db::Connection &m_source;
    const LogoNames &m_logo;

    QList<QPair<QString, QString>> m_accountingGroups; // LOGO_KOD, MUH_KOD
    RefNos m_last;                                     // highest numbers standing
    QSet<QString> m_headers;
    QHash<qint64, QList<InvoiceLine>> m_lines; // of the chunk prepared last
    QHash<qint64, QString> m_accountingCodes;  // of the chunk prepared last
    QHash<qint64, QString> m_identityNos;      // by LOGO customer reference
    QHash<QString, Customer> m_byTaxNo;        // found customers by number
    QHash<QString, Customer> m_byIdentity;
    QSet<QString> m_askedTaxNos, m_askedIdentities; // numbers already searched
    QHash<QString, QPair<double, double>> m_totals; // CARBORCTOP, CARBAKIYE the run wrote
    QHash<QString, StockGroup> m_groups;
    QHash<QString, Card> m_stockCards;
    QHash<QString, Card> m_serviceCards;
};

} // namespace tarvel::transfer
