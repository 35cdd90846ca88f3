// The connect command on embedded databases: what it opens, with which
// values, what it remembers, and where it stops when a step fails.

#include "connect/connect_command.h"
#include "settings/secretstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvel;

namespace {

// Returns the whole file, or the marker "<no file>" when it cannot be opened, so a byte comparison
// against expected text fails with readable output instead of quietly comparing an empty array.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

// An embedded database file DIR/NAME.sqlite made of the given statements.
void makeDatabase(const QString &dir, const QString &name, const QStringList &statements)
{
    // The file is written empty first, then opened through a connection whose server is "sqlite:"
    // plus the folder and whose database is the bare name. A failing QVERIFY returns only from
    // this helper, not from the calling test.
    QFile file(dir + QLatin1Char('/') + name + QStringLiteral(".sqlite"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    db::Connection c;
    db::ConnectionParams p;
    p.server = QStringLiteral("sqlite:") + dir;
    p.database = name;
    c.open(p);
    for (const QString &sql : statements)
        c.execute(sql);
}

// The [MSSQL] password holds ';', '}' and '=' so the tests can see it reach the target parameters
// and the reread settings unchanged. init() writes these exact CRLF bytes before each test, and
// failures() compares the file against them to prove nothing was written.
const QByteArray kOldSettings("[MSSQL]\r\nUser=tuser\r\nPassword=t;p}w=\r\n[ODBC]\r\nDriver=FreeTDS\r\n");

} // namespace

// The databases are made once in initTestCase and shared by every test; the settings file is
// rewritten by init() before each test, so a connect in one test cannot change what the next one
// reads.
class TestConnectCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void connectsAndRemembers();
    void failures_data();
    void failures();
    void connectAgain();
    void settingsNotWritable();

private:
    // Boxes that succeed against the databases made in initTestCase; the failure tests change one
    // or two boxes from this base.
    LoginBoxes goodBoxes() const;

    // The settings file and, in its "db" folder, the databases (named
    // relative to the settings file).
    QTemporaryDir m_dir;
    QString m_dbDir;
    QString m_iniPath;
};

// Makes three databases: ETA_F1_2024 with a two-row STKFIYTIP, ETA_F2_2024 without that table (for
// the failing price query), and one whose name carries ';', '}' and '='.
void TestConnectCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("db")));
    m_dbDir = m_dir.filePath(QStringLiteral("db"));
    m_iniPath = m_dir.filePath(QStringLiteral("tarvel.INI"));
    const QString d = m_dbDir;
    // Row 2 is inserted before row 1, so connectsAndRemembers can tell that the price query sorts
    // by STKFTFIYNO rather than by insertion order.
    makeDatabase(d, QStringLiteral("ETA_F1_2024"),
                 {QStringLiteral("CREATE TABLE STKFIYTIP (STKFTFIYNO int, STKFTFIYADI nvarchar(20))"),
                  QStringLiteral("INSERT INTO STKFIYTIP VALUES (2, 'Toptan')"),
                  QStringLiteral("INSERT INTO STKFIYTIP VALUES (1, 'Perakende')")});
    makeDatabase(d, QStringLiteral("ETA_F2_2024"), {QStringLiteral("CREATE TABLE STKKART (STKKOD varchar(30))")});
    makeDatabase(d, QStringLiteral("LO;GO}=x"), {QStringLiteral("CREATE TABLE T (A int)")});
}

void TestConnectCommand::init()
{
    // Every test starts from the same settings file.
    QFile f(m_iniPath);
    // Truncate drops whatever a previous test's connect appended, so the file always starts as
    // exactly kOldSettings.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(kOldSettings);
}

