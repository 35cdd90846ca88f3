// The texts the ODBC backend gives the driver: connection strings whose values
// cannot change the keywords, and statement texts with :name turned into ?.

#include "db/odbc_string.h"

#include <QTest>

#include <algorithm>

using namespace tarvel::db;

// Checks the texts built for the driver: connection strings, the driver choice, statement texts
// with ? markers, and batches joined from several statements.
class OdbcTextTest : public QObject {
    Q_OBJECT

private slots:
    void connectionString_data();
    void connectionString();
    void passwordIsMaskedForTheLog_data();
    void passwordIsMaskedForTheLog();
    void sqlitePathThatCannotBeQuotedIsRefused();
    void encryptionOptions_data();
    void encryptionOptions();
    void driverKind_data();
    void driverKind();
    void emptyDriverFallsBackToAnInstalledDefault();
    void driverChoice_data();
    void driverChoice();
    void windowsWithoutAnyDriverIsRefused();
    void statementText_data();
    void statementText();
    void batchBindsEachStatementsOwnValues();
    void batchRefusesStatementsThatCannotBeJoined_data();
    void batchRefusesStatementsThatCannotBeJoined();
};

// Fills only the five shown fields, leaving encryption and trust at their defaults.
static ConnectionParams values(const QString &driver, const QString &server, const QString &database,
                               const QString &user, const QString &password)
{
    ConnectionParams p;
    p.driver = driver;
    p.server = server;
    p.database = database;
    p.user = user;
    p.password = password;
    return p;
}

