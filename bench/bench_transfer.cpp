// Transfer run figures: invoices and lines per second on the embedded engine,
// statements sent per invoice (the data layer's counter), peak memory, round
// trips per written invoice over the TDS stand-in (SQL Server's protocol),
// optionally with a simulated network round trip before every statement.
//
//   bench_transfer [--invoices N] [--lines L] [--stock-share S] [--groups G]
//                  [--mappings M] [--customers C] [--prefill P] [--keys-only]
//                  [--latency-ms X] [--batch] [--runs R] [--dir DIR] [--seed S]
//   bench_transfer --round-trips      (the stand-in running: see below)
//   bench_transfer --goals [--runs R] [--dir DIR]
//
// The LOGO and ETA databases are generated once (into DIR, kept and reused
// while the sizes match, or into a temporary folder) with N invoices of L
// lines all in March of series B, and P older invoices already in the target.
// --keys-only leaves the databases only the indexes a customer's database has
// on its keys: reference numbers and card codes, LOGO lines by invoice. Every
// run works on a fresh copy of them, in a process of its own so that its peak
// memory is its own: it loads the list of the N invoices as the main window's
// load command does and transfers them through the engine, without windows.
//
// --latency-ms sleeps that long before every statement on both connections
// (transaction begin and commit excluded). --batch turns on batched writes.
// With --runs R each figure is the median of R runs.
//
// --round-trips counts the requests the TDS stand-in logs (one JSON line per
// request, each one round trip) for a short and a long run, rows one by one
// and batched, and prints the round trips per written invoice (the long run's
// count less the short run's, over the invoices between them). It needs the
// stand-in started by scripts/with-tds-stand-in.sh (TARVEL_TDS_PORT,
// TARVEL_TDS_DIR, TARVEL_TDS_LOG) and the FreeTDS ODBC driver; bench/goals.sh
// starts it.
//
// --goals measures, in one call, every figure the transfer is held to (the
// sizes are fixed: see goalsRun()) and prints them beside their goals with the
// rates they bound at 1, 5 and 20 ms per round trip; the exit code is 3 when
// one is missed.

#include "connect/session.h"
#include "demo/generator.h"
#include "transfer/engine.h"
#include "transfer/invoice_list.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

using namespace tarvel;

namespace {

const QString kLogoDb = QStringLiteral("LOGO");
const QString kEtaDb = QStringLiteral("ETA_DEMO_2024");

struct Sizes {
    int invoices = 10000;
    int lines = 10;
    double stockShare = 0.8;
    int groups = 5;
    int mappings = 200;
    int customers = 1000;
    int prefill = 0;       // invoices already in the target
    bool keysOnly = false; // only the indexes on keys
    quint64 seed = 1;

    QString key() const
    {
        return QStringLiteral("invoices=%1 lines=%2 stock-share=%3 groups=%4 mappings=%5 customers=%6 seed=%7 "
                              "prefill=%8 keys-only=%9")
            .arg(invoices)
            .arg(lines)
            .arg(stockShare)
            .arg(groups)
            .arg(mappings)
            .arg(customers)
            .arg(seed)
            .arg(prefill)
            .arg(keysOnly ? 1 : 0);
    }
};

// What one run measures; a worker prints it as one line of key=value pairs.
struct Figures {
    int listed = 0;
    int seen = 0;
    int written = 0;
    qint64 lines = 0;
    double loadSeconds = 0;
    double runSeconds = 0;
    double runCpuSeconds = 0; // user + system time of the run
    quint64 statements = 0;   // during the run, both connections
    double perWritten = 0;    // mean over invoices whose rows were written
    quint64 maxPerInvoice = 0;
    long peakKb = 0;
    long peakAfterLoadKb = 0;
    long rssAfterLoadKb = 0;  // resident right after the list load
    double waitedSeconds = 0; // simulated round trips in all

    double invoicesPerSecond() const { return runSeconds > 0 ? seen / runSeconds : 0; }
    double linesPerSecond() const { return runSeconds > 0 ? double(lines) / runSeconds : 0; }
    double invoicesPerCpuSecond() const { return runCpuSeconds > 0 ? seen / runCpuSeconds : 0; }

