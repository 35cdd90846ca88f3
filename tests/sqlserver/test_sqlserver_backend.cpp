// The ODBC backend against a server speaking SQL Server's wire protocol (the
// TDS stand-in, reached through FreeTDS). Runs under
// scripts/with-tds-stand-in.sh, which provides TARVEL_TDS_PORT, TARVEL_TDS_DIR
// and TARVEL_TDS_LOG; skipped when the stand-in or FreeTDS is not there.

#include "../db/batch_cases.h"
#include "db/backend.h"
#include "db/connection.h"
#include "db/odbc_string.h"

#include "long_values.h"
#include "odbc_driver.h"
#include "prerequisites.h"
#include "raw_db.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tarvel::db;
using tarvel::test::RawDb;

namespace {

Param param(const char *name, ParamType type, const QVariant &value)
{
    return Param{QLatin1String(name), type, value};
}

QList<QVariantList> readAll(Backend &b, const QString &sql, const Params &params = {}, QStringList *columns = nullptr)
{
    // The column names are taken before fetching, so a caller gets them even when no row follows.
    std::unique_ptr<Cursor> c = b.select(sql, params);
    if (columns)
        *columns = c->columns();
    QList<QVariantList> rows;
    QVariantList row;
    while (c->fetch(row))
        rows << row;
    return rows;
}

// Returns the text of a thrown db::Error, or an empty string when f completes. Other exceptions
// pass through.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.text();
    }
    return {};
}

} // namespace

class SqlServerBackendTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void connectsToTheNamedDatabase();
    void typedValuesComeBackExactly_data();
    void typedValuesComeBackExactly();
    void longTextsCompareWithEquals_data();
    void longTextsCompareWithEquals();
    void longValuesComeBackWhole_data();
    void longValuesComeBackWhole();
    void statementTextArrivesAsWritten();
    void rowsAfterCountsAndAffectedRows();
    void everyStatementHasTheTimeout();
    void transactionsCommitAndRollBack();
    void infoMessagesAreIgnored();
    void errorAfterTheFirstStatementIsRaised_data();
    void errorAfterTheFirstStatementIsRaised();
    void batchSendsOneRequestPerChunk_data();
    void batchSendsOneRequestPerChunk();
    void statementPastTheLimitIsRefusedBeforeSending();
    void failSwitchRefusesTheWholeRequest();
    void missingDatabaseIsReported();
    void unreachableServerIsReported();

private:
    ConnectionParams params() const;
    std::unique_ptr<Backend> open(int statementTimeout = 40) const;
    QList<QJsonObject> logEntries(const QString &marker) const;
    // Marks a point in the log; logSince reads only what was written after it.
    qint64 logSize() const { return QFileInfo(m_log).size(); }
    QList<QJsonObject> logSince(qint64 offset) const;
    void openConnection(Connection &c) const;

    QString m_driver;
    QString m_port;
    // Includes the process id, so runs at the same time use different database files.
    QString m_database;
    QString m_file;
    QString m_log;
};

void SqlServerBackendTest::initTestCase()
{
    m_port = qEnvironmentVariable("TARVEL_TDS_PORT");
    m_driver = tarvel::test::odbcDriver(QStringLiteral("FreeTDS"));
    QStringList missing;
    if (m_port.isEmpty())
        missing << QLatin1String(tarvel::test::kTdsStandIn);
    if (m_driver.isEmpty())
        missing << tarvel::test::missingOdbcDriver(QStringLiteral("FreeTDS"));
    tarvel::test::requirePrerequisites(missing);
    m_log = qEnvironmentVariable("TARVEL_TDS_LOG");
    m_database = QStringLiteral("ODBCTEST_%1").arg(QCoreApplication::applicationPid());
    m_file = QDir(qEnvironmentVariable("TARVEL_TDS_DIR")).filePath(m_database + QStringLiteral(".sqlite"));
    // Deletes any file left by an earlier run with the same id before the tables are created.
    QFile::remove(m_file);
    RawDb(m_file, RawDb::Open::Shared)
        .exec(QStringLiteral("CREATE TABLE vals (id int, i bigint, f float, t nvarchar(400), d datetime);"
                             "CREATE TABLE longs (id int, t nvarchar, b varbinary);"
                             "CREATE TABLE marks (id int, sent int);"
                             "INSERT INTO marks VALUES (1, 0), (2, 0), (3, 1);"));
    RawDb(m_file, RawDb::Open::Shared).exec(tarvel::test::batchRowsTable());
}