LoginBoxes TestConnectCommand::goodBoxes() const
{
    LoginBoxes b;
    // A relative server path: the target parameters carry the settings file's folder as baseDir,
    // and the db folder lies inside it.
    b.cxSunucu = QStringLiteral("sqlite:db");
    b.cxUser = QStringLiteral("etauser");
    b.cxPass = QStringLiteral("not used to connect");
    b.cxFirma = QStringLiteral("F1");
    b.cxDonem = QStringLiteral("2024");
    b.cxSunucu2 = QStringLiteral("sqlite:db");
    // The second login and its password carry ';', '}' and '=' so the test can check they reach
    // the source parameters unchanged.
    b.cxUser2 = QStringLiteral("u;}=");
    b.cxPass2 = QStringLiteral("p;w}d=1");
    b.cxFirma2 = QStringLiteral("LO;GO}=x");
    // cxDonem2 and cxDonem3 together give the period table prefix: "010" and "04" make
    // LG_010_04_INVOICE.
    b.cxDonem2 = QStringLiteral("010");
    b.cxDonem3 = QStringLiteral("04");
    return b;
}

void TestConnectCommand::connectsAndRemembers()
{
    Session session;
    NoSecretStore store;
    IniFile ini(m_iniPath);
    AppSettings settings = loadSettings(ini, store);
    ConnectCommand cmd(session, settings, ini, store);
    const LoginBoxes boxes = goodBoxes();
    cmd.run(boxes, QDate(2024, 3, 5));

    // The target logs in with the [MSSQL] login, not with the dialog's user.
    QVERIFY(session.target.isOpen());
    // The target database name is built from cxFirma and cxDonem: "F1" and "2024" give
    // ETA_F1_2024. User, password and driver come from the [MSSQL] and [ODBC] sections of
    // kOldSettings, not from the boxes.
    const db::ConnectionParams &t = session.target.params();
    QCOMPARE(t.server, QStringLiteral("sqlite:db"));
    QCOMPARE(t.database, QStringLiteral("ETA_F1_2024"));
    QCOMPARE(t.user, QStringLiteral("tuser"));
    QCOMPARE(t.password, QStringLiteral("t;p}w="));
    QCOMPARE(t.driver, QStringLiteral("FreeTDS"));
    QCOMPARE(QDir(t.baseDir), QDir(m_dir.path()));

    QVERIFY(session.source.isOpen());
    const db::ConnectionParams &s = session.source.params();
    QCOMPARE(s.database, boxes.cxFirma2);
    QCOMPARE(s.user, boxes.cxUser2);
    QCOMPARE(s.password, boxes.cxPass2);
    QCOMPARE(s.driver, QStringLiteral("FreeTDS"));

    // Two rows are open and the current row is Perakende (number 1), though it was inserted
    // second, which shows the ORDER BY in the query is applied.
    QVERIFY(session.qFiyatTip.isOpen());
    QCOMPARE(session.qFiyatTip.sql(), QStringLiteral("SELECT * FROM STKFIYTIP ORDER BY STKFTFIYNO "));
    QCOMPARE(session.qFiyatTip.recordCount(), 2);
    QCOMPARE(session.qFiyatTip.asText(QStringLiteral("STKFTFIYADI")), QStringLiteral("Perakende"));

    QCOMPARE(session.targetFirm, QStringLiteral("F1"));
    QCOMPARE(session.targetPeriod, QStringLiteral("2024"));
    QCOMPARE(session.logo.periodTable(QStringLiteral("INVOICE")), QStringLiteral("LG_010_04_INVOICE"));
    QCOMPARE(settings.TargetServer, QStringLiteral("sqlite:db"));

    // Remembered: the old keys replaced in place, the rest after them, the
    // driver line left alone; the next start reads the boxes back as typed.
    const QByteArray text = readBytes(m_iniPath);
    // Only the prefix is checked: User and Password stay in place, Sunucu and Firma are added
    // after them inside [MSSQL], [ODBC] is untouched, and [Login] follows. The Firma value written
    // here does not come from any box.
    QVERIFY2(text.startsWith("[MSSQL]\r\nUser=tuser\r\nPassword=t;p}w=\r\nSunucu=sqlite:db\r\nFirma=VRN_KARGO\r\n"
                             "[ODBC]\r\nDriver=FreeTDS\r\n[Login]\r\n"),
             text.constData());
    const AppSettings next = loadSettings(ini, store);
    QCOMPARE(next.boxes.cxSunucu, boxes.cxSunucu);
    QCOMPARE(next.boxes.cxUser, boxes.cxUser);
    QCOMPARE(next.boxes.cxPass, boxes.cxPass);
    QCOMPARE(next.boxes.cxFirma, boxes.cxFirma);
    QCOMPARE(next.boxes.cxDonem, boxes.cxDonem);
    QCOMPARE(next.boxes.cxSunucu2, boxes.cxSunucu2);
    QCOMPARE(next.boxes.cxUser2, boxes.cxUser2);
    QCOMPARE(next.boxes.cxPass2, boxes.cxPass2);
    QCOMPARE(next.boxes.cxFirma2, boxes.cxFirma2);
    QCOMPARE(next.boxes.cxDonem2, boxes.cxDonem2);
    QCOMPARE(next.boxes.cxDonem3, boxes.cxDonem3);
    QCOMPARE(next.TargetSqlPassword, QStringLiteral("t;p}w="));
}

