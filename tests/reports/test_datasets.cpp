// Report data sets over the windows' real queries (embedded engine): the walk
// follows the header cursor, the line query reloads as the window's handler
// does, queries are neither opened nor closed, and the components' print
// steps (design file by name, title from the current header).

#include "fixtures.h"

#include "reports/designfile.h"
#include "reports/reportset.h"

#include "db/connection.h"
#include "db/dataset.h"

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace tarvel::reports;
using tarvel::db::Error;

// Each test builds its own ReportSet and Datasets. All of them share the SQLite file created in
// initTestCase, one Connection, and a working directory switched to the temporary folder.
class TestDatasets : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Opened once in initTestCase. Every Dataset in the tests is pointed at it with setConnection,
    // so all of them read the same FATFIS and FATHAR tables.
    tarvel::db::Connection m_conn;
    // Restored in cleanupTestCase. The print steps read and write the invoice design file by bare
    // name, so the current directory must stay on m_dir only while these tests run.
    QString m_oldCwd;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        sqlite3 *db = nullptr;
        // The file's base name matches p.database set below, and its folder is the path given
        // after "sqlite:" as the server.
        QCOMPARE(sqlite3_open(m_dir.filePath(QStringLiteral("ETA_01_2024.sqlite")).toUtf8().constData(), &db),
                 SQLITE_OK);
        // Header 1 has two lines of 50 each, header 2 has no lines, and header 3 has one line of
        // 50. FATFISGENTOPLAM (118, 0, 59) deliberately differs from the line sums, so the printed
        // totals show that FaturaToplam adds up lines rather than copying the header column.
        const char *ddl =
            "CREATE TABLE FATFIS (FATFISREFNO int, FATFISEVRAKNO1 nvarchar(15), FATFISCARKOD nvarchar(40),"
            " FATFISCARUNVAN nvarchar(80), FATFISTAR datetime, FATFISGENTOPLAM decimal(28,9));"
            "INSERT INTO FATFIS VALUES (1,'B000001','120.01','Öztürk Gıda','2024-03-05 00:00:00',118);"
            "INSERT INTO FATFIS VALUES (2,'B000002','120.02','Işık Yapı','2024-03-06 00:00:00',0);"
            "INSERT INTO FATFIS VALUES (3,'B000003','120.03','Çağlar Ltd','2024-03-07 00:00:00',59);"
            "CREATE TABLE FATHAR (FATHARREFNO int, FATHARSTKKOD nvarchar(40), FATHARSTKCINS nvarchar(80),"
            " FATHARTUTAR decimal(28,9));"
            "INSERT INTO FATHAR VALUES (1,'A','Şeker',50),(1,'B','Çay',50),(3,'C','Un',50);";
        // sqlite3_exec runs the whole semicolon-separated script in one call, stopping at the
        // first failing statement.
        QCOMPARE(sqlite3_exec(db, ddl, nullptr, nullptr, nullptr), SQLITE_OK);
        // The raw handle is closed before m_conn opens the same file through its own connection.
        sqlite3_close(db);
        tarvel::db::ConnectionParams p;
        p.server = QStringLiteral("sqlite:") + m_dir.path();
        p.database = QStringLiteral("ETA_01_2024");
        m_conn.open(p);
        m_oldCwd = QDir::currentPath();
        // Any relative design file name used later resolves inside the temporary folder.
        QDir::setCurrent(m_dir.path());
    }

    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }

    void invoiceListWalk()
    {
        ReportSet set;
        tarvel::db::Dataset qFatFis1(QStringLiteral("qFatFis1")), qFatHar1(QStringLiteral("qFatHar1"));
        qFatFis1.setConnection(&m_conn);
        qFatHar1.setConnection(&m_conn);
        int reloads = 0;
        // This mirrors the window's handler. On each header move, the line query's SQL is rebuilt
        // for the current FATFISREFNO and reopened, and reloads counts how many times that
        // happens.
        QObject::connect(&qFatFis1, &tarvel::db::Dataset::afterScroll, [&] {
            qFatHar1.setSql(QStringLiteral("SELECT * FROM FATHAR where FATHARREFNO='") +
                            QString::number(qFatFis1.asInt(QStringLiteral("FATFISREFNO"))) + QStringLiteral("'"));
            qFatHar1.open();
            ++reloads;
        });
        // The report reaches both queries only through this binding. The test never opens or
        // closes them on its behalf beyond what the handler does.
        set.bindInvoices(&qFatFis1, &qFatHar1);
        qFatFis1.setSql(QStringLiteral("SELECT * FROM FATFIS ORDER BY FATFISREFNO"));
        qFatFis1.open();
        // Any reload triggered by opening the header is discarded, so the count checked below
        // covers only the report's own walk.
        reloads = 0;

        // The design is edited in the main window: window-qualified names.
        set.menuReport.setDesign(fixtures::invoiceDesign());
        // The walk visits three headers, so there are three pages and three reloads: first() plus
        // two moves. Each page therefore sees the lines of its own header.
        const PreparedReport pr = set.menuReport.prepare();
        QCOMPARE(pr.pages.size(), 3);
        QCOMPARE(reloads, 3); // first() and two moves
        QStringList totals;
        for (const PreparedPage &page : pr.pages)
            for (const Primitive *p : fixtures::named(page, QStringLiteral("FaturaToplam")))
                totals << p->text;
        // Per header, 50+50 gives "100,00", no lines give "0,00", and one line gives "50,00". The
        // comma is the decimal separator.
        QCOMPARE(totals, QStringList({"100,00", "0,00", "50,00"}));
        // The walk leaves the header cursor on the last row with its lines, both still open.
        QVERIFY(qFatFis1.isOpen() && qFatHar1.isOpen());
        // recNo is 1-based, so 3 is the last header. Its line query, for ref 3, holds the single
        // row C.
        QCOMPARE(qFatFis1.recNo(), 3);
        QCOMPARE(qFatHar1.recordCount(), 1);

        // Bare names resolve only in FatList1's own component.
        set.invoiceReport.setDesign(fixtures::invoiceDesign(QString()));
        // A design with unqualified names prepares in invoiceReport. The same design in menuReport
        // throws an Error because the names cannot be resolved there.
        QCOMPARE(set.invoiceReport.prepare().pages.size(), 3);
        set.menuReport.setDesign(fixtures::invoiceDesign(QString()));
        QVERIFY_THROWS_EXCEPTION(Error, set.menuReport.prepare());
    }

    // The line query opens only when the header cursor moves: an empty list
    // prints without it, a list whose moves do not open it fails clearly.
    void lineQueryOpensWithTheWalk()
    {
        ReportSet set;
        tarvel::db::Dataset qFatFis1(QStringLiteral("qFatFis1")), qFatHar1(QStringLiteral("qFatHar1"));
        qFatFis1.setConnection(&m_conn);
        qFatHar1.setConnection(&m_conn);
        set.bindInvoices(&qFatFis1, &qFatHar1);
        set.invoiceReport.setDesign(fixtures::invoiceDesign(QString()));
        // With no header rows the walk never moves, so the never-opened line query is not needed
        // and one page still prints.
        qFatFis1.setSql(QStringLiteral("SELECT * FROM FATFIS WHERE 1=0"));
        qFatFis1.open();
        QCOMPARE(set.invoiceReport.prepare().pages.size(), 1);

        // There are rows now but no afterScroll handler yet, so moving the header leaves the line
        // query closed. The error names the window-qualified set FatList1.frFaturaHar1.
        qFatFis1.setSql(QStringLiteral("SELECT * FROM FATFIS ORDER BY FATFISREFNO"));
        qFatFis1.open();
        try {
            set.invoiceReport.prepare();
            QFAIL("walked a closed line query");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("FatList1.frFaturaHar1")), qPrintable(e.text()));
            QVERIFY(e.text().contains(QStringLiteral("sorgusu kapalı")));
        }

        // Opened by the first move: the names bind then, own band first.
        QObject::connect(&qFatFis1, &tarvel::db::Dataset::afterScroll, [&] {
            // The extra constant column reuses the header's field name FATFISCARKOD. This shows
            // that a bare name in the detail band resolves against the line query before the
            // header.
            qFatHar1.setSql(QStringLiteral("SELECT FATHARREFNO, FATHARSTKKOD, FATHARSTKCINS, FATHARTUTAR, "
                                           "'satır' AS FATFISCARKOD FROM FATHAR where FATHARREFNO=") +
                            qFatFis1.asText(QStringLiteral("FATFISREFNO")));
            qFatHar1.open();
        });
        // The line query starts closed, so only the header walk's first move can open it.
        qFatHar1.close();
        Report r = fixtures::invoiceDesign(QString());
        r.pages[0]
            .band(BandType::DetailData)
            ->items.append(fixtures::text(QStringLiteral("[FATFISCARKOD]"), 100, 0, 20, 5, QStringLiteral("Ayni")));
        set.invoiceReport.setDesign(r);
        const PreparedReport pr = set.invoiceReport.prepare();
        const auto same = fixtures::named(pr.pages.first(), QStringLiteral("Ayni"));
        // There are two "Ayni" items because header 1 has two lines. Their text is "satır" from
        // the line query, not the header's "120.01".
        QCOMPARE(same.size(), 2);
        QCOMPARE(same.first()->text, QStringLiteral("satır"));
    }

    void closedAndUnboundQueries()
    {
        ReportSet set;
        tarvel::db::Dataset qStok1(QStringLiteral("qStok1"));
        qStok1.setConnection(&m_conn);
        // qStok1 is bound but never opened, so prepare must fail and name StokList1.frStokDB1.
        set.bindStock(&qStok1);
        set.stockReport.setDesign(fixtures::labelDesign());
        try {
            set.stockReport.prepare();
            QFAIL("prepared over a closed query");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("StokList1.frStokDB1")), qPrintable(e.text()));
            QVERIFY(e.text().contains(QStringLiteral("sorgusu kapalı")));
        }
        Report r;
        Page p = defaultPage();
        // "frDBDataSet1" is not bound to any query in this ReportSet, so the error reports an
        // unbound set rather than a closed one.
        p.bands = {fixtures::band(BandType::MasterData, 5, QStringLiteral("frDBDataSet1"))};
        r.pages = {p};
        set.menuReport.setDesign(r);
        try {
            set.menuReport.prepare();
            QFAIL("prepared over no query");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("bağlı değil")), qPrintable(e.text()));
        }
    }

    // Print steps of the invoice list: the design is read anew each time from
    // the current directory; a missing file keeps the last design.
    void invoicePrintSteps()
    {
        ReportSet set;
        tarvel::db::Dataset qFatFis1(QStringLiteral("qFatFis1")), qFatHar1(QStringLiteral("qFatHar1"));
        qFatFis1.setConnection(&m_conn);
        set.bindInvoices(&qFatFis1, &qFatHar1);
        qFatFis1.setSql(QStringLiteral("SELECT * FROM FATFIS ORDER BY FATFISREFNO"));
        qFatFis1.open();
        // The cursor moves to row 2, so the title is built from that row: FATFISCARKOD "120.02",
        // then '_', then FATFISEVRAKNO1 "B000002".
        qFatFis1.next();
        // Without a design file, loadInvoicePrint still sets the title but leaves the design
        // empty.
        QFile::remove(invoiceDesignName());
        loadInvoicePrint(set);
        QCOMPARE(set.invoiceReport.title(), QStringLiteral("120.02_B000002"));
        QVERIFY(set.invoiceReport.design().isEmpty());

        Report first = fixtures::invoiceDesign();
        saveDesignFile(first, invoiceDesignName());
        loadInvoicePrint(set);
        QVERIFY(set.invoiceReport.design() == first);
        QCOMPARE(set.invoiceReport.fileName(), invoiceDesignName());

        Report second = first;
        // The margin change makes the saved file differ from the first one, which proves the file
        // is read again on each call.
        second.pages.first().marginLeft = 20;
        saveDesignFile(second, invoiceDesignName());
        loadInvoicePrint(set);
        QVERIFY(set.invoiceReport.design() == second);

        // After the file is removed, the last loaded design stays in place rather than being
        // cleared.
        QFile::remove(invoiceDesignName());
        loadInvoicePrint(set);
        QVERIFY(set.invoiceReport.design() == second);

        // A search without rows: the title is built from empty fields.
        qFatFis1.setSql(QStringLiteral("SELECT * FROM FATFIS WHERE 1=0"));
        qFatFis1.open();
        loadInvoicePrint(set);
        // With no current row both fields are empty, so only the separator remains.
        QCOMPARE(set.invoiceReport.title(), QStringLiteral("_"));
    }

    void labelDialogRemembers()
    {
        // accept returns the chosen name, or the last remembered one when given an empty name. It
        // starts out empty.
        LabelDesignChoice d;
        QCOMPARE(d.accept(QString()), QString());
        QCOMPARE(d.accept(QStringLiteral("a.frf")), QStringLiteral("a.frf"));
        QCOMPARE(d.accept(QString()), QStringLiteral("a.frf"));
        QCOMPARE(d.accept(QStringLiteral("b.frf")), QStringLiteral("b.frf"));
        QCOMPARE(LabelDesignChoice::title(), QStringLiteral("Etiket Dosyası Seç"));
        QCOMPARE(LabelDesignChoice::filter(), QStringLiteral("Frf|*.frf"));
    }
};

QTEST_MAIN(TestDatasets)
#include "test_datasets.moc"
