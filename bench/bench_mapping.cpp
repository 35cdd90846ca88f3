// Stock-card mapping figures on the embedded engine: "Aktar" on a LOGO firm
// with 20,000 active item and service codes (the LOGO list load, the
// creation and fill of VRN_STKGRUP, the reload of the ETA copy), with the
// fill committed in groups of 1,000 rows and, for comparison, row by row;
// and the drop-down of 20,000 codes narrowing per keystroke (the list alone
// and the editor with its popup).
//
//   bench_mapping [--dir DIR] [--codes N] [--runs R] [--check]
//
// DIR keeps the generated databases between runs (generated when missing);
// without it a temporary folder is used. --check ends with code 1 when a
// figure is over its budget (fill 5 s, keystroke 50 ms).

#include "bench_support.h"
#include "connect/session.h"
#include "demo/generator.h"
#include "mapping/lookup_delegate.h"
#include "mapping/lookup_list.h"
#include "mapping/stock_mapping.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using namespace tarvel;

namespace {

void exec(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.toStdString());
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(msg);
}

// The demo firm with `codes` active LOGO codes (four in five item cards,
// the rest service cards), every tenth item inactive on top.
void prepare(const QString &dir, int codes)
{
    const QString logo = dir + QStringLiteral("/LOGO.sqlite");
    if (QFile::exists(logo) && QFile::exists(dir + QStringLiteral("/.codes-%1").arg(codes)))
        return;
    demo::Options o;
    o.dir = dir;
    o.force = true;
    demo::generate(o);
    const int items = codes * 4 / 5;
    const int services = codes - items;
    exec(logo, QStringLiteral("DELETE FROM LG_010_ITEMS; DELETE FROM LG_010_SRVCARD;"
                              "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<%1) "
                              "INSERT INTO LG_010_ITEMS (LOGICALREF,ACTIVE,CARDTYPE,CODE,NAME) "
                              "SELECT x, x > %2, 1, printf('M.%06d', x), printf('MALZEME %06d ŞİŞE', x) FROM n;"
                              "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<%3) "
                              "INSERT INTO LG_010_SRVCARD (LOGICALREF,ACTIVE,CARDTYPE,CODE,DEFINITION_) "
                              "SELECT x, 0, 1, printf('H.%06d', x), printf('HİZMET %06d', x) FROM n;")
                   .arg(items + items / 10)
                   .arg(items)
                   .arg(services));
    QFile marker(dir + QStringLiteral("/.codes-%1").arg(codes));
    marker.open(QIODevice::WriteOnly);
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
    p.addOption({QStringLiteral("codes"), QStringLiteral("Active LOGO codes (default 20000)."), QStringLiteral("N"),
                 QStringLiteral("20000")});
    p.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each fill variant (default 3)."), QStringLiteral("R"),
                 QStringLiteral("3")});
    p.addOption({QStringLiteral("check"), QStringLiteral("Exit code 1 when a figure is over its budget.")});
    p.process(app);

    QTemporaryDir tmp;
    const QString dir =
        p.isSet(QStringLiteral("dir")) ? QDir(p.value(QStringLiteral("dir"))).absolutePath() : tmp.path();
    QDir().mkpath(dir);
    const int codes = p.value(QStringLiteral("codes")).toInt();
    const int runs = std::max(1, p.value(QStringLiteral("runs")).toInt());
    try {
        QElapsedTimer t;
        t.start();
        prepare(dir, codes);
        std::printf("data: %d active LOGO codes in %s (%.1f s to prepare)\n", codes, qPrintable(dir),
                    t.elapsed() / 1000.0);

        Session s;
        db::ConnectionParams cp;
        cp.server = QStringLiteral("sqlite:") + dir;
        cp.database = QStringLiteral("ETA_DEMO_2024");
        s.target.open(cp);
        cp.database = QStringLiteral("LOGO");
        s.source.open(cp);
        s.targetFirm = QStringLiteral("DEMO");
        s.targetPeriod = QStringLiteral("2024");
        s.logo.firm = QStringLiteral("010");
        s.logo.period = QStringLiteral("04");
        mapping::StockMapping m(s);

        // "Aktar": list load, creation and fill, reload of the ETA copy.
        double worstGrouped = 0;
        for (int grouped : {1, 0}) {
            QList<double> list, fill;
            for (int r = 0; r < runs; ++r) {
                s.source.execute(QStringLiteral("DROP TABLE IF EXISTS VRN_STKGRUP"));
                m.fillGroupRows = grouped ? mapping::StockMapping::fillBatchRows : 0;
                t.restart();
                m.loadLogoList();
                list << t.nsecsElapsed() / 1e6;
                t.restart();
                const int n = m.createAndFill();
                fill << t.nsecsElapsed() / 1e6;
                if (n != codes)
                    throw std::runtime_error("filled " + std::to_string(n) + " rows");
            }
            const bench::Stats ls = bench::stats(list), fs = bench::stats(fill);
            std::printf(
                "aktar, %s: list load median %.0f ms; create+fill+reload median %.0f ms, max %.0f ms (%d runs)\n",
                grouped ? "groups of 1000 rows" : "row by row", ls.median, fs.median, fs.max, runs);
            if (grouped)
                worstGrouped = ls.max + fs.max;
        }

        // The drop-down: 20,000 codes narrowing as a code or a name is typed.
        mapping::LookupList list(QStringLiteral("CODE"), QStringLiteral("NAME"));
        list.load(s.qBXSTOK);
        std::printf("drop-down rows: %d\n", list.size());
        const QStringList typings = {QStringLiteral("m.0123"), QStringLiteral("malzeme 01"), QStringLiteral("şişe"),
                                     QStringLiteral("hizmet 004"), QStringLiteral("zz")};
        QList<double> keys, widen;
        for (const QString &word : typings) {
            for (int i = 1; i <= word.size(); ++i) {
                t.restart();
                list.setFilter(word.left(i));
                keys << t.nsecsElapsed() / 1e6;
            }
            for (int i = word.size() - 1; i >= 0; --i) { // backspace: wider again
                t.restart();
                list.setFilter(word.left(i));
                widen << t.nsecsElapsed() / 1e6;
            }
        }
        const bench::Stats ks = bench::stats(keys), ws = bench::stats(widen);
        std::printf("list narrowing per keystroke: median %.2f ms, p95 %.2f ms, max %.2f ms (%lld keys)\n", ks.median,
                    ks.p95, ks.max, qlonglong(keys.size()));
        std::printf("list widening per backspace: median %.2f ms, p95 %.2f ms, max %.2f ms\n", ws.median, ws.p95,
                    ws.max);

        // The editor as the grid opens it: typing into it narrows the list
        // and shows the popup, painted.
        QTableView host;
        host.resize(800, 400);
        host.show();
        auto *ed = new ui::LookupEditor(&list, host.viewport());
        ed->setGeometry(0, 0, 300, 24);
        ed->show();
        QList<double> typed;
        for (const QString &word : typings) {
            ed->clear();
            list.setFilter(QString());
            for (int i = 0; i < word.size(); ++i) {
                t.restart();
                ed->insert(word.mid(i, 1)); // what a keystroke does to the text
                emit ed->textEdited(ed->text());
                ed->popupView()->repaint();
                QCoreApplication::processEvents();
                typed << t.nsecsElapsed() / 1e6;
            }
        }
        const bench::Stats es = bench::stats(typed);
        std::printf("editor keystroke (narrow + popup + paint): median %.2f ms, p95 %.2f ms, max %.2f ms\n", es.median,
                    es.p95, es.max);

        if (p.isSet(QStringLiteral("check"))) {
            const bool ok = worstGrouped <= 5000 && ks.max <= 50 && ws.max <= 50 && es.p95 <= 50;
            std::printf("check: %s\n", ok ? "within budget" : "OVER BUDGET");
            return ok ? 0 : 1;
        }
    } catch (const db::Error &e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.text()));
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 2;
    }
    return 0;
}
