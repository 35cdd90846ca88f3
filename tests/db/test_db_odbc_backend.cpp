// The ODBC backend for real, through the SQLite ODBC driver: typed parameters
// and NULLs come back as sent, texts are stored with their exact length,
// driver errors keep the driver's text, transactions commit and roll back.

#include "db/backend.h"

#include "long_values.h"
#include "odbc_driver.h"
#include "prerequisites.h"
#include "raw_db.h"
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include "db/odbc_string.h"

using namespace tarvel::db;
using tarvel::test::RawDb;

namespace {

// Builds one named, typed parameter; the name goes through QLatin1String, so only Latin-1 names
// such as the plain ASCII ones used here keep their text.
Param param(const char *name, ParamType type, const QVariant &value)
{
    return Param{QLatin1String(name), type, value};
}

// A whole result set held in memory: the column names the cursor reports, then every fetched row
// in fetch order.
struct Rows {
    QStringList columns;
    QList<QVariantList> rows;
};

// Opens a cursor with select, takes its column names before fetching, then appends a copy of the
// reused row buffer each time fetch fills it, until fetch returns false; an empty result gives the
// names with no rows, and the cursor is released on return.
Rows readAll(Backend &b, const QString &sql, const Params &params = {})
{
    Rows r;
    std::unique_ptr<Cursor> c = b.select(sql, params);
    r.columns = c->columns();
    QVariantList row;
    while (c->fetch(row))
        r.rows << row;
    return r;
}

} // namespace

// Qt Test runs these slots in declaration order after initTestCase, so later tests see the marks
// table as earlier ones left it; each test opens its own connection through open() on the one
// SQLite file.
class OdbcBackendTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void typedValuesComeBackExactly_data();
    void typedValuesComeBackExactly();
    void longTextsCompareWithEquals();
    void longValuesComeBackWhole_data();
    void longValuesComeBackWhole();
    void columnsAndValueTypes();
    void namedParametersBoundInOrder();
    void missingParameterIsNamed();
    void affectedRows();
    void driverErrorTextIsKept();
    void failedConnectionHidesPassword();
    void transactions();

private:
    // Returns a fresh connection on the shared file each call, so one test can hold two
    // connections at once.
    std::unique_ptr<Backend> open() const;

    // Holds the database file; QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_file;
    QString m_driver;
};

void OdbcBackendTest::initTestCase()
{
    // An empty name means the lookup found no SQLite3 driver, and that case is handed to
    // requirePrerequisites instead of opening anything.
    m_driver = tarvel::test::odbcDriver(QStringLiteral("SQLite3"));
    if (m_driver.isEmpty())
        tarvel::test::requirePrerequisites({tarvel::test::missingOdbcDriver(QStringLiteral("SQLite3"))});
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("odbc.sqlite"));
    // vals takes one round-tripped value per test, kinds has one full row and one all-NULL row for
    // the type checks, longs serves the long-value rows, and marks starts with three rows of which
    // only id 3 has sent = 1, which later tests count on.
    RawDb(m_file, RawDb::Open::Shared)
        .exec(QStringLiteral(
            "CREATE TABLE vals (id integer PRIMARY KEY, i bigint, f float, t nvarchar(400), d datetime);"
            "CREATE TABLE kinds (n int, big bigint, f float, amount decimal(28,9), name nvarchar(50),"
            " at datetime, raw blob);"
            "INSERT INTO kinds VALUES (7, 5000000000, 2.5, 12.125, 'Şule', '2024-02-29 13:45:56.123', x'00ff10');"
            "INSERT INTO kinds VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
            "CREATE TABLE longs (id int, t text, b blob);"
            "CREATE TABLE marks (id int, sent int);"
            "INSERT INTO marks VALUES (1, 0), (2, 0), (3, 1);"));
}

std::unique_ptr<Backend> OdbcBackendTest::open() const
{
    ConnectionParams p;
    p.driver = m_driver;
    p.database = m_file;
    return makeOdbcBackend(p);
}