// Each row gives the boxes to change, a part of the expected error text, whether each connection
// is open afterwards, and how many statements ran on the target.
void TestConnectCommand::failures_data()
{
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("logoDatabase");
    QTest::addColumn<QString>("messagePart");
    QTest::addColumn<bool>("targetOpen");
    QTest::addColumn<bool>("sourceOpen");
    QTest::addColumn<int>("targetStatements");

    QTest::newRow("target database missing") << "F9"
                                             << "2024"
                                             << "LO;GO}=x"
                                             << "ETA_F9_2024" << false << false << 0;
    // Empty parts are not refused by the character check that stops the last two rows; the error
    // names the built name ETA__ and nothing opens.
    QTest::newRow("empty target name parts") << ""
                                             << ""
                                             << "LO;GO}=x"
                                             << "ETA__" << false << false << 0;
    // The target opens but the source fails, and no statement has run on the target, so the price
    // query comes after the source connect.
    QTest::newRow("source database missing") << "F1"
                                             << "2024"
                                             << "NOLOGO"
                                             << "NOLOGO" << true << false << 0;
    // Both connections open; the one target statement is the price query, which fails because
    // ETA_F2_2024 has no STKFIYTIP.
    QTest::newRow("no price-type table") << "F2"
                                         << "2024"
                                         << "LO;GO}=x"
                                         << "STKFIYTIP" << true << true << 1;
    // A firm box carrying ']', ';' and a statement is refused before any connection opens, so no
    // statement runs and STKFIYTIP survives for the other tests.
    QTest::newRow("statement in the firm box")
        << "F1]; DROP TABLE STKFIYTIP; --"
        << "2024"
        << "LO;GO}=x"
        << "ETA firma kodu yalnız harf, rakam ve alt çizgiden oluşmalı" << false << false << 0;
    QTest::newRow("statement in the period box")
        << "F1"
        << "2024'--"
        << "LO;GO}=x"
        << "ETA dönem kodu yalnız harf, rakam ve alt çizgiden oluşmalı" << false << false << 0;
}

// A failing step stops the command: what came before stays as it is, the
// settings file is not touched.
void TestConnectCommand::failures()
{
    QFETCH(QString, firm);
    QFETCH(QString, period);
    QFETCH(QString, logoDatabase);
    QFETCH(QString, messagePart);
    QFETCH(bool, targetOpen);
    QFETCH(bool, sourceOpen);
    QFETCH(int, targetStatements);

    Session session;
    NoSecretStore store;
    IniFile ini(m_iniPath);
    AppSettings settings = loadSettings(ini, store);
    ConnectCommand cmd(session, settings, ini, store);
    LoginBoxes boxes = goodBoxes();
    boxes.cxFirma = firm;
    boxes.cxDonem = period;
    boxes.cxFirma2 = logoDatabase;

    QString message;
    // Only db::Error is caught, so any other exception fails the test. If run returns normally,
    // message stays empty and the contains check fails, since every row's messagePart is
    // non-empty.
    try {
        cmd.run(boxes, QDate(2024, 3, 5));
    } catch (const db::Error &e) {
        message = e.text();
    }
    QVERIFY2(message.contains(messagePart), qPrintable(message));
    QCOMPARE(session.target.isOpen(), targetOpen);
    QCOMPARE(session.source.isOpen(), sourceOpen);
    QCOMPARE(session.target.statementCount(), quint64(targetStatements));
    QCOMPARE(session.source.statementCount(), quint64(0));
    QVERIFY(!session.qFiyatTip.isOpen());
    // targetFirm stays empty, so the session is only filled in after every step has passed.
    QVERIFY(session.targetFirm.isEmpty());
    // The settings file still holds exactly the bytes init() wrote.
    QCOMPARE(readBytes(m_iniPath), kOldSettings);
}

