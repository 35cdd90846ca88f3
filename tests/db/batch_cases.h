#pragma once
// Cases of Connection::executeBatch shared by the embedded engine's tests and
// the SQL Server tests (through FreeTDS and the TDS stand-in). Every case
// writes into batch_rows (stmt int, k int, v nvarchar(200)), which the caller
// creates; the rows are read back past the data layer, as "stmt|k|v" lines.

#include "db/connection.h"
#include "raw_db.h"

#include <QTest>

namespace tarvel::test {

struct BatchCase {
    QList<db::Statement> statements;
    QStringList rows;               // batch_rows afterwards (after the rollback when the batch fails)
    QString failure;                // part of the error when the batch fails, else empty
    QStringList rowsBeforeRollback; // batch_rows as the failing connection sees them, before its rollback
    int odbcRequests = 0;           // requests over ODBC
    int embeddedRequests = 0;       // requests on the embedded engine (one per statement that ran or failed)
};

inline const QString &batchRowsTable()
{
    static const QString ddl = QStringLiteral("CREATE TABLE batch_rows (stmt int, k int, v nvarchar(200))");
    return ddl;
}

inline db::Param integer(const char *name, qlonglong value)
{
    return db::Param{QLatin1String(name), db::ParamType::Integer, value};
}

inline db::Param text(const char *name, const QString &value)
{
    return db::Param{QLatin1String(name), db::ParamType::Text, value};
}

// n statements of three values each: row i is "i|i|v<i>".
inline BatchCase manyInserts(int n, int odbcRequests)
{
    BatchCase c;
    for (int i = 1; i <= n; ++i) {
        const QString v = QStringLiteral("v%1").arg(i);
        c.statements << db::Statement{QStringLiteral("INSERT INTO batch_rows (stmt, k, v) VALUES (:s, :k, :v)"),
                                      {integer("s", i), integer("k", i), text("v", v)}};
        c.rows << QStringLiteral("%1|%1|%2").arg(i).arg(v);
    }
    c.odbcRequests = odbcRequests;
    c.embeddedRequests = n;
    return c;
}

inline void addBatchCases()
{
    QTest::addColumn<BatchCase>("batch");
    const QString insert = QStringLiteral("INSERT INTO batch_rows (stmt, k, v) VALUES (%1, :k, :v)");

    BatchCase whole;
    whole.statements = {{insert.arg(1), {integer("k", 10), text("v", QStringLiteral("bir"))}},
                        {insert.arg(2), {integer("k", 20), text("v", QStringLiteral("iki"))}},
                        {insert.arg(3), {integer("k", 30), text("v", QStringLiteral("üç"))}}};
    whole.rows = QStringList{QStringLiteral("1|10|bir"), QStringLiteral("2|20|iki"), QStringLiteral("3|30|üç")};
    whole.odbcRequests = 1;
    whole.embeddedRequests = 3;
    QTest::newRow("inserts land whole") << whole;

    // The same names, in other orders, with other values, one used twice.
    BatchCase sameNames;
    sameNames.statements = {{insert.arg(1), {integer("k", 5), text("v", QStringLiteral("a"))}},
                            {QStringLiteral("INSERT INTO batch_rows (stmt, k, v) VALUES (:k, :k, :v)"),
                             {text("v", QStringLiteral("b")), integer("k", 2)}},
                            {QStringLiteral("UPDATE batch_rows SET v = :v WHERE k = :k"),
                             {integer("k", 5), text("v", QStringLiteral("c"))}}};
    sameNames.rows = QStringList{QStringLiteral("1|5|c"), QStringLiteral("2|2|b")};
    sameNames.odbcRequests = 1;
    sameNames.embeddedRequests = 3;
    QTest::newRow("equal names in different statements") << sameNames;

    // The server stops at the first error; what ran before it waits for the caller's rollback.
    BatchCase third;
    third.statements = {{insert.arg(1), {integer("k", 1), text("v", QStringLiteral("a"))}},
                        {insert.arg(2), {integer("k", 2), text("v", QStringLiteral("b"))}},
                        {QStringLiteral("INSERT INTO batch_missing (stmt) VALUES (:k)"), {integer("k", 3)}},
                        {insert.arg(4), {integer("k", 4), text("v", QStringLiteral("d"))}}};
    third.failure = QStringLiteral("batch_missing");
    third.rowsBeforeRollback = QStringList{QStringLiteral("1|1|a"), QStringLiteral("2|2|b")};
    third.odbcRequests = 1;
    third.embeddedRequests = 3;
    QTest::newRow("third statement fails") << third;
    // Without values the batch goes as plain text, and the error comes after two row counts.
    BatchCase plain = third;
    plain.statements = {{QStringLiteral("INSERT INTO batch_rows (stmt, k, v) VALUES (1, 1, 'a')"), {}},
                        {QStringLiteral("INSERT INTO batch_rows (stmt, k, v) VALUES (2, 2, 'b')"), {}},
                        {QStringLiteral("INSERT INTO batch_missing (stmt) VALUES (3)"), {}},
                        {QStringLiteral("INSERT INTO batch_rows (stmt, k, v) VALUES (4, 4, 'd')"), {}}};
    QTest::newRow("third statement without values fails") << plain;

    // ';', quotes and comment marks inside literals, comments and values; a
    // text ending in a line comment, one ending in ';'.
    BatchCase quoted;
    const QString injection = QStringLiteral("x'); DELETE FROM batch_rows; --");
    quoted.statements = {
        {QStringLiteral("INSERT INTO batch_rows (stmt, k, v) VALUES (1, :k, 'a;b'':c -- d /* e')"), {integer("k", 1)}},
        {QStringLiteral("INSERT INTO batch_rows (stmt, k, v) VALUES (2, :k, :v) -- son: :v"),
         {integer("k", 2), text("v", injection)}},
        {QStringLiteral("INSERT INTO batch_rows (stmt, k, v) VALUES (3, :k, :v);"),
         {integer("k", 3), text("v", QStringLiteral("N'; /* ; */"))}},
        {QStringLiteral("/* önce: :v; */ INSERT INTO batch_rows ([stmt], k, v) VALUES (4, :k, :v)"),
         {integer("k", 4), text("v", QStringLiteral("son;"))}}};
    quoted.rows = QStringList{QStringLiteral("1|1|a;b':c -- d /* e"), QStringLiteral("2|2|") + injection,
                              QStringLiteral("3|3|N'; /* ; */"), QStringLiteral("4|4|son;")};
    quoted.odbcRequests = 1;
    quoted.embeddedRequests = 4;
    QTest::newRow("';' and quotes in texts and values") << quoted;

    QTest::newRow("empty batch sends nothing") << BatchCase{};

    // One request binds at most 2,097 values: SQL Server's 2,100 parameters
    // less the three of sp_prepexec (sp_executesql takes two).
    QTest::newRow("2,097 values: one request") << manyInserts(699, 1);
    QTest::newRow("2,100 values: two requests") << manyInserts(700, 2);
}

inline QStringList batchRows(const QString &file)
{
    return RawDb(file, RawDb::Open::Shared).lines(QStringLiteral("SELECT stmt, k, v FROM batch_rows ORDER BY stmt, k"));
}

// Runs the case in a transaction of c, on an empty batch_rows of file, and
// checks the rows, the error, the requests and the statements traced.
inline void runBatchCase(db::Connection &c, const BatchCase &batch, const QString &file, int requests)
{
    RawDb(file, RawDb::Open::Shared).exec(QStringLiteral("DELETE FROM batch_rows"));
    QStringList traced;
    c.setTraceSink([&traced](const QString &sql, const db::Params &) { traced << sql; });
    const quint64 requestsBefore = c.requestCount();
    const quint64 statementsBefore = c.statementCount();
    c.begin();
    int sent = -1;
    QString error;
    try {
        sent = c.executeBatch(batch.statements);
    } catch (const db::Error &e) {
        error = e.text();
    }
    const quint64 requestsSent = c.requestCount() - requestsBefore;
    if (batch.failure.isEmpty()) {
        c.commit();
        c.setTraceSink({});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sent, requests);
        QCOMPARE(c.statementCount() - statementsBefore, quint64(batch.statements.size()));
        QStringList texts;
        for (const db::Statement &s : batch.statements)
            texts << s.sql;
        QCOMPARE(traced, texts);
    } else {
        QVERIFY2(error.contains(batch.failure), qPrintable(error));
        QStringList seen;
        const db::Snapshot inside = c.selectAll(QStringLiteral("SELECT stmt, k, v FROM batch_rows ORDER BY stmt, k"));
        for (const QVariantList &row : inside.rows)
            seen << row.at(0).toString() + QLatin1Char('|') + row.at(1).toString() + QLatin1Char('|') +
                        row.at(2).toString();
        c.rollback();
        c.setTraceSink({});
        QCOMPARE(seen, batch.rowsBeforeRollback);
    }
    QCOMPARE(requestsSent, quint64(requests));
    QCOMPARE(batchRows(file), batch.rows);
}

} // namespace tarvel::test

Q_DECLARE_METATYPE(tarvel::test::BatchCase)
