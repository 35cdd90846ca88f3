// tarvel-transfer: connections from a settings file it never writes, the log
// on stdout, the exit status, the dry run and the statement trace.

#include "fixture.h"
#include "prerequisites.h"
#include "transfer/run_report.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace tarvel;
using test::TransferFixture;

namespace {

struct Outcome {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// Settings written fresh before each test, with CRLF line ends. The default run writes invoices
// B0001 to B0003 from this file, and optionsOverrideTheFile replaces its series, month and
// operator with command options. Both connection passwords end in "gizli-42", and the trace,
// stderr and checks look for that text to make sure it never appears.
const char kSettings[] = "[MSSQL]\r\nSunucu=sqlite:.\r\nUser=sa\r\nPassword=hedef-gizli-42\r\n"
                         "[ETASQL]\r\nKullanici=ETA\r\nFirma=01\r\nDonem=2024\r\n"
                         "[LOGO]\r\nSunucu=sqlite:.\r\nKullanici=sa\r\nParola=kaynak-gizli-42\r\nFirma=LOGO\r\n"
                         "Donem=001\r\nDonemYil=01\r\nSeri=B\r\n"
                         "[ETA]\r\nSMMM=SMMM Ali\r\nAY= 3-MART\r\n";

} // namespace

class CommandTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TransferFixture> m_fx;
    // Path of the settings file inside the fixture folder. init sets it again before every test.
    QString m_settings;

