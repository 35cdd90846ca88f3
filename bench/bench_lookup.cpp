// Target browser figures on the embedded engine over 50,000 customers,
// 50,000 stock cards and 200,000 invoices, the windows painted offscreen:
// the customer searches per keystroke (code and title), the movement
// refresh, the stock search and a move of the stock cursor (three price
// lists), the default invoice list, and the invoice search without a row
// limit (time to its first rows; the whole result read for comparison).
//
//   bench_lookup [--dir DIR] [--customers N] [--stocks N] [--invoices N] [--check]
//
// DIR keeps the generated databases between runs (generated when missing);
// without it a temporary folder is used. --check ends with code 1 when a
// figure is over its budget (keystroke 100 ms, first invoice rows 1 s).

#include "bench_support.h"
#include "connect/session.h"
#include "demo/generator.h"
#include "lookup/cariform_window.h"
#include "lookup/fatlist_window.h"
#include "lookup/stoklist_window.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tarvel;

namespace {

// Converts the timer's nanoseconds to milliseconds without restarting it, so each caller decides
// where a measurement begins.
double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Typing a word into a box one key at a time; returns the time of each key
// from the change to the repainted grid.
QList<double> typeWord(QLineEdit *box, const QString &word, QWidget *paint)
{
    // Holds one figure per key except the first, so a word of n characters yields n - 1 figures;
    // for example, "999" gives two.
    QList<double> out;
    box->clear();
    QElapsedTimer t;
    // Each key sets the box to the next longer prefix ("1", "12", "120", ...). The timer restarts
    // on every key, so each figure covers only that key.
    for (int i = 0; i < word.size(); ++i) {
        t.start();
        box->setText(word.left(i + 1));
        // The grid's viewport is painted synchronously, and pending events are then handled. The
        // figure therefore includes both the query behind the text change and the grid's paint.
        paint->repaint();
        QCoreApplication::processEvents();
        if (i >= 1) // the first key runs no query
            out << msSince(t);
    }
    return out;
}

void report(const char *what, const QList<double> &v, double *worst = nullptr)
{
    // Prints the median, p95, max and sample count of one series. When worst is given, it keeps
    // the largest p95 of all series passed to it.
    const bench::Stats s = bench::stats(v);
    std::printf("%s: median %.1f ms, p95 %.1f ms, max %.1f ms (%lld)\n", what, s.median, s.p95, s.max,
                qlonglong(v.size()));
    if (worst)
        *worst = std::max(*worst, s.p95);
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller has chosen one, so the windows can be shown
    // and painted without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Collects the errors the windows would show to an operator. They are printed at the end and
    // count against the check.
    bench::SilentPrompter prompter;

    QCommandLineParser p;
    p.addHelpOption();
    p.addOption(
        {QStringLiteral("dir"), QStringLiteral("Folder of the generated databases (kept)."), QStringLiteral("DIR")});
    p.addOption({QStringLiteral("customers"), QStringLiteral("ETA customers (default 50000)."), QStringLiteral("N"),
                 QStringLiteral("50000")});
    p.addOption({QStringLiteral("stocks"), QStringLiteral("ETA stock cards (default 50000)."), QStringLiteral("N"),
                 QStringLiteral("50000")});
    p.addOption({QStringLiteral("invoices"), QStringLiteral("ETA invoices (default 200000)."), QStringLiteral("N"),
                 QStringLiteral("200000")});
    p.addOption({QStringLiteral("date-index"),
                 QStringLiteral("Add the index FATFIS (FATFISTAR, FATFISREFNO) to the data before measuring.")});
    p.addOption({QStringLiteral("check"), QStringLiteral("Exit code 1 when a figure is over its budget.")});
    p.process(app);

    QTemporaryDir tmp;
    const QString dir =
        p.isSet(QStringLiteral("dir")) ? QDir(p.value(QStringLiteral("dir"))).absolutePath() : tmp.path();
    QDir().mkpath(dir);
    try {
        QElapsedTimer t;
        t.start();
        // The marker's name carries the three sizes as typed on the command line. The defaults
        // give ".lookup-50000-50000-200000", and any other size text leads to a forced
        // regeneration.
        const QString marker = dir + QStringLiteral("/.lookup-%1-%2-%3")
                                         .arg(p.value(QStringLiteral("customers")), p.value(QStringLiteral("stocks")),
                                              p.value(QStringLiteral("invoices")));
        if (!QFile::exists(marker)) {
            demo::Options o;
            o.dir = dir;
            o.force = true;
            o.etaCustomers = p.value(QStringLiteral("customers")).toInt();
            o.etaStocks = p.value(QStringLiteral("stocks")).toInt();
            o.etaInvoices = p.value(QStringLiteral("invoices")).toInt();
            std::printf("%s\n", qPrintable(demo::generate(o).line()));
            QFile f(marker);
            // Only the marker's existence matters; the file is left empty.
            f.open(QIODevice::WriteOnly);
        }
        // This time covers the generation, or only the marker lookup when the data is reused.
        std::printf("data ready in %.1f s\n", t.elapsed() / 1000.0);

        Session s;
        db::ConnectionParams cp;
        cp.server = QStringLiteral("sqlite:") + dir;
        cp.database = QStringLiteral("ETA_DEMO_2024");
        s.target.open(cp);
        cp.database = QStringLiteral("LOGO");
        s.source.open(cp);
        s.targetFirm = QStringLiteral("DEMO");
        s.targetPeriod = QStringLiteral("2024");
        // The index is created or dropped on every run. Otherwise a kept folder would carry the
        // index from an earlier run made with --date-index into one made without it.
        if (p.isSet(QStringLiteral("date-index")))
            s.target.execute(
                QStringLiteral("CREATE INDEX IF NOT EXISTS IX_FATFIS_FATFISTAR ON FATFIS (FATFISTAR, FATFISREFNO)"));
        else
            s.target.execute(QStringLiteral("DROP INDEX IF EXISTS IX_FATFIS_FATFISTAR"));
        std::printf("FATFIS date index: %s\n", p.isSet(QStringLiteral("date-index")) ? "yes" : "no");

        // Largest p95 among the series reported with it.
        double worstKey = 0;
        // Customers: code and title searched on every key.
        ui::CariForm cari(s);
        ui::HareketForm hareket(s);
        // Routes the customer form's request for movements to the movement form, whose grid is
        // repainted in the movements refresh below.
        QObject::connect(&cari, &ui::CariForm::movementsRequested, &hareket, &ui::HareketForm::showMovements);
        cari.resize(1200, 700);
        cari.showList();
        QList<double> codeKeys, titleKeys;
        // These five words give 7 + 8 + 10 + 8 + 2 = 35 code figures. The four title words below
        // give 9 + 11 + 6 + 1 = 27.
        for (const QString &w : {QStringLiteral("120.03.0"), QStringLiteral("120.03.04"), QStringLiteral("120.03.0123"),
                                 QStringLiteral("120.01.00"), QStringLiteral("999")})
            codeKeys += typeWord(cari.codeBox(), w, cari.grid()->viewport());
        for (const QString &w : {QStringLiteral("eta cari 0"), QStringLiteral("eta şahıs 00"),
                                 QStringLiteral("anadolu"), QStringLiteral("zz")})
            titleKeys += typeWord(cari.titleBox(), w, cari.grid()->viewport());
        report("customer code search per key (TOP 500)", codeKeys, &worstKey);
        report("customer title search per key (TOP 100)", titleKeys, &worstKey);

        // The customer with the most movements.
        cari.codeBox()->setText(db::variantText(s.target.selectValue(
            QStringLiteral("SELECT TOP 1 CARHARCARKOD FROM CARHAR GROUP BY CARHARCARKOD ORDER BY COUNT(*) DESC"))));
        QList<double> moves;
        // Ten refreshes for the same customer, the one with the most CARHAR rows. Each figure
        // includes the repaint of the movement grid.
        for (int i = 0; i < 10; ++i) {
            t.restart();
            cari.Hareketler1Click();
            hareket.grid()->viewport()->repaint();
            moves << msSince(t);
        }
        report("movements refresh (TOP 100)", moves);

        // Stock cards: the search on Enter, then moves of the stock cursor.
        ui::StokList stok(s);
        stok.resize(1200, 700);
        stok.showList();
        QList<double> stockSearch, stockAnd, priceMoves;
        // Each value is searched twice, first with "Veya" and then with "Ve". Both searches use
        // the same first value, and the figures go into separate series.
        for (const QString &v : {QStringLiteral("kart 0001"), QStringLiteral("kart 04"), QStringLiteral("çay")}) {
            stok.joinBox()->setEditText(QStringLiteral("Veya"));
            stok.value1Box()->setText(v);
            t.restart();
            stok.RzToolButton2Click();
            stok.stockGrid()->viewport()->repaint();
            stockSearch << msSince(t);
            stok.joinBox()->setEditText(QStringLiteral("Ve"));
            t.restart();
            stok.RzToolButton2Click();
            stok.stockGrid()->viewport()->repaint();
            stockAnd << msSince(t);
        }
        report("stock search, \"Veya\" with the empty second value (first rows)", stockSearch, &worstKey);
        report("stock search, \"Ve\"", stockAnd, &worstKey);
        stok.value1Box()->setText(QStringLiteral("kart"));
        stok.RzToolButton2Click();
        QAbstractItemModel *sm = stok.stockGrid()->model();
        // Moves the cursor to rows 1 to 39, or fewer when the "kart" result is shorter. Each
        // figure includes the synchronous paint of the three price grids.
        for (int r = 1; r < 40 && r < sm->rowCount(); ++r) {
            t.restart();
            stok.stockGrid()->setCurrentIndex(sm->index(r, 0));
            for (int i = 0; i < 3; ++i)
                stok.priceGrid(i)->viewport()->repaint();
            priceMoves << msSince(t);
        }
        report("stock cursor move (three price lists)", priceMoves, &worstKey);

        // Invoices: the default list, then the search without a row limit.
        ui::FatList fat(s);
        fat.resize(1200, 700);
        QList<double> defaults, firstRows, allRows, readAll, released;
        for (int i = 0; i < 5; ++i) {
            // The default query is set again before each of the five runs, so every run starts
            // from the same list and not from the previous result.
            fat.lookup().headers().setSql(lookup::InvoiceLookup::defaultListQuery());
            t.restart();
            fat.faturaBul();
            fat.grid()->viewport()->repaint();
            defaults << msSince(t);
        }
        report("invoice default list (TOP 100) with its lines", defaults);
        struct Search {
            QString code, join, title;
        };
        const QList<Search> searches = {{QString(), QStringLiteral("Ve"), QString()},
                                        {QStringLiteral("120.03"), QStringLiteral("Ve"), QStringLiteral("cari")},
                                        {QStringLiteral("120.03.0001"), QStringLiteral("Ve"), QString()},
                                        {QStringLiteral("xyz"), QStringLiteral("Ve"), QString()}};
        int totalRows = 0;
        // For each search the figures are taken in order: closing the previous result, the first
        // rows with their paint, and then reading the rest.
        for (const Search &q : searches) {
            fat.codeBox()->setText(q.code);
            fat.joinBox()->setEditText(q.join);
            fat.titleBox()->setText(q.title);
            // Letting go of the previous, fully read result is timed apart.
            t.restart();
            // On the first pass this closes the result left by the default list.
            fat.lookup().headers().close();
            released << msSince(t);
            t.restart();
            fat.RzToolButton2Click();
            fat.grid()->viewport()->repaint();
            firstRows << msSince(t);
            // Rows read up to the first paint. After fetchAll the record count is the whole
            // result.
            const int first = fat.lookup().headers().recordCount();
            t.restart();
            fat.lookup().headers().fetchAll();
            allRows << msSince(t);
            std::printf("  search code \"%s\" %s title \"%s\": first %d rows in %.0f ms, all %d rows in %.0f ms more\n",
                        qPrintable(q.code), qPrintable(q.join), qPrintable(q.title), first, firstRows.last(),
                        fat.lookup().headers().recordCount(), allRows.last());
            // The largest result of the searches, not their sum.
            totalRows = std::max(totalRows, fat.lookup().headers().recordCount());
        }
        report("invoice search, first rows shown", firstRows, &worstKey);
        report("invoice search, rest of the result read", allRows);
        report("closing the previous result (after reading it whole)", released);
        std::printf("largest invoice result: %d rows\n", totalRows);
        // For comparison: the whole result read at open.
        fat.lookup().headers().setFetchOnDemand(0);
        // Both boxes are emptied and the join is set to "Ve". The previous result is closed before
        // the timer starts, so its release is not counted in the comparison figure.
        fat.codeBox()->clear();
        fat.titleBox()->clear();
        fat.joinBox()->setEditText(QStringLiteral("Ve"));
        fat.lookup().headers().close();
        t.restart();
        fat.RzToolButton2Click();
        fat.grid()->viewport()->repaint();
        readAll << msSince(t);
        report("invoice search of everything, read at open (comparison)", readAll);

        // Errors are printed here but change the exit code only under --check.
        if (!prompter.errors.isEmpty())
            std::printf("errors: %s\n", qPrintable(prompter.errors.join(QStringLiteral(" | "))));
        if (p.isSet(QStringLiteral("check"))) {
            // Only the p95 of the customer keystrokes, the worst first-rows time and the absence
            // of errors decide the check. The other figures are reported but not judged.
            const bool ok = bench::stats(codeKeys).p95 <= 100 && bench::stats(titleKeys).p95 <= 100 &&
                            bench::stats(firstRows).max <= 1000 && prompter.errors.isEmpty();
            std::printf("check: %s\n", ok ? "within budget" : "OVER BUDGET");
            return ok ? 0 : 1;
        }
    } catch (const db::Error &e) {
        // Exit code 2 for a failed run keeps it apart from code 1, which means over budget.
        std::fprintf(stderr, "error: %s\n", qPrintable(e.text()));
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 2;
    }
    // Without --check the run ends with 0 even when a figure is over its budget.
    return 0;
}