    QString line() const
    {
        return QStringLiteral("RESULT listed=%1 seen=%2 written=%3 lines=%4 load=%5 run=%6 statements=%7 "
                              "perWritten=%8 maxPerInvoice=%9 peakKb=%10 "
                              "peakAfterLoadKb=%11 cpu=%12 rssAfterLoadKb=%13 waited=%14")
            .arg(listed)
            .arg(seen)
            .arg(written)
            .arg(lines)
            .arg(loadSeconds, 0, 'f', 6)
            .arg(runSeconds, 0, 'f', 6)
            .arg(statements)
            .arg(perWritten, 0, 'f', 3)
            .arg(maxPerInvoice)
            .arg(peakKb)
            .arg(peakAfterLoadKb)
            .arg(runCpuSeconds, 0, 'f', 6)
            .arg(rssAfterLoadKb)
            .arg(waitedSeconds, 0, 'f', 6);
    }

    static bool parse(const QString &text, Figures &f)
    {
        const int at = text.lastIndexOf(QLatin1String("RESULT "));
        if (at < 0)
            return false;
        const QStringList parts = text.mid(at + 7).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
        QHash<QString, QString> v;
        for (const QString &p : parts)
            v.insert(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1));
        f.listed = v.value(QStringLiteral("listed")).toInt();
        f.seen = v.value(QStringLiteral("seen")).toInt();
        f.written = v.value(QStringLiteral("written")).toInt();
        f.lines = v.value(QStringLiteral("lines")).toLongLong();
        f.loadSeconds = v.value(QStringLiteral("load")).toDouble();
        f.runSeconds = v.value(QStringLiteral("run")).toDouble();
        f.statements = v.value(QStringLiteral("statements")).toULongLong();
        f.perWritten = v.value(QStringLiteral("perWritten")).toDouble();
        f.maxPerInvoice = v.value(QStringLiteral("maxPerInvoice")).toULongLong();
        f.peakKb = v.value(QStringLiteral("peakKb")).toLong();
        f.peakAfterLoadKb = v.value(QStringLiteral("peakAfterLoadKb")).toLong();
        f.runCpuSeconds = v.value(QStringLiteral("cpu")).toDouble();
        f.rssAfterLoadKb = v.value(QStringLiteral("rssAfterLoadKb")).toLong();
        f.waitedSeconds = v.value(QStringLiteral("waited")).toDouble();
        return true;
    }
};

// Peak resident memory of this process. VmHWM is this program's own: the
// getrusage figure would keep the parent's size at the fork (the parent has
// just generated the databases).
long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss; // kilobytes on Linux
}