    // Runs the transfer binary and collects its result. Stdin is closed at once so that the child
    // cannot wait on it. A run that takes longer than 60 seconds returns a default Outcome with
    // exit code -1 and no output. A crash also gives -1, because only a normal exit carries a real
    // exit code.
    Outcome run(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(TARVEL_TRANSFER_BIN), args);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return {};
        Outcome o;
        o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        o.err = QString::fromUtf8(p.readAllStandardError());
        return o;
    }

    // Returns an empty array when the file cannot be opened. Tests compare these bytes before and
    // after a run to prove the tool never writes the settings file.
    QByteArray settingsBytes()
    {
        QFile f(m_settings);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Runs before each test function, so every test starts from a new fixture and a newly written
    // settings file. The QFile closes when this function returns, which flushes the bytes before
    // any test starts the binary.
    void init()
    {
        m_fx = std::make_unique<TransferFixture>();
        m_fx->standardData();
        m_settings = m_fx->folder() + QStringLiteral("/tarvel.INI");
        QFile f(m_settings);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kSettings);
    }

    void transfersWithTheSettingsFile()
    {
        const QByteArray before = settingsBytes();
        const Outcome o = run({QStringLiteral("--settings"), m_settings});
        QCOMPARE(o.exitCode, 0);
        // The trailing space in the third expected line belongs to the expected text. A trimmed
        // log line would fail this comparison.
        QCOMPARE(o.out.mid(0, 6),
                 (QStringList{QStringLiteral("ETA SQL Stok Kartı Sorgulandı."),
                              QStringLiteral("Stok Grubu Sorgulandı."), QStringLiteral("LOGO Stok Kartı Sorgulandı. "),
                              QStringLiteral("3 ADET Aktarılacak Fatura Bulundu."), QStringLiteral("Toplam:3 Kayıt: 3"),
                              QStringLiteral("İşlem Tamamlandı.")}));
        // The log ends with the report, written beside the settings file.
        QCOMPARE(o.out.size(), 7);
        // The report is looked up from the settings path and must sit in the Raporlar folder
        // beside it.
        const QString report = transfer::RunReport::latestIn(m_settings);
        QVERIFY(report.startsWith(m_fx->folder() + QStringLiteral("/Raporlar/Aktarim_")));
        // The log prints the report path with native separators, so the comparison converts the
        // found path the same way.
        QCOMPARE(o.out.last(), QStringLiteral("Aktarım raporu: ") + QDir::toNativeSeparators(report));
        QVERIFY(QFile(report).size() > 0);
        // Ordered by rowid, so the three invoices come in insertion order, each carrying the SMMM
        // value from kSettings.
        QCOMPARE(m_fx->eta().lines(QStringLiteral("SELECT FATFISEVRAKNO1,FATFISHAZKOD FROM FATFIS ORDER BY rowid")),
                 (QStringList{"B0001|SMMM Ali", "B0002|SMMM Ali", "B0003|SMMM Ali"}));
        // Proves the settings file is byte for byte unchanged after the run.
        QCOMPARE(settingsBytes(), before);
    }

    // Batched writes chosen by --batch or by [Aktarim] Mod=toplu: the log says
    // so at the start, and the rows are those of the default mode.
    void batchedWrites_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("batched");
        QTest::newRow("default") << QStringList{} << QByteArray() << false;
        QTest::newRow("option") << QStringList{QStringLiteral("--batch")} << QByteArray() << true;
        // Mod is matched without regard to case: "toplu" and "TOPLU" both select batched writes,
        // while any other value keeps the default mode.
        QTest::newRow("settings key") << QStringList{} << QByteArray("[Aktarim]\r\nMod=toplu\r\n") << true;
        QTest::newRow("settings key, capitals") << QStringList{} << QByteArray("[Aktarim]\r\nMod=TOPLU\r\n") << true;
        QTest::newRow("settings key, other value") << QStringList{} << QByteArray("[Aktarim]\r\nMod=tek\r\n") << false;
    }
    void batchedWrites()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, setting);
        QFETCH(bool, batched);
        // Reference result: the same standard data transferred in process, in the default mode,
        // with the operator the settings file gives. The command's target must match it in every
        // mode.
        TransferFixture reference;
        reference.standardData();
        test::Harness h(reference);
        h.engine.operatorName = QStringLiteral("SMMM Ali");
        h.load();
        h.run();

        // Appending adds an [Aktarim] section after [ETA]. The rows with an empty setting append
        // nothing.
        QFile f(m_settings);
        QVERIFY(f.open(QIODevice::Append));
        f.write(setting);
        f.close();
        const Outcome o = run(QStringList{QStringLiteral("--settings"), m_settings} + args);
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(o.out.contains(transfer::TransferEngine::batchModeLogLine()), batched);
        if (batched)
            QCOMPARE(o.out.at(4), transfer::TransferEngine::batchModeLogLine());
        // The last line is the report path, so the completion line is second to last.
        QCOMPARE(o.out.at(o.out.size() - 2), QStringLiteral("İşlem Tamamlandı."));
        // The report names the mode too.
        const QString prefix = QStringLiteral("Aktarım raporu: ");
        QVERIFY(o.out.last().startsWith(prefix));
        // The path is taken from the log line itself, after the prefix.
        QFile report(o.out.last().mid(prefix.size()));
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(report.readAll())
                    .contains(batched ? QStringLiteral("\r\nYazma Biçimi;toplu;")
                                      : QStringLiteral("\r\nYazma Biçimi;satır satır;")));
        // The run date of the command is today's: compare everything else.
        const auto withoutRunDate = [](TransferFixture &fx) {
            // Both databases get the same change, so the two dumps differ only where the transfers
            // differ. Changing m_fx here is harmless because init rebuilds it.
            fx.eta().exec(QStringLiteral("UPDATE FATFIS SET FATFISDOVTAR=NULL"));
            return fx.targetDump();
        };
        QCOMPARE(withoutRunDate(*m_fx), withoutRunDate(reference));
    }

    void optionsOverrideTheFile()
    {
        // Series A, month 3, count 1 and operator Veli leave exactly one invoice, A0001, written
        // with Veli in place of the file's SMMM value.
        const Outcome o =
            run({QStringLiteral("--settings"), m_settings, QStringLiteral("--series"), QStringLiteral("A"),
                 QStringLiteral("--month"), QStringLiteral("3"), QStringLiteral("--count"), QStringLiteral("1"),
                 QStringLiteral("--operator"), QStringLiteral("Veli")});
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.out.contains(QStringLiteral("1 ADET Aktarılacak Fatura Bulundu.")));
        QCOMPARE(m_fx->eta().lines(QStringLiteral("SELECT FATFISEVRAKNO1,FATFISHAZKOD FROM FATFIS")),
                 QStringList{"A0001|Veli"});
    }

    void dryRunChangesNothing()
    {
        // Snapshots of the target and of the LOGO invoice table, whose marks a real run would
        // change.
        const QString target = m_fx->targetDump();
        const QString logo = m_fx->logo().dump(QStringLiteral("LG_001_01_INVOICE"));
        const Outcome o = run({QStringLiteral("--settings"), m_settings, QStringLiteral("--dry-run")});
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.out.contains(QStringLiteral("Deneme aktarımı: hiçbir değişiklik kaydedilmedi.")));
        // A dry run still reports the totals of a full run while saving nothing.
        QVERIFY(o.out.contains(QStringLiteral("Toplam:3 Kayıt: 3")));
        QCOMPARE(m_fx->targetDump(), target);
        QCOMPARE(m_fx->logo().dump(QStringLiteral("LG_001_01_INVOICE")), logo);
    }

    void tracesEveryStatement()
    {
        const QString tracePath = m_fx->folder() + QStringLiteral("/trace.txt");
        const Outcome o = run({QStringLiteral("--settings"), m_settings, QStringLiteral("--trace-sql"), tracePath});
        QCOMPARE(o.exitCode, 0);
        QFile f(tracePath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The first traced statement is the stock card query, compared with its exact spacing.
        QCOMPARE(lines.first(), QStringLiteral("SELECT STKKOD,STKCINSI FROM STKKART  UNION  SELECT HIZKOD AS "
                                               "STKKOD,HIZADI AS STKCINSI FROM HIZMET   "));
        // A parameter line is a tab, then name, type and value, each separated by a tab.
        QVERIFY(lines.contains(QStringLiteral("\tpTrans\tinteger\t0")));
        QVERIFY(lines.contains(QStringLiteral("\tpSeri\ttext\tB%")));
        QVERIFY(lines.contains(QStringLiteral("\tpAY\ttext\t3")));
        QVERIFY(lines.contains(QStringLiteral("\tpTar\tdatetime\t2024-03-05 00:00:00")));
        // FATHARFIYAT of the factor line is the single quotient, of the others the double price.
        // The line rows of an invoice go in one statement: their parameters carry the row number.
        const auto traced = [&lines](const char *name, const char *typeAndValue) {
            // The optional "_digits" suffix accepts parameters numbered per row in batched
            // statements. For example, "\tpFiyat_2\tdouble\t50" matches traced("pFiyat",
            // "double\t50"). Type and value are escaped so that the dot in "21.6" is matched
            // literally.
            const QRegularExpression re(
                QStringLiteral("^\t%1(_\\d+)?\t%2$")
                    .arg(QLatin1String(name), QRegularExpression::escape(QLatin1String(typeAndValue))));
            return lines.indexOf(re) >= 0;
        };
        QVERIFY(traced("pFiyat", "single\t10"));
        QVERIFY(traced("pFiyat", "double\t50"));
        QVERIFY(traced("pIndTut2", "single\t21.6"));
        QVERIFY(traced("pIndTut2", "integer\t0"));
        // Every line that does not start with a tab counts as a statement, and every parameter
        // line must contain exactly three tabs.
        int statements = 0;
        for (const QString &l : lines) {
            if (l.startsWith(QLatin1Char('\t')))
                QCOMPARE(l.count(QLatin1Char('\t')), 3);
            else
                ++statements;
        }
        QVERIFY(statements > 50);
        QVERIFY(!text.contains(QStringLiteral("gizli-42")));
    }

    void databaseErrorExitsWithOne()
    {
        // Removing this table on the target side makes the run fail with a database error. The
        // test expects exit code 1, the table named on stderr, no completion line and no password
        // text.
        m_fx->eta().exec(QStringLiteral("DROP TABLE VRN_MUHGRUP"));
        const Outcome o = run({QStringLiteral("--settings"), m_settings});
        QCOMPARE(o.exitCode, 1);
        QVERIFY(o.err.contains(QStringLiteral("VRN_MUHGRUP")));
        QVERIFY(!o.out.contains(QStringLiteral("İşlem Tamamlandı.")));
        QVERIFY(!o.err.contains(QStringLiteral("gizli-42")));
    }

    // The demo firm of a fresh checkout: eight March invoices of series B, two without a customer.
    void transfersTheDemoFirm()
    {
#ifdef TARVEL_DEMO_BIN
        // Only when the demo generator is built: it writes a firm and its own settings file into a
        // subfolder, and the transfer then runs on that settings file.
        const QString dir = m_fx->folder() + QStringLiteral("/demo");
        QVERIFY(QDir().mkpath(dir));
        const QString settings = dir + QStringLiteral("/tarvel.INI");
        QCOMPARE(QProcess::execute(QStringLiteral(TARVEL_DEMO_BIN),
                                   {QStringLiteral("--dir"), dir, QStringLiteral("--settings"), settings}),
                 0);
        const Outcome o = run({QStringLiteral("--settings"), settings});
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.out.contains(QStringLiteral("8 ADET Aktarılacak Fatura Bulundu.")));
        // Total and completion are the two lines just before the report line.
        QCOMPARE(o.out.mid(o.out.size() - 3, 2),
                 (QStringList{QStringLiteral("Toplam:8 Kayıt: 6"), QStringLiteral("İşlem Tamamlandı.")}));
        QVERIFY(o.out.last().startsWith(QStringLiteral("Aktarım raporu: ")));
#else
        // Without the generator, the absence is reported through requirePrerequisites.
        test::requirePrerequisites({QStringLiteral("the demo generator tarvel-demo (demo/, built with the project)")});
#endif
    }

    // --check: one line per problem and the count per kind; 0 when nothing
    // is found, 3 when something is, 1 on a database error. Nothing written.
    void checkExitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("dropLogoTable");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("tail");
        // B0002 carries marker 299 and meets its identity-number customer and mapped cards.
        QTest::newRow("nothing found") << QStringList{"--series", "B0002"} << QString() << 0
                                       << QStringList{"1 ADET Aktarılacak Fatura Bulundu.", "Sorun bulunamadı."};
        // B0001 ("Mart satışı") and B0003 (no explanation) carry no marker of VRN_MUHGRUP.
        QTest::newRow("problems found")
            << QStringList{} << QString() << 3
            << QStringList{"3 ADET Aktarılacak Fatura Bulundu.",
                           "B0001\t05.03.2024\tDENİZ TİC.\tMuhasebe grubu eşleşmedi\tMart satışı\t\t"
                           "Satırlar boş muhasebe koduyla yazılır",
                           "B0003\t09.03.2024\tDENİZ TİC.\tMuhasebe grubu eşleşmedi\t\t\t"
                           "Satırlar boş muhasebe koduyla yazılır",
                           "Muhasebe grubu eşleşmedi: 2", "Toplam sorun: 2"};
        // Dropping this table on the LOGO side makes the check fail after the invoice count line,
        // so the tail ends there.
        QTest::newRow("database error") << QStringList{} << QStringLiteral("VRN_STKGRUP") << 1
                                        << QStringList{"3 ADET Aktarılacak Fatura Bulundu."};
    }
    void checkExitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, dropLogoTable);
        QFETCH(int, exitCode);
        QFETCH(QStringList, tail);
        // An empty name means no table is dropped.
        if (!dropLogoTable.isEmpty())
            m_fx->logo().exec(QStringLiteral("DROP TABLE ") + dropLogoTable);
        const QString target = m_fx->targetDump();
        const QString logo = m_fx->logo().dump(QStringLiteral("LG_001_01_INVOICE"));
        const Outcome o = run(QStringList{QStringLiteral("--settings"), m_settings, QStringLiteral("--check")} + args);
        QCOMPARE(o.exitCode, exitCode);
        // The first three log lines, which are the queries, are skipped. The tail starts at the
        // invoice count.
        QCOMPARE(o.out.mid(3), tail);
        if (exitCode == 1)
            QVERIFY(o.err.contains(dropLogoTable));
        QCOMPARE(m_fx->targetDump(), target);
        QCOMPARE(m_fx->logo().dump(QStringLiteral("LG_001_01_INVOICE")), logo);
        // A check writes no report, so the default report folder must not exist.
        QVERIFY(!QFileInfo::exists(m_fx->folder() + QStringLiteral("/Raporlar")));
    }

    void reportWhereAsked()
    {
        // An explicit report path puts the report there, not in the default folder.
        const QString file = m_fx->folder() + QStringLiteral("/aylik/mart.csv");
        const Outcome o = run({QStringLiteral("--settings"), m_settings, QStringLiteral("--report"), file});
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(o.out.last(), QStringLiteral("Aktarım raporu: ") + QDir::toNativeSeparators(file));
        const QByteArray bytes = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The two literals are split because the 'A' that follows would otherwise extend the
        // "\xBF" hex escape. The file must start with the UTF-8 byte order mark and then the
        // report header.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                                 "Aktarım Raporu;"));
        // Report rows are separated by CRLF, and their fields by semicolons.
        QVERIFY(bytes.contains("\r\nB0003;09.03.2024;C1;"));
        QVERIFY(!QFileInfo::exists(m_fx->folder() + QStringLiteral("/Raporlar")));
    }

    void badOptionsExitWithTwo_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no settings") << QStringList{};
        // "SETTINGS" is a placeholder that the test function replaces with the real path, so
        // "missing file" points at that path plus ".none".
        QTest::newRow("unknown option") << QStringList{"--settings", "SETTINGS", "--bogus"};
        QTest::newRow("missing file") << QStringList{"--settings", "SETTINGS.none"};
        QTest::newRow("count text") << QStringList{"--settings", "SETTINGS", "--count", "abc"};
        QTest::newRow("count zero") << QStringList{"--settings", "SETTINGS", "--count", "0"};
        QTest::newRow("month text") << QStringList{"--settings", "SETTINGS", "--month", "Ay Seç"};
        QTest::newRow("stray argument") << QStringList{"--settings", "SETTINGS", "extra"};
        QTest::newRow("check with report") << QStringList{"--settings", "SETTINGS", "--check", "--report", "r.csv"};
        QTest::newRow("check with dry run") << QStringList{"--settings", "SETTINGS", "--check", "--dry-run"};
        QTest::newRow("report without name") << QStringList{"--settings", "SETTINGS", "--report="};
    }
    void badOptionsExitWithTwo()
    {
        QFETCH(QStringList, args);
        for (QString &a : args)
            a.replace(QLatin1String("SETTINGS"), m_settings);
        const QString target = m_fx->targetDump();
        const Outcome o = run(args);
        // Bad options give exit code 2, with a message on stderr and nothing on stdout. The target
        // stays unchanged.
        QCOMPARE(o.exitCode, 2);
        QVERIFY(!o.err.isEmpty());
        QVERIFY(o.out.isEmpty());
        QCOMPARE(m_fx->targetDump(), target);
    }
};

// Builds a test main without a GUI application.
QTEST_GUILESS_MAIN(CommandTest)
#include "test_command.moc"
