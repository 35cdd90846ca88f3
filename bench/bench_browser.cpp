// Main window figures on the embedded engine: loading an invoice list of
// 10,000 rows into the grid (load command, model reset and first paint) and
// one move of the invoice cursor (the line reload behind it).
//
//   bench_browser [--dir DIR] [--invoices N] [--rows R] [--moves M] [--check]
//
// DIR keeps the generated databases between runs (generated when missing);
// without it a temporary folder is used. --check ends with code 1 when a
// figure is over its budget (load 1 s, cursor move 20 ms).

#include "bench_support.h"
#include "browser/menuler.h"
#include "connect/session.h"
#include "demo/generator.h"
#include "settings/inifile.h"
#include "widgets/dbgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tarvel;

namespace {

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QCommandLineParser p;
    p.addHelpOption();
    p.addOption(
        {QStringLiteral("dir"), QStringLiteral("Folder of the generated databases (kept)."), QStringLiteral("DIR")});
    p.addOption({QStringLiteral("invoices"), QStringLiteral("Invoices in the period (default 100000)."),
                 QStringLiteral("N"), QStringLiteral("100000")});
    p.addOption({QStringLiteral("rows"), QStringLiteral("Rows of the loaded list (default 10000)."),
                 QStringLiteral("R"), QStringLiteral("10000")});
    p.addOption({QStringLiteral("moves"), QStringLiteral("Cursor moves measured (default 300)."), QStringLiteral("M"),
                 QStringLiteral("300")});
    p.addOption({QStringLiteral("check"), QStringLiteral("Exit 1 when a figure is over its budget.")});
    p.process(app);

    const int invoices = p.value(QStringLiteral("invoices")).toInt();
    const QString rows = p.value(QStringLiteral("rows"));
    const int moves = p.value(QStringLiteral("moves")).toInt();

    QTemporaryDir temp;
    const QString dir =
        p.isSet(QStringLiteral("dir")) ? QDir(p.value(QStringLiteral("dir"))).absolutePath() : temp.path();
    demo::Options o;
    o.dir = dir;
    o.invoices = invoices;
    o.months = 4; // about a quarter of the period falls in March
    if (!QFile::exists(QDir(dir).filePath(o.logoDb + QStringLiteral(".sqlite")))) {
        std::printf("generating %d invoices in %s ...\n", invoices, qPrintable(dir));
        std::fflush(stdout);
        const demo::Summary s = demo::generate(o);
        std::printf("%s\n", qPrintable(s.line()));
    }

    bench::SilentPrompter prompter;

    Session session;
    db::ConnectionParams cp;
    cp.server = QStringLiteral("sqlite:") + dir;
    cp.database = o.etaDb;
    session.target.open(cp);
    cp.database = o.logoDb;
    session.source.open(cp);
    session.logo.firm = o.firm;
    session.logo.period = o.period;

    IniFile ini(QDir(temp.path()).filePath(QStringLiteral("bench.INI")));
    browser::Menuler win(session, ini, prompter);
    win.resize(1280, 800);
    win.show();
    QCoreApplication::processEvents();
    win.Edit1->setText(rows);
    win.Edit2->setText(QStringLiteral("B"));
    win.ComboBox1->setEditText(QStringLiteral(" 3-MART"));

    // Load: the command (mapping lists, list query, model reset, lines of the
    // first invoice), then the first paint of the window.
    QList<double> loadMs, queryMs, paintMs;
    int listed = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        win.RzToolButton1Click();
        const qint64 afterCommand = t.nsecsElapsed();
        win.repaint(); // synchronous paint of the window with both grids
        const qint64 total = t.nsecsElapsed();
        loadMs << ms(total);
        queryMs << ms(afterCommand);
        paintMs << ms(total - afterCommand);
        listed = win.cxGrid1->model()->rowCount();
    }
    if (!prompter.errors.isEmpty()) {
        std::fprintf(stderr, "error: %s\n", qPrintable(prompter.errors.first()));
        return 1;
    }

    // Cursor moves, as the operator makes them with the arrow key: each one
    // reloads the lines of the new current invoice, then the window paints
    // what changed. Far jumps (the grid scrolls a whole page) are shown apart.
    QList<double> moveMs, reloadMs, jumpMs;
    const int n = win.cxGrid1->model()->rowCount();
    win.cxGrid1->setFocus();
    win.cxGrid1->setCurrentIndex(win.cxGrid1->model()->index(0, 2));
    QCoreApplication::processEvents();
    for (int i = 0; i < moves && i + 1 < n; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QElapsedTimer t;
        t.start();
        QCoreApplication::sendEvent(win.cxGrid1, &down);
        reloadMs << ms(t.nsecsElapsed());
        QCoreApplication::processEvents(); // the paint of the changed rows and of the line grid
        moveMs << ms(t.nsecsElapsed());
    }
    for (int i = 1; i <= moves / 3 && n > 1; ++i) {
        const int row = int((qint64(i) * 7919) % n); // spread over the list
        QElapsedTimer t;
        t.start();
        win.cxGrid1->setCurrentIndex(win.cxGrid1->model()->index(row, 2));
        QCoreApplication::processEvents();
        jumpMs << ms(t.nsecsElapsed());
    }
    const int lines = win.cxGrid2->model()->rowCount();

    // The line query alone, on a dataset that no grid shows.
    QList<double> queryOnlyMs;
    {
        db::Dataset q;
        q.setConnection(&session.source);
        const QString sql = win.invoiceList().qBilKal.sql();
        for (int i = 1; i <= moves && n > 1; ++i) {
            const int row = int((qint64(i) * 7919) % n);
            const qint64 ref = win.cxGrid1->model()->index(row, 0).data(Qt::EditRole).toLongLong();
            QElapsedTimer t;
            t.start();
            q.setSql(sql);
            q.setInt(QStringLiteral("pID"), ref);
            q.open();
            queryOnlyMs << ms(t.nsecsElapsed());
        }
    }

    const bench::Stats l = bench::stats(loadMs), q = bench::stats(queryMs), pt = bench::stats(paintMs),
                       m = bench::stats(moveMs), lq = bench::stats(queryOnlyMs), rl = bench::stats(reloadMs),
                       j = bench::stats(jumpMs);
    std::printf("invoices in the period: %d, listed: %d, lines per invoice: %d\n", invoices, listed, lines);
    std::printf("load (command + first paint), 5 runs: median %.1f ms, max %.1f ms  [command %.1f ms, paint %.1f ms]\n",
                l.median, l.max, q.median, pt.median);
    std::printf("cursor move, arrow key (line reload + paint), %d moves: median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                int(moveMs.size()), m.median, m.p95, m.max);
    std::printf("  without the paint (move, line query, model reset): median %.2f ms, p95 %.2f ms\n", rl.median,
                rl.p95);
    std::printf("  of which the line query alone: median %.2f ms, p95 %.2f ms\n", lq.median, lq.p95);
    std::printf("cursor jump far down the list (line reload + paint of a whole page), %d jumps: median %.2f ms, "
                "p95 %.2f ms\n",
                int(jumpMs.size()), j.median, j.p95);

    const bool loadOk = l.median <= 1000.0;
    const bool moveOk = m.median <= 20.0;
    std::printf("budget: load <= 1000 ms %s; cursor move <= 20 ms %s\n", loadOk ? "ok" : "OVER",
                moveOk ? "ok" : "OVER");
    return p.isSet(QStringLiteral("check")) && !(loadOk && moveOk) ? 1 : 0;
}
