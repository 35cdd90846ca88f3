// The settings values: defaults, reading a file, the order of the writes after
// a connect and after a list load, and where the passwords go.

#include "db/types.h"
#include "settings/appsettings.h"
#include "settings/secretstore.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvel;

namespace {

// In-memory secret store for the tests. isAvailable sets what available() answers, and failWrites
// makes every write refuse.
class FakeSecretStore final : public SecretStore {
public:
    bool isAvailable = true;
    bool failWrites = false;
    QHash<QString, QString> values;

    bool available() override { return isAvailable; }
    // QHash::value gives an empty QString for an unknown key, so a missing entry reads as an empty
    // password.
    QString read(const QString &key) override { return values.value(key); }
    bool write(const QString &key, const QString &value) override
    {
        // A refused write leaves values unchanged and reports false.
        if (failWrites)
            return false;
        values.insert(key, value);
        return true;
    }
};

// Unlike the INI tests' helper, a missing file reads here as an empty array.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// What the login dialog holds after the operator typed everything.
AppSettings typedValues()
{
    // The passwords hold ';', '=', '}' and a Turkish letter; freshFileOrder shows they reach the
    // file unchanged.
    AppSettings s;
    s.TargetServer = QStringLiteral("SRV\\ETA");
    s.TargetSqlUser = QStringLiteral("etasa");
    s.TargetSqlPassword = QStringLiteral("gizli;1");
    s.TargetSqlFirm = QStringLiteral("VRN_KARGO");
    // The server box is set to the same server as TargetServer.
    s.boxes.cxSunucu = s.TargetServer;
    s.boxes.cxUser = QStringLiteral("ETA");
    s.boxes.cxPass = QStringLiteral("etaşifre");
    s.boxes.cxFirma = QStringLiteral("FIRMA1");
    s.boxes.cxDonem = QStringLiteral("2024");
    s.boxes.cxSunucu2 = QStringLiteral(".\\SQLEXPRESS");
    s.boxes.cxUser2 = QStringLiteral("sa");
    s.boxes.cxPass2 = QStringLiteral("logo=}");
    s.boxes.cxFirma2 = QStringLiteral("LOGODB");
    s.boxes.cxDonem2 = QStringLiteral("010");
    s.boxes.cxDonem3 = QStringLiteral("04");
    return s;
}

} // namespace

class TestSettingsValues : public QObject {
    Q_OBJECT

private slots:
    void init();

    void defaultsWithoutFile();
    void readFromFile();
    void freshFileOrder();
    void reconnectReplacesLines();