// Resident memory now, from /proc (Linux).
long currentRssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The simulated round trip before each statement. A sleep overshoots (by a
// few tenths of a millisecond on a virtual machine); the overshoot is taken
// off the next wait, so that n statements wait n times the delay in all, as n
// round trips would, and the processing between them is never counted as
// waiting.
class Latency {
public:
    explicit Latency(std::chrono::nanoseconds delay) : m_delay(delay) {}

    void wait()
    {
        using Clock = std::chrono::steady_clock;
        const std::chrono::nanoseconds want = m_delay - m_overshoot;
        if (want <= std::chrono::nanoseconds::zero()) {
            m_overshoot = -want;
            return;
        }
        const auto start = Clock::now();
        std::this_thread::sleep_for(want);
        const std::chrono::nanoseconds slept = Clock::now() - start;
        m_waited += slept;
        m_overshoot = slept - want;
    }

    double waitedSeconds() const { return double(m_waited.count()) / 1e9; }

private:
    std::chrono::nanoseconds m_delay;
    std::chrono::nanoseconds m_overshoot{0};
    std::chrono::nanoseconds m_waited{0};
};

// Opens both connections of the session on the generated databases.
void openSession(Session &session, db::ConnectionParams cp)
{
    cp.database = kEtaDb;
    session.target.open(cp);
    cp.database = kLogoDb;
    session.source.open(cp);
    session.logo.firm = QStringLiteral("010");
    session.logo.period = QStringLiteral("04");
    session.targetFirm = QStringLiteral("DEMO");
    session.targetPeriod = QStringLiteral("2024");
}

// One measured run on the databases in dir (changed by the run).
Figures runOnce(const QString &dir, const Sizes &sizes, bool batch, double latencyMs)
{
    Session session;
    db::ConnectionParams cp;
    cp.server = QStringLiteral("sqlite:") + dir;
    openSession(session, cp);

    Latency latency(std::chrono::nanoseconds(qint64(latencyMs * 1e6)));
    if (latencyMs > 0) {
        const auto wait = [&latency] { latency.wait(); };
        session.target.setBeforeStatement(wait);
        session.source.setBeforeStatement(wait);
    }

    Figures f;
    transfer::InvoiceList list(session);
    transfer::InvoiceList::Request request;
    request.count = QString::number(std::min(sizes.invoices, 100000));
    request.series = QStringLiteral("B");
    request.month = QStringLiteral(" 3-MART");
    QElapsedTimer t;
    t.start();
    f.listed = list.load(request);
    f.loadSeconds = double(t.nsecsElapsed()) / 1e9;
    f.peakAfterLoadKb = peakRssKb();
    f.rssAfterLoadKb = currentRssKb();

    transfer::TransferEngine engine(session, list);
    engine.options.batchWrites = batch;
    engine.operatorName = QStringLiteral("BENCH");
    engine.today = [] { return QDate(2024, 4, 1); };

    // Statements of each invoice whose rows were written.
    const auto count = [&session] { return session.target.statementCount() + session.source.statementCount(); };
    quint64 last = 0, sumWritten = 0;
    int lastWritten = 0;
    engine.progress = [&](int, int) {
        const quint64 now = count();
        const quint64 n = now - last;
        last = now;
        f.maxPerInvoice = std::max(f.maxPerInvoice, n);
        const int written = engine.context().InvoicesWritten;
        if (written == lastWritten)
            return;
        lastWritten = written;
        sumWritten += n;
    };

    session.log = [](const QString &) {};
    last = count();
    const quint64 before = last;
    const double cpuBefore = cpuSeconds();
    t.restart();
    const transfer::RunResult r = engine.run();
    f.runSeconds = double(t.nsecsElapsed()) / 1e9;
    f.runCpuSeconds = cpuSeconds() - cpuBefore;
    f.statements = count() - before;
    f.seen = r.seen;
    f.written = r.written;
    f.perWritten = r.written ? double(sumWritten) / r.written : 0;
    f.lines = qint64(r.written) * sizes.lines; // generated invoices have exactly L lines
    f.peakKb = peakRssKb();
    f.waitedSeconds = latency.waitedSeconds();
    return f;
}

void copyDatabases(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : {kLogoDb, kEtaDb}) {
        const QString file = name + QStringLiteral(".sqlite");
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(QDir(to).filePath(file + suffix));
        if (!QFile::copy(QDir(from).filePath(file), QDir(to).filePath(file)))
            throw db::Error(QStringLiteral("cannot copy %1 to %2").arg(file, to));
    }
}

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

Figures medianOf(const QList<Figures> &runs)
{
    Figures m = runs.first();
    const auto pick = [&runs](auto member) {
        QList<double> v;
        for (const Figures &f : runs)
            v << double(f.*member);
        return median(v);
    };
    m.loadSeconds = pick(&Figures::loadSeconds);
    m.runSeconds = pick(&Figures::runSeconds);
    m.runCpuSeconds = pick(&Figures::runCpuSeconds);
    m.peakKb = long(pick(&Figures::peakKb));
    m.peakAfterLoadKb = long(pick(&Figures::peakAfterLoadKb));
    m.rssAfterLoadKb = long(pick(&Figures::rssAfterLoadKb));
    m.waitedSeconds = pick(&Figures::waitedSeconds);
    return m;
}