ConnectionParams SqlServerBackendTest::params() const
{
    ConnectionParams p;
    p.server = QStringLiteral("127.0.0.1,") + m_port;
    p.database = m_database;
    p.user = QStringLiteral("tarvel");
    // The password contains ';' and '=', the characters that separate entries in an ODBC
    // connection string. The error cases also check that it never appears in a message.
    p.password = QStringLiteral("Gizli;Parola=1");
    p.driver = m_driver;
    p.loginTimeoutSeconds = 10;
    return p;
}

std::unique_ptr<Backend> SqlServerBackendTest::open(int statementTimeout) const
{
    ConnectionParams p = params();
    p.statementTimeoutSeconds = statementTimeout;
    return makeOdbcBackend(p);
}

QList<QJsonObject> SqlServerBackendTest::logEntries(const QString &marker) const
{
    QList<QJsonObject> found;
    QFile f(m_log);
    if (!f.open(QIODevice::ReadOnly))
        return found;
    while (!f.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        if (o.value(QLatin1String("sql")).toString().contains(marker))
            found << o;
    }
    return found;
}

QList<QJsonObject> SqlServerBackendTest::logSince(qint64 offset) const
{
    QList<QJsonObject> found;
    QFile f(m_log);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return found;
    while (!f.atEnd())
        found << QJsonDocument::fromJson(f.readLine()).object();
    return found;
}

void SqlServerBackendTest::openConnection(Connection &c) const
{
    c.open(params());
}

void SqlServerBackendTest::connectsToTheNamedDatabase()
{
    auto b = open();
    const auto rows = readAll(*b, QStringLiteral("SELECT DB_NAME() AS db"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0).toString(), m_database);
}

void SqlServerBackendTest::typedValuesComeBackExactly_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    // The types go into the data table as int, then back through ParamType(type).
    const int integer = int(ParamType::Integer), dbl = int(ParamType::Double), single = int(ParamType::Single),
              text = int(ParamType::Text), dateTime = int(ParamType::DateTime);
    QTest::newRow("integer") << "i" << integer << QVariant(qlonglong(-42)) << QVariant(qlonglong(-42));
    // -5,000,000,000 lies below the 32-bit minimum of -2,147,483,648, so only a 64-bit bind keeps
    // it.
    QTest::newRow("integer past 32 bits")
        << "i" << integer << QVariant(qlonglong(-5000000000LL)) << QVariant(qlonglong(-5000000000LL));
    QTest::newRow("double") << "f" << dbl << QVariant(0.1) << QVariant(0.1);
    QTest::newRow("double large") << "f" << dbl << QVariant(1.0 / 3.0 * 1e300) << QVariant(1.0 / 3.0 * 1e300);
    // A Single is rounded to float before sending. 0.1 comes back as double(0.1f), about
    // 0.10000000149, not as 0.1.
    QTest::newRow("single rounded first") << "f" << single << QVariant(0.1) << QVariant(double(0.1f));
    QTest::newRow("single amount") << "f" << single << QVariant(1234.5678) << QVariant(double(1234.5678f));
    QTest::newRow("turkish text") << "t" << text << QVariant(QStringLiteral("İstanbul Çağrı ŞIĞIRGÖZ ığüşöç"))
                                  << QVariant(QStringLiteral("İstanbul Çağrı ŞIĞIRGÖZ ığüşöç"));
    QTest::newRow("empty text") << "t" << text << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
    QTest::newRow("text of 300") << "t" << text << QVariant(QString(300, QChar(u'Ö')))
                                 << QVariant(QString(300, QChar(u'Ö')));
    // A leap day with milliseconds: the 123 ms must survive the round trip.
    const QDateTime at(QDate(2024, 2, 29), QTime(13, 45, 56, 123));
    QTest::newRow("date-time with milliseconds") << "d" << dateTime << QVariant(at) << QVariant(at);
    const QDateTime day(QDate(1900, 1, 1), QTime(0, 0));
    QTest::newRow("date-time midnight") << "d" << dateTime << QVariant(day) << QVariant(day);
    QTest::newRow("null integer") << "i" << integer << QVariant() << QVariant();
    QTest::newRow("null double") << "f" << dbl << QVariant() << QVariant();
    QTest::newRow("null single") << "f" << single << QVariant() << QVariant();
    QTest::newRow("null text") << "t" << text << QVariant() << QVariant();
    QTest::newRow("null date-time") << "d" << dateTime << QVariant() << QVariant();
}

