// The login dialog's "Bağlan" on the SQL Server path: both servers are the
// TDS stand-in ("127.0.0.1,PORT" in the boxes, FreeTDS from [ODBC] Driver).
// The target logs in with the [MSSQL] login of the settings file, the source
// with the LOGO boxes; the main window opens with the saved toolbar values; a
// database the server does not have gives its error box and no main window.

#include "browser/menuler.h"
#include "connect/login_form.h"
#include "recording_prompter.h"
#include "settings/inifile.h"
#include "settings/secretstore.h"
#include "shell/form_set.h"
#include "stand_in.h"
#include "widgets/dbgrid.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tarvel;
using tarvel::connect::LoginForm;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

// The login dialog and its main window on the stand-in's settings file.
struct Env {
    test::RecordingPrompter prompter;
    Session session;
    AppSettings settings;
    IniFile ini;
    NoSecretStore secrets;
    LoginForm login;
    browser::Menuler main{session, ini, prompter, &login};

    explicit Env(const QString &settingsFile) : ini(settingsFile), login(session, settings, ini, secrets, prompter)
    {
        QObject::connect(&login, &LoginForm::connected,
                         [this] { app::FormSet::showMainWindow(main, settings, prompter); });
        login.show();
    }
};

} // namespace

class SqlServerLoginTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void connectShowsMainWindow();
    void missingDatabase_data();
    void missingDatabase();
    void encryptFromSettings_data();
    void encryptFromSettings();

private:
    test::StandIn m_server;
};

void SqlServerLoginTest::initTestCase()
{
    test::requirePrerequisites(m_server.missing());
}

void SqlServerLoginTest::init()
{
    m_server.writeDemo();
    IniFile ini(m_server.settingsFile());
    IniFile::Batch(ini)
        .writeText(QStringLiteral("MSSQL"), QStringLiteral("User"), QStringLiteral("hedef"))
        .writeText(QStringLiteral("LOGO"), QStringLiteral("Kullanici"), QStringLiteral("kaynak"))
        .commit();
    m_server.markLog();
}

void SqlServerLoginTest::connectShowsMainWindow()
{
    Env e(m_server.settingsFile());
    QCOMPARE(e.login.cxSunucu->text(), m_server.server());
    QCOMPARE(e.login.cxSunucu2->text(), m_server.server());

    QStringList toolbar;
    bool mainVisible = false;
    int listed = -1;
    e.prompter.whileModal = [&](QWidget *) {
        mainVisible = e.main.isVisible();
        toolbar << e.main.Edit2->text() << e.main.Edit3->text() << e.main.ComboBox1->currentText();
        e.main.RzToolButton1Click(); // the March invoices of series B
        listed = e.main.cxGrid1->model()->rowCount();
    };

    QTest::mouseClick(e.login.OkButton, Qt::LeftButton);

    QVERIFY2(e.prompter.errors().isEmpty(), qPrintable(e.prompter.errors().join('\n')));
    QCOMPARE(e.prompter.modalShown, QList<QWidget *>{&e.main});
    QVERIFY(mainVisible);
    QCOMPARE(toolbar, (QStringList{"B", "SMMM.", " 3-MART"}));
    QCOMPARE(e.session.target.engine(), db::Engine::Odbc);
    QCOMPARE(e.session.source.engine(), db::Engine::Odbc);
    QVERIFY(e.session.qFiyatTip.isOpen());
    QCOMPARE(e.session.qFiyatTip.recordCount(), 4);

    // One login per connection: the target with the file's [MSSQL] login,
    // the source with the LOGO boxes.
    QStringList logins;
    for (const QJsonObject &o : m_server.logEntries(QStringLiteral("login"))) {
        QVERIFY2(!o.contains(QLatin1String("outcome")), qPrintable(o.value(QLatin1String("outcome")).toString()));
        logins << o.value(QLatin1String("database_requested")).toString() + u'/' +
                      o.value(QLatin1String("user")).toString();
    }
    QCOMPARE(logins, (QStringList{"ETA_DEMO_2024/hedef", "LOGO/kaynak"}));
    bool priceTypes = false;
    for (const QJsonObject &o : m_server.logEntries(QStringLiteral("batch")))
        priceTypes = priceTypes || o.value(QLatin1String("sql")).toString() ==
                                       QLatin1String("SELECT * FROM STKFIYTIP ORDER BY STKFTFIYNO ");
    QVERIFY(priceTypes);

    // The settings written after the connect keep the server texts and the driver.
    const IniFile::Contents saved = e.ini.read();
    QCOMPARE(saved.readText(QStringLiteral("MSSQL"), QStringLiteral("Sunucu"), {}), m_server.server());
    QCOMPARE(saved.readText(QStringLiteral("LOGO"), QStringLiteral("Sunucu"), {}), m_server.server());
    QCOMPARE(saved.readText(QStringLiteral("ODBC"), QStringLiteral("Driver"), {}), m_server.driver());

    // The text value of MONTH(DATE_)=:pAY is turned into a number by the server.
    QCOMPARE(listed, 8);
}

void SqlServerLoginTest::missingDatabase_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("target") << "cxFirma"
                            << "YOK"
                            << "Cannot open database \"ETA_YOK_2024\"";
    QTest::newRow("source") << "cxFirma2"
                            << "LOGO2"
                            << "Cannot open database \"LOGO2\"";
}

void SqlServerLoginTest::missingDatabase()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);

    Env e(m_server.settingsFile());
    e.login.findChild<QLineEdit *>(box)->setText(text);
    const QByteArray before = readBytes(e.ini.fileName());

    QTest::mouseClick(e.login.OkButton, Qt::LeftButton);

    QCOMPARE(e.prompter.errors().size(), 1);
    QVERIFY2(e.prompter.errors().first().contains(message), qPrintable(e.prompter.errors().first()));
    QVERIFY(!e.prompter.errors().first().contains(QLatin1String("Hedef.1")));
    QVERIFY(e.prompter.modalShown.isEmpty());
    QCOMPARE(readBytes(e.ini.fileName()), before);
    QVERIFY(e.login.isVisible());
    // A failing source leaves the target open with its new string, as a
    // failing target leaves the source as it was (closed on a first try).
    QCOMPARE(e.session.target.isOpen(), box == QLatin1String("cxFirma2"));
    QVERIFY(!e.session.source.isOpen());
}

// [ODBC] Encrypt reaches the driver: the stand-in has no TLS, so a driver
// that must encrypt cannot log in, one told not to can.
void SqlServerLoginTest::encryptFromSettings_data()
{
    QTest::addColumn<QString>("encrypt");
    QTest::addColumn<bool>("connects");
    QTest::newRow("yes") << "yes" << false;
    QTest::newRow("no") << "no" << true;
    QTest::newRow("not a choice") << "yes;Encryption=off" << false;
}

void SqlServerLoginTest::encryptFromSettings()
{
    QFETCH(QString, encrypt);
    QFETCH(bool, connects);
    IniFile ini(m_server.settingsFile());
    ini.writeText(QStringLiteral("ODBC"), QStringLiteral("Encrypt"), encrypt);

    Env e(m_server.settingsFile());
    QTest::mouseClick(e.login.OkButton, Qt::LeftButton);

    QCOMPARE(e.prompter.modalShown.size(), connects ? 1 : 0);
    QCOMPARE(e.prompter.errors().size(), connects ? 0 : 1);
    QCOMPARE(e.session.target.isOpen(), connects);
    if (!connects)
        QVERIFY(m_server.logEntries(QStringLiteral("login")).isEmpty());
}

QTEST_MAIN(SqlServerLoginTest)
#include "test_sqlserver_login.moc"