// Drops every index a customer's database would not have: what stays are the
// keys (primary keys, reference numbers, card codes) and LOGO's lines by invoice.
void keepKeyIndexesOnly(const QString &dir)
{
    static const char *const kNotKeys[][2] = {
        {"ETA_DEMO_2024", "IX_CARKART_CARVERHESNO"},   {"ETA_DEMO_2024", "IX_CARKART_CARUNVAN"},
        {"ETA_DEMO_2024", "IX_KIMLIKLER_KIMMERNISNO"}, {"ETA_DEMO_2024", "IX_STKBARKOD_STKBARSTKKOD"},
        {"ETA_DEMO_2024", "IX_STKBARKOD_STKBARKOD"},   {"ETA_DEMO_2024", "IX_FATFIS_FATFISTAR"},
        {"ETA_DEMO_2024", "IX_CARHAR_CARHARCARKOD"},   {"LOGO", "IX_LG_010_04_INVOICE_FICHENO"},
        {"LOGO", "IX_LG_010_04_INVOICE_DATE_"},
    };
    for (const QString &database : {kEtaDb, kLogoDb}) {
        db::Connection c;
        db::ConnectionParams cp;
        cp.server = QStringLiteral("sqlite:") + dir;
        cp.database = database;
        c.open(cp);
        for (const auto &ix : kNotKeys)
            if (database == QLatin1String(ix[0]))
                c.execute(QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(ix[1]));
        const QStringList left = [&] {
            QStringList names;
            for (const QVariantList &r : c.selectAll(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' "
                                                                    "AND sql IS NOT NULL ORDER BY name"))
                                             .rows)
                names << r.value(0).toString();
            return names;
        }();
        std::printf("keys only, %s keeps: %s\n", qPrintable(database), qPrintable(left.join(QStringLiteral(", "))));
    }
}

// The generated databases for these sizes in root/base, made unless the
// ones there were made for the same sizes.
QString prepare(const QString &root, const Sizes &sizes)
{
    const QString base = QDir(root).filePath(QStringLiteral("base"));
    QFile keyFile(QDir(base).filePath(QStringLiteral("sizes.txt")));
    const bool reuse = keyFile.open(QIODevice::ReadOnly) && QString::fromUtf8(keyFile.readAll()) == sizes.key();
    keyFile.close();
    if (reuse)
        return base;
    std::printf("generating %s ...\n", qPrintable(sizes.key()));
    std::fflush(stdout);
    QDir().mkpath(base);
    QFile::remove(keyFile.fileName());
    demo::Options o;
    o.dir = base;
    o.logoDb = kLogoDb;
    o.etaDb = kEtaDb;
    o.invoices = sizes.invoices;
    o.lines = sizes.lines;
    o.stockShare = sizes.stockShare;
    o.months = 1;
    o.groups = sizes.groups;
    o.mappings = sizes.mappings;
    o.customers = sizes.customers;
    o.seed = sizes.seed;
    o.etaInvoices = sizes.prefill;
    o.force = true;
    const demo::Summary s = demo::generate(o);
    std::printf("%s\n", qPrintable(s.line()));
    if (sizes.keysOnly)
        keepKeyIndexesOnly(base);
    if (!keyFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw db::Error(QStringLiteral("cannot write %1").arg(keyFile.fileName()));
    keyFile.write(sizes.key().toUtf8());
    keyFile.close();
    return base;
}

struct Design {
    bool batch = false;
    double latencyMs = 0;
};

QStringList sizeArgs(const Sizes &sizes)
{
    QStringList args = {
        QStringLiteral("--invoices"),    QString::number(sizes.invoices), QStringLiteral("--lines"),
        QString::number(sizes.lines),    QStringLiteral("--stock-share"), QString::number(sizes.stockShare),
        QStringLiteral("--groups"),      QString::number(sizes.groups),   QStringLiteral("--mappings"),
        QString::number(sizes.mappings), QStringLiteral("--customers"),   QString::number(sizes.customers),
        QStringLiteral("--seed"),        QString::number(sizes.seed),     QStringLiteral("--prefill"),
        QString::number(sizes.prefill)};
    if (sizes.keysOnly)
        args << QStringLiteral("--keys-only");
    return args;
}

// Median figures of `runs` runs, each in a process of its own on a fresh copy
// of the databases in base.
Figures measure(const QString &base, const QString &work, const Sizes &sizes, const Design &d, int runs)
{
    QList<Figures> results;
    for (int r = 0; r < runs; ++r) {
        copyDatabases(base, work);
        QStringList args = sizeArgs(sizes);
        args << QStringLiteral("--latency-ms") << QString::number(d.latencyMs) << QStringLiteral("--worker") << work;
        if (d.batch)
            args << QStringLiteral("--batch");
        QProcess proc;
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(QCoreApplication::applicationFilePath(), args);
        proc.waitForFinished(-1);
        Figures f;
        if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0 ||
            !Figures::parse(QString::fromUtf8(proc.readAllStandardOutput()), f))
            throw db::Error(QStringLiteral("the measured run failed (exit %1)").arg(proc.exitCode()));
        results << f;
    }
    QDir(work).removeRecursively();
    return medianOf(results);
}

