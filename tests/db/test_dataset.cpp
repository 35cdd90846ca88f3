// Connection, Dataset and the embedded backend on real SQLite files.

#include "db/connection.h"
#include "db/dataset.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace tarvel::db;

namespace {

// Builds a test database with sqlite3 directly, past the data layer, running the whole
// multi-statement ddl in one exec. QVERIFY inside this helper returns only from the helper, so the
// calling slot goes on after a failure.
void makeDatabase(const QString &file, const char *ddl)
{
    sqlite3 *db = nullptr;
    QVERIFY(sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK);
    char *err = nullptr;
    const int rc = sqlite3_exec(db, ddl, nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases err.
    const QString msg = err ? QString::fromUtf8(err) : QString();
    sqlite3_free(err);
    // Closed before the check, so the handle is released even when QVERIFY2 returns early.
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(msg));
}

} // namespace

// All slots share one temporary folder and its databases. Slots that change T or G put them back
// at the end, so later slots see the original rows.
class TestDataset : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The server text is "sqlite:" followed by the folder, and the database name stands for
    // <name>.sqlite in that folder, as the NOPE.sqlite check shows.
    ConnectionParams m_params;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Each T row leaves different columns NULL: row 1 N, row 2 AMOUNT (with milliseconds in
        // DAY), row 3 NAME and DAY. G starts with one row whose Id is 1.
        makeDatabase(m_dir.filePath(QStringLiteral("MAIN.sqlite")),
                     "CREATE TABLE T (ID int PRIMARY KEY, NAME nvarchar(50), AMOUNT float, DAY datetime, N int);"
                     "INSERT INTO T VALUES (1,'bir',1.5,'2024-03-01 00:00:00',NULL);"
                     "INSERT INTO T VALUES (2,'iki',NULL,'2024-03-02 10:20:30.250',7);"
                     "INSERT INTO T VALUES (3,NULL,3,NULL,9);"
                     "CREATE TABLE G (Id INTEGER PRIMARY KEY AUTOINCREMENT, CODE nvarchar(50) NOT NULL, F float);"
                     "INSERT INTO G (CODE,F) VALUES ('A',1);");
        makeDatabase(m_dir.filePath(QStringLiteral("OTHER.sqlite")), "CREATE TABLE X (A int);");
        m_params.server = QStringLiteral("sqlite:") + m_dir.path();
        m_params.database = QStringLiteral("MAIN");
    }

    // Opening a missing database throws an error naming it, leaves the connection closed and does
    // not create the file.
    void missingDatabaseIsNamedAndNotCreated()
    {
        Connection c;
        ConnectionParams p = m_params;
        p.database = QStringLiteral("NOPE");
        try {
            c.open(p);
            QFAIL("opened a missing database");
        } catch (const Error &e) {
            QVERIFY(e.text().contains(QLatin1String("NOPE")));
        }
        QVERIFY(!c.isOpen());
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("NOPE.sqlite"))));
    }

    void relativeFolderResolvesAgainstBase()
    {
        Connection c;
        ConnectionParams p = m_params;
        // A relative folder is resolved against baseDir, not the working directory.
        p.server = QStringLiteral("sqlite:.");
        p.baseDir = m_dir.path();
        c.open(p);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
    }

    void readsWithNullAsEmptyOrZero()
    {
        Connection c;
        c.open(m_params);
        Dataset ds(QStringLiteral("q"));
        ds.setConnection(&c);
        ds.setSql(QStringLiteral("SELECT * FROM T ORDER BY ID"));
        // Opening emits afterScroll once for the first row, and each next onto a row emits one
        // more. Moving past the last row emits none, so three next calls leave the count at 3.
        QSignalSpy scroll(&ds, &Dataset::afterScroll);
        ds.open();
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(scroll.count(), 1);
        QCOMPARE(ds.asText("name"), QStringLiteral("bir")); // names are case-insensitive
        // NULL reads as 0 for integers, 0.0 for doubles and an empty string for text. The float 3
        // reads as the text "3".
        QCOMPARE(ds.asInt("N"), 0);
        QCOMPARE(ds.asDateTime("DAY"), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        ds.next();
        QCOMPARE(ds.asDouble("AMOUNT"), 0.0);
        QCOMPARE(ds.asDateTime("DAY").time().msec(), 250);
        ds.next();
        QCOMPARE(ds.asText("NAME"), QString());
        QCOMPARE(ds.asText("AMOUNT"), QStringLiteral("3"));
        QVERIFY(!ds.eof());
        ds.next();
        QVERIFY(ds.eof());
        // At eof recNo equals recordCount, one past the last zero-based row.
        QCOMPARE(ds.recNo(), 3);
        QCOMPARE(scroll.count(), 3);
        // An unknown field throws instead of reading a default.
        QVERIFY_THROWS_EXCEPTION(Error, ds.asText("NOSUCH"));
    }

    void emptyResultLeavesNoRowAndNoScroll()
    {
        Connection c;
        c.open(m_params);
        Dataset ds;
        ds.setConnection(&c);
        ds.setSql(QStringLiteral("SELECT * FROM T WHERE ID=:pID"));
        ds.setInt(QStringLiteral("pID"), 99);
        QSignalSpy scroll(&ds, &Dataset::afterScroll);
        ds.open();
        QCOMPARE(ds.recordCount(), 0);
        QVERIFY(ds.eof());
        QCOMPARE(scroll.count(), 0);
        // With no current row a known field still reads its default instead of throwing.
        QCOMPARE(ds.asInt("ID"), 0);
    }

    void parametersAreRecreatedFromText()
    {
        // Markers inside quotes, brackets and comments are skipped. A repeated marker is listed
        // once, in order of first appearance.
        QCOMPARE(parameterNames(QStringLiteral("SELECT ':x', [a:b] FROM T WHERE A=:pA AND B=:pB OR C=:pA -- :pC")),
                 QStringList({QStringLiteral("pA"), QStringLiteral("pB")}));
        Dataset ds;
        ds.setSql(QStringLiteral("SELECT * FROM T WHERE ID=:pID"));
        // Parameter names are matched without regard to case. Setting a name the text does not
        // contain throws.
        QVERIFY(ds.hasParam(QStringLiteral("pid")));
        QVERIFY_THROWS_EXCEPTION(Error, ds.setInt(QStringLiteral("other"), 1));
        // A new text rebuilds the parameter list from scratch.
        ds.setSql(QStringLiteral("SELECT * FROM T"));
        QVERIFY(!ds.hasParam(QStringLiteral("pID")));
    }

    // The same text set again starts from NULL parameters; values given in
    // any order and case reach their own markers, through a dataset or
    // straight to the connection.
    void parametersReachTheirMarkersInAnyOrder()
    {
        Connection c;
        c.open(m_params);
        Dataset ds;
        ds.setConnection(&c);
        // pA is a prefix of pA2, so the values 1, 2, 3 show that each marker binds only its own
        // full name.
        const QString sql = QStringLiteral("SELECT :pA AS A, :pB AS B, :pA2 AS C");
        const auto row = [&ds] {
            ds.open();
            return QVariantList{ds.value(QStringLiteral("A")), ds.value(QStringLiteral("B")),
                                ds.value(QStringLiteral("C"))};
        };
        ds.setSql(sql);
        ds.setInt(QStringLiteral("pA"), 1);
        ds.setInt(QStringLiteral("pB"), 2);
        ds.setInt(QStringLiteral("pA2"), 3);
        QCOMPARE(row(), (QVariantList{qlonglong(1), qlonglong(2), qlonglong(3)}));
        ds.setSql(sql);
        ds.setInt(QStringLiteral("PA2"), 30);
        ds.setInt(QStringLiteral("pa"), 10);
        ds.setText(QStringLiteral("pB"), QStringLiteral("x"));
        QCOMPARE(row(), (QVariantList{qlonglong(10), QStringLiteral("x"), qlonglong(30)}));
        // Setting the same text again resets every parameter to NULL, so A and C come back
        // invalid.
        ds.setSql(sql);
        ds.setInt(QStringLiteral("pB"), 5);
        QCOMPARE(row(), (QVariantList{QVariant(), qlonglong(5), QVariant()}));

        // Values given to the connection in reverse order still reach their markers by name.
        const Snapshot s = c.selectAll(sql, {Param{QStringLiteral("pA2"), ParamType::Integer, 7},
                                             Param{QStringLiteral("pB"), ParamType::Integer, 8},
                                             Param{QStringLiteral("pA"), ParamType::Integer, 9}});
        QCOMPARE(s.rows.first(), (QVariantList{qlonglong(9), qlonglong(8), qlonglong(7)}));
    }

    // A long result shares equal texts between rows: every cell still reads
    // its own value, and a changed row leaves the others alone.
    void longResultsReadEveryValue()
    {
        Connection c;
        c.open(m_params);
        c.execute(QStringLiteral("CREATE TABLE R (ID int PRIMARY KEY, K nvarchar(10), U nvarchar(10), N int)"));
        Transaction tx(c);
        // All 300 inserts run inside one transaction committed at once. K repeats three values,
        // and N is NULL for even i.
        for (int i = 0; i < 300; ++i)
            c.execute(QStringLiteral("INSERT INTO R VALUES (:i, :k, :u, :n)"),
                      {Param{QStringLiteral("i"), ParamType::Integer, i},
                       Param{QStringLiteral("k"), ParamType::Text, QStringLiteral("k%1").arg(i % 3)},
                       Param{QStringLiteral("u"), ParamType::Text, QStringLiteral("u%1").arg(i)},
                       Param{QStringLiteral("n"), ParamType::Integer, i % 2 ? QVariant(i) : QVariant()}});
        tx.commit();
        Dataset ds;
        ds.setConnection(&c);
        ds.setSql(QStringLiteral("SELECT * FROM R ORDER BY ID"));
        ds.open();
        QCOMPARE(ds.recordCount(), 300);
        ds.setUpdateTable(QStringLiteral("R"), QStringLiteral("ID"));
        // Only row 200 is changed and posted; the loop then checks every row, so a change leaking
        // into rows that share the text "k2" would show up.
        ds.moveTo(200);
        ds.setValue(QStringLiteral("K"), ParamType::Text, QStringLiteral("changed"));
        ds.post();
        for (int i = 0; i < 300; ++i) {
            ds.moveTo(i);
            QCOMPARE(ds.asInt(QStringLiteral("ID")), qint64(i));
            QCOMPARE(ds.asText(QStringLiteral("K")),
                     i == 200 ? QStringLiteral("changed") : QStringLiteral("k%1").arg(i % 3));
            QCOMPARE(ds.asText(QStringLiteral("U")), QStringLiteral("u%1").arg(i));
            QCOMPARE(ds.isNull(QStringLiteral("N")), i % 2 == 0);
        }
    }

    // A 64-bit integer returns intact. A single is rounded to float precision (1.1 becomes
    // 1.100000023841858). A date-time comes back as text with milliseconds, which are left out
    // when zero. A NULL returns invalid.
    void typedParametersRoundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("integer") << int(ParamType::Integer) << QVariant(qint64(2147483648LL))
                                 << QVariant(qlonglong(2147483648LL));
        QTest::newRow("double") << int(ParamType::Double) << QVariant(1.1) << QVariant(1.1);
        QTest::newRow("single") << int(ParamType::Single) << QVariant(1.1) << QVariant(1.100000023841858);
        QTest::newRow("text") << int(ParamType::Text) << QVariant(QStringLiteral("Işık İğne ş'ç"))
                              << QVariant(QStringLiteral("Işık İğne ş'ç"));
        QTest::newRow("datetime") << int(ParamType::DateTime)
                                  << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 4, 5, 120)))
                                  << QVariant(QStringLiteral("2024-02-29 13:04:05.120"));
        QTest::newRow("datetime whole second")
            << int(ParamType::DateTime) << QVariant(QDateTime(QDate(2024, 12, 1), QTime(0, 0)))
            << QVariant(QStringLiteral("2024-12-01 00:00:00"));
        QTest::newRow("text outside latin")
            << int(ParamType::Text) << QVariant(QStringLiteral("€ 😀 ğ")) << QVariant(QStringLiteral("€ 😀 ğ"));
        QTest::newRow("null text") << int(ParamType::Text) << QVariant() << QVariant();
    }
    void typedParametersRoundTrip()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        Connection c;
        c.open(m_params);
        const QVariant got =
            c.selectValue(QStringLiteral("SELECT :p AS V"), {Param{QStringLiteral("p"), ParamType(type), value}});
        // Validity is compared first, and values only when valid, so the NULL row needs no value
        // comparison.
        QCOMPARE(got.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(got, expected);
    }

    void editPostsOneRowByKey()
    {
        Connection c;
        c.open(m_params);
        Dataset ds;
        ds.setConnection(&c);
        ds.setSql(QStringLiteral("SELECT ID, NAME, N FROM T ORDER BY ID"));
        ds.setUpdateTable(QStringLiteral("T"), QStringLiteral("ID"));
        ds.open();
        ds.next();
        const quint64 before = c.statementCount();
        ds.edit();
        ds.setValue(QStringLiteral("N"), ParamType::Integer, 1);
        QCOMPARE(ds.asInt("N"), 1);
        ds.post();
        // One changed field sends exactly one statement.
        QCOMPARE(c.statementCount(), before + 1);
        QCOMPARE(ds.asInt("N"), 1);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT N FROM T WHERE ID=2")).toInt(), 1);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM T WHERE N=1")).toInt(), 1);
        // nothing changed: nothing sent
        ds.edit();
        ds.post();
        // The two selectValue calls at the lines above add 2, making before+3, so the unchanged
        // edit and post sent nothing.
        QCOMPARE(c.statementCount(), before + 3);
        // Restores row 2's original N for the other slots.
        c.execute(QStringLiteral("UPDATE T SET N=7 WHERE ID=2"));
    }

    void insertReadsIdentityAndDeleteRemoves()
    {
        Connection c;
        c.open(m_params);
        Dataset ds;
        ds.setConnection(&c);
        ds.setSql(QStringLiteral("SELECT * FROM G"));
        // The third argument makes post read back the generated key. Id must exceed 1 because row
        // 1 already exists.
        ds.setUpdateTable(QStringLiteral("G"), QStringLiteral("Id"), true);
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("CODE"), ParamType::Text, QStringLiteral("B"));
        ds.post();
        QCOMPARE(ds.recordCount(), 2);
        const qint64 id = ds.asInt("Id");
        QVERIFY(id > 1);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT CODE FROM G WHERE Id=:i"), {Param{"i", ParamType::Integer, id}})
                     .toString(),
                 QStringLiteral("B"));
        // Deleting removes the row from both the dataset and the table.
        ds.deleteCurrent();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM G")).toInt(), 1);
    }

    void transactionRollsBackUnlessCommitted()
    {
        Connection c;
        c.open(m_params);
        {
            Transaction t(c);
            c.execute(QStringLiteral("INSERT INTO G (CODE) VALUES ('R')"));
        }
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM G WHERE CODE='R'")).toInt(), 0);
        {
            Transaction t(c);
            c.execute(QStringLiteral("INSERT INTO G (CODE) VALUES ('C')"));
            t.commit();
        }
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM G WHERE CODE='C'")).toInt(), 1);
        // Removes the committed row so G holds only its original row again.
        c.execute(QStringLiteral("DELETE FROM G WHERE CODE='C'"));
    }

    void failSwitchCountsAndTraces()
    {
        Connection c;
        c.open(m_params);
        QStringList traced;
        c.setTraceSink([&](const QString &sql, const Params &) { traced << sql; });
        // Statement number 2 throws once. The failed statement still counts and is traced, so the
        // count is 3 and three texts are traced.
        c.failStatementAt(2);
        c.selectValue(QStringLiteral("SELECT 1"));
        QVERIFY_THROWS_EXCEPTION(Error, c.selectValue(QStringLiteral("SELECT 2")));
        QCOMPARE(c.selectValue(QStringLiteral("SELECT 3")).toInt(), 3);
        QCOMPARE(c.statementCount(), quint64(3));
        QCOMPARE(traced.size(), 3);
    }

    void closingConnectionClosesDatasets()
    {
        Connection c;
        c.open(m_params);
        Dataset ds;
        ds.setConnection(&c);
        ds.setSql(QStringLiteral("SELECT * FROM T"));
        ds.open();
        // Reopening closes every attached dataset; reading a closed one throws.
        c.open(m_params); // reconnect
        QVERIFY(!ds.isOpen());
        QVERIFY_THROWS_EXCEPTION(Error, ds.recordCount());
    }

    void selectIntoCopiesDeclarationAndRows()
    {
        Connection c;
        c.open(m_params);
        // The dbo parts and surrounding spaces are accepted, and the result is the one row copied.
        // A second copy throws because the table now exists.
        QCOMPARE(c.execute(QStringLiteral(" SELECT * INTO OTHER.dbo.G FROM [dbo].[G] ")), qint64(1));
        QVERIFY_THROWS_EXCEPTION(Error, c.execute(QStringLiteral(" SELECT * INTO OTHER.dbo.G FROM [dbo].[G] ")));
        Connection o;
        ConnectionParams p = m_params;
        p.database = QStringLiteral("OTHER");
        o.open(p);
        o.execute(QStringLiteral("INSERT INTO G (CODE) VALUES ('Z')"));
        // The new Id exceeds 1: the copied table keeps its key declaration and continues after the
        // copied row.
        QVERIFY(o.selectValue(QStringLiteral("SELECT Id FROM G WHERE CODE='Z'")).toInt() > 1);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDataset)
#include "test_dataset.moc"
