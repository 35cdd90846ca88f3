#pragma once
// Two small embedded databases for the transfer tests: a target company
// database and a LOGO database (firm 001, period 01) in a temporary folder,
// with builders for the rows a test needs and plain readers that bypass the
// data layer (so they neither count as statements nor share its faults).

#include "connect/session.h"
#include "raw_db.h"
#include "transfer/engine.h"
#include "transfer/invoice_list.h"

#include <QTemporaryDir>
#include <QVariant>

namespace tarvel::test {

class TransferFixture {
public:
    static constexpr const char *TargetFirm = "01";
    static constexpr const char *TargetPeriod = "2024";
    static constexpr const char *LogoDatabase = "LOGO";

    TransferFixture();

    QString folder() const { return m_dir.path(); }
    QString targetFile() const;
    QString logoFile() const;
    RawDb &eta() { return *m_eta; }
    RawDb &logo() { return *m_logo; }

    // Opens both connections of the session on the two files, LOGO firm 001 period 01.
    void openSession(Session &session) const;

    // --- LOGO rows ---
    qint64 client(const QString &code, const QString &title, const QString &taxNr, const QString &tckNo = {});
    qint64 invoice(const QString &ficheNo, const QString &date, qint64 clientRef, double gross, double net, double vat,
                   double discounted, const QVariant &genexp1 = QString(), int sendcnt = 0, int einvoiceType = 0,
                   int trcode = 8);
    qint64 item(const QString &code, const QString &name);
    qint64 service(const QString &code, const QString &name);
    // LINETYPE 0 with an item reference, 4 with a service reference, else no card.
    void line(qint64 invoiceRef, int lineNo, int lineType, qint64 stockRef, double amount, double price, double total,
              double vat, double discount = 0, int billed = 0);
    void logoGroup(const QString &bKod, const QString &eKod, const QString &tip, double carp);

    // --- target rows ---
    void customer(const QString &kod, const QString &unvan, const QString &taxNo, const QString &identityNo,
                  double borc = 0, double bakiye = 0);
    void stockCard(const QString &kod, const QString &cins, const QString &birim);
    void serviceCard(const QString &kod, const QString &ad, const QString &birim);
    void accountingGroup(const QString &logoKod, const QString &muhKod);

    // Three invoices of March 2024 in series B (and three that the list must
    // leave out): B0001 (tax-number customer, three lines), B0002
    // (identity-number customer, two lines, GENEXP1 with marker 299), B0003
    // (tax-number customer, one line). Returns their LOGICALREFs in order.
    QList<qint64> standardData();

    // A file of expected data beside the tests (expected/NAME), as text.
    static QString expected(const QString &name);

    // Everything the transfer writes into the target, as text.
    QString targetDump();
    // SENDCNT by FICHENO.
    QMap<QString, int> marks();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<RawDb> m_eta;
    std::unique_ptr<RawDb> m_logo;
};

// A session on a fixture with the invoice list and the engine, collecting the
// log. The run date is fixed so that written rows can be compared.
struct Harness {
    // The second argument is no longer used: lookups are always cached per run.
    explicit Harness(const TransferFixture &fx, bool cacheLookups = true);
    Session session;
    transfer::InvoiceList list{session};
    transfer::TransferEngine engine{session, list};
    QStringList log;

    int load(const QString &series = QStringLiteral("B"), const QString &month = QStringLiteral(" 3-MART"));
    transfer::RunResult run() { return engine.run(); }
    quint64 statements() const { return session.target.statementCount() + session.source.statementCount(); }
};

} // namespace tarvel::test