void OdbcBackendTest::typedValuesComeBackExactly_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    // The parameter type travels through the data table as an int and is cast back to ParamType
    // when the row runs.
    const int integer = int(ParamType::Integer), dbl = int(ParamType::Double), single = int(ParamType::Single),
              text = int(ParamType::Text), dateTime = int(ParamType::DateTime);
    QTest::newRow("integer") << "i" << integer << QVariant(qlonglong(-42)) << QVariant(qlonglong(-42));
    // 1 << 40 is 1099511627776, past any 32-bit integer, so it only comes back if the value is
    // bound as 64 bits.
    QTest::newRow("integer past 32 bits")
        << "i" << integer << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1) << 40);
    // The lowest 32-bit value, -2147483648, must keep its sign and size.
    QTest::newRow("integer minimum 32 bits")
        << "i" << integer << QVariant(qlonglong(-2147483648LL)) << QVariant(qlonglong(-2147483648LL));
    QTest::newRow("double") << "f" << dbl << QVariant(1234.5678) << QVariant(1234.5678);
    QTest::newRow("double tenth") << "f" << dbl << QVariant(0.1) << QVariant(0.1);
    // A Single parameter is rounded to float before it is stored, so 0.1 comes back as
    // double(0.1f), about 0.10000000149, and not as 0.1.
    QTest::newRow("single rounded first") << "f" << single << QVariant(0.1) << QVariant(double(0.1f));
    // 18.0 * 1.1 is about 19.8 as a double; the expected value is that double rounded through
    // float, as a Single parameter stores it.
    QTest::newRow("single vat amount") << "f" << single << QVariant(18.0 * 1.1) << QVariant(double(float(18.0 * 1.1)));
    QTest::newRow("turkish text") << "t" << text << QVariant(QStringLiteral("İĞÜŞÖÇ ığüşöç Iİıi"))
                                  << QVariant(QStringLiteral("İĞÜŞÖÇ ığüşöç Iİıi"));
    // An empty text must come back as an empty, valid string, not as NULL; its stored length is
    // checked to be 0 below.
    QTest::newRow("empty text") << "t" << text << QVariant(QString(QLatin1String("")))
                                << QVariant(QString(QLatin1String("")));
    // 300 two-byte-in-UTF-8 letters, within the nvarchar(400) column; the length check below
    // expects exactly 300.
    QTest::newRow("text of 300") << "t" << text << QVariant(QString(300, QChar(u'ş')))
                                 << QVariant(QString(300, QChar(u'ş')));
    const QDateTime at(QDate(2024, 2, 29), QTime(13, 45, 56, 123));
    QTest::newRow("date-time with milliseconds") << "d" << dateTime << QVariant(at) << QVariant(at);
    // A midnight value has an all-zero time part that must still come back as a date-time.
    const QDateTime midnight(QDate(1900, 1, 1), QTime(0, 0));
    QTest::newRow("date-time midnight") << "d" << dateTime << QVariant(midnight) << QVariant(midnight);
    // Each null row sends an invalid QVariant and expects SQLite's typeof() to report null.
    QTest::newRow("null integer") << "i" << integer << QVariant() << QVariant();
    QTest::newRow("null double") << "f" << dbl << QVariant() << QVariant();
    QTest::newRow("null single") << "f" << single << QVariant() << QVariant();
    QTest::newRow("null text") << "t" << text << QVariant() << QVariant();
    QTest::newRow("null date-time") << "d" << dateTime << QVariant() << QVariant();
}

void OdbcBackendTest::typedValuesComeBackExactly()
{
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    auto b = open();
    // vals is emptied first so the single-row checks below see only this row's insert.
    b->execute(QStringLiteral("DELETE FROM vals"), {});
    // Each row inserts with id 1 into the column it names, and the affected count must be exactly
    // 1.
    QCOMPARE(b->execute(QStringLiteral("INSERT INTO vals (id, %1) VALUES (1, :v)").arg(column),
                        {param("v", ParamType(type), value)}),
             1);
    const Rows r =
        readAll(*b, QStringLiteral("SELECT %1, typeof(%1) AS kind, length(%1) AS len FROM vals").arg(column));
    QCOMPARE(r.rows.size(), 1);
    const QVariant got = r.rows.at(0).at(0);
    // A NULL must come back as an invalid QVariant and any value as a valid one.
    QCOMPARE(got.isValid(), expected.isValid());
    if (!expected.isValid()) {
        QCOMPARE(r.rows.at(0).at(1).toString(), QStringLiteral("null"));
        return;
    }
    // The Qt type must match too, so an integer comes back as qlonglong and a date-time as
    // QDateTime.
    QCOMPARE(got.typeId(), expected.typeId());
    if (got.typeId() == QMetaType::Double) {
        // The SQLite ODBC driver reads doubles back with 15 digits only, so
        // the exact value is checked in the file.
        // as the file holds it, read past the ODBC driver
        QCOMPARE(RawDb(m_file, RawDb::Open::Shared).value(QStringLiteral("SELECT f FROM vals")).toDouble(),
                 expected.toDouble());
        // At 15 significant digits both sides agree, for example "1234.5678" and "0.1".
        QCOMPARE(QString::number(got.toDouble(), 'g', 15), QString::number(expected.toDouble(), 'g', 15));
    } else {
        QCOMPARE(got, expected);
    }
    if (type == int(ParamType::Text)) // the stored text has its own length, no NUL after it
        QCOMPARE(r.rows.at(0).at(2).toLongLong(), qlonglong(expected.toString().size()));
}

