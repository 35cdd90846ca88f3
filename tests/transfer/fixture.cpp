#include "fixture.h"

#include "db/types.h"

#include <QFile>
#include <QMap>
#include <sqlite3.h>

namespace tarvel::test {

namespace {

QString readFixture(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("cannot read fixture %1").arg(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

void bindAll(sqlite3_stmt *st, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds.at(i);
        const int idx = i + 1;
        if (!v.isValid() || v.isNull()) {
            sqlite3_bind_null(st, idx);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, idx, v.toDouble());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(st, idx, v.toLongLong());
        } else {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, idx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
}

} // namespace

RawDb::RawDb(const QString &file)
{
    if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK)
        throw db::Error(QStringLiteral("cannot open %1").arg(file));
    sqlite3_busy_timeout(m_db, 2000);
    // The files live only as long as one test: no need to wait for the disk.
    exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;"));
}

RawDb::~RawDb()
{
    sqlite3_close(m_db);
}

void RawDb::exec(const QString &sql, const QVariantList &binds)
{
    if (binds.isEmpty()) {
        char *msg = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            const QString text = QString::fromUtf8(msg);
            sqlite3_free(msg);
            throw db::Error(text);
        }
        return;
    }
    rows(sql, binds);
}

QList<QVariantList> RawDb::rows(const QString &sql, const QVariantList &binds)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw db::Error(QString::fromUtf8(sqlite3_errmsg(m_db)));
    bindAll(st, binds);
    QList<QVariantList> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                row << QVariant(qlonglong(sqlite3_column_int64(st, c)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(st, c));
                break;
            case SQLITE_NULL:
                row << QVariant();
                break;
            default:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
            }
        }
        out << row;
    }
    const QString err = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw db::Error(err);
    return out;
}

QVariant RawDb::value(const QString &sql, const QVariantList &binds)
{
    const auto r = rows(sql, binds);
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

QStringList RawDb::lines(const QString &sql, const QVariantList &binds)
{
    QStringList out;
    for (const QVariantList &row : rows(sql, binds)) {
        QStringList cells;
        for (const QVariant &v : row) {
            if (!v.isValid())
                cells << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'g', 15);
            else
                cells << v.toString();
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

qint64 RawDb::lastId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

QString RawDb::dump(const QString &table)
{
    QString out;
    for (const QVariantList &row : rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table))) {
        QStringList cells;
        for (const QVariant &v : row) {
            if (!v.isValid())
                cells << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'g', 17);
            else
                cells << v.toString();
        }
        out += table + QLatin1Char(':') + cells.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    return out;
}

TransferFixture::TransferFixture()
{
    if (!m_dir.isValid())
        throw db::Error(QStringLiteral("no temporary folder"));
    m_eta = std::make_unique<RawDb>(targetFile());
    m_logo = std::make_unique<RawDb>(logoFile());
    // The target is the program's own company-database schema and mapping
    // tables; LOGO is a small firm 001, period 01 of its own.
    m_eta->exec(QStringLiteral("BEGIN;") + readFixture(QStringLiteral(TARVEL_SCHEMA_DIR "/eta.sql")) +
                readFixture(QStringLiteral(TARVEL_SCHEMA_DIR "/mapping.sql")) + QStringLiteral("COMMIT;"));
    m_logo->exec(QStringLiteral("BEGIN;") + readFixture(QStringLiteral(TRANSFER_FIXTURE_DIR "/fixture_logo.sql")) +
                 QStringLiteral("COMMIT;"));
    m_eta->exec(QStringLiteral("INSERT INTO HARREFNO VALUES ('1',0),('2',0),('3',0)"));
}

QString TransferFixture::targetFile() const
{
    return m_dir.filePath(
        QStringLiteral("ETA_%1_%2.sqlite").arg(QLatin1String(TargetFirm), QLatin1String(TargetPeriod)));
}

QString TransferFixture::logoFile() const
{
    return m_dir.filePath(QLatin1String(LogoDatabase) + QStringLiteral(".sqlite"));
}

void TransferFixture::openSession(Session &session) const
{
    db::ConnectionParams t;
    t.server = QStringLiteral("sqlite:") + m_dir.path();
    t.database = targetDatabaseName(QLatin1String(TargetFirm), QLatin1String(TargetPeriod));
    db::ConnectionParams s = t;
    s.database = QLatin1String(LogoDatabase);
    session.target.open(t);
    session.source.open(s);
    session.targetFirm = QLatin1String(TargetFirm);
    session.targetPeriod = QLatin1String(TargetPeriod);
    session.logo.firm = QStringLiteral("001");
    session.logo.period = QStringLiteral("01");
}

qint64 TransferFixture::client(const QString &code, const QString &title, const QString &taxNr, const QString &tckNo)
{
    m_logo->exec(QStringLiteral("INSERT INTO LG_001_CLCARD (CODE,DEFINITION_,ADDR1,CITY,TAXNR,TCKNO) "
                                "VALUES (?,?,'Adres 1','ANKARA',?,?)"),
                 {code, title, taxNr, tckNo.isNull() ? QVariant() : QVariant(tckNo)});
    return m_logo->lastId();
}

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
    m_logo->exec(QStringLiteral("INSERT INTO LG_001_ITEMS (CODE,NAME,ACTIVE) VALUES (?,?,0)"), {code, name});
    return m_logo->lastId();
}

