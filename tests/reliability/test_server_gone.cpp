// The SQL Server path: the server of both databases (the TDS stand-in, reached
// through FreeTDS) dies in the middle of an invoice. The run ends with the driver's
// error, the invoice in progress leaves nothing behind, and once the server is
// back the operator reconnects, loads the list again and runs again: the
// transfer finishes with every invoice written once.

#include "connect/session.h"
#include "db/odbc_string.h"
#include "db/types.h"
#include "demo/generator.h"
#include "transfer/engine.h"
#include "transfer/invoice_list.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "odbc_driver.h"
#include "prerequisites.h"
#include "raw_db.h"
#include "transfer_check.h"

using namespace tarvel;

namespace {

constexpr int kInvoices = 12;

// The stand-in on a free port over the database files of one folder.
class Server {
public:
    explicit Server(const QString &dir) : m_dir(dir) {}
    ~Server() { kill(); }

    bool start()
    {
        m_out.clear();
        m_proc.setProcessChannelMode(QProcess::MergedChannels);
        m_proc.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                     {QStringLiteral("-u"), QStringLiteral(TARVEL_TDS_STAND_IN), QStringLiteral("--port"),
                      QStringLiteral("0"), QStringLiteral("--dir"), m_dir, QStringLiteral("--log"),
                      m_dir + QStringLiteral("/requests.jsonl")});
        static const QRegularExpression listening(QStringLiteral("listening on [^ ]*:(\\d+)"));
        for (int i = 0; i < 200 && m_proc.state() != QProcess::NotRunning; ++i) {
            m_proc.waitForReadyRead(100);
            m_out += m_proc.readAll();
            const QRegularExpressionMatch m = listening.match(QString::fromUtf8(m_out));
            if (m.hasMatch()) {
                port = m.captured(1);
                return true;
            }
        }
        return false;
    }
    void kill()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }
    QString output() const { return QString::fromUtf8(m_out); }
    QString port;

private:
    QString m_dir;
    QProcess m_proc;
    QByteArray m_out;
};

// Both databases on the server, as in production: when it goes, the LOGO
// connection goes with the target's.
void openSession(Session &s, const QString &port, const QString &driver)
{
    db::ConnectionParams p;
    p.server = QStringLiteral("127.0.0.1,") + port;
    p.driver = driver;
    p.user = QStringLiteral("sa");
    p.password = QStringLiteral("Gizli.1");
    p.loginTimeoutSeconds = 10;
    p.database = QStringLiteral("ETA_DEMO_2024");
    s.target.open(p);
    p.database = QStringLiteral("LOGO");
    s.source.open(p);
    s.targetFirm = QStringLiteral("DEMO");
    s.targetPeriod = QStringLiteral("2024");
    s.logo.firm = QStringLiteral("010");
    s.logo.period = QStringLiteral("04");
}

// Rows of one statement as "a|b|c", read past the data layer.
QStringList rows(const QString &file, const QString &sql)
{
    return test::RawDb(file, test::RawDb::Open::ReadOnly).lines(sql);
}

transfer::InvoiceList::Request marchB()
{
    transfer::InvoiceList::Request r;
    r.series = QStringLiteral("B");
    r.month = QStringLiteral(" 3-MART");
    return r;
}

demo::Options demoOptions(const QString &dir)
{
    demo::Options o;
    o.dir = dir;
    o.invoices = kInvoices;
    o.lines = 4;
    o.months = 1;
    return o;
}

// Invoices one uninterrupted run on the embedded engine writes from the same data.
int referenceWritten()
{
    QTemporaryDir dir;
    demo::generate(demoOptions(dir.path()));
    Session s;
    db::ConnectionParams p;
    p.server = QStringLiteral("sqlite:") + dir.path();
    p.database = QStringLiteral("ETA_DEMO_2024");
    s.target.open(p);
    p.database = QStringLiteral("LOGO");
    s.source.open(p);
    s.logo.firm = QStringLiteral("010");
    s.logo.period = QStringLiteral("04");
    transfer::InvoiceList list(s);
    list.load(marchB());
    transfer::TransferEngine engine(s, list);
    return engine.run().written;
}

} // namespace

class ServerGoneTest : public QObject {
    Q_OBJECT

private slots:
    void serverDiesMidInvoice()
    {
        const QString driver = test::odbcDriver(QStringLiteral("FreeTDS"));
        QStringList missing;
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty() ||
            !QFile::exists(QStringLiteral(TARVEL_TDS_STAND_IN)))
            missing << QLatin1String(test::kTdsStandIn);
        if (driver.isEmpty())
            missing << test::missingOdbcDriver(QStringLiteral("FreeTDS"));
        test::requirePrerequisites(missing);

        QTemporaryDir dir;
        demo::generate(demoOptions(dir.path()));
        const test::TransferCheck check(dir.filePath(QStringLiteral("ETA_DEMO_2024.sqlite")),
                                        dir.filePath(QStringLiteral("LOGO.sqlite")), QStringLiteral("010"),
                                        QStringLiteral("04"));
        // Invoices whose customer the transfer finds (one in ten is not found).
        const QStringList unsent = rows(dir.filePath(QStringLiteral("LOGO.sqlite")),
                                        QStringLiteral("SELECT COUNT(*) FROM LG_010_04_INVOICE WHERE SENDCNT=0"));
        QCOMPARE(unsent, QStringList{QString::number(kInvoices)});

        Server server(dir.path());
        QVERIFY2(server.start(), qPrintable(server.output()));
        Session s;
        openSession(s, server.port, driver);
        transfer::InvoiceList list(s);
        QCOMPARE(list.load(marchB()), kInvoices);
        transfer::TransferEngine engine(s, list);
        engine.today = [] { return QDate(2024, 3, 31); };

        // The server dies before the 8th statement of the fifth invoice (after its header).
        int invoice = 0;
        quint64 statementsAtStart = 0;
        bool killed = false;
        engine.progress = [&](int done, int) {
            invoice = done;
            statementsAtStart = s.target.statementCount();
        };
        s.target.setBeforeStatement([&] {
            if (!killed && invoice >= 4 && s.target.statementCount() >= statementsAtStart + 8) {
                server.kill();
                killed = true;
            }
        });
        QString error;
        try {
            engine.run();
        } catch (const db::Error &e) {
            error = e.text();
        }
        QVERIFY2(killed, qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("SQLSTATE")), qPrintable(error));
        s.target.setBeforeStatement({});

        // Nothing of the fifth invoice stands; the first four are whole.
        test::TransferReport report = check.check();
        QVERIFY2(report.faults.isEmpty(), qPrintable(report.text()));
        QVERIFY(report.marked.size() <= 4);
        const int before = int(report.marked.size());

        // The server is back (on another port): connect both again. The LOGO
        // connection's reopening empties the list; loaded again, it lists
        // every invoice not marked yet, and the run goes through them.
        QVERIFY2(server.start(), qPrintable(server.output()));
        openSession(s, server.port, driver);
        QVERIFY(!list.qBilFat.isOpen());
        const int remaining = list.load(marchB());
        QCOMPARE(remaining, kInvoices - before);
        const transfer::RunResult second = engine.run();
        report = check.check();
        QVERIFY2(report.faults.isEmpty(), qPrintable(report.text()));
        QCOMPARE(int(report.marked.size()), before + second.written);
        QCOMPARE(second.seen, remaining);
        QCOMPARE(int(report.marked.size()), referenceWritten());
    }
};

QTEST_GUILESS_MAIN(ServerGoneTest)
#include "test_server_gone.moc"
