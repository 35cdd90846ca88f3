// A database that goes away in the middle of a transfer (its file moved away
// or deleted while the connection is open, as a share that disappears): the
// run ends with an error that says so, the invoice in progress is not written
// at all, earlier ones are whole and marked; once the database is back the
// operator reconnects, runs again from the same list and every invoice ends up
// in the target exactly once, as one uninterrupted run writes it.

#include "connect/session.h"
#include "db/types.h"
#include "demo/generator.h"
#include "transfer/engine.h"
#include "transfer/invoice_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "raw_db.h"
#include "transfer_check.h"

using namespace tarvel;

namespace {

constexpr int kInvoices = 12;

// Generated March invoices of series B in embedded files.
struct Databases {
    QTemporaryDir dir;
    Databases()
    {
        demo::Options o;
        o.dir = dir.path();
        o.invoices = kInvoices;
        o.lines = 4;
        o.months = 1;
        demo::generate(o);
    }
    QString file(const char *name) const { return dir.filePath(QLatin1String(name) + QStringLiteral(".sqlite")); }
    db::ConnectionParams params(const char *name) const
    {
        db::ConnectionParams p;
        p.server = QStringLiteral("sqlite:") + dir.path();
        p.database = QLatin1String(name);
        return p;
    }
    void open(Session &s) const
    {
        s.target.open(params("ETA_DEMO_2024"));
        s.source.open(params("LOGO"));
        s.targetFirm = QStringLiteral("DEMO");
        s.targetPeriod = QStringLiteral("2024");
        s.logo.firm = QStringLiteral("010");
        s.logo.period = QStringLiteral("04");
    }
};

// Rows of one statement as "a|b|c", read past the data layer.
QStringList rows(const QString &file, const QString &sql)
{
    return test::RawDb(file, test::RawDb::Open::ReadOnly).lines(sql);
}

// What the transfer writes, in a form two runs can be compared by.
QStringList written(const Databases &d)
{
    QStringList all;
    for (const char *t : {"FATFIS", "FATHAR", "STKFIS", "STKHAR", "CARFIS", "CARHAR", "CARKART", "HARREFNO"})
        all << QLatin1String(t)
            << rows(d.file("ETA_DEMO_2024"), QStringLiteral("SELECT * FROM %1 ORDER BY 1,2").arg(QLatin1String(t)));
    all << rows(d.file("LOGO"), QStringLiteral("SELECT FICHENO,SENDCNT FROM LG_010_04_INVOICE ORDER BY FICHENO"));
    return all;
}

// Whole invoices only, and the marks agree with the target, from the state before any run.
test::TransferCheck opening(const Databases &d)
{
    return test::TransferCheck(d.file("ETA_DEMO_2024"), d.file("LOGO"), QStringLiteral("010"), QStringLiteral("04"));
}

// The file goes while the connection holds it open; a deleted one is kept
// aside first, as a backup the operator would restore.
bool moveAway(const QString &file, bool remove)
{
    if (remove)
        return QFile::copy(file, file + QStringLiteral(".backup")) && QFile::remove(file);
    return QFile::rename(file, file + QStringLiteral(".moved"));
}

bool bringBack(const QString &file, bool remove)
{
    return QFile::rename(file + (remove ? QStringLiteral(".backup") : QStringLiteral(".moved")), file);
}

transfer::InvoiceList::Request marchB()
{
    transfer::InvoiceList::Request r;
    r.series = QStringLiteral("B");
    r.month = QStringLiteral(" 3-MART");
    return r;
}

} // namespace

class ConnectionLossTest : public QObject {
    Q_OBJECT

private slots:
    void databaseGoesAway_data()
    {
        QTest::addColumn<bool>("target"); // the target database goes, else the LOGO database
        QTest::addColumn<bool>("remove"); // deleted (and later restored from a copy), else moved away
        QTest::addColumn<int>("after");   // invoices done before it goes
        QTest::newRow("target moved away") << true << false << 4;
        QTest::newRow("target deleted") << true << true << 1;
        QTest::newRow("LOGO moved away") << false << false << 6;
        QTest::newRow("LOGO deleted") << false << true << 0;
    }

    void databaseGoesAway()
    {
        QFETCH(bool, target);
        QFETCH(bool, remove);
        QFETCH(int, after);

        // What one uninterrupted run writes.
        Databases reference;
        int referenceWritten = 0;
        {
            Session s;
            reference.open(s);
            transfer::InvoiceList list(s);
            QCOMPARE(list.load(marchB()), kInvoices);
            transfer::TransferEngine engine(s, list);
            engine.today = [] { return QDate(2024, 3, 31); };
            referenceWritten = engine.run().written;
        }

        Databases d;
        const test::TransferCheck check = opening(d);
        const QString file = d.file(target ? "ETA_DEMO_2024" : "LOGO");
        Session s;
        d.open(s);
        QStringList log;
        s.log = [&log](const QString &line) { log << line; };
        transfer::InvoiceList list(s);
        QCOMPARE(list.load(marchB()), kInvoices);
        transfer::TransferEngine engine(s, list);
        engine.today = [] { return QDate(2024, 3, 31); };
        bool gone = false;
        int writtenBefore = 0;
        engine.progress = [&](int done, int) {
            if (done == after && !gone) {
                gone = moveAway(file, remove);
                writtenBefore = engine.context().InvoicesWritten;
            }
        };
        if (after == 0)
            gone = moveAway(file, remove);

        QString error;
        try {
            engine.run();
        } catch (const db::Error &e) {
            error = e.text();
        }
        QVERIFY(gone);
        QVERIFY2(error.contains(QStringLiteral("moved or deleted")), qPrintable(error));
        QVERIFY2(!log.contains(QStringLiteral("İşlem Tamamlandı.")), "the run must not report success");
        QVERIFY(bringBack(file, remove));

        // All or nothing: what stands is whole and marked, the invoice in progress left no trace.
        test::TransferReport report = check.check();
        QVERIFY2(report.faults.isEmpty(), qPrintable(report.text()));
        QCOMPARE(int(report.marked.size()), writtenBefore);

        // Reconnect as "Bağlan" does, then run again from the same list: the
        // list stays where the run stopped unless its own connection was
        // reopened, which empties it; loading it again lists what is left.
        d.open(s);
        if (!list.qBilFat.isOpen())
            QCOMPARE(list.load(marchB()), kInvoices - writtenBefore);
        const transfer::RunResult second = engine.run();
        QCOMPARE(second.written, referenceWritten - writtenBefore);
        report = check.check();
        QVERIFY2(report.faults.isEmpty(), qPrintable(report.text()));
        QCOMPARE(int(report.marked.size()), referenceWritten);
        QCOMPARE(written(d), written(reference));
    }
};

QTEST_GUILESS_MAIN(ConnectionLossTest)
#include "test_connection_loss.moc"
