// Report engine benchmarks: preparing 1,000 labels with bar codes, an invoice
// list of 100 invoices with 10 lines each (in memory and through the windows'
// queries on the embedded engine), and the PDF export of 100 pages. Prints
// wall times and the peak resident memory; figures in docs/benchmarks-reports.md.
//
//   bench_reports [labels|invoices|pdf|all] [repeat] [--check]
//
// With --check the exit code is 1 when a first (cold) run is over its budget:
// labels 1 s, invoices 1 s, PDF 3 s, peak memory 300 MB.

#include "reports/datasource.h"
#include "reports/designfile.h"
#include "reports/engine.h"
#include "reports/export.h"

#include "db/connection.h"
#include "db/dataset.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace tarvel::reports;

namespace {

// ru_maxrss is the process's high-water mark in kilobytes on Linux, so dividing by 1024 gives MB.
// It never falls, so under "all" a later benchmark's figure also holds the peaks of the earlier
// ones.
double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Builds a 12-digit body of 869 followed by n zero-padded to 9 digits, then appends the check
// digit. Weights run 3,1,3,… from the rightmost body digit. Example: n=100000 gives body
// 869000100000, sum 36, check (10-6)%10=4, so 8690001000004. The outer %10 turns a check of 10
// into 0.
QString ean13(qlonglong n)
{
    QString body = QStringLiteral("869%1").arg(n, 9, 10, QLatin1Char('0'));
    int sum = 0;
    for (int d = 0; d < 12; ++d)
        sum += body.at(11 - d).digitValue() * (d % 2 == 0 ? 3 : 1);
    return body + QString::number((10 - sum % 10) % 10);
}

Report design(const char *name)
{
    // TARVEL_DEMO_DESIGNS is a string literal pasted at compile time, so the design folder is
    // fixed when the program is built.
    return loadDesignFile(QStringLiteral(TARVEL_DEMO_DESIGNS "/") + QLatin1String(name));
}

// Sticky across benchmarks: any timeIt call may set it, and only main reads it, and only with
// --check.
bool g_overBudget = false;

// Times `run` `repeat` times; the first run is reported apart (fonts, caches
// cold) and is the one held against the budget.
template <typename F> void timeIt(const char *label, int repeat, double budgetMs, F run)
{
    QList<double> ms;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.append(t.nsecsElapsed() / 1e6);
    }
    // When repeat is 1 there are no warm runs, and the printed median falls back to the first run.
    QList<double> warm = ms.mid(1);
    // After sorting, index size/2 is the upper middle for even counts: warm times [4,5,6,7] print
    // 6.
    std::sort(warm.begin(), warm.end());
    // The memory test uses the process-wide peak, so memory left over from an earlier benchmark
    // can put a later one over budget.
    const bool over = ms.first() > budgetMs || peakMb() > 300;
    g_overBudget = g_overBudget || over;
    std::printf("%-34s first %8.1f ms   median after %8.1f ms   peak %6.1f MB%s\n", label, ms.first(),
                warm.isEmpty() ? ms.first() : warm.at(warm.size() / 2), peakMb(), over ? "   OVER BUDGET" : "");
    std::fflush(stdout);
}