void OdbcBackendTest::longTextsCompareWithEquals()
{
    auto b = open();
    b->execute(QStringLiteral("DELETE FROM vals"), {});
    const QString longText = QString(250, QChar(u'ğ')) + QStringLiteral(" sonu");
    b->execute(QStringLiteral("INSERT INTO vals (id, t) VALUES (1, :t)"), {param("t", ParamType::Text, longText)});
    b->execute(QStringLiteral("INSERT INTO vals (id, t) VALUES (2, :t)"),
               {param("t", ParamType::Text, longText + QLatin1Char('x'))});
    const Rows r =
        readAll(*b, QStringLiteral("SELECT id FROM vals WHERE t = :t"), {param("t", ParamType::Text, longText)});
    // Only id 1 matches, so the parameter carries all 255 characters with nothing cut off or
    // added.
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.at(0).at(0).toLongLong(), 1);
}

// Texts (a 9,000-character one among them) and blobs over 8 KB come back
// whole through the SQLite driver.
void OdbcBackendTest::longValuesComeBackWhole_data()
{
    // The rows come from the shared long-value helper, which defines the value column fetched
    // below.
    tarvel::test::addLongValueRows();
}

void OdbcBackendTest::longValuesComeBackWhole()
{
    QFETCH(QVariant, value);
    auto b = open();
    // longValueProblem returns an empty string when the value came back whole and otherwise a text
    // that QVERIFY2 prints.
    const QString problem = tarvel::test::longValueProblem(*b, m_file, value);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void OdbcBackendTest::columnsAndValueTypes()
{
    auto b = open();
    // SQLite sorts NULL below every value, so DESC puts the row with n = 7 first and the all-NULL
    // row second.
    const Rows r = readAll(*b, QStringLiteral("SELECT n, big, f, amount, name, at, raw FROM kinds ORDER BY n DESC"));
    QCOMPARE(r.columns, (QStringList{"n", "big", "f", "amount", "name", "at", "raw"}));
    QCOMPARE(r.rows.size(), 2);
    const QVariantList &v = r.rows.at(0);
    // Integer columns, both int and bigint, come back as qlonglong; 5000000000 needs more than 32
    // bits.
    QCOMPARE(v.at(0), QVariant(qlonglong(7)));
    QCOMPARE(v.at(1), QVariant(qlonglong(5000000000LL)));
    QCOMPARE(v.at(2), QVariant(2.5));
    // The decimal(28,9) column comes back as a double; 12.125 is exact in binary, so the
    // comparison is exact.
    QCOMPARE(v.at(3), QVariant(12.125));
    QCOMPARE(v.at(4), QVariant(QStringLiteral("Şule")));
    QCOMPARE(v.at(5), QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 56, 123))));
    // The length argument 3 keeps the leading zero byte in the expected array.
    QCOMPARE(v.at(6), QVariant(QByteArray("\x00\xff\x10", 3)));
    // Every column of the second row is NULL, whatever its declared type.
    for (const QVariant &null : r.rows.at(1))
        QVERIFY(!null.isValid());
}

void OdbcBackendTest::namedParametersBoundInOrder()
{
    // :b comes first in the text although a is listed first, so binding follows marker order; with
    // a = 3 and b = 1 the filter keeps id 3 only, and :c inside the comment needs no value.
    auto b = open();
    // :b first, :a twice, a ':a' inside quotes and brackets stays text
    const Rows r = readAll(*b,
                           QStringLiteral("SELECT id, ':a' AS lit, [sent] AS [x:a] FROM marks "
                                          "WHERE id > :b AND (id = :a OR sent = :a) -- :c"),
                           {param("a", ParamType::Integer, 3), param("b", ParamType::Integer, 1)});
    QCOMPARE(r.columns, (QStringList{"id", "lit", "x:a"}));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.at(0).at(0).toLongLong(), 3);
    QCOMPARE(r.rows.at(0).at(1).toString(), QStringLiteral(":a"));
}