qint64 TransferFixture::service(const QString &code, const QString &name)
{
    m_logo->exec(QStringLiteral("INSERT INTO LG_001_SRVCARD (CODE,DEFINITION_,ACTIVE) VALUES (?,?,0)"), {code, name});
    return m_logo->lastId();
}

void TransferFixture::line(qint64 invoiceRef, int lineNo, int lineType, qint64 stockRef, double amount, double price,
                           double total, double vat, double discount, int billed)
{
    m_logo->exec(QStringLiteral("INSERT INTO LG_001_01_STLINE (LINETYPE,STOCKREF,INVOICEREF,INVOICELNNO,AMOUNT,PRICE,"
                                "TOTAL,VAT,DISCPER,BILLED) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                 {lineType, stockRef, invoiceRef, lineNo, amount, price, total, vat, discount, billed});
}

void TransferFixture::logoGroup(const QString &bKod, const QString &eKod, const QString &tip, double carp)
{
    m_logo->exec(QStringLiteral("INSERT INTO VRN_STKGRUP (E_KOD,B_KOD,ACIKLAMA,TIP,Carp) VALUES (?,?,'',?,?)"),
                 {eKod, bKod, tip, carp});
}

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
    const qint64 b3 =
        invoice(QStringLiteral("B0003"), QStringLiteral("2024-03-09 00:00:00"), c1, 59, 50, 9, 50, QVariant(), 0, 4);
    line(b3, 1, 0, itm1, 5, 10, 50, 18);
    refs << b1 << b2 << b3;

    // Left out of the list: another series, another month, another transaction code.
    invoice(QStringLiteral("A0001"), QStringLiteral("2024-03-05 00:00:00"), c1, 1, 1, 0, 1);
    invoice(QStringLiteral("B0100"), QStringLiteral("2024-04-01 00:00:00"), c1, 1, 1, 0, 1);
    invoice(QStringLiteral("B0101"), QStringLiteral("2024-03-01 00:00:00"), c1, 1, 1, 0, 1, QString(), 0, 0, 1);
    return refs;
}

QString TransferFixture::targetDump()
{
    QString out;
    for (const char *t : {"FATFIS", "FATHAR", "STKHAR", "STKFIS", "CARFIS", "CARHAR", "CARKART", "HARREFNO"})
        out += m_eta->dump(QLatin1String(t));
    return out;
}

QMap<QString, int> TransferFixture::marks()
{
    QMap<QString, int> m;
    for (const QVariantList &r : m_logo->rows(QStringLiteral("SELECT FICHENO,SENDCNT FROM LG_001_01_INVOICE")))
        m.insert(r.at(0).toString(), r.at(1).toInt());
    return m;
}

Harness::Harness(const TransferFixture &fx, bool cacheLookups)
{
    session.log = [this](const QString &line) { log << line; };
    fx.openSession(session);
    engine.options.cacheLookups = cacheLookups;
    engine.operatorName = QStringLiteral("SMMM Ali");
    engine.today = [] { return QDate(2024, 4, 1); };
}

int Harness::load(const QString &series, const QString &month)
{
    transfer::InvoiceList::Request req;
    req.series = series;
    req.month = month;
    return list.load(req);
}

} // namespace tarvel::test
