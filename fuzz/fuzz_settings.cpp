// The settings file is typed by hand and copied between machines: whatever it
// holds, reading must answer every key (a value or its default) and a write
// must change its own key and nothing else. The input is the whole file.

#include "db/types.h"
#include "settings/appsettings.h"
#include "settings/inifile.h"
#include "settings/secretstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Every key the program reads, as the start-up reading asks for them.
QList<tarvel::IniFile::Query> allQueries()
{
    const auto q = [](const char *s, const char *k) {
        return tarvel::IniFile::Query{QString::fromUtf8(s), QString::fromUtf8(k), QStringLiteral("<yok>")};
    };
    return {q("MSSQL", "Sunucu"),     q("MSSQL", "User"),     q("MSSQL", "Password"),    q("MSSQL", "Firma"),
            q("ETASQL", "Kullanici"), q("ETASQL", "Parola"),  q("ETASQL", "Firma"),      q("ETASQL", "Donem"),
            q("LOGO", "Sunucu"),      q("LOGO", "Kullanici"), q("LOGO", "Parola"),       q("LOGO", "Firma"),
            q("LOGO", "Donem"),       q("LOGO", "DonemYil"),  q("LOGO", "Seri"),         q("ETA", "SMMM"),
            q("ETA", "AY"),           q("ODBC", "Driver"),    q("Yeni Bölüm", "Anahtar")};
}

bool sameKey(const tarvel::IniFile::Query &q, const char *section, const char *key)
{
    return q.section.compare(QString::fromUtf8(section), Qt::CaseInsensitive) == 0 &&
           q.key.compare(QString::fromUtf8(key), Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One file per process, on the temporary folder (the fuzz script points
    // TMPDIR at memory so that the writes' flushes cost nothing).
    static const QString path =
        QDir::temp().filePath(QStringLiteral("tarvel-fuzz-settings-%1.INI").arg(QCoreApplication::applicationPid()));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    tarvel::IniFile ini(path);

    // The start-up reading.
    tarvel::NoSecretStore none;
    (void)tarvel::loadSettings(ini, none);

    const QList<tarvel::IniFile::Query> queries = allQueries();
    const QStringList before = ini.read().readTexts(queries);
    // Each single lookup reads the file again: a few of them, in turn.
    for (qsizetype i = qsizetype(size % 5); i < queries.size(); i += 5)
        if (ini.readText(queries.at(i).section, queries.at(i).key, queries.at(i).def) != before.at(i))
            std::abort(); // one lookup and the batch lookup disagree

    // The writes of a list load plus a new section, then every key again.
    const QString series = QStringLiteral("B'%_[");
    const QString month = QStringLiteral(" 3-MART");
    const QString fresh = QStringLiteral("  değer = ile  ");
    bool written = true;
    try {
        tarvel::IniFile::Batch(ini)
            .writeText(QStringLiteral("LOGO"), QStringLiteral("Seri"), series)
            .writeText(QStringLiteral("ETA"), QStringLiteral("AY"), month)
            .writeText(QStringLiteral("Yeni Bölüm"), QStringLiteral("Anahtar"), fresh)
            .commit();
    } catch (const tarvel::db::Error &) {
        written = false; // a file over the size limit is refused whole
    }
    const QStringList after = ini.read().readTexts(queries);
    for (qsizetype i = 0; i < queries.size(); ++i) {
        const tarvel::IniFile::Query &q = queries.at(i);
        QString expected = before.at(i);
        if (written) {
            if (sameKey(q, "LOGO", "Seri"))
                expected = series;
            else if (sameKey(q, "ETA", "AY"))
                expected = month;
            else if (sameKey(q, "Yeni Bölüm", "Anahtar"))
                expected = fresh;
        }
        if (after.at(i) != expected) {
            // A write lost its value or changed another key.
            std::fprintf(stderr, "[%s] %s: was '%s', expected '%s', now '%s'\n", qPrintable(q.section),
                         qPrintable(q.key), qPrintable(before.at(i)), qPrintable(expected), qPrintable(after.at(i)));
            std::abort();
        }
    }
    return 0;
}