void printHeading(const Sizes &sizes, double latencyMs, int runs)
{
    std::printf("N=%d L=%d stock share=%g G=%d M=%d C=%d prefill=%d%s latency=%g ms, %d run(s) each\n", sizes.invoices,
                sizes.lines, sizes.stockShare, sizes.groups, sizes.mappings, sizes.customers, sizes.prefill,
                sizes.keysOnly ? " keys-only" : "", latencyMs, runs);
    std::printf("%-8s %8s %9s %10s %10s %11s %8s %10s %10s\n", "mode", "listed", "written", "inv/s", "lines/s",
                "stmt/inv", "max", "peak MB", "list MB");
    std::printf("  (stmt/inv: statements per written invoice; max: most statements of one invoice; peak MB: peak\n"
                "   resident memory of the run; list MB: resident right after the list load)\n");
}

void printFigures(const Design &d, const Figures &m)
{
    std::printf("%-8s %8d %9d %10.1f %10.1f %11.1f %8llu %10.1f %10.1f\n", d.batch ? "batched" : "rows", m.listed,
                m.written, m.invoicesPerSecond(), m.linesPerSecond(), m.perWritten,
                static_cast<unsigned long long>(m.maxPerInvoice), m.peakKb / 1024.0, m.rssAfterLoadKb / 1024.0);
    std::printf("         load %.2f s (peak %.1f MB), run %.2f s (CPU %.2f s: %.1f invoices per CPU second), "
                "%llu statements for %d invoices\n",
                m.loadSeconds, m.peakAfterLoadKb / 1024.0, m.runSeconds, m.runCpuSeconds, m.invoicesPerCpuSecond(),
                static_cast<unsigned long long>(m.statements), m.seen);
    if (d.latencyMs > 0)
        std::printf("         waited %.2f s in all for the simulated round trips\n", m.waitedSeconds);
    std::fflush(stdout);
}

// --- round trips over the TDS stand-in --------------------------------------------

struct RoundTrips {
    double rows = -1;    // per written invoice, every row its own statement
    double batched = -1; // per written invoice, --batch
    QString skipped;     // why they were not measured
};

qint64 logLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    qint64 n = 0;
    while (!f.atEnd())
        n += f.readLine().endsWith('\n') ? 1 : 0;
    return n;
}

// One run of the next `count` unsent invoices through the stand-in; returns
// the requests it logged and the invoices it wrote.
QPair<qint64, int> standInRun(const QString &server, const QString &driver, const QString &log, int count, bool batch)
{
    Session session;
    db::ConnectionParams p;
    p.server = server;
    p.driver = driver;
    p.user = QStringLiteral("sa");
    p.password = QStringLiteral("x");
    openSession(session, p);
    session.log = [](const QString &) {};

    transfer::InvoiceList list(session);
    transfer::InvoiceList::Request request;
    request.count = QString::number(count);
    request.series = QStringLiteral("B");
    request.month = QStringLiteral(" 3-MART");
    list.load(request);

    transfer::TransferEngine engine(session, list);
    engine.options.batchWrites = batch;
    engine.operatorName = QStringLiteral("BENCH");
    engine.today = [] { return QDate(2024, 4, 1); };
    const qint64 before = logLines(log);
    const transfer::RunResult r = engine.run();
    return {logLines(log) - before, r.written};
}