void SqlServerBackendTest::typedValuesComeBackExactly()
{
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    auto b = open();
    // Emptying the table first makes id 1 unique, so exactly one row comes back.
    b->execute(QStringLiteral("DELETE FROM vals"), {});
    QCOMPARE(b->execute(QStringLiteral("INSERT INTO vals (id, %1) VALUES (1, :v)").arg(column),
                        {param("v", ParamType(type), value)}),
             1);
    const auto rows = readAll(*b, QStringLiteral("SELECT %1 FROM vals WHERE id = 1").arg(column));
    QCOMPARE(rows.size(), 1);
    const QVariant got = rows.at(0).at(0);
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid()) {
        // The type is compared too. An integer must come back as qlonglong, not as int or text.
        QCOMPARE(got.typeId(), expected.typeId());
        QCOMPARE(got, expected);
    }

    const QByteArray stored = QStringLiteral("SELECT %1, length(%1), typeof(%1) FROM vals").arg(column).toUtf8();
    const QVariantList file = RawDb(m_file, RawDb::Open::Shared).rows(QString::fromUtf8(stored)).value(0);
    QCOMPARE(file.size(), 3);
    // A null must be stored as a real null in the file, not as an empty value.
    if (!expected.isValid())
        QCOMPARE(file.at(2).toString(), QStringLiteral("null"));
    else if (type == int(ParamType::Text)) // exactly the text, no NUL after it
        QCOMPARE(file.at(0).toString(), expected.toString());
}

void SqlServerBackendTest::longTextsCompareWithEquals_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("declared");
    // Texts up to 4000 characters are declared at their own length; longer ones as NVARCHAR(MAX).
    QTest::newRow("past 200") << 263 << "NVARCHAR(263)";
    QTest::newRow("4000") << 4000 << "NVARCHAR(4000)";
    QTest::newRow("past 4000, read in pieces") << 9001 << "NVARCHAR(MAX)";
}

void SqlServerBackendTest::longTextsCompareWithEquals()
{
    QFETCH(int, length);
    QFETCH(QString, declared);
    auto b = open();
    b->execute(QStringLiteral("DELETE FROM vals"), {});
    QString longText(length, QChar(u'ş'));
    // A different last character makes a text that was cut short fail the comparison.
    longText[length - 1] = QLatin1Char('#');
    b->execute(QStringLiteral("INSERT INTO vals (id, t) VALUES (1, :t)"), {param("t", ParamType::Text, longText)});
    // Row 2 differs from row 1 only by a trailing space. The query must still return row 1 alone.
    b->execute(QStringLiteral("INSERT INTO vals (id, t) VALUES (2, :t)"),
               {param("t", ParamType::Text, longText + QLatin1Char(' '))});
    // The length in the marker lets logEntries find this row's request and no other.
    const QString marker = QStringLiteral("/* long-eq %1 */").arg(length);
    const auto rows = readAll(*b, QStringLiteral("SELECT id, t FROM vals WHERE t = :t ") + marker,
                              {param("t", ParamType::Text, longText)});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0).toLongLong(), 1);
    QCOMPARE(rows.at(0).at(1).toString(), longText);

    // sent as a comparable NVARCHAR, never as NTEXT, and never cut short
    const QList<QJsonObject> sent = logEntries(marker);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).value(QLatin1String("declaration")).toString(), QStringLiteral("@P1 ") + declared);
}

