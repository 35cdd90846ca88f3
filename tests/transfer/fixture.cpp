/*
 * Builds the two embedded databases the transfer tests use in a fresh temporary folder and gives
 * tests typed builders for their rows. The constructor creates both files through RawDb, loads the
 * target schema with its mapping tables and the LOGO fixture script, each inside one transaction,
 * and then seeds three zeroed counters. The builders insert single rows through the same handles
 * and return the new row id wherever a later row has to reference it. openSession points a Session
 * at that folder, and Harness joins a session, an invoice list and an engine with a fixed date and
 * a collected log.
 */
#include "fixture.h"

#include "db/types.h"

#include <QFile>
#include <QMap>

namespace tarvel::test {

namespace {

// A fixture file that cannot be opened throws db::Error naming the path, so the constructor fails
// instead of running an empty script.
QString readFixture(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("cannot read fixture %1").arg(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

} // namespace

TransferFixture::TransferFixture()
{
    // The folder is checked first because both database files are created inside it.
    if (!m_dir.isValid())
        throw db::Error(QStringLiteral("no temporary folder"));
    // Scratch mode creates a missing file, so both databases exist before any schema is run.
    m_eta = std::make_unique<RawDb>(targetFile());
    m_logo = std::make_unique<RawDb>(logoFile());
    // The target is the program's own company-database schema and mapping
    // tables; LOGO is a small firm 001, period 01 of its own.
    m_eta->exec(QStringLiteral("BEGIN;") + readFixture(QStringLiteral(TARVEL_SCHEMA_DIR "/eta.sql")) +
                readFixture(QStringLiteral(TARVEL_SCHEMA_DIR "/mapping.sql")) + QStringLiteral("COMMIT;"));
    // BEGIN and COMMIT around each script make its many statements one transaction, so the whole
    // script is committed at once.
    m_logo->exec(QStringLiteral("BEGIN;") + readFixture(QStringLiteral(TRANSFER_FIXTURE_DIR "/fixture_logo.sql")) +
                 QStringLiteral("COMMIT;"));
    // Counters for HARREFMODUL '1', '2' and '3' start at 0; TransferCheck later compares them with
    // the highest STKFIS, CARFIS and FATFIS numbers.
    m_eta->exec(QStringLiteral("INSERT INTO HARREFNO VALUES ('1',0),('2',0),('3',0)"));
}

QString TransferFixture::targetFile() const
{
    // The firm and period constants are embedded in the name, giving ETA_01_2024.sqlite.
    return m_dir.filePath(
        QStringLiteral("ETA_%1_%2.sqlite").arg(QLatin1String(TargetFirm), QLatin1String(TargetPeriod)));
}

QString TransferFixture::logoFile() const
{
    // LOGO.sqlite, in the same folder as the target file.
    return m_dir.filePath(QLatin1String(LogoDatabase) + QStringLiteral(".sqlite"));
}

void TransferFixture::openSession(Session &session) const
{
    // Both connections share the server string, "sqlite:" followed by the folder, and differ only
    // in the database name: the target's comes from targetDatabaseName, the source's is
    // LogoDatabase.
    db::ConnectionParams t;
    t.server = QStringLiteral("sqlite:") + m_dir.path();
    t.database = targetDatabaseName(QLatin1String(TargetFirm), QLatin1String(TargetPeriod));
    db::ConnectionParams s = t;
    s.database = QLatin1String(LogoDatabase);
    session.target.open(t);
    session.source.open(s);
    // Target firm and period repeat the constants used for the file name; the LOGO firm and period
    // match the LG_001_ and LG_001_01_ tables the builders fill.
    session.targetFirm = QLatin1String(TargetFirm);
    session.targetPeriod = QLatin1String(TargetPeriod);
    session.logo.firm = QStringLiteral("001");
    session.logo.period = QStringLiteral("01");
}

// A null tckNo binds an invalid QVariant instead of text, while an empty but non-null string binds
// as text. The returned row id is what invoice() takes as clientRef.
qint64 TransferFixture::client(const QString &code, const QString &title, const QString &taxNr, const QString &tckNo)
{
    m_logo->exec(QStringLiteral("INSERT INTO LG_001_CLCARD (CODE,DEFINITION_,ADDR1,CITY,TAXNR,TCKNO) "
                                "VALUES (?,?,'Adres 1','ANKARA',?,?)"),
                 {code, title, taxNr, tckNo.isNull() ? QVariant() : QVariant(tckNo)});
    return m_logo->lastId();
}

// Binds follow the column list, not the parameter order: gross goes to GROSSTOTAL and discounted
// to TOTALDISCOUNTED. The defaults give SENDCNT 0, so the invoice is unmarked, and TRCODE 8. The
// returned id is the INVOICEREF its lines use.
qint64 TransferFixture::invoice(const QString &ficheNo, const QString &date, qint64 clientRef, double gross, double net,
                                double vat, double discounted, const QVariant &genexp1, int sendcnt, int einvoiceType,
                                int trcode)
{
    m_logo->exec(
        QStringLiteral("INSERT INTO LG_001_01_INVOICE (TRCODE,FICHENO,DATE_,CLIENTREF,TOTALDISCOUNTED,"
                       "TOTALVAT,GROSSTOTAL,NETTOTAL,GENEXP1,SENDCNT,EINVOICETYP) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
        {trcode, ficheNo, date, clientRef, discounted, vat, gross, net, genexp1, sendcnt, einvoiceType});
    return m_logo->lastId();
}

qint64 TransferFixture::item(const QString &code, const QString &name)
{
    // Items and services are created with ACTIVE 0; their row ids become the STOCKREF of lines.
    m_logo->exec(QStringLiteral("INSERT INTO LG_001_ITEMS (CODE,NAME,ACTIVE) VALUES (?,?,0)"), {code, name});
    return m_logo->lastId();
}

qint64 TransferFixture::service(const QString &code, const QString &name)
{
    m_logo->exec(QStringLiteral("INSERT INTO LG_001_SRVCARD (CODE,DEFINITION_,ACTIVE) VALUES (?,?,0)"), {code, name});
    return m_logo->lastId();
}

// Nothing is returned. lineNo is stored as INVOICELNNO no matter in which order the lines are
// inserted.
void TransferFixture::line(qint64 invoiceRef, int lineNo, int lineType, qint64 stockRef, double amount, double price,
                           double total, double vat, double discount, int billed)
{
    m_logo->exec(QStringLiteral("INSERT INTO LG_001_01_STLINE (LINETYPE,STOCKREF,INVOICEREF,INVOICELNNO,AMOUNT,PRICE,"
                                "TOTAL,VAT,DISCPER,BILLED) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                 {lineType, stockRef, invoiceRef, lineNo, amount, price, total, vat, discount, billed});
}

// The parameters come bKod first, but the statement lists E_KOD first, and the binds are ordered
// to match the statement. tip is stored as given, spaces included, and carp is the value the
// arithmetic tests feed as the factor K.
void TransferFixture::logoGroup(const QString &bKod, const QString &eKod, const QString &tip, double carp)
{
    m_logo->exec(QStringLiteral("INSERT INTO VRN_STKGRUP (E_KOD,B_KOD,ACIKLAMA,TIP,Carp) VALUES (?,?,'',?,?)"),
                 {eKod, bKod, tip, carp});
}

// One customer spans three target tables keyed by the same code: the card with its two opening
// totals, an address whose first line is 'Cadde ' plus the code (for example "Cadde 120.01"), and
// an identity row. taxNo lands in CARVERHESNO.
void TransferFixture::customer(const QString &kod, const QString &unvan, const QString &taxNo,
                               const QString &identityNo, double borc, double bakiye)
{
    m_eta->exec(QStringLiteral("INSERT INTO CARKART (CARKOD,CARUNVAN,CARVERDAIRE,CARVERHESNO,CARBORCTOP,CARBAKIYE) "
                               "VALUES (?,?,'Çankaya VD',?,?,?)"),
                {kod, unvan, taxNo, borc, bakiye});
    m_eta->exec(QStringLiteral("INSERT INTO ADRESLER (ADRKOD1,ADRITEMNO,ADRTEL1,ADRADRES1,ADRADRES2,ADRADRES3,"
                               "ADRPOSTAKOD,ADRULKE,ADRIL,ADRILCE) VALUES (?,1,'0312','Cadde ' || ?,'Kat 2','Daire 3',"
                               "'06100','TÜRKİYE','ANKARA','ÇANKAYA')"),
                {kod, kod});
    m_eta->exec(QStringLiteral("INSERT INTO KIMLIKLER (KIMKOD,KIMMERNISNO) VALUES (?,?)"), {kod, identityNo});
}

void TransferFixture::stockCard(const QString &kod, const QString &cins, const QString &birim)
{
    m_eta->exec(QStringLiteral("INSERT INTO STKKART (STKKOD,STKCINSI,STKBIRIM) VALUES (?,?,?)"), {kod, cins, birim});
}

void TransferFixture::serviceCard(const QString &kod, const QString &ad, const QString &birim)
{
    m_eta->exec(QStringLiteral("INSERT INTO HIZMET (HIZKOD,HIZADI,HIZBIRIM) VALUES (?,?,?)"), {kod, ad, birim});
}

void TransferFixture::accountingGroup(const QString &logoKod, const QString &muhKod)
{
    m_eta->exec(QStringLiteral("INSERT INTO VRN_MUHGRUP (LOGO_KOD,MUH_KOD) VALUES (?,?)"), {logoKod, muhKod});
}

// Target cards mirror the LOGO codes through VRN_STKGRUP: ITM1 to STK1, ITM2 to STK2 with factor
// 12, SRV1 to HIZ1. The two customers carry the tax and identity numbers of clients C1 and C2.
QList<qint64> TransferFixture::standardData()
{
    const qint64 itm1 = item(QStringLiteral("ITM1"), QStringLiteral("Vida LOGO"));
    const qint64 itm2 = item(QStringLiteral("ITM2"), QStringLiteral("Somun LOGO"));
    const qint64 srv1 = service(QStringLiteral("SRV1"), QStringLiteral("Nakliye LOGO"));
    logoGroup(QStringLiteral("ITM1"), QStringLiteral("STK1"), QStringLiteral("S"), 0);
    logoGroup(QStringLiteral("ITM2"), QStringLiteral("STK2"), QStringLiteral(" S "), 12);
    logoGroup(QStringLiteral("SRV1"), QStringLiteral("HIZ1"), QStringLiteral("H"), 0);
    stockCard(QStringLiteral("STK1"), QStringLiteral("Vida"), QStringLiteral("ADET"));
    stockCard(QStringLiteral("STK2"), QStringLiteral("Somun"), QStringLiteral("KUTU"));
    serviceCard(QStringLiteral("HIZ1"), QStringLiteral("Nakliye"), QStringLiteral("SEFER"));
    customer(QStringLiteral("120.01"), QStringLiteral("Deniz Ticaret"), QStringLiteral("1234567890"),
             QStringLiteral("TCK-DENIZ"), 500, 300);
    customer(QStringLiteral("120.02"), QStringLiteral("Ayşe Yılmaz"), QString(), QStringLiteral("11111111111"), 10, 20);
    accountingGroup(QStringLiteral("299"), QStringLiteral(" 600 01 699 "));
    accountingGroup(QStringLiteral("ABC"), QStringLiteral("600 02"));

    const qint64 c1 = client(QStringLiteral("C1"), QStringLiteral("DENİZ TİC."), QStringLiteral("1234567890"));
    const qint64 c2 =
        client(QStringLiteral("C2"), QStringLiteral("AYŞE YILMAZ"), QString(), QStringLiteral("11111111111"));

    QList<qint64> refs;
    // B0001 holds ITM1 (2 at 10, total 20), ITM2 (quantity 2, total 240, discount 10) and service
    // SRV1 (1 at 50), with a header gross of 357.2.
    const qint64 b1 = invoice(QStringLiteral("B0001"), QStringLiteral("2024-03-05 00:00:00"), c1, 357.2, 302.7, 54.5,
                              310, QStringLiteral("Mart satışı"));
    line(b1, 1, 0, itm1, 2, 10, 20, 18);
    line(b1, 2, 0, itm2, 2, 0, 240, 18, 10);
    line(b1, 3, 4, srv1, 1, 50, 50, 8.5);
    const qint64 b2 = invoice(QStringLiteral("B0002"), QStringLiteral("2024-03-07 00:00:00"), c2, 118, 100, 18, 100,
                              QStringLiteral("Toptan 299 grubu"));
    // Lines stored out of their invoice order: the list orders them by line number.
    line(b2, 2, 4, srv1, 1, 30, 30, 18);
    line(b2, 1, 0, itm1, 3, 5, 15, 18);
    // B0003 has a null GENEXP1 and EINVOICETYP 4.
    const qint64 b3 =
        invoice(QStringLiteral("B0003"), QStringLiteral("2024-03-09 00:00:00"), c1, 59, 50, 9, 50, QVariant(), 0, 4);
    line(b3, 1, 0, itm1, 5, 10, 50, 18);
    refs << b1 << b2 << b3;

    // Left out of the list: another series, another month, another transaction code.
    invoice(QStringLiteral("A0001"), QStringLiteral("2024-03-05 00:00:00"), c1, 1, 1, 0, 1);
    invoice(QStringLiteral("B0100"), QStringLiteral("2024-04-01 00:00:00"), c1, 1, 1, 0, 1);
    // B0101 also passes an empty, non-null GENEXP1 before the sendcnt, e-invoice type and TRCODE
    // arguments.
    invoice(QStringLiteral("B0101"), QStringLiteral("2024-03-01 00:00:00"), c1, 1, 1, 0, 1, QString(), 0, 0, 1);
    return refs;
}

QString TransferFixture::targetDump()
{
    QString out;
    // Tables are dumped in this fixed order and each in rowid order, so the text can be compared
    // with an expected file.
    for (const char *t : {"FATFIS", "FATHAR", "STKHAR", "STKFIS", "CARFIS", "CARHAR", "CARKART", "HARREFNO"})
        out += m_eta->dump(QLatin1String(t));
    return out;
}

QString TransferFixture::expected(const QString &name)
{
    // A missing file returns a message instead of throwing, so a comparison against it fails with
    // the file's name in its output.
    QFile f(QStringLiteral(TRANSFER_FIXTURE_DIR "/expected/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(missing expected file %1)").arg(name);
    return QString::fromUtf8(f.readAll());
}

QMap<QString, int> TransferFixture::marks()
{
    QMap<QString, int> m;
    // QMap keeps the FICHENOs sorted, so two results compare and print in the same order.
    for (const QVariantList &r : m_logo->rows(QStringLiteral("SELECT FICHENO,SENDCNT FROM LG_001_01_INVOICE")))
        m.insert(r.at(0).toString(), r.at(1).toInt());
    return m;
}

Harness::Harness(const TransferFixture &fx, bool cacheLookups)
{
    // The log lambda captures this, so a Harness must stay at one address while the session logs.
    // It is set before openSession, so anything logged while opening is collected too.
    session.log = [this](const QString &line) { log << line; };
    fx.openSession(session);
    Q_UNUSED(cacheLookups);
    engine.operatorName = QStringLiteral("SMMM Ali");
    // The run date is fixed to 1 April 2024, so written dates match the expected dumps.
    engine.today = [] { return QDate(2024, 4, 1); };
}

int Harness::load(const QString &series, const QString &month)
{
    // Returns InvoiceList::load's result for a request built from series and month alone.
    transfer::InvoiceList::Request req;
    req.series = series;
    req.month = month;
    return list.load(req);
}

} // namespace tarvel::test