RoundTrips roundTripsOverStandIn()
{
    RoundTrips rt;
    const QString port = qEnvironmentVariable("TARVEL_TDS_PORT");
    const QString dir = qEnvironmentVariable("TARVEL_TDS_DIR");
    const QString log = qEnvironmentVariable("TARVEL_TDS_LOG");
    if (port.isEmpty() || dir.isEmpty() || log.isEmpty()) {
        rt.skipped = QStringLiteral("the TDS stand-in is not running (bench/goals.sh starts it)");
        return rt;
    }
    const QString driver = qEnvironmentVariable("TARVEL_TDS_DRIVER", QStringLiteral("FreeTDS"));
    constexpr int kShort = 10, kLong = 60;
    demo::Options o;
    o.dir = dir;
    o.logoDb = kLogoDb;
    o.etaDb = kEtaDb;
    o.invoices = 2 * (kShort + kLong);
    o.lines = 10;
    o.stockShare = 0.8;
    o.months = 1;
    o.groups = 5;
    o.mappings = 200;
    o.force = true;
    demo::generate(o);
    const QString server = QStringLiteral("127.0.0.1,") + port;
    for (bool batch : {false, true}) {
        const auto shortRun = standInRun(server, driver, log, kShort, batch);
        const auto longRun = standInRun(server, driver, log, kLong, batch);
        const int invoices = longRun.second - shortRun.second;
        const double per = invoices > 0 ? double(longRun.first - shortRun.first) / invoices : -1;
        std::printf("round trips over the stand-in (%s): %lld for %d written, %lld for %d written: %.2f per invoice\n",
                    batch ? "batched" : "rows one by one", shortRun.first, shortRun.second, longRun.first,
                    longRun.second, per);
        (batch ? rt.batched : rt.rows) = per;
    }
    std::fflush(stdout);
    return rt;
}

