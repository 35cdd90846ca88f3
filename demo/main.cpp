// tarvel-demo: creates the demo (or benchmark) LOGO and ETA databases as
// embedded database files, and optionally a settings file that points the
// program at them.
//
// Exit codes: 0 done, 1 bad arguments or a failure, 2 a file is already
// there and --force was not given.

#include "generator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace tarvel::demo;

namespace {

// Reads an option as a whole number of 0 or more, for counts and the year alike. Text that is not
// a number ("abc") and a negative one ("-3") both throw Failure naming the option and quoting the
// raw value, so --invoices -3 exits with code 1.
int toCount(const QCommandLineParser &p, const QString &name)
{
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok || v < 0)
        throw Failure("--" + name.toStdString() + " takes a whole number of 0 or more (got \"" +
                      p.value(name).toStdString() + "\")");
    return v;
}

// Writes logo.sql and eta.sql as UTF-8 into dir, creating the folder path if needed and truncating
// files already there; --force is not consulted. A short write counts as a failure, just like a
// failed open.
void writeSqlServerSchema(const QString &dir, const QString &firm, const QString &period)
{
    if (!QDir().mkpath(dir))
        throw Failure("cannot create the folder " + dir.toStdString());
    for (const QString &which : {QStringLiteral("logo"), QStringLiteral("eta")}) {
        const QByteArray text = sqlServerSchema(which, firm, period).toUtf8();
        QFile f(QDir(dir).filePath(which + QStringLiteral(".sql")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
            throw Failure("cannot write " + f.fileName().toStdString());
    }
}

} // namespace

// Builds Options from the command line, starting from the defaults in Options and overriding only
// what is set, then runs generate; every error past parsing becomes a message on standard error
// and exit code 1 or 2.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvel-demo"));

    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Creates a LOGO database and an ETA SQL company database as embedded database files "
                       "(DIR/NAME.sqlite): the demo firm by default, generated volumes with --invoices."));
    p.addHelpOption();
    // Every option declared through this helper takes a value; --force, added below, is the only
    // plain switch.
    const auto opt = [&p](const char *name, const char *valueName, const char *help) {
        p.addOption(
            QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(help), QString::fromLatin1(valueName)));
    };
    opt("dir", "DIR", "Folder of the database files.");
    opt("logo-db", "NAME", "LOGO database name (default LOGO).");
    opt("eta-db", "NAME", "ETA database name ETA_<firm>_<period> (default ETA_DEMO_2024).");
    opt("firm", "NNN", "LOGO firm number (default 010).");
    opt("period", "NN", "LOGO period number (default 04).");
    opt("year", "YYYY", "Calendar year of the invoices (default 2024).");
    opt("invoices", "N", "Generate N invoices instead of the hand-written demo invoices.");
    opt("lines", "L", "Lines per generated invoice (default 5).");
    opt("stock-share", "S", "Share of generated lines that are stock items, 0..1 (default 0.8).");
    opt("months", "M", "Spread generated invoices over M months, March always among them (default 4).");
    opt("series", "LETTERS", "Series letters of generated invoices, used in turn (default B).");
    opt("groups", "G", "Rows of VRN_MUHGRUP (default 2).");
    opt("mappings", "M", "Rows of VRN_STKGRUP; more than the demo's add generated items (default: every active code).");
    opt("customers", "C", "LOGO client cards, at least the six demo customers.");
    opt("eta-customers", "N", "ETA customer cards at least.");
    opt("eta-stocks", "N", "ETA stock cards at least.");
    opt("eta-invoices", "N", "Invoices already in the ETA database (default 3).");
    opt("seed", "S", "Seed of the generated values (default 1).");
    opt("settings", "FILE", "Also write a settings file pointing both servers at DIR.");
    opt("sqlserver-schema", "DIR", "Only write the T-SQL schema (logo.sql, eta.sql) for a real SQL Server into DIR.");
    p.addOption(QCommandLineOption(QStringLiteral("force"), QStringLiteral("Overwrite existing files.")));
    // Handles --help and parse errors such as an unknown option itself, ending the program before
    // the try block is reached.
    p.process(app);

    try {
        if (!p.positionalArguments().isEmpty())
            throw Failure("unexpected argument " + p.positionalArguments().first().toStdString());
        Options o;
        // Firm and period are read before the schema branch because the T-SQL table names depend
        // on them.
        if (p.isSet(QStringLiteral("firm")))
            o.firm = p.value(QStringLiteral("firm"));
        if (p.isSet(QStringLiteral("period")))
            o.period = p.value(QStringLiteral("period"));

        // Schema-only mode: every other option, --dir included, is ignored and no database is
        // made.
        if (p.isSet(QStringLiteral("sqlserver-schema"))) {
            writeSqlServerSchema(p.value(QStringLiteral("sqlserver-schema")), o.firm, o.period);
            return 0;
        }

        o.dir = p.value(QStringLiteral("dir"));
        // --dir is checked only here, so it is required for generation but not for
        // --sqlserver-schema.
        if (o.dir.isEmpty())
            throw Failure("--dir DIR is required");
        if (p.isSet(QStringLiteral("logo-db")))
            o.logoDb = p.value(QStringLiteral("logo-db"));
        if (p.isSet(QStringLiteral("eta-db")))
            o.etaDb = p.value(QStringLiteral("eta-db"));
        // The year goes through toCount, so any whole number of 0 or more is accepted at this
        // point.
        if (p.isSet(QStringLiteral("year")))
            o.year = toCount(p, QStringLiteral("year"));
        if (p.isSet(QStringLiteral("invoices")))
            o.invoices = toCount(p, QStringLiteral("invoices"));
        if (p.isSet(QStringLiteral("lines")))
            o.lines = toCount(p, QStringLiteral("lines"));
        // Only that the value parses as a number is checked here; it is stored as given.
        if (p.isSet(QStringLiteral("stock-share"))) {
            bool ok = false;
            o.stockShare = p.value(QStringLiteral("stock-share")).toDouble(&ok);
            if (!ok)
                throw Failure("--stock-share takes a number between 0 and 1");
        }
        if (p.isSet(QStringLiteral("months")))
            o.months = toCount(p, QStringLiteral("months"));
        if (p.isSet(QStringLiteral("series")))
            o.series = p.value(QStringLiteral("series"));
        if (p.isSet(QStringLiteral("groups")))
            o.groups = toCount(p, QStringLiteral("groups"));
        if (p.isSet(QStringLiteral("mappings")))
            o.mappings = toCount(p, QStringLiteral("mappings"));
        if (p.isSet(QStringLiteral("customers")))
            o.customers = toCount(p, QStringLiteral("customers"));
        if (p.isSet(QStringLiteral("eta-customers")))
            o.etaCustomers = toCount(p, QStringLiteral("eta-customers"));
        if (p.isSet(QStringLiteral("eta-stocks")))
            o.etaStocks = toCount(p, QStringLiteral("eta-stocks"));
        if (p.isSet(QStringLiteral("eta-invoices")))
            o.etaInvoices = toCount(p, QStringLiteral("eta-invoices"));
        if (p.isSet(QStringLiteral("seed"))) {
            bool ok = false;
            o.seed = p.value(QStringLiteral("seed")).toULongLong(&ok);
            if (!ok)
                throw Failure("--seed takes a whole number");
        }
        // An absent --settings yields an empty string here, the same as the default in Options.
        o.settingsFile = p.value(QStringLiteral("settings"));
        o.force = p.isSet(QStringLiteral("force"));

        // On success the summary goes to standard output as a single line; the tests count on
        // exactly one newline.
        const Summary s = generate(o);
        std::printf("tarvel-demo: %s\n", s.line().toUtf8().constData());
        return 0;
    } catch (const ExistsError &e) {
        std::fprintf(stderr, "tarvel-demo: %s\n", e.what());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tarvel-demo: %s\n", e.what());
        return 1;
    }
}