void OdbcTextTest::connectionString_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");

    // Every value is wrapped in braces, so ';' and '=' inside it cannot start a new keyword, and
    // each '}' inside it is doubled.
    const QString ms = QStringLiteral("ODBC Driver 18 for SQL Server");
    QTest::newRow("plain values") << ms << "SRV\\SQL2019"
                                  << "ETA_FIRMA1_2024"
                                  << "sa"
                                  << "gizli"
                                  << "DRIVER={ODBC Driver 18 for SQL Server};SERVER={SRV\\SQL2019};"
                                     "DATABASE={ETA_FIRMA1_2024};UID={sa};PWD={gizli}";
    QTest::newRow("semicolon cannot add a keyword")
        << ms << "srv"
        << "LOGO"
        << "sa"
        << "x;Database=master"
        << "DRIVER={ODBC Driver 18 for SQL Server};SERVER={srv};DATABASE={LOGO};UID={sa};PWD={x;Database=master}";
    // "a}b;UID=x" becomes {a}}b;UID=x}: the brace is doubled, and the semicolon and keyword stay
    // part of the password.
    QTest::newRow("closing brace doubled")
        << ms << "srv"
        << "LOGO"
        << "sa"
        << "a}b;UID=x"
        << "DRIVER={ODBC Driver 18 for SQL Server};SERVER={srv};DATABASE={LOGO};UID={sa};PWD={a}}b;UID=x}";
    // An opening brace and '=' are kept as they are; only the closing brace is doubled, so {p=w}
    // gives {{p=w}}}.
    QTest::newRow("opening brace and equals kept")
        << ms << "srv"
        << "LOGO"
        << "us=er"
        << "{p=w}"
        << "DRIVER={ODBC Driver 18 for SQL Server};SERVER={srv};DATABASE={LOGO};UID={us=er};PWD={{p=w}}}";
    // Empty values still give empty braces, so every keyword is present.
    QTest::newRow("empty values") << ms << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "DRIVER={ODBC Driver 18 for SQL Server};SERVER={};DATABASE={};UID={};PWD={}";
    // For the SQL Server drivers "host,port" stays one SERVER value.
    QTest::newRow("microsoft keeps host,port") << ms << "10.0.0.5,1444"
                                               << "ETA"
                                               << "sa"
                                               << "p"
                                               << "DRIVER={ODBC Driver 18 for SQL Server};SERVER={10.0.0.5,1444};"
                                                  "DATABASE={ETA};UID={sa};PWD={p}";

    // Every FreeTDS connection string ends with this TDS version and client charset.
    const QString tail = QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
    QTest::newRow("freetds splits host,port") << "FreeTDS"
                                              << "127.0.0.1,14330"
                                              << "LOGO"
                                              << "sa"
                                              << "x"
                                              << "DRIVER={FreeTDS};SERVER={127.0.0.1};PORT=14330;DATABASE={LOGO};"
                                                 "UID={sa};PWD={x}" +
                                                     tail;
    // The "tcp:" prefix is dropped and, with no comma, no PORT is written.
    QTest::newRow("freetds tcp prefix, no port") << "FreeTDS"
                                                 << "tcp:db.example"
                                                 << "LOGO"
                                                 << "sa"
                                                 << "x"
                                                 << "DRIVER={FreeTDS};SERVER={db.example};DATABASE={LOGO};"
                                                    "UID={sa};PWD={x}" +
                                                        tail;
    // A server with a backslash instance and a non-numeric part after the comma is kept whole.
    QTest::newRow("freetds instance kept") << "FreeTDS"
                                           << "SRV\\ETA,x"
                                           << "LOGO"
                                           << "sa"
                                           << "x"
                                           << "DRIVER={FreeTDS};SERVER={SRV\\ETA,x};DATABASE={LOGO};"
                                              "UID={sa};PWD={x}" +
                                                  tail;
    // FreeTDS would keep a doubled brace doubled, so a brace without ';' goes bare.
    QTest::newRow("freetds brace without semicolon bare") << "FreeTDS"
                                                          << "h"
                                                          << "D"
                                                          << "u"
                                                          << "a}b=c"
                                                          << "DRIVER={FreeTDS};SERVER={h};DATABASE={D};"
                                                             "UID={u};PWD=a}b=c" +
                                                                 tail;
    // With a ';' in the value the braces are needed, so the closing brace is doubled as usual.
    QTest::newRow("freetds brace and semicolon braced") << "FreeTDS"
                                                        << "h"
                                                        << "D"
                                                        << "u"
                                                        << "a};b"
                                                        << "DRIVER={FreeTDS};SERVER={h};DATABASE={D};"
                                                           "UID={u};PWD={a}};b}" +
                                                               tail;
    // A value starting with '{' is braced as well, giving {{a}}}.
    QTest::newRow("freetds leading brace braced") << "FreeTDS"
                                                  << "h"
                                                  << "D"
                                                  << "u"
                                                  << "{a}"
                                                  << "DRIVER={FreeTDS};SERVER={h};DATABASE={D};"
                                                     "UID={u};PWD={{a}}}" +
                                                         tail;
    // The SQLite3 driver gets only DRIVER and Database; server, user and password are left out,
    // and the path goes bare with its blank and '='.
    QTest::newRow("sqlite file path") << "SQLite3"
                                      << "ignored"
                                      << "/data/my db=1.sqlite"
                                      << "u"
                                      << "p"
                                      << "DRIVER={SQLite3};Database=/data/my db=1.sqlite";
}

void OdbcTextTest::connectionString()
{
    QFETCH(QString, driver);
    QFETCH(QString, server);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    QCOMPARE(odbcConnectionString(values(driver, server, database, user, password)), expected);
}

void OdbcTextTest::passwordIsMaskedForTheLog_data()
{
    QTest::addColumn<QString>("driver");
    QTest::newRow("microsoft") << "ODBC Driver 17 for SQL Server";
    QTest::newRow("freetds") << "FreeTDS";
}

