// The run report: CSV fields and numbers as a Turkish Excel reads them, the
// report of a run with every outcome, a run that fails half-way (the rows up
// to the failure on disk before the failure, and true to the target), a
// stopped run, and a report that cannot be written (the run goes on).

#include "fixture.h"
#include "transfer/csv.h"
#include "transfer/run_report.h"

#include <QtTest>
#include <functional>
#include <memory>

using namespace tarvel;
using namespace tarvel::transfer;
using test::Harness;
using test::TransferFixture;

namespace {

// Records of a CSV text: ';' between fields, "" inside quotes, CR LF between records.
QList<QStringList> parseCsv(const QString &text)
{
    // The parser keeps one field and one record in progress. `quoted` says whether a quote is
    // still open, so ';' and CR LF inside quotes are taken as text. For example, the text "a;b";c
    // followed by CR LF gives one record of two fields, a;b and c.
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character, and the index skips
            // the second one. So "5"" boru" reads back as 5" boru.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                // A single quote ends the quoted part. Whatever follows, up to the next ';' or CR
                // LF, still goes into the same field.
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote outside quotes opens a quoted part and is itself dropped from the field.
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            fields << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            fields << field;
            records << fields;
            fields.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // The last record counts only if it holds text or follows a ';'. So text ending in CR LF adds
    // no empty record, and an empty text gives no records at all. Every record returned has at
    // least one field.
    if (!field.isEmpty() || !fields.isEmpty())
        records << (fields << field);
    return records;
}

QByteArray readFile(const QString &name)
{
    QFile f(name);
    // A file that cannot be opened reads as empty bytes, which readReport then treats like a file
    // without a byte-order mark.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QStringList> readReport(const QString &name)
{
    const QByteArray bytes = readFile(name);
    // The report must begin with the UTF-8 byte-order mark; without it the result is empty, and
    // the tests count that as a failure. The three mark bytes are cut off before decoding.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {};
    return parseCsv(QString::fromUtf8(bytes.mid(3)));
}

// The invoice records: those after the column titles up to the next empty record.
QList<QStringList> invoiceRecords(const QList<QStringList> &report)
{
    QList<QStringList> out;
    // The column titles record is found by comparing whole records. With no such record the result
    // is empty.
    qsizetype i = report.indexOf(RunReport::columnTitles());
    if (i < 0)
        return out;
    // The walk stops at the first record whose first field is empty, which is the blank record
    // after the table, or at the end of the report.
    for (++i; i < report.size() && !report.at(i).first().isEmpty(); ++i)
        out << report.at(i);
    return out;
}

// The value of a key record ("Durum", "Yazılan", ...).
QString valueOf(const QList<QStringList> &report, const QString &key)
{
    // The first record whose first field equals the key wins. value(1) gives an empty string when
    // that record has no second field.
    for (const QStringList &r : report)
        if (r.first() == key)
            return r.value(1);
    // A key that is not there gives <yok>, so a failed comparison tells a missing key from an
    // empty value.
    return QStringLiteral("<yok>");
}

// "invoice|result|message|FATFIS|STKFIS|CARFIS"
QStringList outcomes(const QList<QStringList> &records)
{
    QStringList out;
    for (const QStringList &r : records)
        out << QStringList{r.at(0), r.at(5), r.at(6), r.at(7), r.at(8), r.at(9)}.join(QLatin1Char('|'));
    return out;
}

// Empty when every "Yazıldı" record names the target's header, stock and
// account vouchers of its invoice and no other record's invoice is in the target.
QString againstTarget(TransferFixture &fx, const QList<QStringList> &records)
{
    // Problems are gathered as text, so that one comparison with an empty string shows every one
    // of them at once.
    QStringList wrong;
    for (const QStringList &r : records) {
        const QList<QVariantList> rows = fx.eta().rows(
            QStringLiteral("SELECT FATFISREFNO,FATFISSTKREFNO,FATFISCARREFNO FROM FATFIS WHERE FATFISEVRAKNO1=?"),
            {r.at(0)});
        // A record that is not Yazıldı must leave no header behind. The exception is Zaten
        // aktarılmış, whose header stood in the target before the run.
        if (r.at(5) != QStringLiteral("Yazıldı")) {
            if (!rows.isEmpty() && r.at(5) != QStringLiteral("Zaten aktarılmış"))
                wrong << r.at(0) + QStringLiteral(" is in the target");
            continue;
        }
        // A written invoice needs exactly one header. With zero or two, its reference numbers
        // could not be checked.
        if (rows.size() != 1) {
            wrong << r.at(0) + QStringLiteral(" has %1 headers").arg(rows.size());
            continue;
        }
        const QStringList refs{rows.first().at(0).toString(), rows.first().at(1).toString(),
                               rows.first().at(2).toString()};
        // Columns 7 to 9 must equal FATFISREFNO, FATFISSTKREFNO and FATFISCARREFNO as text, in
        // that order.
        if (refs != r.mid(7, 3))
            wrong << r.at(0) + QStringLiteral(": target ") + refs.join(QLatin1Char('/'));
        // The stock and account vouchers must each exist once, under the number the header names
        // and with the same invoice number.
        const int stk = fx.eta()
                            .value(QStringLiteral("SELECT COUNT(*) FROM STKFIS WHERE STKFISREFNO=? AND "
                                                  "STKFISEVRAKNO1=?"),
                                   {r.at(8), r.at(0)})
                            .toInt();
        const int car = fx.eta()
                            .value(QStringLiteral("SELECT COUNT(*) FROM CARFIS WHERE CARFISREFNO=? AND "
                                                  "CARFISEVRAKNO1=?"),
                                   {r.at(9), r.at(0)})
                            .toInt();
        if (stk != 1 || car != 1)
            wrong << r.at(0) + QStringLiteral(": vouchers");
    }
    return wrong.join(QStringLiteral("; "));
}

// The standard three invoices (changed first by `change`), listed, and a
// run report into `file` whose failures go to the harness's log.
struct ReportedRun {
    // Members are built in this order and destroyed in reverse. So the report goes before the
    // harness whose log its callback writes to, and the harness goes before the fixture it was
    // built on.
    TransferFixture fx;
    std::unique_ptr<Harness> h;
    std::unique_ptr<RunReport> report;

    // `change` runs after the standard data and before the harness loads, so whatever it deletes
    // or inserts is what the run sees.
    explicit ReportedRun(const QString &file, const std::function<void(TransferFixture &)> &change = {})
    {
        fx.standardData();
        if (change)
            change(fx);
        h = std::make_unique<Harness>(fx);
        h->load();
        // Report failures are appended to the harness's log, where
        // unwritableReportDoesNotStopTheRun counts them.
        report = std::make_unique<RunReport>(file, [this](const QString &l) { h->log << l; });
        // The engine gets a plain pointer; ownership of the report stays with this struct.
        h->engine.observer = report.get();
    }
};

} // namespace

// One temporary folder serves every test in the class, and the report tests all use the same file
// name inside it.
class ReportTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString reportFile() const { return m_dir.filePath(QStringLiteral("Raporlar/rapor.csv")); }

private slots:
    // Each row gives a value and its expected CSV form. ';', ',', a quote, a line break of either
    // kind and a leading blank all cause quoting, and quotes inside are doubled. Plain text,
    // Turkish letters and the empty string stay as they are.
    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "B0001"
                               << "B0001";
        QTest::newRow("Turkish letters") << "ŞİŞLİ ÇAĞLAYAN Ğıöü"
                                         << "ŞİŞLİ ÇAĞLAYAN Ğıöü";
        QTest::newRow("separator") << "Ali; Veli"
                                   << "\"Ali; Veli\"";
        QTest::newRow("comma") << "Ankara, Çankaya"
                               << "\"Ankara, Çankaya\"";
        QTest::newRow("quote") << "5\" boru"
                               << "\"5\"\" boru\"";
        QTest::newRow("line break") << "satır 1\r\nsatır 2"
                                    << "\"satır 1\r\nsatır 2\"";
        QTest::newRow("lone line feed") << "a\nb"
                                        << "\"a\nb\"";
        QTest::newRow("leading blank") << " 3-MART"
                                       << "\" 3-MART\"";
        QTest::newRow("empty") << ""
                               << "";
    }

    void fields()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Besides the exact form, the field must survive a round trip: written as the middle of
        // three fields and parsed back, it gives the same three values.
        QCOMPARE(csv::field(text), expected);
        // And it reads back as it was, within a record of three.
        QCOMPARE(parseCsv(csv::record({QStringLiteral("x"), text, QStringLiteral("y")})),
                 (QList<QStringList>{{QStringLiteral("x"), text, QStringLiteral("y")}}));
    }

    // Numbers use a decimal comma, with no grouping and no exponent. Trailing zeros are dropped
    // and negative zero prints as 0. Values are rounded to six decimals, so 0.1234567 becomes
    // 0,123457.
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal comma") << 357.2 << "357,2";
        QTest::newRow("whole") << 310.0 << "310";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative") << -1.25 << "-1,25";
        QTest::newRow("no grouping, no exponent") << 12345678.5 << "12345678,5";
        QTest::newRow("six decimals at most") << 0.1234567 << "0,123457";
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(csv::number(value), expected);
    }

    // The default name sits in a Raporlar folder beside the settings file, and spells the given
    // time as yyyyMMdd_HHmmss. latestIn gives an empty string while that folder is missing. Once
    // the folder holds two such names and an unrelated CSV, it returns the later timestamp,
    // although that file was created first.
    void defaultPlaceAndNewest()
    {
        const QString settings = m_dir.filePath(QStringLiteral("tarvel.INI"));
        const QString name = RunReport::defaultFileName(settings, QDateTime(QDate(2026, 12, 3), QTime(7, 5, 9)));
        QCOMPARE(name, m_dir.filePath(QStringLiteral("Raporlar/Aktarim_20261203_070509.csv")));
        QCOMPARE(RunReport::latestIn(settings), QString());
        QDir().mkpath(m_dir.filePath(QStringLiteral("Raporlar")));
        for (const char *n : {"Aktarim_20261203_070509.csv", "Aktarim_20261130_235959.csv", "baska.csv"}) {
            QFile f(m_dir.filePath(QStringLiteral("Raporlar/") + QLatin1String(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(RunReport::latestIn(settings), name);
    }

    void everyOutcomeOfARun()
    {
        // B0001 is written; B0002's customer is gone from the target; B0003
        // is in the target already (an earlier run whose mark was lost).
        ReportedRun run(reportFile(), [](TransferFixture &fx) {
            fx.eta().exec(QStringLiteral("DELETE FROM CARKART WHERE CARKOD='120.02'"));
            fx.eta().exec(QStringLiteral("INSERT INTO FATFIS (FATFISREFNO,FATFISEVRAKNO1,FATFISCARKOD,FATFISTAR) "
                                         "VALUES (7,'B0003','120.01','2024-03-09 00:00:00')"));
        });
        // The month is given with a leading blank, and the Ay check below expects it trimmed.
        run.report->setSelection(QStringLiteral(" 3-MART"), QStringLiteral("B"));
        run.h->run();
        // ok() stays true here. Among these tests it turns false only where the report's folder
        // cannot be made.
        QVERIFY(run.report->ok());

        const QList<QStringList> r = readReport(reportFile());
        QVERIFY2(!r.isEmpty(), "no report, or no byte-order mark");
        for (const QStringList &rec : r)
            QCOMPARE(rec.size(), RunReport::columnTitles().size()); // one table, whatever the record
        QCOMPARE(r.first().first(), QStringLiteral("Aktarım Raporu"));
        QVERIFY(QDateTime::fromString(valueOf(r, QStringLiteral("Başlangıç")), QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                    .isValid());
        QCOMPARE(valueOf(r, QStringLiteral("Hazırlayan")), QStringLiteral("SMMM Ali"));
        QCOMPARE(valueOf(r, QStringLiteral("Ay")), QStringLiteral("3-MART"));
        QCOMPARE(valueOf(r, QStringLiteral("Seri")), QStringLiteral("B"));
        QCOMPARE(valueOf(r, QStringLiteral("LOGO Veritabanı")), QStringLiteral("LOGO"));
        QCOMPARE(valueOf(r, QStringLiteral("ETA Veritabanı")), QStringLiteral("ETA_01_2024"));
        QCOMPARE(valueOf(r, QStringLiteral("Yazma Biçimi")), QStringLiteral("satır satır"));
        QCOMPARE(valueOf(r, QStringLiteral("Listelenen Fatura")), QStringLiteral("3"));

        const QList<QStringList> inv = invoiceRecords(r);
        // FATFIS takes 7 + 1; STKFIS and CARFIS were empty.
        QCOMPARE(outcomes(inv), (QStringList{"B0001|Yazıldı||8|1|1", "B0002|Cari bulunamadı||||",
                                             "B0003|Zaten aktarılmış|Hedefte zaten var|||"}));
        // Fields 1 to 4 are the date, client code, client name and customer code. B0002's customer
        // code is empty because its customer was deleted.
        QCOMPARE(inv.at(0).mid(1, 4), (QStringList{"05.03.2024", "C1", "DENİZ TİC.", "120.01"}));
        QCOMPARE(inv.at(1).mid(1, 4), (QStringList{"07.03.2024", "C2", "AYŞE YILMAZ", ""}));
        // The last four fields are amounts with decimal commas. For B0001, 302,7 plus 54,5 gives
        // the 357,2 before them.
        QCOMPARE(inv.at(0).mid(10), (QStringList{"357,2", "302,7", "54,5", "310"}));
        QCOMPARE(inv.at(2).mid(10), (QStringList{"59", "50", "9", "50"}));
        // againstTarget accepts B0003's header from the setup, because its result is Zaten
        // aktarılmış, and requires B0002 to be absent.
        QCOMPARE(againstTarget(run.fx, inv), QString());

        QVERIFY(QDateTime::fromString(valueOf(r, QStringLiteral("Bitiş")), QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                    .isValid());
        QCOMPARE(valueOf(r, QStringLiteral("Durum")), QStringLiteral("Tamamlandı"));
        QCOMPARE(valueOf(r, QStringLiteral("İşlenen")), QStringLiteral("3"));
        QCOMPARE(valueOf(r, QStringLiteral("Yazılan")), QStringLiteral("1"));
        QCOMPARE(valueOf(r, QStringLiteral("Cari Bulunamayan")), QStringLiteral("1"));
        QCOMPARE(valueOf(r, QStringLiteral("Zaten Aktarılmış")), QStringLiteral("1"));
        QCOMPARE(valueOf(r, QStringLiteral("Hatalı")), QStringLiteral("0"));
        QCOMPARE(valueOf(r, QStringLiteral("Ulaşılmayan")), QStringLiteral("0"));
    }

    void runFailingHalfWay()
    {
        ReportedRun run(reportFile());
        Harness &h = *run.h;
        QList<QStringList> afterFirst;
        // The callback runs after each invoice. At done == 1 only B0001 is finished, so the file
        // on disk at that moment must already hold its record.
        h.engine.progress = [&](int done, int) {
            if (done != 1)
                return;
            // What a run killed right now would leave: the first invoice's record.
            afterFirst = invoiceRecords(readReport(reportFile()));
            // The second invoice fails on its second target statement.
            h.session.target.failStatementAt(2);
        };
        QString error;
        // The run rethrows the database error. Its text is kept to compare with the report's
        // message and status.
        try {
            h.run();
        } catch (const db::Error &e) {
            error = e.text();
        }
        QVERIFY(!error.isEmpty());
        // B0001's record, with its reference numbers, was on disk before B0002 started.
        QCOMPARE(outcomes(afterFirst), QStringList{"B0001|Yazıldı||1|1|1"});

        const QList<QStringList> r = readReport(reportFile());
        const QList<QStringList> inv = invoiceRecords(r);
        // After the failure the report still lists B0003, as not reached, with the failure named
        // in its message.
        QCOMPARE(outcomes(inv), (QStringList{"B0001|Yazıldı||1|1|1", "B0002|Hata|" + error + "|||",
                                             "B0003|Ulaşılmadı|Aktarım hata ile bitti|||"}));
        QCOMPARE(againstTarget(run.fx, inv), QString());
        // B0001 stays marked and B0002 does not, matching the target rows that againstTarget
        // checked.
        QCOMPARE(run.fx.marks().value(QStringLiteral("B0001")), 1);
        QCOMPARE(run.fx.marks().value(QStringLiteral("B0002")), 0);
        QCOMPARE(valueOf(r, QStringLiteral("Durum")), QStringLiteral("Hata ile bitti: ") + error);
        QCOMPARE(valueOf(r, QStringLiteral("Yazılan")), QStringLiteral("1"));
        QCOMPARE(valueOf(r, QStringLiteral("Hatalı")), QStringLiteral("1"));
        QCOMPARE(valueOf(r, QStringLiteral("Ulaşılmayan")), QStringLiteral("1"));
    }

    void stoppedRun()
    {
        ReportedRun run(reportFile());
        // Stopping after the first invoice ends the run without an exception, and both remaining
        // invoices are reported as not reached.
        run.h->engine.progress = [&run](int done, int) {
            if (done == 1)
                run.h->engine.requestStop();
        };
        run.h->run();
        const QList<QStringList> r = readReport(reportFile());
        QCOMPARE(outcomes(invoiceRecords(r)),
                 (QStringList{"B0001|Yazıldı||1|1|1", "B0002|Ulaşılmadı|Aktarım durduruldu|||",
                              "B0003|Ulaşılmadı|Aktarım durduruldu|||"}));
        QCOMPARE(valueOf(r, QStringLiteral("Durum")), QStringLiteral("Kullanıcı durdurdu"));
    }

    void unwritableReportDoesNotStopTheRun()
    {
        // The report's folder would have to be where a file stands.
        QFile blocker(m_dir.filePath(QStringLiteral("dosya")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The report's path lies under the plain file dosya, so its folder cannot be made.
        ReportedRun run(m_dir.filePath(QStringLiteral("dosya/rapor.csv")));
        // The run still writes all three invoices; only the report fails.
        const RunResult result = run.h->run();
        QCOMPARE(result.written, 3);
        QVERIFY(!run.report->ok());
        // The failure is logged exactly once, not once per invoice.
        QCOMPARE(run.h->log.filter(QStringLiteral("Aktarım raporu yazılamadı")).size(), 1);
        QCOMPARE(run.fx.eta().value(QStringLiteral("SELECT COUNT(*) FROM FATFIS")).toInt(), 3);
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication and runs each private slot as a test.
QTEST_GUILESS_MAIN(ReportTest)
#include "test_report.moc"