// Texts (a 9,000-character one among them) and blobs over 8 KB come back
// whole as NVARCHAR(MAX) and VARBINARY(MAX) from the server.
void SqlServerBackendTest::longValuesComeBackWhole_data()
{
    tarvel::test::addLongValueRows();
}

void SqlServerBackendTest::longValuesComeBackWhole()
{
    QFETCH(QVariant, value);
    auto b = open();
    const QString problem = tarvel::test::longValueProblem(*b, m_file, value);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void SqlServerBackendTest::statementTextArrivesAsWritten()
{
    auto b = open();
    // :pSent occurs twice and each occurrence gets its own position, @P1 and @P3. ':x' inside
    // quotes and [id] stay as they are.
    const QString withParams = QStringLiteral(
        "UPDATE marks SET sent = :pSent WHERE id = :pId AND sent <> :pSent AND ':x' <> [id] -- as-written-1");
    // Row 2 is seeded with sent 0, so one row changes. The plain UPDATE below sets it back to 0,
    // keeping the seed for later cases.
    QCOMPARE(b->execute(withParams, {param("pId", ParamType::Integer, 2), param("pSent", ParamType::Integer, 1)}), 1);
    const QString plain = QStringLiteral("UPDATE  marks\n SET sent = 0\tWHERE id = 2 /* as-written-2 */ ");
    // Without parameters, the text must reach the server unchanged, down to its double space,
    // newline, tab and trailing space.
    QCOMPARE(b->execute(plain, {}), 1);

    const QList<QJsonObject> first = logEntries(QStringLiteral("as-written-1"));
    QCOMPARE(first.size(), 1);
    QCOMPARE(
        first.at(0).value(QLatin1String("sql")).toString(),
        QStringLiteral("UPDATE marks SET sent = @P1 WHERE id = @P2 AND sent <> @P3 AND ':x' <> [id] -- as-written-1"));
    QCOMPARE(first.at(0).value(QLatin1String("declaration")).toString(), QStringLiteral("@P1 INT,@P2 INT,@P3 INT"));
    const QList<QJsonObject> second = logEntries(QStringLiteral("as-written-2"));
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.at(0).value(QLatin1String("sql")).toString(), plain);
}

void SqlServerBackendTest::rowsAfterCountsAndAffectedRows()
{
    auto b = open();
    // an INSERT's count comes first; the rows after it are the result
    QStringList columns;
    const auto rows = readAll(*b,
                              QStringLiteral("INSERT INTO marks (id, sent) VALUES (:id, 0); "
                                             "SELECT COUNT(*) AS n FROM marks WHERE id = :id"),
                              {param("id", ParamType::Integer, 50)}, &columns);
    // Only the SELECT's column appears; the INSERT's row count before it is passed over.
    QCOMPARE(columns, QStringList{QStringLiteral("n")});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0).toLongLong(), 1);

    // Rows 1 and 2 count as affected even though no value changes.
    QCOMPARE(b->execute(QStringLiteral("UPDATE marks SET sent = sent WHERE id IN (1, 2)"), {}), 2);
    QCOMPARE(b->execute(QStringLiteral("UPDATE marks SET sent = sent WHERE id = -1"), {}), 0);
    // Removes row 50 again, leaving marks as seeded.
    QCOMPARE(b->execute(QStringLiteral("DELETE FROM marks WHERE id = :id"), {param("id", ParamType::Integer, 50)}), 1);
    // DDL reports no row count, so zero or less is accepted.
    QVERIFY(b->execute(QStringLiteral("CREATE TABLE ddl_probe (a int)"), {}) <= 0);
    QVERIFY(b->execute(QStringLiteral("DROP TABLE ddl_probe"), {}) <= 0);
}