// With the second argument true the password is replaced by a bare *** while the user stays
// braced, for both driver kinds.
void OdbcTextTest::passwordIsMaskedForTheLog()
{
    QFETCH(QString, driver);
    const QString password = QStringLiteral("Çok}Gizli;Parola");
    const QString logged = odbcConnectionString(values(driver, "srv,1433", "LOGO", "sa", password), true);
    QVERIFY2(!logged.contains(QStringLiteral("Gizli")), qPrintable(logged));
    QVERIFY2(logged.contains(QStringLiteral(";PWD=***")), qPrintable(logged));
    QVERIFY(logged.contains(QStringLiteral("UID={sa}")));
}

void OdbcTextTest::sqlitePathThatCannotBeQuotedIsRefused()
{
    // The SQLite driver reads values bare up to ';'.
    QVERIFY_THROWS_EXCEPTION(Error, odbcConnectionString(values("SQLite3", "", "/a;Journal=x.sqlite", "", "")));
    QVERIFY_THROWS_EXCEPTION(Error, odbcConnectionString(values("SQLite3", "", "{x}.sqlite", "", "")));
}

void OdbcTextTest::encryptionOptions_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("encrypt");
    QTest::addColumn<QString>("trust");
    QTest::addColumn<QString>("tail"); // what follows PWD=...; empty: an error

    const QString ms = QStringLiteral("ODBC Driver 18 for SQL Server");
    const QString tds = QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
    // Empty encrypt and trust add nothing, so the expected tail is the empty string; a null
    // QString in the tail column means an Error is expected.
    QTest::newRow("driver defaults") << ms << ""
                                     << ""
                                     << "";
    QTest::newRow("microsoft both") << ms << "yes"
                                    << "yes"
                                    << ";Encrypt=yes;TrustServerCertificate=yes";
    // Blanks are trimmed and case is lowered, so " Strict " gives strict and "NO" gives no.
    QTest::newRow("microsoft strict, case and blanks") << ms << " Strict "
                                                       << "NO"
                                                       << ";Encrypt=strict;TrustServerCertificate=no";
    // The plain "SQL Server" driver takes the same keywords; with encrypt empty only the trust
    // setting is written.
    QTest::newRow("microsoft trust alone") << "SQL Server"
                                           << ""
                                           << "yes"
                                           << ";TrustServerCertificate=yes";
    // For FreeTDS, yes becomes Encryption=require after the TDS tail, and the trust value adds
    // nothing.
    QTest::newRow("freetds require") << "FreeTDS"
                                     << "yes"
                                     << "yes" << tds + ";Encryption=require";
    QTest::newRow("freetds off") << "FreeTDS"
                                 << "no"
                                 << "" << tds + ";Encryption=off";
    QTest::newRow("freetds strict") << "FreeTDS"
                                    << "strict"
                                    << "" << tds + ";Encryption=strict";
    // A value with a ';' cannot slip in another keyword, so it is refused.
    QTest::newRow("encrypt cannot add a keyword") << ms << "yes;Database=master"
                                                  << "" << QString();
    // strict is accepted for encrypt but not for trust.
    QTest::newRow("trust has no strict") << ms << ""
                                         << "strict" << QString();
    QTest::newRow("unknown word") << "FreeTDS"
                                  << "mandatory"
                                  << "" << QString();
}

void OdbcTextTest::encryptionOptions()
{
    QFETCH(QString, driver);
    QFETCH(QString, encrypt);
    QFETCH(QString, trust);
    QFETCH(QString, tail);
    ConnectionParams p = values(driver, "srv,1433", "LOGO", "sa", "pw");
    p.encrypt = encrypt;
    p.trustServerCertificate = trust;
    // isNull, not isEmpty, separates the expected errors from the driver-defaults row whose tail
    // is "".
    if (tail.isNull()) {
        QVERIFY_THROWS_EXCEPTION(Error, odbcConnectionString(p));
        return;
    }
    const QString s = odbcConnectionString(p);
    const qsizetype pwd = s.indexOf(QLatin1String("PWD={pw}"));
    QVERIFY2(pwd > 0, qPrintable(s));
    // 8 is the length of "PWD={pw}", so mid() returns everything written after the password.
    QCOMPARE(s.mid(pwd + 8), tail);
}

