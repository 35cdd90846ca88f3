// Pre-flight check figures on the embedded engine: the check of a loaded list
// of N invoices of L lines (every lookup a run would make, nothing written),
// its time, invoices per second, statements and the problems it found per
// kind, against the goal of 10,000 invoices of 10 lines in under 3 s.
//
//   bench_check [--invoices N] [--lines L] [--runs R] [--dir DIR]
//
// The databases are generated once (into DIR, kept and reused while the sizes
// match, or into a temporary folder). The check writes nothing, so the runs
// share them; each figure is the median of R runs. Exit code 3 when the
// 10,000 x 10 goal is measured and missed.

#include "bench_support.h"
#include "connect/session.h"
#include "demo/generator.h"
#include "transfer/invoice_list.h"
#include "transfer/preflight_check.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace tarvel;

namespace {

const QString kLogoDb = QStringLiteral("LOGO");
const QString kEtaDb = QStringLiteral("ETA_DEMO_2024");
constexpr double kGoalSeconds = 3.0;

// The demo generator's defaults for everything else: 1,000 LOGO customers
// (one in ten without an ETA customer), its mappings and accounting groups.
struct Sizes {
    int invoices = 10000;
    int lines = 10;

    QString key() const { return QStringLiteral("invoices=%1 lines=%2").arg(invoices).arg(lines); }
};

QString prepare(const QString &dir, const Sizes &sizes)
{
    QFile keyFile(QDir(dir).filePath(QStringLiteral("sizes.txt")));
    if (keyFile.open(QIODevice::ReadOnly) && QString::fromUtf8(keyFile.readAll()) == sizes.key())
        return dir;
    keyFile.close();
    std::printf("generating %s ...\n", qPrintable(sizes.key()));
    std::fflush(stdout);
    QDir().mkpath(dir);
    demo::Options o;
    o.dir = dir;
    o.logoDb = kLogoDb;
    o.etaDb = kEtaDb;
    o.invoices = sizes.invoices;
    o.lines = sizes.lines;
    o.months = 1;
    o.customers = 1000;
    o.force = true;
    std::printf("%s\n", qPrintable(demo::generate(o).line()));
    if (!keyFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw db::Error(QStringLiteral("cannot write %1").arg(keyFile.fileName()));
    keyFile.write(sizes.key().toUtf8());
    return dir;
}

// CPU time of this process: on a busy machine the wall time also counts the
// others' work, this does not.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Figures {
    int listed = 0;
    int checked = 0;
    double loadSeconds = 0;
    double checkSeconds = 0;
    double checkCpuSeconds = 0;
    quint64 statements = 0;
    transfer::KindCounts counts{};
};

Figures runOnce(const QString &dir, const Sizes &sizes)
{
    Session session;
    db::ConnectionParams cp;
    cp.server = QStringLiteral("sqlite:") + dir;
    cp.database = kEtaDb;
    session.target.open(cp);
    cp.database = kLogoDb;
    session.source.open(cp);
    session.logo.firm = QStringLiteral("010");
    session.logo.period = QStringLiteral("04");
    session.log = [](const QString &) {};

    Figures f;
    transfer::InvoiceList list(session);
    transfer::InvoiceList::Request request;
    request.count = QString::number(sizes.invoices);
    request.series = QStringLiteral("B");
    request.month = QStringLiteral(" 3-MART");
    QElapsedTimer t;
    t.start();
    f.listed = list.load(request);
    f.loadSeconds = double(t.nsecsElapsed()) / 1e9;

    const quint64 before = session.target.statementCount() + session.source.statementCount();
    transfer::PreflightCheck check(session, list);
    const double cpuBefore = cpuSeconds();
    t.restart();
    const QList<transfer::Problem> problems = check.run();
    f.checkSeconds = double(t.nsecsElapsed()) / 1e9;
    f.checkCpuSeconds = cpuSeconds() - cpuBefore;
    f.statements = session.target.statementCount() + session.source.statementCount() - before;
    f.checked = check.checked();
    f.counts = transfer::countByKind(problems);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Pre-flight check figures on the embedded engine."));
    p.addHelpOption();
    const QCommandLineOption invoicesOpt(QStringLiteral("invoices"),
                                         QStringLiteral("Invoices to check, at most 100000 (default 10000)."),
                                         QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption linesOpt(QStringLiteral("lines"), QStringLiteral("Lines per invoice (default 10)."),
                                      QStringLiteral("L"), QStringLiteral("10"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Runs; figures are medians (default 3)."),
                                     QStringLiteral("R"), QStringLiteral("3"));
    const QCommandLineOption dirOpt(QStringLiteral("dir"),
                                    QStringLiteral("Folder of the generated databases (kept and reused)."),
                                    QStringLiteral("DIR"));
    p.addOptions({invoicesOpt, linesOpt, runsOpt, dirOpt});
    p.process(app);

    Sizes sizes;
    bool ok1 = false, ok2 = false, ok3 = false;
    sizes.invoices = p.value(invoicesOpt).toInt(&ok1);
    sizes.lines = p.value(linesOpt).toInt(&ok2);
    const int runs = p.value(runsOpt).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || runs < 1 || sizes.invoices < 1 || sizes.invoices > 100000 || sizes.lines < 0) {
        std::fprintf(stderr, "bad option value\n%s", qPrintable(p.helpText()));
        return 2;
    }

    try {
        QTemporaryDir tmp;
        const QString dir = prepare(p.isSet(dirOpt) ? p.value(dirOpt) : tmp.path(), sizes);
        QList<double> times, cpu, loads;
        Figures f;
        for (int r = 0; r < runs; ++r) {
            f = runOnce(dir, sizes);
            times << f.checkSeconds;
            cpu << f.checkCpuSeconds;
            loads << f.loadSeconds;
        }
        const double median = bench::stats(times).median;
        std::printf("check: %d listed, %d checked, %d lines each; list load %.3f s; check %.3f s (median of %d, "
                    "min %.3f, max %.3f), CPU %.3f s = %.0f invoices/s; %.3f statements per invoice\n",
                    f.listed, f.checked, sizes.lines, bench::stats(loads).median, median, runs, bench::stats(times).min,
                    bench::stats(times).max, bench::stats(cpu).median, median > 0 ? f.checked / median : 0.0,
                    f.checked ? double(f.statements) / f.checked : 0.0);
        for (int k = 0; k < transfer::ProblemKindCount; ++k)
            std::printf("  %s: %d\n", qPrintable(transfer::problemKindName(transfer::ProblemKind(k))),
                        f.counts[size_t(k)]);
        if (sizes.invoices == 10000 && sizes.lines == 10) {
            const bool met = median < kGoalSeconds;
            std::printf("goal: 10,000 invoices of 10 lines under %.0f s: %s\n", kGoalSeconds, met ? "met" : "MISSED");
            return met ? 0 : 3;
        }
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