void SqlServerBackendTest::everyStatementHasTheTimeout()
{
    // A 1-second time-out cuts a 30-second wait, on the first statement and on
    // later ones, for rows and for plain statements; the connection goes on.
    // The cancel ends the wait at once, so each costs a second; the long wait
    // leaves no doubt which comes first on a busy machine.
    auto b = open(1);
    // Two rounds, so the time-out also holds on statements after the first one on the same
    // connection.
    for (int round = 0; round < 2; ++round) {
        const QString e1 = errorOf([&] { b->execute(QStringLiteral("WAITFOR DELAY '00:00:30'"), {}); });
        // HYT00 is the ODBC SQLSTATE for an expired time-out.
        QVERIFY2(e1.contains(QStringLiteral("HYT00")), qPrintable(e1));
        // The connection still answers after a cancel.
        QCOMPARE(readAll(*b, QStringLiteral("SELECT COUNT(*) AS n FROM marks")).size(), 1);
        const QString e2 = errorOf([&] { b->select(QStringLiteral("WAITFOR DELAY '00:00:30'; SELECT 1 AS one"), {}); });
        QVERIFY2(e2.contains(QStringLiteral("HYT00")), qPrintable(e2));
    }
    // The configured value is the one used: a 2-minute time-out lets a
    // 2-second wait finish (a second would have cut it).
    auto patient = open(120);
    QCOMPARE(errorOf([&] { patient->execute(QStringLiteral("WAITFOR DELAY '00:00:02'"), {}); }), QString());
}

void SqlServerBackendTest::transactionsCommitAndRollBack()
{
    auto b = open();
    // Takes the backend as an argument, so the same count can run on the second connection.
    auto count = [&](Backend &on) {
        return readAll(on, QStringLiteral("SELECT COUNT(*) AS n FROM marks WHERE id >= 100")).at(0).at(0).toLongLong();
    };
    QCOMPARE(count(*b), 0);

    b->begin();
    b->execute(QStringLiteral("INSERT INTO marks (id, sent) VALUES (:id, 0)"), {param("id", ParamType::Integer, 100)});
    // Inside the transaction, the writing connection already sees its own row.
    QCOMPARE(count(*b), 1);
    b->rollback();
    QCOMPARE(count(*b), 0);

    b->begin();
    b->execute(QStringLiteral("INSERT INTO marks (id, sent) VALUES (:id, 0)"), {param("id", ParamType::Integer, 101)});
    b->commit();
    auto other = open();
    // The row becomes visible to another connection only after the commit.
    QCOMPARE(count(*other), 1);

    // back to one transaction per statement: a write is visible at once
    b->execute(QStringLiteral("DELETE FROM marks WHERE id = 101"), {});
    QCOMPARE(count(*other), 0);
}

void SqlServerBackendTest::infoMessagesAreIgnored()
{
    auto b = open();
    QCOMPARE(errorOf([&] { b->execute(QStringLiteral("PRINT 'bilgi mesajı'"), {}); }), QString());
    // RAISERROR with severity 10 is informational in SQL Server, so it must not throw.
    QCOMPARE(errorOf([&] { b->execute(QStringLiteral("RAISERROR('uyarı', 10, 1)"), {}); }), QString());
    const auto rows = readAll(*b, QStringLiteral("PRINT 'önce'; SELECT COUNT(*) AS n FROM marks WHERE id <= :id"),
                              {param("id", ParamType::Integer, 3)});
    QCOMPARE(rows.size(), 1);
    // The PRINT before the SELECT does not hide its rows. Ids 1 to 3 are the three seeded rows.
    QCOMPARE(rows.at(0).at(0).toLongLong(), 3);
}