void OdbcTextTest::driverKind_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("kind");
    QTest::newRow("ms 18") << "ODBC Driver 18 for SQL Server" << int(OdbcDriverKind::SqlServer);
    QTest::newRow("windows builtin") << "SQL Server" << int(OdbcDriverKind::SqlServer);
    QTest::newRow("freetds") << "FreeTDS" << int(OdbcDriverKind::FreeTds);
    // A library path ending in libtdsodbc.so counts as FreeTDS just as the name does.
    QTest::newRow("freetds library") << "/opt/lib/libtdsodbc.so" << int(OdbcDriverKind::FreeTds);
    QTest::newRow("sqlite") << "SQLite3" << int(OdbcDriverKind::Sqlite);
}

void OdbcTextTest::driverKind()
{
    QFETCH(QString, driver);
    QFETCH(int, kind);
    QCOMPARE(int(odbcDriverKind(driver)), kind);
}

void OdbcTextTest::emptyDriverFallsBackToAnInstalledDefault()
{
    // Whatever default is found must be a non-empty driver name.
    const QString fallback = defaultOdbcDriver();
    QVERIFY(!fallback.isEmpty());
    // An empty driver name puts that default into DRIVER={...}; when it is FreeTDS the FreeTDS
    // tail follows too.
    const QString s = odbcConnectionString(values("", "h", "D", "u", "p"));
    QVERIFY2(s.startsWith(QStringLiteral("DRIVER={") + fallback + QLatin1Char('}')), qPrintable(s));
    if (fallback == QLatin1String("FreeTDS"))
        QVERIFY(s.endsWith(QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8")));
}

// Newest Microsoft driver first; on Windows the old "SQL Server" driver only
// with a line for the log; FreeTDS elsewhere.
void OdbcTextTest::driverChoice_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("notice");
    const QString d18 = QStringLiteral("ODBC Driver 18 for SQL Server");
    const QString d17 = QStringLiteral("ODBC Driver 17 for SQL Server");
    const QString old = QStringLiteral("SQL Server");
    // Version 18 wins although it is listed last, so list order does not decide.
    QTest::newRow("18 and 17, Windows") << QStringList{d17, old, d18} << true << d18 << false;
    QTest::newRow("17 only, Windows") << QStringList{old, d17} << true << d17 << false;
    QTest::newRow("old only, Windows") << QStringList{old, QStringLiteral("SQLite3")} << true << old << true;
    // The old driver is found in any case but returned with its usual spelling, and it still
    // brings the notice.
    QTest::newRow("old in other case, Windows") << QStringList{QStringLiteral("sql server")} << true << old << true;
    // On Linux an installed version 18 is chosen before FreeTDS.
    QTest::newRow("18, Linux") << QStringList{QStringLiteral("FreeTDS"), d18} << false << d18 << false;
    QTest::newRow("FreeTDS, Linux") << QStringList{QStringLiteral("FreeTDS")} << false << QStringLiteral("FreeTDS")
                                    << false;
    // With nothing installed on Linux FreeTDS is still returned.
    QTest::newRow("nothing, Linux") << QStringList{} << false << QStringLiteral("FreeTDS") << false;
}

void OdbcTextTest::driverChoice()
{
    QFETCH(QStringList, installed);
    QFETCH(bool, windows);
    QFETCH(QString, driver);
    QFETCH(bool, notice);
    const OdbcDriverChoice choice = chooseOdbcDriver(installed, windows);
    QCOMPARE(choice.driver, driver);
    // A notice is present exactly for the rows that fall back to the old driver.
    QCOMPARE(!choice.notice.isEmpty(), notice);
    if (notice) {
        // The notice names the old driver in quotes and names version 18.
        QVERIFY2(choice.notice.contains(QStringLiteral("\"SQL Server\"")), qPrintable(choice.notice));
        QVERIFY2(choice.notice.contains(QStringLiteral("ODBC Driver 18 for SQL Server")), qPrintable(choice.notice));
    }
}

void OdbcTextTest::windowsWithoutAnyDriverIsRefused()
{
    QString message;
    // If chooseOdbcDriver returns without throwing, message stays empty and both checks below
    // fail.
    try {
        chooseOdbcDriver({QStringLiteral("SQLite3"), QStringLiteral("FreeTDS")}, true);
    } catch (const Error &e) {
        message = e.text();
    }
    // Neither SQLite3 nor FreeTDS counts as a SQL Server driver on Windows; the error names
    // version 18 and contains "[ODBC] Driver".
    QVERIFY2(message.contains(QStringLiteral("ODBC Driver 18 for SQL Server")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("[ODBC] Driver")), qPrintable(message));
}

void OdbcTextTest::statementText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("names");

    // Each :name outside quotes, brackets and comments becomes ?, and names lists them in marker
    // order with repeats, here pA, pB, pA.
    QTest::newRow("in order, repeated") << "UPDATE T SET A=:pA, B=:pB WHERE A=:pA"
                                        << "UPDATE T SET A=?, B=? WHERE A=?" << QStringList{"pA", "pB", "pA"};
    // Inside quotes a doubled '' does not end the string, so ':x', 'a:b''c:d' and "q:r" are all
    // kept.
    QTest::newRow("quotes untouched") << "SELECT ':x', N'a:b''c:d', \"q:r\" FROM T WHERE X=:x"
                                      << "SELECT ':x', N'a:b''c:d', \"q:r\" FROM T WHERE X=?" << QStringList{"x"};
    // Inside brackets a doubled ]] does not end the name, so [a:b]]c:d] is kept whole.
    QTest::newRow("brackets untouched") << "SELECT [a:b]]c:d] FROM T WHERE Y=:y_1"
                                        << "SELECT [a:b]]c:d] FROM T WHERE Y=?" << QStringList{"y_1"};
    // A -- comment runs to the end of the line, and block comments nest, so :c and :e both stay
    // text and only :b and :f become markers.
    QTest::newRow("comments untouched") << "SELECT 1 -- :a\n, :b /* :c /* :d */ :e */ + :f"
                                        << "SELECT 1 -- :a\n, ? /* :c /* :d */ :e */ + ?" << QStringList{"b", "f"};
    // '12:30' is quoted and :: is no marker, so only :Tarih is replaced.
    QTest::newRow("time literal and double colon") << "SELECT '12:30', x::y, :Tarih FROM T"
                                                   << "SELECT '12:30', x::y, ? FROM T" << QStringList{"Tarih"};
    // Non-ASCII letters belong to a name, and a name ends at the comma right after it.
    QTest::newRow("turkish name, glued") << "VALUES(:pŞube,:p2)"
                                         << "VALUES(?,?)" << QStringList{"pŞube", "p2"};
    // An unterminated quote keeps the rest of the text as it is, with no marker found in it.
    QTest::newRow("unterminated quote kept") << "SELECT :a, 'x:b"
                                             << "SELECT ?, 'x:b" << QStringList{"a"};
    // Text without markers comes back unchanged, its trailing blank included, with an empty name
    // list.
    QTest::newRow("no parameters") << "SELECT * FROM STKFIYTIP ORDER BY STKFTFIYNO "
                                   << "SELECT * FROM STKFIYTIP ORDER BY STKFTFIYNO " << QStringList{};
}

