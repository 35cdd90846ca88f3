#pragma once
// Builds a LOGO database and an ETA SQL company database as embedded
// (SQLite) files: the small demo firm by default, or generated volumes for
// benchmarks. Also writes a settings file that points the program at them,
// and the T-SQL form of the schema for a real SQL Server.

#include "sqlite_file.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tarvel::demo {

// A database or settings file is already there and overwriting was not asked for.
class ExistsError : public Failure {
public:
    using Failure::Failure;
};

struct Options {
    QString dir; // folder of the database files
    QString logoDb = QStringLiteral("LOGO");
    QString etaDb = QStringLiteral("ETA_DEMO_2024"); // "ETA_" + firm + "_" + period
    QString firm = QStringLiteral("010");            // LOGO firm number
    QString period = QStringLiteral("04");           // LOGO period number
    int year = 2024;                                 // calendar year of the LOGO period

    // LOGO invoices. Without a count the hand-written demo invoices are made;
    // with one, that many generated invoices of exactly `lines` lines each.
    std::optional<int> invoices;
    int lines = 5;
    double stockShare = 0.8;              // share of generated lines that are stock items
    int months = 4;                       // generated invoices spread over this many months (March always among them)
    QString series = QStringLiteral("B"); // series letters of generated invoices, used in turn

    std::optional<int> groups;    // VRN_MUHGRUP rows (demo: 2)
    std::optional<int> mappings;  // VRN_STKGRUP rows (demo: every active item and service)
    std::optional<int> customers; // LOGO client cards, at least the demo's own

    int etaCustomers = 0;           // CARKART rows at least
    int etaStocks = 0;              // STKKART rows at least
    std::optional<int> etaInvoices; // invoices already in the ETA database (demo: 3)

    uint64_t seed = 1;
    QString settingsFile; // also write a settings file there
    bool force = false;   // overwrite existing files
};

struct Summary {
    QString logoPath;
    QString etaPath;
    QString settingsPath;
    int64_t logoInvoices = 0;
    int64_t logoLines = 0;
    int64_t logoCustomers = 0;
    int64_t logoItems = 0;
    int64_t logoServices = 0;
    int64_t etaCustomers = 0;
    int64_t etaStocks = 0;
    int64_t etaServices = 0;
    int64_t etaInvoices = 0;
    int64_t stockMappings = 0;
    int64_t groupMappings = 0;
    double seconds = 0;
    QString line() const;
};

// Throws ExistsError when a file is there and options.force is false (before
// anything is written), Failure for anything else; on failure the database
// files it started are removed.
Summary generate(const Options &options);

// The T-SQL form of schema/logo.sql or schema/eta.sql ("logo" or "eta") for a
// real SQL Server, LOGO tables named for the given firm and period.
QString sqlServerSchema(const QString &which, const QString &firm, const QString &period);

// Settings file text for databases in folder `dir` (as given in sqlite:DIR).
// Lines end in CR LF; the caller writes it as Windows-1254.
QString settingsText(const QString &serverDir, const Options &options);
// Windows-1254 bytes of a text made of ASCII and the Turkish letters;
// throws Failure for any other character.
QByteArray toWindows1254(const QString &text);

} // namespace tarvel::demo