void labels(int repeat)
{
    QList<QVariantList> rows;
    // Codes run ST.0001…ST.1000 and barcodes are built from 100000…100999, one per row, in the
    // column order given to the source below.
    for (int i = 0; i < 1000; ++i)
        rows.append({QStringLiteral("ST.%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                     QStringLiteral("ÜRÜN ÇEŞİT %1 KG").arg(i + 1), QStringLiteral("AD"), ean13(100000 + i)});
    MemoryDataSource stock(
        {QStringLiteral("STKKOD"), QStringLiteral("STKCINSI"), QStringLiteral("STKBIRIM"), QStringLiteral("STKBARKOD")},
        rows);
    DataSetRegistry reg;
    reg.add(QStringLiteral("StokList1"), QStringLiteral("frStokDB1"), &stock);
    const Report d = design("Etiket.frf");
    int pages = 0;
    // pages is captured by reference so the count from the last run can be printed after timing.
    timeIt("labels: prepare 1,000", repeat, 1000, [&] {
        pages = int(prepareReport(d, reg, {QStringLiteral("StokList1"), {}, {}}).pages.size());
    });
    std::printf("%-34s %d pages\n", "", pages);
}

// An in-memory master/detail pair. headers holds the 100 invoices, and lines is refilled with the
// current invoice's 10 rows whenever headers scrolls. linesOf is indexed by header row position.
struct Invoices {
    MemoryDataSource headers;
    MemoryDataSource lines;
    QList<QList<QVariantList>> linesOf;
    QStringList lineFields{QStringLiteral("FATHARREFNO"),   QStringLiteral("FATHARSTKKOD"),
                           QStringLiteral("FATHARSTKCINS"), QStringLiteral("FATHARMIKTAR"),
                           QStringLiteral("FATHARSTKBRM"),  QStringLiteral("FATHARFIYAT"),
                           QStringLiteral("FATHARKDVYUZ"),  QStringLiteral("FATHARTUTAR")};
    Invoices()
    {
        QList<QVariantList> hdr;
        for (int k = 0; k < 100; ++k) {
            // There are 15 values here against the 16 field names at 125. Card codes cycle through
            // 120.000…120.049 by k%50, and the totals are the same on every invoice.
            hdr.append({qlonglong(k + 1), QStringLiteral("E%1").arg(k + 1, 6, 10, QLatin1Char('0')),
                        QStringLiteral("120.%1").arg(k % 50, 3, 10, QLatin1Char('0')),
                        QStringLiteral("ÖRNEK MÜŞTERİ %1 TİC. LTD. ŞTİ.").arg(k + 1),
                        QStringLiteral("ATATÜRK CAD. NO:%1").arg(k), QString(), QStringLiteral("ÇANKAYA"),
                        QStringLiteral("ANKARA"), QStringLiteral("ÇANKAYA"),
                        QStringLiteral("12345678%1").arg(k % 100, 2, 10, QLatin1Char('0')),
                        QStringLiteral("2024-03-05 00:00:00"), QStringLiteral("2024-04-05 00:00:00"), 1000.0, 200.0,
                        1200.0});
            QList<QVariantList> ls;
            for (int i = 0; i < 10; ++i)
                ls.append({qlonglong(k + 1), QStringLiteral("ST.%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                           QStringLiteral("SİYAH ÇAY %1 KG").arg(i + 1), 2.0 + i, QStringLiteral("AD"), 50.0, 20.0,
                           100.0 + 2 * i});
            linesOf.append(ls);
        }
        headers.setRows({QStringLiteral("FATFISREFNO"), QStringLiteral("FATFISEVRAKNO1"),
                         QStringLiteral("FATFISCARKOD"), QStringLiteral("FATFISCARUNVAN"),
                         QStringLiteral("FATFISADRES1"), QStringLiteral("FATFISADRES2"), QStringLiteral("FATFISILCE"),
                         QStringLiteral("FATFISIL"), QStringLiteral("FATFISVERDAIRE"), QStringLiteral("FATFISVERHESNO"),
                         QStringLiteral("FATFISTAR"), QStringLiteral("FATFISVADETAR"),
                         QStringLiteral("FATFISKDVMATRAHI"), QStringLiteral("FATFISKDVTUTARI"),
                         QStringLiteral("FATFISGENTOPLAM"), QStringLiteral("FATFISACIKLAMA1")},
                        hdr);
        // The lambda captures this, so an Invoices must stay where it was built. linesOf.value
        // returns an empty list for a row outside 0…99, which leaves lines empty.
        headers.afterScroll = [this] { lines.setRows(lineFields, linesOf.value(headers.row())); };
    }
};

PreparedReport invoicesInMemory(int repeat)
{
    Invoices inv;
    // The registry holds pointers into inv. Declared after inv, it is destroyed first.
    DataSetRegistry reg;
    reg.add(QStringLiteral("FatList1"), QStringLiteral("frFatura1"), &inv.headers);
    reg.add(QStringLiteral("FatList1"), QStringLiteral("frFaturaHar1"), &inv.lines);
    const Report d = design("Fatura.frf");
    PreparedReport pr;
    timeIt("invoices: prepare 100 x 10 (memory)", repeat, 1000, [&] {
        // pr is overwritten on each run, and the report from the last run is returned; pdf relies
        // on that.
        pr = prepareReport(d, reg, {QStringLiteral("FatList1"), QStringLiteral("Fatura"), {}});
    });
    std::printf("%-34s %d pages\n", "", int(pr.pages.size()));
    return pr;
}

void invoicesOnDatabase(int repeat)
{
    // The folder is removed when dir is destroyed at function end. conn is declared later, so it
    // closes first.
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    sqlite3_open(QDir(dir.path()).filePath(QStringLiteral("ETA.sqlite")).toUtf8().constData(), &db);
    sqlite3_exec(
        db,
        "CREATE TABLE FATFIS (FATFISREFNO int, FATFISEVRAKNO1 nvarchar(15), FATFISCARKOD nvarchar(40),"
        " FATFISCARUNVAN nvarchar(80), FATFISADRES1 nvarchar(80), FATFISILCE nvarchar(40), FATFISIL nvarchar(40),"
        " FATFISVERDAIRE nvarchar(40), FATFISVERHESNO nvarchar(40), FATFISTAR datetime, FATFISVADETAR datetime,"
        " FATFISKDVMATRAHI decimal(28,9), FATFISKDVTUTARI decimal(28,9), FATFISGENTOPLAM decimal(28,9),"
        " FATFISACIKLAMA1 nvarchar(80), FATFISADRES2 nvarchar(80));"
        "CREATE TABLE FATHAR (FATHARREFNO int, FATHARSTKKOD nvarchar(40), FATHARSTKCINS nvarchar(80),"
        " FATHARMIKTAR decimal(28,9), FATHARSTKBRM nvarchar(10), FATHARFIYAT decimal(28,9),"
        " FATHARKDVYUZ decimal(28,9), FATHARTUTAR decimal(28,9));"
        "CREATE INDEX FATHAR_REF ON FATHAR (FATHARREFNO);",
        nullptr, nullptr, nullptr);
    // Wraps the 1,100 inserts in one transaction instead of one commit per statement. Return codes
    // of these calls are not checked.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int k = 1; k <= 100; ++k) {
        const QString h =
            QStringLiteral("INSERT INTO FATFIS VALUES (%1,'E%1','120.%2','ÖRNEK MÜŞTERİ %1 LTD. ŞTİ.',"
                           "'ATATÜRK CAD.','ÇANKAYA','ANKARA','ÇANKAYA','1234567890','2024-03-05 00:00:00',"
                           "'2024-04-05 00:00:00',1000,200,1200,NULL,NULL)")
                .arg(k)
                .arg(k % 50);
        sqlite3_exec(db, h.toUtf8().constData(), nullptr, nullptr, nullptr);
        for (int i = 0; i < 10; ++i) {
            // %2 appears twice and both are filled with i+1. Example: k=3, i=0 inserts
            // (3,'ST.1','SİYAH ÇAY 1 KG',2,'AD',50,20,100).
            const QString l =
                QStringLiteral("INSERT INTO FATHAR VALUES (%1,'ST.%2','SİYAH ÇAY %2 KG',%3,'AD',50,20,%4)")
                    .arg(k)
                    .arg(i + 1)
                    .arg(2 + i)
                    .arg(100 + 2 * i);
            sqlite3_exec(db, l.toUtf8().constData(), nullptr, nullptr, nullptr);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The raw handle is closed before the project's Connection opens the same folder and database
    // name below.
    sqlite3_close(db);

    tarvel::db::Connection conn;
    tarvel::db::ConnectionParams p;
    p.server = QStringLiteral("sqlite:") + dir.path();
    p.database = QStringLiteral("ETA");
    conn.open(p);
    tarvel::db::Dataset qFatFis1(QStringLiteral("qFatFis1")), qFatHar1(QStringLiteral("qFatHar1"));
    qFatFis1.setConnection(&conn);
    qFatHar1.setConnection(&conn);
    // Connected before qFatFis1.open(), so each afterScroll re-runs qFatHar1 for the current
    // header's reference number, for example FATHARREFNO='42'.
    QObject::connect(&qFatFis1, &tarvel::db::Dataset::afterScroll, [&] {
        qFatHar1.setSql(QStringLiteral("SELECT * FROM FATHAR where FATHARREFNO='") +
                        QString::number(qFatFis1.asInt(QStringLiteral("FATFISREFNO"))) + QStringLiteral("'"));
        qFatHar1.open();
    });
    qFatFis1.setSql(QStringLiteral("SELECT TOP 100 * FROM FATFIS order by FATFISREFNO DESC"));
    qFatFis1.open();
    // These wrappers and both Datasets are locals that reg points to, so they must outlive every
    // prepareReport call below.
    DatasetSource frFatura1(&qFatFis1), frFaturaHar1(&qFatHar1);
    DataSetRegistry reg;
    reg.add(QStringLiteral("FatList1"), QStringLiteral("frFatura1"), &frFatura1);
    reg.add(QStringLiteral("FatList1"), QStringLiteral("frFaturaHar1"), &frFaturaHar1);
    const Report d = design("Fatura.frf");
    int pages = 0;
    timeIt("invoices: prepare 100 x 10 (queries)", repeat, 1000, [&] {
        pages = int(prepareReport(d, reg, {QStringLiteral("FatList1"), QStringLiteral("Fatura"), {}}).pages.size());
    });
    // The count is read once, after all repeats.
    std::printf("%-34s %d pages, %llu statements\n", "", pages, qulonglong(conn.statementCount()));
}

void pdf(int repeat)
{
    // This goes through timeIt too, so it prints its own line and can set g_overBudget against the
    // 1 s invoice budget.
    const PreparedReport pr = invoicesInMemory(1);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("fatura.pdf"));
    // Every run overwrites the same file, so the size printed afterwards is that of the last
    // export.
    timeIt("pdf: export 100 pages", repeat, 3000, [&] { exportPdf(pr, file); });
    std::printf("%-34s %d pages, %.0f KB\n", "", int(pr.pages.size()), QFileInfo(file).size() / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is constructed. A value already set in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --check is removed wherever it stands, so "--check pdf 3" and "pdf 3 --check" both read pdf
    // and 3.
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    const QString what = args.value(0, QStringLiteral("all"));
    // A missing repeat gives 5. A non-numeric one converts to 0, which qMax raises to 1.
    const int repeat = qMax(1, args.value(1, QStringLiteral("5")).toInt());
    try {
        if (what == QLatin1String("labels") || what == QLatin1String("all"))
            labels(repeat);
        if (what == QLatin1String("invoices") || what == QLatin1String("all")) {
            invoicesInMemory(repeat);
            invoicesOnDatabase(repeat);
        }
        if (what == QLatin1String("pdf") || what == QLatin1String("all"))
            pdf(repeat);
    } catch (const tarvel::db::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Without --check the exit code is 0 even when a run was over budget.
    return check && g_overBudget ? 1 : 0;
}