void SqlServerBackendTest::errorAfterTheFirstStatementIsRaised_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("withParameter");
    const QString touchesOne = QStringLiteral("UPDATE marks SET sent = sent WHERE id = 1; ");
    const QString touchesNone = QStringLiteral("UPDATE marks SET sent = sent WHERE id = -1; ");
    const QString fails = QStringLiteral("INSERT INTO no_such_table (id) VALUES (:id)");
    // Each row makes the failing INSERT the last statement. The first statement varies: one that
    // touches a row, one that touches none, or one that returns rows.
    QTest::newRow("execute, after a count") << touchesOne + fails << false << true;
    QTest::newRow("execute, after nothing touched") << touchesNone + fails << false << true;
    QTest::newRow("execute, no parameters")
        << touchesOne + QStringLiteral("INSERT INTO no_such_table (id) VALUES (1)") << false << false;
    QTest::newRow("select, after the rows")
        << QStringLiteral("SELECT id FROM marks WHERE id = :id; ") + fails << true << true;
    QTest::newRow("select, after nothing touched") << touchesNone + fails << true << true;
}

void SqlServerBackendTest::errorAfterTheFirstStatementIsRaised()
{
    // The server stops at the error, but reports it only in a later result.
    QFETCH(QString, sql);
    QFETCH(bool, rows);
    QFETCH(bool, withParameter);
    auto b = open();
    const Params values = withParameter ? Params{param("id", ParamType::Integer, 1)} : Params{};
    const QString e = errorOf([&] {
        if (rows)
            readAll(*b, sql, values);
        else
            b->execute(sql, values);
    });
    QVERIFY2(e.contains(QStringLiteral("Invalid object name 'no_such_table'")), qPrintable(e));
}

void SqlServerBackendTest::batchSendsOneRequestPerChunk_data()
{
    tarvel::test::addBatchCases();
}

void SqlServerBackendTest::batchSendsOneRequestPerChunk()
{
    QFETCH(tarvel::test::BatchCase, batch);
    // The case gives only the table name; here it is wrapped into the message the server itself
    // sends.
    if (!batch.failure.isEmpty()) // the server's own message
        batch.failure = QStringLiteral("Invalid object name '%1'").arg(batch.failure);
    Connection c;
    openConnection(c);
    const qint64 mark = logSize();
    tarvel::test::runBatchCase(c, batch, m_file, batch.odbcRequests);

    // In the stand-in's log: one request per chunk, each within the server's
    // 2,100 parameters (the call's own included), nothing at all for no statements.
    const QList<QJsonObject> entries = logSince(mark);
    int requests = 0;
    for (const QJsonObject &o : entries) {
        // Only requests that insert into the batch tables count. Other requests logged after the
        // mark are skipped.
        if (!o.value(QLatin1String("sql")).toString().contains(QLatin1String("INSERT INTO batch_")))
            continue;
        ++requests;
        // The size is shown on failure to make an overrun readable.
        QVERIFY2(o.value(QLatin1String("params")).toArray().size() <= 2100,
                 qPrintable(QString::number(o.value(QLatin1String("params")).toArray().size())));
    }
    QCOMPARE(requests, batch.odbcRequests);
}

void SqlServerBackendTest::statementPastTheLimitIsRefusedBeforeSending()
{
    // One statement of 700 rows of three values: 2,100 values, three more
    // than a request takes.
    QString sql = QStringLiteral("INSERT INTO batch_rows (stmt, k, v) VALUES ");
    Params values;
    for (int i = 0; i < 700; ++i) {
        // The rows are separated by ", ", and each row i binds :s<i>, :k<i> and :v<i>. 700 rows
        // times 3 values makes 2,100 values.
        sql += QStringLiteral("%1(:s%2, :k%2, :v%2)").arg(i ? QStringLiteral(", ") : QString()).arg(i);
        values << Param{QStringLiteral("s%1").arg(i), ParamType::Integer, i}
               << Param{QStringLiteral("k%1").arg(i), ParamType::Integer, i}
               << Param{QStringLiteral("v%1").arg(i), ParamType::Text, QStringLiteral("v")};
    }
    Connection c;
    openConnection(c);
    // Empties the batch table through the file, without a request to the server, so the log stays
    // untouched.
    RawDb(m_file, RawDb::Open::Shared).exec(QStringLiteral("DELETE FROM batch_rows"));
    const qint64 mark = logSize();
    const QList<Statement> batch{{QStringLiteral("DELETE FROM marks"), {}}, {sql, values}};
    const QString e = errorOf([&] { c.executeBatch(batch); });
    QVERIFY2(e.contains(QStringLiteral("Statement 2 of the batch binds 2100 values")), qPrintable(e));
    // Nothing was sent: both counters stay at 0 and the log gains no entry after the mark.
    QCOMPARE(c.requestCount(), quint64(0));
    QCOMPARE(c.statementCount(), quint64(0));
    QCOMPARE(logSince(mark).size(), 0);
    // The DELETE of statement 1 never ran, so all three seeded rows remain.
    QCOMPARE(RawDb(m_file, RawDb::Open::Shared).value(QStringLiteral("SELECT COUNT(*) FROM marks")).toInt(), 3);
}