void OdbcTextTest::statementText()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QStringList, names);
    const OdbcStatementText t = odbcStatementText(sql);
    QCOMPARE(t.sql, expected);
    QCOMPARE(t.names, names);
}

void OdbcTextTest::batchBindsEachStatementsOwnValues()
{
    // Equal names in three statements, in other orders, one repeated, one
    // value unused: each marker of the joined text gets its own statement's value.
    auto p = [](const char *name, const QVariant &value) { return Param{QLatin1String(name), ParamType::Text, value}; };
    // Statement 2 ends with its own ';', which the joined text drops; :a in the comment and ':b'
    // in quotes are no markers, and c2 is carried but never bound.
    const QList<std::pair<QString, Params>> statements = {
        {QStringLiteral("INSERT INTO T (A, B) VALUES (:a, :b) -- :a"), {p("a", "a1"), p("b", "b1")}},
        {QStringLiteral("UPDATE T SET B = :b WHERE A = :a OR A = :a;"), {p("a", "a2"), p("b", "b2"), p("c", "c2")}},
        {QStringLiteral("DELETE FROM T WHERE B = ':b' AND A = :a"), {p("a", "a3")}}};
    QString batch;
    Params values;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        // The index tells each part which statement it is, and part.params are the values its
        // markers get in the joined text.
        const OdbcBatchPart part = odbcBatchPart(statements.at(i).first, statements.at(i).second, int(i));
        appendToBatch(batch, part);
        values += part.params;
    }
    const OdbcStatementText joined = odbcStatementText(batch);
    // Each part ends in a newline, ';' and newline, and every marker that survives the join is a
    // ?.
    QCOMPARE(joined.sql, QStringLiteral("INSERT INTO T (A, B) VALUES (?, ?) -- :a\n;\n"
                                        "UPDATE T SET B = ? WHERE A = ? OR A = ?\n;\n"
                                        "DELETE FROM T WHERE B = ':b' AND A = ?\n;\n"));
    QStringList bound; // as the backend binds: the first value of each name, case ignored
    // Looking up the first value of each name finds a2 and a3, not a1, so the batch names of
    // equal-named markers differ between statements.
    for (const QString &name : joined.names) {
        const auto it = std::find_if(values.cbegin(), values.cend(),
                                     [&](const Param &v) { return v.name.compare(name, Qt::CaseInsensitive) == 0; });
        bound << (it == values.cend() ? QStringLiteral("?") : it->value.toString());
    }
    // Statement 2 uses :b before :a twice, giving b2, a2, a2 in its own order.
    QCOMPARE(bound, (QStringList{"a1", "b1", "b2", "a2", "a2", "a3"}));
}