// Connecting again closes and reopens both with the boxes as they are then;
// a target that fails leaves the source as it was.
void TestConnectCommand::connectAgain()
{
    Session session;
    NoSecretStore store;
    IniFile ini(m_iniPath);
    AppSettings settings = loadSettings(ini, store);
    ConnectCommand cmd(session, settings, ini, store);

    LoginBoxes boxes = goodBoxes();
    cmd.run(boxes, QDate(2024, 3, 5));

    boxes.cxFirma = QStringLiteral("F9");
    // The second run closes the target from the first and fails to reopen it with ETA_F9_2024; the
    // price query is closed too, while the source from the first run stays open because the target
    // step comes first.
    QVERIFY_THROWS_EXCEPTION(db::Error, cmd.run(boxes, QDate(2024, 3, 6)));
    QVERIFY(!session.target.isOpen());
    QVERIFY(!session.qFiyatTip.isOpen());
    QVERIFY(session.source.isOpen());

    boxes.cxFirma = QStringLiteral("F1");
    // Only cxDonem3 changes, so the third run must pick up "05" into session.logo.period.
    boxes.cxDonem3 = QStringLiteral("05");
    cmd.run(boxes, QDate(2024, 3, 7));
    QVERIFY(session.target.isOpen());
    QVERIFY(session.source.isOpen());
    QCOMPARE(session.qFiyatTip.recordCount(), 2);
    QCOMPARE(session.logo.period, QStringLiteral("05"));
    const QByteArray text = readBytes(m_iniPath);
    // A single LastLogin after two successful runs shows the key is replaced, not appended; its
    // value is the third run's date written as dd.MM.yyyy, and the key carries a trailing space
    // before '='.
    QCOMPARE(text.count("LastLogin"), 1);
    QVERIFY(text.contains("LastLogin =07.03.2024\r\n"));
    QVERIFY(text.contains("DonemYil=05\r\n"));
}

// The last step fails: the error names the settings file, and the
// connections opened before stay open.
void TestConnectCommand::settingsNotWritable()
{
    // A plain file named "settings" stands where the settings folder would be, so neither the
    // folder nor the INI file under it can be created.
    const QString blocker = m_dir.filePath(QStringLiteral("settings"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString iniPath = blocker + QStringLiteral("/tarvel.INI");

    Session session;
    NoSecretStore store;
    IniFile ini(iniPath);
    AppSettings settings = loadSettings(ini, store);
    ConnectCommand cmd(session, settings, ini, store);
    LoginBoxes boxes = goodBoxes();
    // Absolute server paths, since a relative one would be looked up beside the settings file,
    // inside the blocking file.
    boxes.cxSunucu = boxes.cxSunucu2 = QStringLiteral("sqlite:") + m_dbDir;

    // The connect stands: both connections and the price types stay open for
    // the session, and the outcome names the file that was not written.
    const ConnectOutcome outcome = cmd.run(boxes, QDate(2024, 3, 5));
    QVERIFY2(outcome.settingsError.contains(QDir::toNativeSeparators(iniPath)), qPrintable(outcome.settingsError));
    QVERIFY2(outcome.settingsError.startsWith(QStringLiteral("Ayar dosyası yazılamadı: ")),
             qPrintable(outcome.settingsError));
    QVERIFY(session.target.isOpen());
    QVERIFY(session.source.isOpen());
    QVERIFY(session.qFiyatTip.isOpen());
    QCOMPARE(session.targetFirm, boxes.cxFirma);
    // session.logo.firm takes cxDonem2, not cxFirma2.
    QCOMPARE(session.logo.firm, boxes.cxDonem2);
    QVERIFY(!QFileInfo(iniPath).exists());
}

// No widgets are needed here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestConnectCommand)
#include "test_connect_command.moc"
