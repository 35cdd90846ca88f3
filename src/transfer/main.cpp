// tarvel-transfer: the invoice transfer without windows. Connects as the login
// dialog would with the values of a settings file (which it never writes),
// loads the unsent invoices of a month and series and transfers them from the
// first one, printing every log line as it is appended. Every run writes a
// report (run_report.h). With --check it transfers nothing: it prints one line
// per problem the run would meet and the count per kind.
//
// Exit status: 0 done (with --check: nothing found), 1 a database or file
// error (its text on stderr), 2 bad options, 3 (--check only) problems found.

#include "base/startup.h"
#include "base/version.h"
#include "connect/connect_command.h"
#include "connect/session.h"
#include "db/types.h"
#include "settings/appsettings.h"
#include "settings/secretstore.h"
#include "transfer/engine.h"
#include "transfer/invoice_list.h"
#include "transfer/preflight_check.h"
#include "transfer/run_report.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTextStream>

#include <charconv>
#include <cstdio>

using namespace tarvel;

namespace {

// Makes a text value fit on one tab-separated trace line. The backslash is doubled before anything
// else is escaped, so an escaped tab cannot be confused with a real backslash followed by "t".
// Tab, LF and CR become two-character escapes, and every other character passes through. Example:
// "a<TAB>b" becomes the four characters a\tb, while the two characters backslash and t become \\t.
QString escapeTraceText(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// std::to_chars with no format or precision writes the shortest decimal text that reads back to
// the same value. A 64-byte buffer holds any float or double written this way, so only r.ptr is
// used to find the end.
template <typename T> QString shortestNumber(T v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// A parameter that is invalid or null prints as NULL whatever its type. A Single is narrowed to
// float before printing, so a value bound as single shows in float's shortest form: 0.1 prints as
// "0.1", not "0.10000000149011612". Text values are escaped by escapeTraceText.
QString traceValue(const db::Param &p)
{
    if (!p.value.isValid() || p.value.isNull())
        return QStringLiteral("NULL");
    switch (p.type) {
    case db::ParamType::Integer:
        return QString::number(p.value.toLongLong());
    case db::ParamType::Single:
        return shortestNumber(float(p.value.toDouble()));
    case db::ParamType::Double:
        return shortestNumber(p.value.toDouble());
    case db::ParamType::DateTime: {
        const QDateTime dt = p.value.toDateTime();
        // Milliseconds are printed only when they are non-zero, so whole-second times carry no
        // ".000".
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case db::ParamType::Text:
        break;
    }
    return escapeTraceText(p.value.toString());
}

// The connections of the settings file, opened as "Bağlan" opens them but
// without the price-type list and without writing the file back.
void openSession(Session &session, const QString &settingsPath)
{
    // The settings are read first without any secrets. That read is enough to find out whether
    // either connection uses a server at all.
    IniFile ini(settingsPath);
    NoSecretStore none;
    AppSettings s = loadSettings(ini, none);
    std::unique_ptr<SecretStore> store;
    if (!db::isSqliteServer(s.boxes.cxSunucu) || !db::isSqliteServer(s.boxes.cxSunucu2)) {
        // Servers need their passwords; the embedded engine does not, so the
        // credential store is asked only for them.
        store = makeDefaultSecretStore();
        s = loadSettings(ini, *store);
    }
    // The cast gives both branches of the conditional the same type. ConnectCommand gets the real
    // store when one was made, and the empty store otherwise.
    ConnectCommand(session, s, ini, store ? *store : static_cast<SecretStore &>(none)).open(s.boxes);
}

} // namespace

// Checks run in a fixed order: parsing, help and version, then option sanity, then the trace file.
// All of these come before any connection is opened, so every usage error exits 2 without touching
// a database.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvel-transfer"));
    QCoreApplication::setApplicationVersion(QLatin1String(tarvel::version()));
    tarvel::useUtf8Console();
    tarvel::installQtTranslations(app);

    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("LOGO faturalarını ETA SQL'e pencere açmadan aktarır (ayar dosyasındaki bağlantılarla)."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Bu yardımı gösterir."));
    const QCommandLineOption settingsOpt(QStringLiteral("settings"), QStringLiteral("Ayar dosyası (INI)."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption monthOpt(QStringLiteral("month"),
                                      QStringLiteral("Ay metni, ör. \" 3-MART\" (varsayılan: [ETA] AY)."),
                                      QStringLiteral("TEXT"));
    const QCommandLineOption seriesOpt(QStringLiteral("series"),
                                       QStringLiteral("Fatura seri öneki (varsayılan: [LOGO] Seri)."),
                                       QStringLiteral("TEXT"));
    const QCommandLineOption countOpt(QStringLiteral("count"),
                                      QStringLiteral("Listelenecek en çok fatura sayısı (varsayılan 100)."),
                                      QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption operatorOpt(QStringLiteral("operator"),
                                         QStringLiteral("Hazırlayan/kontrol/onay adı (varsayılan: [ETA] SMMM)."),
                                         QStringLiteral("TEXT"));
    const QCommandLineOption dryRunOpt(QStringLiteral("dry-run"),
                                       QStringLiteral("Her şeyi yapar ama geri alır; işaret koymaz."));
    const QCommandLineOption traceOpt(QStringLiteral("trace-sql"),
                                      QStringLiteral("Gönderilen her ifadeyi parametreleriyle dosyaya yazar."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption batchOpt(
        QStringLiteral("batch"),
        QStringLiteral("Toplu yazma: her fatura hedefe tek seferde gönderilir (yavaş bağlantılar için; "
                       "varsayılan: [Aktarim] Mod)."));
    const QCommandLineOption checkOpt(
        QStringLiteral("check"),
        QStringLiteral(
            "Aktarmaz: listedeki faturalarda aktarımın karşılaşacağı sorunları yazar (çıkış kodu 3: sorun var)."));
    const QCommandLineOption reportOpt(
        QStringLiteral("report"),
        QStringLiteral("Aktarım raporu dosyası (varsayılan: ayar dosyasının yanındaki Raporlar klasörü)."),
        QStringLiteral("FILE"));
    parser.addOptions({help, settingsOpt, monthOpt, seriesOpt, countOpt, operatorOpt, dryRunOpt, traceOpt, batchOpt,
                       checkOpt, reportOpt});
    // parse() below does not act on help or version by itself, unlike process(). For that reason
    // both are tested by hand.
    const QCommandLineOption version = parser.addVersionOption();

    // The message first, then where the options are described.
    const auto usageError = [&](const QString &message) {
        err << message << '\n'
            << QStringLiteral("Seçenekler için: %1 --help").arg(QCoreApplication::applicationName()) << '\n';
        err.flush();
        // Returns 2, the bad-options status, so callers can write return usageError(...).
        return 2;
    };

    // parse() is used instead of process() so that unknown options go through usageError and exit
    // 2, rather than through Qt's own exit.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    // Help and version are handled before --settings is required, so both work without a settings
    // file.
    if (parser.isSet(help)) {
        out << parser.helpText();
        return 0;
    }
    if (parser.isSet(version)) {
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("Beklenmeyen bağımsız değişken: %1").arg(parser.positionalArguments().join(u' ')));
    if (!parser.isSet(settingsOpt))
        return usageError(QStringLiteral("--settings FILE gerekli."));
    const QString settingsPath = parser.value(settingsOpt);
    // isFile() is false for a directory as well as for a missing path.
    if (!QFileInfo(settingsPath).isFile())
        return usageError(QStringLiteral("Ayar dosyası bulunamadı: %1").arg(settingsPath));
    // --check writes no report and performs no run, so a report path or a dry run cannot go with
    // it.
    if (parser.isSet(checkOpt) && (parser.isSet(reportOpt) || parser.isSet(dryRunOpt)))
        return usageError(QStringLiteral("--check, --report ve --dry-run ile birlikte kullanılamaz."));
    // Catches an option given with an empty value, such as --report=.
    if (parser.isSet(reportOpt) && parser.value(reportOpt).isEmpty())
        return usageError(QStringLiteral("--report için dosya adı gerekli."));
    try {
        // parseCount and monthNumber are called only for the db::Error they throw on bad text, and
        // their results are discarded. A month taken later from the settings file is not checked
        // here.
        transfer::InvoiceList::parseCount(parser.value(countOpt));
        if (parser.isSet(monthOpt))
            transfer::InvoiceList::monthNumber(parser.value(monthOpt));
    } catch (const db::Error &e) {
        return usageError(e.text());
    }

    QFile traceFile;
    QTextStream trace;
    if (parser.isSet(traceOpt)) {
        traceFile.setFileName(parser.value(traceOpt));
        // Truncate makes every traced run start a fresh file. The file is opened before
        // connecting, so a bad path exits 2 early.
        if (!traceFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return usageError(
                QStringLiteral("İz dosyası açılamadı: %1: %2").arg(traceFile.fileName(), traceFile.errorString()));
        trace.setDevice(&traceFile);
    }

    try {
        Session session;
        session.log = [&out](const QString &line) {
            out << line << '\n';
            // Each log line is flushed as soon as it is written, so progress shows while the run
            // is still going.
            out.flush();
        };
        // A failure to connect throws db::Error, which the handler at the end turns into exit
        // status 1.
        openSession(session, settingsPath);

        // The sink is installed only after openSession returns, so it sees only the statements
        // sent from then on. The same sink serves both connections.
        if (traceFile.isOpen()) {
            const auto sink = [&trace](const QString &sql, const db::Params &params) {
                // Each statement becomes one line, with CR and LF replaced by spaces. One
                // tab-indented line per parameter follows it, giving the name, the type name and
                // the value as traceValue renders it.
                QString line = sql;
                line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                trace << line << '\n';
                for (const db::Param &p : params)
                    trace << '\t' << p.name << '\t' << db::paramTypeName(p.type) << '\t' << traceValue(p) << '\n';
            };
            session.target.setTraceSink(sink);
            session.source.setTraceSink(sink);
        }

        IniFile ini(settingsPath);
        NoSecretStore none;
        // This second read uses no secret store. It supplies only the saved series, month and
        // operator defaults, and ini is used again below for the write mode.
        const AppSettings saved = loadSettings(ini, none);

        transfer::InvoiceList list(session);
        transfer::InvoiceList::Request request;
        request.count = parser.value(countOpt);
        request.series = parser.isSet(seriesOpt) ? parser.value(seriesOpt) : saved.SavedSeries;
        request.month = parser.isSet(monthOpt) ? parser.value(monthOpt) : saved.SavedMonth;
        // Asks the list for unsent invoices only.
        request.transferred = false;
        list.load(request);

        if (parser.isSet(checkOpt)) {
            transfer::PreflightCheck check(session, list);
            const QList<transfer::Problem> problems = check.run();
            for (const transfer::Problem &p : problems)
                out << transfer::problemLine(p) << '\n';
            for (const QString &line : transfer::countLines(transfer::countByKind(problems)))
                out << line << '\n';
            out.flush();
            trace.flush();
            // trace is flushed here because this return skips the flush after the run. The status
            // is 0 without problems and 3 with any.
            return problems.isEmpty() ? 0 : 3;
        }

        // The report file is either the --report value or a default name built from the settings
        // path and the current time. The report's own log lines go through session.appendLog, so
        // they are printed like the engine's lines.
        transfer::RunReport report(
            parser.isSet(reportOpt) ? parser.value(reportOpt)
                                    : transfer::RunReport::defaultFileName(settingsPath, QDateTime::currentDateTime()),
            [&session](const QString &line) { session.appendLog(line); });
        report.setSelection(request.month, request.series);
        transfer::TransferEngine engine(session, list);
        engine.options.dryRun = parser.isSet(dryRunOpt);
        // The --batch flag can only switch batch writes on. Without the flag, the [Aktarim] Mod
        // value of the settings file decides.
        engine.options.batchWrites =
            parser.isSet(batchOpt) ||
            transfer::batchWritesSetting(ini.readText(transfer::kModeSection, transfer::kModeKey, QString()));
        engine.operatorName = parser.isSet(operatorOpt) ? parser.value(operatorOpt) : saved.SavedOperator;
        // report is declared before engine, so it outlives the engine that holds its address.
        engine.observer = &report;
        {
            // The log ends with the report's path, however the run ends.
            const auto tellReport = qScopeGuard([&] {
                if (report.ok())
                    session.appendLog(QStringLiteral("Aktarım raporu: ") + QDir::toNativeSeparators(report.fileName()));
            });
            engine.run();
        }
        trace.flush();
    } catch (const db::Error &e) {
        // Pending trace and log output is flushed before the error text goes to stderr.
        trace.flush();
        out.flush();
        err << e.text() << '\n';
        return 1;
    } catch (const std::exception &e) {
        trace.flush();
        out.flush();
        // what() is decoded with the local 8-bit encoding.
        err << QString::fromLocal8Bit(e.what()) << '\n';
        return 1;
    }
    return 0;
}