void SqlServerBackendTest::failSwitchRefusesTheWholeRequest()
{
    // 700 statements go in two requests (699 + 1). The switch on the 3rd
    // refuses the first request before it leaves; on the 700th, the second.
    const tarvel::test::BatchCase batch = tarvel::test::manyInserts(700, 2);
    for (const int failAt : {3, 700}) {
        Connection c;
        openConnection(c);
        RawDb(m_file, RawDb::Open::Shared).exec(QStringLiteral("DELETE FROM batch_rows"));
        const qint64 mark = logSize();
        // The transaction lets the 699 rows of a first request that did go out be rolled back
        // afterwards.
        c.begin();
        c.failStatementAt(quint64(failAt));
        const QString e = errorOf([&] { c.executeBatch(batch.statements); });
        QVERIFY2(e.contains(QStringLiteral("Simulated failure of statement %1").arg(failAt)), qPrintable(e));
        // Failing at 3 stops the first request, so none goes out. Failing at 700 leaves the first
        // request of 699 sent.
        const int sent = failAt == 3 ? 0 : 1;
        QCOMPARE(c.requestCount(), quint64(sent));
        // Statements are counted up to and including the failing one: 3, or all 700.
        QCOMPARE(c.statementCount(), quint64(failAt == 3 ? 3 : 700));
        // Inside the transaction the sent rows are visible: 0 for a failure at 3, and 1 × 699 for
        // a failure at 700.
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM batch_rows")).toInt(), sent * 699);
        c.rollback();
        int inserts = 0;
        for (const QJsonObject &o : logSince(mark))
            inserts += o.value(QLatin1String("sql")).toString().contains(QLatin1String("INSERT INTO batch_rows"));
        QCOMPARE(inserts, sent);
        // After the rollback the file holds no batch rows, whichever request failed.
        QCOMPARE(tarvel::test::batchRows(m_file), QStringList());
    }
}

void SqlServerBackendTest::missingDatabaseIsReported()
{
    ConnectionParams p = params();
    p.database = QStringLiteral("ETA__");
    const QString e = errorOf([&] { makeOdbcBackend(p); });
    // The message names the database that was asked for and leaves out the password.
    QVERIFY2(e.contains(QStringLiteral("Cannot open database \"ETA__\"")), qPrintable(e));
    QVERIFY2(!e.contains(QStringLiteral("Gizli")), qPrintable(e));
}

void SqlServerBackendTest::unreachableServerIsReported()
{
    // Nothing listens on port 1 of the loop-back address: the connection is refused.
    ConnectionParams p = params();
    p.server = QStringLiteral("127.0.0.1,1");
    p.loginTimeoutSeconds = 5;
    const QString e = errorOf([&] { makeOdbcBackend(p); });
    // 08001 is the ODBC SQLSTATE for a connection the client could not establish.
    QVERIFY2(e.contains(QStringLiteral("08001")), qPrintable(e));
    QVERIFY2(!e.contains(QStringLiteral("Gizli")), qPrintable(e));
}

QTEST_GUILESS_MAIN(SqlServerBackendTest)
#include "test_sqlserver_backend.moc"