void OdbcBackendTest::missingParameterIsNamed()
{
    auto b = open();
    // :pId has no value, so execute must throw before anything runs.
    try {
        b->execute(QStringLiteral("UPDATE marks SET sent = :pSent WHERE id = :pId"),
                   {param("pSent", ParamType::Integer, 1)});
        QFAIL("no error");
    } catch (const Error &e) {
        QVERIFY2(e.text().contains(QStringLiteral(":pId")), qPrintable(e.text()));
    }
    // Still only id 3 has sent = 1, showing that the failed update changed no row.
    QCOMPARE(readAll(*b, QStringLiteral("SELECT id FROM marks WHERE sent = 1")).rows.size(), 1);
}

void OdbcBackendTest::affectedRows()
{
    auto b = open();
    // Setting sent to itself still counts rows 1 and 2 as affected, giving 2 although no value
    // changes.
    QCOMPARE(
        b->execute(QStringLiteral("UPDATE marks SET sent = sent WHERE id <= :n"), {param("n", ParamType::Integer, 2)}),
        2);
    QCOMPARE(b->execute(QStringLiteral("UPDATE marks SET sent = sent WHERE id > 100"), {}), 0);
    // A CREATE TABLE affects no rows, so any count of zero or less passes.
    QCOMPARE(b->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS extra (a int)"), {}) <= 0, true);
}

void OdbcBackendTest::driverErrorTextIsKept()
{
    auto b = open();
    try {
        b->select(QStringLiteral("SELECT * FROM NOSUCHTABLE"), {});
        QFAIL("no error");
    } catch (const Error &e) {
        // The driver's own message and its SQLSTATE must both appear in the error text.
        QVERIFY2(e.text().contains(QStringLiteral("no such table")), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("SQLSTATE")), qPrintable(e.text()));
    }
    // the connection is still usable
    QCOMPARE(readAll(*b, QStringLiteral("SELECT id FROM marks")).rows.size(), 3);
}

void OdbcBackendTest::failedConnectionHidesPassword()
{
    // The driver name matches no installed driver, so opening fails; the password holds ';' and
    // '}', the characters that are escaped in a connection string.
    ConnectionParams p;
    p.driver = QStringLiteral("Tarvel No Such Driver");
    p.server = QStringLiteral("srv");
    p.database = QStringLiteral("LOGO");
    p.user = QStringLiteral("sa");
    p.password = QStringLiteral("Parola;Gizli}123");
    try {
        makeOdbcBackend(p);
        QFAIL("no error");
    } catch (const Error &e) {
        QVERIFY(!e.text().isEmpty());
        QVERIFY2(!e.text().contains(QStringLiteral("Gizli")), qPrintable(e.text()));
        // Neither part of the password nor the PWD keyword, in any case, may appear in the error.
        QVERIFY2(!e.text().contains(QStringLiteral("PWD"), Qt::CaseInsensitive), qPrintable(e.text()));
    }
}

void OdbcBackendTest::transactions()
{
    auto b = open();
    // Re-counts marks on each call through the same connection.
    auto count = [&] {
        return readAll(*b, QStringLiteral("SELECT COUNT(*) AS c FROM marks")).rows.at(0).at(0).toLongLong();
    };
    const qlonglong before = count();

    b->begin();
    b->execute(QStringLiteral("INSERT INTO marks VALUES (:id, 0)"), {param("id", ParamType::Integer, 10)});
    // Inside the transaction the same connection already sees its own uncommitted insert.
    QCOMPARE(count(), before + 1);
    b->rollback();
    // After rollback the count is back to its starting value, so row 10 is gone.
    QCOMPARE(count(), before);

    b->begin();
    b->execute(QStringLiteral("INSERT INTO marks VALUES (:id, 0)"), {param("id", ParamType::Integer, 11)});
    b->commit();
    // committed for everyone, and the connection is back to one transaction per statement
    auto other = open();
    QCOMPARE(readAll(*other, QStringLiteral("SELECT id FROM marks WHERE id = 11")).rows.size(), 1);
    // The delete runs without begin, and the other connection sees it at once; it also brings
    // marks back to its three rows.
    b->execute(QStringLiteral("DELETE FROM marks WHERE id = 11"), {});
    QCOMPARE(readAll(*other, QStringLiteral("SELECT id FROM marks WHERE id = 11")).rows.size(), 0);
}

QTEST_GUILESS_MAIN(OdbcBackendTest)
#include "test_db_odbc_backend.moc"