// Every figure the transfer is held to, in one call: round trips per written
// invoice over the stand-in (rows one by one and batched), the rate at
// N = 1,000 and N = 10,000 into a target already holding 200,000 invoices with
// keys-only indexes, and peak memory at N = 100,000; L = 10, S = 0.8, G = 5,
// M = 200 throughout. Returns whether every goal was met.
bool goalsRun(const QString &root, int runs)
{
    struct Goal {
        QString what;
        QString measured;
        QString goal;
        bool met;
    };
    QList<Goal> goals;
    const auto num = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    const QString work = QDir(root).filePath(QStringLiteral("run"));
    const Design rows{false, 0};

    const RoundTrips rt = roundTripsOverStandIn();

    Sizes small;
    small.invoices = 1000;
    small.prefill = 200000;
    small.keysOnly = true;
    Sizes big = small;
    big.invoices = 10000;
    const QString baseSmall = prepare(QDir(root).filePath(QStringLiteral("n1000p200000")), small);
    const QString baseBig = prepare(QDir(root).filePath(QStringLiteral("n10000p200000")), big);
    printHeading(small, 0, runs);
    const Figures s = measure(baseSmall, work, small, rows, runs);
    printFigures(rows, s);
    printHeading(big, 0, runs);
    const Figures b = measure(baseBig, work, big, rows, runs);
    printFigures(rows, b);
    const Design batched{true, 0};
    const Figures bb = measure(baseBig, work, big, batched, runs);
    printFigures(batched, bb);

    Sizes huge;
    huge.invoices = 100000;
    const QString baseHuge = prepare(QDir(root).filePath(QStringLiteral("n100000")), huge);
    printHeading(huge, 0, 1);
    const Figures h = measure(baseHuge, work, huge, rows, 1);
    printFigures(rows, h);

    const double ratio = s.invoicesPerSecond() > 0 ? b.invoicesPerSecond() / s.invoicesPerSecond() : 0;
    if (rt.skipped.isEmpty()) {
        goals.append({QStringLiteral("round trips per written invoice, --batch"), num(rt.batched, 2),
                      QStringLiteral("at most 4"), rt.batched >= 0 && rt.batched <= 4});
        goals.append({QStringLiteral("round trips per written invoice, rows one by one"), num(rt.rows, 2),
                      QStringLiteral("at most 33"), rt.rows >= 0 && rt.rows <= 33});
    } else {
        goals.append({QStringLiteral("round trips per written invoice"), QStringLiteral("not measured"),
                      QStringLiteral("at most 4 / 33"), false});
    }
    goals.append({QStringLiteral("invoices per second, N = 10,000 (200,000 before)"),
                  num(b.invoicesPerSecond(), 0) + QStringLiteral(" (N = 1,000: ") + num(s.invoicesPerSecond(), 0) +
                      QStringLiteral("; per CPU second ") + num(b.invoicesPerCpuSecond(), 0) + QStringLiteral(", ") +
                      num(s.invoicesPerCpuSecond(), 0) + QLatin1Char(')'),
                  QStringLiteral("at least 1,200"), b.invoicesPerSecond() >= 1200});
    goals.append({QStringLiteral("rate N = 10,000 / rate N = 1,000"),
                  num(ratio, 3) + QStringLiteral(" (per CPU second ") +
                      num(s.invoicesPerCpuSecond() > 0 ? b.invoicesPerCpuSecond() / s.invoicesPerCpuSecond() : 0, 3) +
                      QLatin1Char(')'),
                  QStringLiteral("at least 0.85"), ratio >= 0.85});
    goals.append({QStringLiteral("peak memory, N = 100,000"), num(h.peakKb / 1024.0, 1) + QStringLiteral(" MB"),
                  QStringLiteral("under 150 MB"), h.peakKb / 1024.0 < 150});

    std::printf("\n%-52s %-50s %-16s %s\n", "goal", "measured", "required", "");
    bool all = true;
    for (const Goal &g : goals) {
        std::printf("%-52s %-50s %-16s %s\n", qPrintable(g.what), qPrintable(g.measured), qPrintable(g.goal),
                    g.met ? "met" : "MISSED");
        all = all && g.met;
    }
    if (!rt.skipped.isEmpty())
        std::printf("round trips not measured: %s\n", qPrintable(rt.skipped));

    // What the round trips allow at a given link: each invoice waits its
    // round trips, then costs the CPU time it took on the embedded engine
    // (CPU rather than wall time: the wall time also holds what the host's
    // other work took from this run).
    std::printf("\nbound on invoices per second by the round trips alone, and with the CPU time per invoice "
                "measured at N = 10,000 added:\n");
    std::printf("%-22s %8s %14s %14s %14s\n", "", "trips", "1 ms", "5 ms", "20 ms");
    for (bool batch : {false, true}) {
        const double per = batch ? rt.batched : rt.rows;
        const Figures &f = batch ? bb : b;
        const double cpu = f.seen > 0 ? f.runCpuSeconds / f.seen : 0;
        std::printf("%-22s %8.2f", batch ? "--batch" : "rows one by one", per);
        for (double ms : {1.0, 5.0, 20.0}) {
            const double wait = per * ms / 1000.0;
            std::printf(" %6.1f (%5.1f)", per > 0 ? 1.0 / wait : 0.0, per > 0 ? 1.0 / (wait + cpu) : 0.0);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Transfer run figures."));
    p.addHelpOption();
    const auto opt = [&p](const char *name, const char *valueName, const char *help, const char *def = nullptr) {
        p.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                       QString::fromLatin1(valueName), def ? QString::fromLatin1(def) : QString()));
    };
    opt("invoices", "N", "Invoices to transfer, at most 100000 (default 10000).", "10000");
    opt("lines", "L", "Lines per invoice (default 10).", "10");
    opt("stock-share", "S", "Share of lines that are stock items (default 0.8).", "0.8");
    opt("groups", "G", "Accounting-group rows (default 5).", "5");
    opt("mappings", "M", "Stock-card mapping rows (default 200).", "200");
    opt("customers", "C", "LOGO customer cards (default 1000).", "1000");
    opt("prefill", "P", "Invoices already in the target (default 0).", "0");
    opt("seed", "S", "Seed of the generated data (default 1).", "1");
    opt("latency-ms", "X", "Sleep X ms before every statement (default 0).", "0");
    opt("runs", "R", "Runs per mode; figures are medians (default 1).", "1");
    opt("dir", "DIR", "Folder of the generated databases (kept and reused).");
    p.addOption(QCommandLineOption(QStringLiteral("keys-only"),
                                   QStringLiteral("Keep only the indexes on keys in the generated databases.")));
    p.addOption(QCommandLineOption(QStringLiteral("batch"), QStringLiteral("Write each invoice as one batch.")));
    p.addOption(QCommandLineOption(QStringLiteral("round-trips"),
                                   QStringLiteral("Count round trips per invoice over the running TDS stand-in.")));
    p.addOption(QCommandLineOption(
        QStringLiteral("goals"),
        QStringLiteral("Measure every goal at its fixed sizes and print them (exit 3 if one is missed).")));
    // One measured run on a prepared folder (the benchmark starts itself with it).
    QCommandLineOption worker(QStringLiteral("worker"), QStringLiteral("internal"), QStringLiteral("DIR"));
    worker.setFlags(QCommandLineOption::HiddenFromHelp);
    p.addOption(worker);
    p.process(app);

    Sizes sizes;
    bool ok = true, all = true;
    sizes.invoices = p.value(QStringLiteral("invoices")).toInt(&ok), all = all && ok;
    sizes.lines = p.value(QStringLiteral("lines")).toInt(&ok), all = all && ok;
    sizes.stockShare = p.value(QStringLiteral("stock-share")).toDouble(&ok), all = all && ok;
    sizes.groups = p.value(QStringLiteral("groups")).toInt(&ok), all = all && ok;
    sizes.mappings = p.value(QStringLiteral("mappings")).toInt(&ok), all = all && ok;
    sizes.customers = p.value(QStringLiteral("customers")).toInt(&ok), all = all && ok;
    sizes.prefill = p.value(QStringLiteral("prefill")).toInt(&ok), all = all && ok && sizes.prefill >= 0;
    sizes.seed = p.value(QStringLiteral("seed")).toULongLong(&ok), all = all && ok;
    sizes.keysOnly = p.isSet(QStringLiteral("keys-only"));
    const double latencyMs = p.value(QStringLiteral("latency-ms")).toDouble(&ok);
    all = all && ok && latencyMs >= 0;
    const int runs = p.value(QStringLiteral("runs")).toInt(&ok);
    all = all && ok && runs >= 1;
    if (!all || sizes.invoices < 1 || sizes.invoices > 100000 || sizes.lines < 0 || sizes.stockShare < 0 ||
        sizes.stockShare > 1) {
        std::fprintf(stderr, "bad option value\n%s", qPrintable(p.helpText()));
        return 2;
    }
    const bool batch = p.isSet(QStringLiteral("batch"));

    try {
        if (p.isSet(worker)) {
            const Figures f = runOnce(p.value(worker), sizes, batch, latencyMs);
            std::printf("%s\n", qPrintable(f.line()));
            return 0;
        }
        if (p.isSet(QStringLiteral("round-trips"))) {
            const RoundTrips rt = roundTripsOverStandIn();
            if (!rt.skipped.isEmpty())
                std::printf("not measured: %s\n", qPrintable(rt.skipped));
            return rt.skipped.isEmpty() ? 0 : 1;
        }

        QTemporaryDir temp;
        const QString root =
            p.isSet(QStringLiteral("dir")) ? QDir(p.value(QStringLiteral("dir"))).absolutePath() : temp.path();
        if (p.isSet(QStringLiteral("goals")))
            return goalsRun(root, runs) ? 0 : 3;

        const QString base = prepare(root, sizes);
        const QString work = QDir(root).filePath(QStringLiteral("run"));
        const Design d{batch, latencyMs};
        printHeading(sizes, latencyMs, runs);
        printFigures(d, measure(base, work, sizes, d, runs));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_transfer: %s\n", e.what());
        return 1;
    }
    return 0;
}