    void passwordsInStore();
    void handTypedPasswordMovesToStore();
    void clearedPasswordClearsStore();
    void withoutStorePasswordsStayOwnerOnly_data();
    void withoutStorePasswordsStayOwnerOnly();
    void keychainStoreAnswers();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("tarvel.INI")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each test and each data row, giving each one a fresh, empty folder.
void TestSettingsValues::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSettingsValues::defaultsWithoutFile()
{
    FakeSecretStore store;
    // No file exists, so every value comes from the defaults.
    const AppSettings s = loadSettings(IniFile(path()), store);
    QCOMPARE(s.boxes.cxSunucu, QStringLiteral("localhost"));
    QCOMPARE(s.boxes.cxUser, QStringLiteral("ETA"));
    QCOMPARE(s.boxes.cxSunucu2, QStringLiteral(".\\SQLEXPRESS"));
    QCOMPARE(s.boxes.cxUser2, QStringLiteral("sa"));
    for (const QString &empty :
         {s.boxes.cxPass, s.boxes.cxFirma, s.boxes.cxDonem, s.boxes.cxPass2, s.boxes.cxFirma2, s.boxes.cxDonem2,
          s.boxes.cxDonem3, s.TargetSqlPassword, s.odbcDriver, s.odbcEncrypt, s.odbcTrustServerCertificate})
        QCOMPARE(empty, QString());
    QCOMPARE(s.TargetSqlUser, QStringLiteral("sa"));
    QCOMPARE(s.TargetSqlFirm, QStringLiteral("VRN_KARGO"));
    QCOMPARE(s.SavedSeries, QStringLiteral("B"));
    QCOMPARE(s.SavedOperator, QStringLiteral("SMMM."));
    QCOMPARE(s.SavedMonth, QStringLiteral(" 1-Ocak"));
    // Loading alone does not create the file.
    QVERIFY(!QFile::exists(path()));
}

void TestSettingsValues::readFromFile()
{
    // The section and key names use mixed case on purpose. [MSSQL] has no Firma key, and [LOGO]
    // has an empty Firma and no Kullanici key.
    writeBytes(path(), "[mssql]\r\nsunucu=SRV1\r\nUSER=u1\r\nPassword=p1\r\n"
                       "[ETASQL]\r\nKullanici=k\r\nParola=\r\nFirma=F\r\nDonem=2024\r\n"
                       "[LOGO]\r\nSunucu=SRV2\r\nFirma=\r\nDonem=010\r\nDonemYil=04\r\nSeri=A\r\n"
                       "[ETA]\r\nSMMM=Ay\xFE"
                       "e\r\nAY= 3-MART\r\n"
                       "[ODBC]\r\nDriver=ODBC Driver 18 for SQL Server\r\nEncrypt=yes\r\n"
                       "TrustServerCertificate=no\r\n");
    FakeSecretStore store;
    // The store holds a password for ETASQL/Parola, whose line in the file is empty.
    store.values.insert(secretKey(IniFile(path()), QStringLiteral("ETASQL"), QStringLiteral("Parola")),
                        QStringLiteral("from store"));
    const AppSettings s = loadSettings(IniFile(path()), store);
    QCOMPARE(s.boxes.cxSunucu, QStringLiteral("SRV1"));
    QCOMPARE(s.TargetSqlUser, QStringLiteral("u1"));
    // The file's non-empty Password is taken, because the store has nothing under that key.
    QCOMPARE(s.TargetSqlPassword, QStringLiteral("p1"));
    QCOMPARE(s.TargetSqlFirm, QStringLiteral("VRN_KARGO")); // missing key: default
    QCOMPARE(s.boxes.cxUser, QStringLiteral("k"));
    // The file's Parola is empty, so the value comes from the store.
    QCOMPARE(s.boxes.cxPass, QStringLiteral("from store"));
    QCOMPARE(s.boxes.cxFirma, QStringLiteral("F"));
    QCOMPARE(s.boxes.cxDonem, QStringLiteral("2024"));
    QCOMPARE(s.boxes.cxSunucu2, QStringLiteral("SRV2"));
    QCOMPARE(s.boxes.cxUser2, QStringLiteral("sa"));
    QCOMPARE(s.boxes.cxFirma2, QString()); // present but empty: not a default
    QCOMPARE(s.boxes.cxDonem2, QStringLiteral("010"));
    QCOMPARE(s.boxes.cxDonem3, QStringLiteral("04"));
    QCOMPARE(s.SavedSeries, QStringLiteral("A"));
    QCOMPARE(s.SavedOperator, QStringLiteral("Ayşe"));
    QCOMPARE(s.SavedMonth, QStringLiteral(" 3-MART"));
    QCOMPARE(s.odbcDriver, QStringLiteral("ODBC Driver 18 for SQL Server"));
    QCOMPARE(s.odbcEncrypt, QStringLiteral("yes"));
    QCOMPARE(s.odbcTrustServerCertificate, QStringLiteral("no"));
}

void TestSettingsValues::freshFileOrder()
{
    NoSecretStore store;
    IniFile ini(path());
    saveAfterConnect(ini, typedValues(), QDate(2024, 3, 5), store);
    // After connecting, [Login] comes first, then [MSSQL], [ETASQL] and [LOGO], each key in the
    // order shown.
    const QByteArray afterConnect("[Login]\r\n"
                                  "Geli\xFEtirici=Tarvel geli\xFEtirme ekibi\r\n"
                                  "LastLogin =05.03.2024\r\n"
                                  "[MSSQL]\r\n"
                                  "Sunucu=SRV\\ETA\r\nUser=etasa\r\nPassword=gizli;1\r\nFirma=VRN_KARGO\r\n"
                                  "[ETASQL]\r\n"
                                  "Kullanici=ETA\r\nParola=eta\xFEifre\r\nFirma=FIRMA1\r\nDonem=2024\r\n"
                                  "[LOGO]\r\n"
                                  "Sunucu=.\\SQLEXPRESS\r\nKullanici=sa\r\nParola=logo=}\r\nFirma=LOGODB\r\n"
                                  "Donem=010\r\nDonemYil=04\r\n");
    QCOMPARE(readBytes(path()), afterConnect);

    saveAfterListLoad(ini, QStringLiteral("B"), QStringLiteral("SMMM. Ayşe"), QStringLiteral(" 1-OCAK"));
    QByteArray afterLoad = afterConnect;
    // saveAfterListLoad appends Seri to [LOGO], which is the last section, then creates [ETA] at
    // the end of the file.
    afterLoad.append("Seri=B\r\n[ETA]\r\nSMMM=SMMM. Ay\xFE"
                     "e\r\nAY= 1-OCAK\r\n");
    QCOMPARE(readBytes(path()), afterLoad);

    // And the next start reads back what was written.
    const AppSettings s = loadSettings(ini, store);
    const AppSettings typed = typedValues();
    // TargetServer is stored as the MSSQL Sunucu and read back into the server box.
    QCOMPARE(s.boxes.cxSunucu, typed.TargetServer);
    QCOMPARE(s.TargetSqlPassword, typed.TargetSqlPassword);
    QCOMPARE(s.boxes.cxPass, typed.boxes.cxPass);
    QCOMPARE(s.boxes.cxPass2, typed.boxes.cxPass2);
    QCOMPARE(s.boxes.cxDonem3, typed.boxes.cxDonem3);
    QCOMPARE(s.SavedOperator, QStringLiteral("SMMM. Ayşe"));
    QCOMPARE(s.SavedMonth, QStringLiteral(" 1-OCAK"));
}

void TestSettingsValues::reconnectReplacesLines()
{
    // A hand-written note and a Timeout key the program does not know must both stay where they
    // are.
    writeBytes(path(), "; elle eklenen not\r\n[MSSQL]\r\nUser=eski\r\nTimeout=30\r\n");
    NoSecretStore store;
    IniFile ini(path());
    AppSettings v = typedValues();
    saveAfterConnect(ini, v, QDate(2024, 3, 5), store);
    v.boxes.cxDonem = QStringLiteral("2025");
    saveAfterConnect(ini, v, QDate(2024, 3, 6), store);

    const QByteArray text = readBytes(path());
    // Known keys replaced in place, new ones after the section's last line.
    QVERIFY(text.startsWith("; elle eklenen not\r\n[MSSQL]\r\nUser=etasa\r\nTimeout=30\r\nSunucu=SRV\\ETA\r\n"
                            "Password=gizli;1\r\nFirma=VRN_KARGO\r\n[Login]\r\n"));
    // After two connects LastLogin still occurs only once, so the second connect replaced the line
    // instead of adding one.
    QCOMPARE(text.count("LastLogin"), 1);
    QCOMPARE(text.count("Donem=2025"), 1);
    // Two Donem lines are expected, one in [ETASQL] and one in [LOGO]; the DonemYil line does not
    // contain "Donem=".
    QCOMPARE(text.count("Donem="), 2); // [ETASQL] Donem and [LOGO] Donem
    // Every LF belongs to a CRLF, so no LF-only line was written.
    QCOMPARE(text.count("\r\n"), text.count('\n'));
}

void TestSettingsValues::passwordsInStore()
{
    FakeSecretStore store;
    IniFile ini(path());
    const SaveOutcome out = saveAfterConnect(ini, typedValues(), QDate(2024, 3, 5), store);
    // A store that accepts every write means no password lands in the file, and nothing needs to
    // be told to the operator.
    QVERIFY(!out.secretsInFile);
    QVERIFY(out.notice.isEmpty());

    const QByteArray text = readBytes(path());
    // The Password and Parola lines stay in the file but are empty.
    QVERIFY(text.contains("[MSSQL]\r\nSunucu=SRV\\ETA\r\nUser=etasa\r\nPassword=\r\n"));
    QVERIFY(text.contains("Kullanici=ETA\r\nParola=\r\n"));
    QVERIFY(text.contains("Kullanici=sa\r\nParola=\r\n"));
    QVERIFY(!text.contains("gizli"));

    const QString file = QFileInfo(path()).absoluteFilePath();
    // The store key is the absolute file path, a '|', then section/key.
    QCOMPARE(store.values.value(file + QStringLiteral("|MSSQL/Password")), QStringLiteral("gizli;1"));
    QCOMPARE(store.values.value(file + QStringLiteral("|ETASQL/Parola")), QStringLiteral("etaşifre"));
    QCOMPARE(store.values.value(file + QStringLiteral("|LOGO/Parola")), QStringLiteral("logo=}"));

    const AppSettings s = loadSettings(ini, store);
    QCOMPARE(s.TargetSqlPassword, QStringLiteral("gizli;1"));
    QCOMPARE(s.boxes.cxPass, QStringLiteral("etaşifre"));
    QCOMPARE(s.boxes.cxPass2, QStringLiteral("logo=}"));
}

void TestSettingsValues::handTypedPasswordMovesToStore()
{
    writeBytes(path(), "[MSSQL]\r\nUser=u\r\nPassword=elle yazildi\r\n");
    FakeSecretStore store;
    IniFile ini(path());
    // A stale store value for the same key, which the file's value must override.
    store.values.insert(secretKey(ini, QStringLiteral("MSSQL"), QStringLiteral("Password")), QStringLiteral("eski"));

    AppSettings s = loadSettings(ini, store);
    // A non-empty password in the file wins over the store.
    QCOMPARE(s.TargetSqlPassword, QStringLiteral("elle yazildi")); // the file wins over the store
    // The server box is copied to TargetServer, as the login dialog's values would be.
    s.TargetServer = s.boxes.cxSunucu;
    saveAfterConnect(ini, s, QDate(2024, 3, 5), store);

    // After the save, the file line is emptied and the password moves to the store.
    QVERIFY(readBytes(path()).contains("Password=\r\n"));
    QCOMPARE(store.values.value(secretKey(ini, QStringLiteral("MSSQL"), QStringLiteral("Password"))),
             QStringLiteral("elle yazildi"));
    QCOMPARE(loadSettings(ini, store).TargetSqlPassword, QStringLiteral("elle yazildi"));
}

void TestSettingsValues::clearedPasswordClearsStore()
{
    FakeSecretStore store;
    IniFile ini(path());
    AppSettings v = typedValues();
    saveAfterConnect(ini, v, QDate(2024, 3, 5), store);
    // Clearing the box must also clear the store. Otherwise the empty Parola in the file would let
    // loadSettings fall back to the stored "logo=}".
    v.boxes.cxPass2.clear();
    saveAfterConnect(ini, v, QDate(2024, 3, 5), store);
    QCOMPARE(loadSettings(ini, store).boxes.cxPass2, QString());
}

void TestSettingsValues::withoutStorePasswordsStayOwnerOnly_data()
{
    QTest::addColumn<bool>("storeAvailable");
    // Both rows end the same way: one store says it is unavailable, the other says it is available
    // but refuses every write.
    QTest::newRow("no store") << false;
    QTest::newRow("store refuses writes") << true;
}

void TestSettingsValues::withoutStorePasswordsStayOwnerOnly()
{
    QFETCH(bool, storeAvailable);
    FakeSecretStore store;
    store.isAvailable = storeAvailable;
    store.failWrites = true;
    writeBytes(path(), "[ETA]\r\nAY= 2-OCAK\r\n");
    // The file starts readable by group and others so the save has permissions to narrow.
    QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    IniFile ini(path());
    const SaveOutcome first = saveAfterConnect(ini, typedValues(), QDate(2024, 3, 5), store);
    // With no working store, the passwords go into the file, and the notice names that file.
    QVERIFY(first.secretsInFile);
    QVERIFY2(first.notice.contains(path()), qPrintable(first.notice));
    QVERIFY(readBytes(path()).contains("Password=gizli;1\r\n"));
#ifdef Q_OS_UNIX
    // ReadUser and WriteUser are masked out because Qt reports them for the current user alongside
    // the owner bits. What remains must be owner read and write only.
    QCOMPARE(QFileInfo(path()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
#endif
    const AppSettings back = loadSettings(ini, store);
    QCOMPARE(back.boxes.cxPass2, QStringLiteral("logo=}"));
    // The [ETA] line that was there before the save is still read back.
    QCOMPARE(back.SavedMonth, QStringLiteral(" 2-OCAK"));

    // Told once per process, not at every connect.
    const SaveOutcome second = saveAfterConnect(ini, typedValues(), QDate(2024, 3, 6), store);
    QVERIFY(second.secretsInFile);
    QVERIFY(second.notice.isEmpty());
}

// The real store either works or says it does not, in bounded time, whatever
// the machine offers (on a machine without a Secret Service it fails at once).
void TestSettingsValues::keychainStoreAnswers()
{
    // The test name "TarvelTest" keeps the probe apart from the program's own entries.
    KeychainSecretStore store(QStringLiteral("TarvelTest"), 5000);
    const QString key = QStringLiteral("tarvel-test|probe");
    // Whether this write succeeds decides which answers the machine's store must give.
    if (store.write(key, QStringLiteral("değer"))) {
        QVERIFY(store.available());
        QCOMPARE(store.read(key), QStringLiteral("değer"));
        // An empty write clears the probe value again.
        QVERIFY(store.write(key, QString()));
    } else {
        QVERIFY(!store.available());
        // A failing store has to give a reason, and after that its reads and writes give nothing.
        QVERIFY(!store.failure().isEmpty());
        QCOMPARE(store.read(key), QString());
        QVERIFY(!store.write(key, QStringLiteral("x")));
    }
}

QTEST_GUILESS_MAIN(TestSettingsValues)
#include "test_settings_values.moc"