void OdbcTextTest::batchRefusesStatementsThatCannotBeJoined_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    // Index 3 shows up as "Statement 4", so the message counts from one; an open quote, comment or
    // bracket all give the same message.
    QTest::newRow("open quote") << "INSERT INTO T VALUES ('x)"
                                << "Statement 4 of the batch ends inside a quote";
    QTest::newRow("open comment") << "DELETE FROM T /* :a"
                                  << "Statement 4 of the batch ends inside a quote";
    QTest::newRow("open bracket") << "SELECT [a FROM T"
                                  << "Statement 4 of the batch ends inside a quote";
    // A statement of only ';' and blanks is refused as empty.
    QTest::newRow("only ';' and blanks") << " ;\n; "
                                         << "Statement 4 of the batch is empty";
    // Only a is given, so the message names the missing :b.
    QTest::newRow("value missing") << "DELETE FROM T WHERE A = :a AND B = :b"
                                   << "Statement 4 of the batch: no value was given for parameter :b";
}

void OdbcTextTest::batchRefusesStatementsThatCannotBeJoined()
{
    QFETCH(QString, sql);
    QFETCH(QString, error);
    try {
        // Every row runs with a = 1 and index 3; QFAIL fires if odbcBatchPart accepts the
        // statement.
        odbcBatchPart(sql, {Param{QStringLiteral("a"), ParamType::Integer, 1}}, 3);
        QFAIL("accepted");
    } catch (const Error &e) {
        // startsWith lets the message go on after the expected words.
        QVERIFY2(e.text().startsWith(error), qPrintable(e.text()));
    }
}

QTEST_GUILESS_MAIN(OdbcTextTest)
#include "test_db_odbc_text.moc"
