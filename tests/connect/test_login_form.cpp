// The login dialog on the demo databases: what it shows at start-up, how
// "Bağlan" reaches the main window, what a failed connect shows, and what a
// second connect does to the main window's lists.

#include "browser/menuler.h"
#include "connect/login_form.h"
#include "demo_fixture.h"
#include "recording_prompter.h"
#include "settings/inifile.h"
#include "settings/secretstore.h"
#include "shell/form_set.h"
#include "widgets/dbgrid.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace tarvel;
using tarvel::connect::LoginForm;

namespace {

// Same helper as in the connect command test: returns the marker "<no file>" when the file cannot
// be opened, so a byte comparison fails readably.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

// The login dialog and the main window it opens, on a settings file.
struct Env {
    // Members are built in declaration order: fx comes before ini so fx.settingsFile() is ready in
    // the ini initializer, and login comes before main, which takes its address.
    test::RecordingPrompter prompter;
    test::DemoFixture fx;
    Session session;
    AppSettings settings;
    IniFile ini;
    NoSecretStore secrets;
    LoginForm login;
    browser::Menuler main{session, ini, prompter, &login};

    // An empty settingsFile means the demo fixture's own settings file.
    explicit Env(const QString &settingsFile = {})
        : ini(settingsFile.isEmpty() ? fx.settingsFile() : settingsFile),
          login(session, settings, ini, secrets, prompter)
    {
        // The main window is shown through the prompter, so tests see it in modalShown and act on
        // it inside whileModal.
        QObject::connect(&login, &LoginForm::connected,
                         [this] { app::FormSet::showMainWindow(main, settings, prompter); });
        // The dialog is shown, so the isVisible checks in the tests mean something.
        login.show();
    }
};

} // namespace

class TestLoginForm : public QObject {
    Q_OBJECT

private slots:
    void withoutSettingsFile();
    void layout();
    void connectShowsMainWindow();
    void settingsNotWrittenStillConnects();
    void failures_data();
    void failures();
    void passwordsNeverShown();
    void enterDoesNotConnect();
    void cancelEndsApplication();
    void reconnectEmptiesLists();
};

void TestLoginForm::withoutSettingsFile()
{
    // A folder "none" that does not exist under another fixture's folder gives a settings path
    // with no file.
    test::DemoFixture other;
    const QString missing = other.folder() + QStringLiteral("/none/tarvel.INI");
    Env e(missing);
    const LoginForm &l = e.login;
    QCOMPARE(l.cxSunucu->text(), QStringLiteral("localhost"));
    QCOMPARE(l.cxUser->text(), QStringLiteral("ETA"));
    QCOMPARE(l.cxSunucu2->text(), QStringLiteral(".\\SQLEXPRESS"));
    QCOMPARE(l.cxUser2->text(), QStringLiteral("sa"));
    for (const QLineEdit *empty : {l.cxFirma, l.cxDonem, l.cxPass, l.cxFirma2, l.cxDonem2, l.cxDonem3, l.cxPass2})
        QVERIFY2(empty->text().isEmpty(), qPrintable(empty->objectName()));
    QCOMPARE(e.settings.SavedSeries, QStringLiteral("B"));
    QCOMPARE(e.settings.SavedOperator, QStringLiteral("SMMM."));
    QCOMPARE(e.settings.SavedMonth, QStringLiteral(" 1-Ocak"));
    // Start-up fills in defaults without creating the missing settings file, and connects nothing.
    QVERIFY(!QFile::exists(missing));
    QVERIFY(!e.session.target.isOpen() && !e.session.source.isOpen());
}

void TestLoginForm::layout()
{
    Env e;
    const LoginForm &l = e.login;
    QCOMPARE(l.objectName(), QStringLiteral("LoginForm1"));
    QCOMPARE(l.windowTitle(), QStringLiteral("Giriş"));
    QStringList labels;
    for (const QLabel *lab : l.findChildren<QLabel *>())
        labels << lab->text();
    for (const char *t : {"ETASQL", "LOGO", "Sunucu", "Firma", "Dönem", "Kullanıcı", "Parola"})
        QVERIFY2(labels.contains(QString::fromUtf8(t)), t);
    QCOMPARE(l.cxPass->echoMode(), QLineEdit::Password);
    QCOMPARE(l.cxPass2->echoMode(), QLineEdit::Password);
    QCOMPARE(l.cxUser->echoMode(), QLineEdit::Normal);
    QCOMPARE(l.OkButton->text(), QStringLiteral("Bağlan"));
    QCOMPARE(l.CancelButton->text(), QStringLiteral("İptal"));
    // The boxes show the settings file.
    QCOMPARE(l.cxFirma->text(), QStringLiteral("DEMO"));
    QCOMPARE(l.cxFirma2->text(), QStringLiteral("LOGO"));
    QCOMPARE(l.cxDonem2->text(), QStringLiteral("010"));
    QCOMPARE(l.cxDonem3->text(), QStringLiteral("04"));
}

void TestLoginForm::connectShowsMainWindow()
{
    Env e;
    QStringList toolbar;
    bool loginVisible = false;
    // The main window's fields are read while it is up, and the login dialog is still visible at
    // that moment.
    e.prompter.whileModal = [&](QWidget *) {
        toolbar << e.main.Edit2->text() << e.main.Edit3->text() << e.main.ComboBox1->currentText();
        loginVisible = e.login.isVisible();
    };

    QTest::mouseClick(e.login.OkButton, Qt::LeftButton);

    QVERIFY2(e.prompter.errors().isEmpty(), qPrintable(e.prompter.errors().join('\n')));
    QCOMPARE(e.prompter.modalShown, QList<QWidget *>{&e.main});
    QCOMPARE(toolbar, (QStringList{"B", "SMMM.", " 3-MART"}));
    QVERIFY(loginVisible);
    QVERIFY(e.session.target.isOpen());
    QVERIFY(e.session.source.isOpen());
    QVERIFY(e.session.qFiyatTip.isOpen());
    QCOMPARE(e.session.logo.firm, QStringLiteral("010"));
    // Every busy indicator that was started has ended, and at least one was shown.
    QCOMPARE(e.prompter.busyDepth, 0);
    QVERIFY(e.prompter.busyShown > 0);
    // The key carries a trailing space, matching what the connect writes.
    QVERIFY(!e.ini.read().readText(QStringLiteral("Login"), QStringLiteral("LastLogin "), QString()).isEmpty());
}

// Both connections open but the settings file refuses the write (here it is
// over the size the program writes; on Windows a read-only program folder or
// a file held by another program): the work goes on, the operator is told.
void TestLoginForm::settingsNotWrittenStillConnects()
{
    Env e;
    {
        QFile f(e.ini.fileName());
        QVERIFY(f.open(QIODevice::Append));
        f.write("[Dolgu]\r\n");
        // Lines of 100 bytes (98 'x' plus CRLF) are appended until the file exceeds 1,048,576
        // bytes, just past that size.
        const QByteArray filler = QByteArray(98, 'x') + "\r\n";
        while (f.size() <= 1024 * 1024)
            f.write(filler);
    }
    const QByteArray before = readBytes(e.ini.fileName());

    QTest::mouseClick(e.login.OkButton, Qt::LeftButton);

    QVERIFY2(e.prompter.errors().isEmpty(), qPrintable(e.prompter.errors().join('\n')));
    QCOMPARE(e.prompter.modalShown, QList<QWidget *>{&e.main});
    QVERIFY(e.session.target.isOpen());
    QVERIFY(e.session.source.isOpen());
    // The refused write shows exactly one information box and no error; the file keeps its padded
    // bytes.
    QCOMPARE(e.prompter.boxes.size(), 1);
    const test::RecordingPrompter::Box &box = e.prompter.boxes.first();
    QCOMPARE(box.kind, QStringLiteral("information"));
    QCOMPARE(box.title, QStringLiteral("Ayarlar kaydedilemedi"));
    QVERIFY2(box.text.startsWith(QStringLiteral("Bağlantılar açıldı, ancak ayarlar kaydedilemedi")),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(e.ini.fileName())), qPrintable(box.text));
    QCOMPARE(readBytes(e.ini.fileName()), before);
}

void TestLoginForm::failures_data()
{
    // box is the objectName of the line edit to change (empty for none); etaStatement runs on the
    // fixture's ETA database before connecting; message is a part of the expected error.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("etaStatement");
    QTest::addColumn<QString>("message");

    QTest::newRow("target database missing") << "cxFirma"
                                             << "YOK"
                                             << ""
                                             << "ETA_YOK_2024";
    // With cxFirma "DEMO" from the settings file and cxDonem empty, the built name is ETA_DEMO_.
    QTest::newRow("target name empty") << "cxDonem"
                                       << ""
                                       << ""
                                       << "ETA_DEMO_";
    QTest::newRow("target name with a quote") << "cxFirma"
                                              << "DE'MO"
                                              << ""
                                              << "ETA firma kodu";
    QTest::newRow("LOGO database missing") << "cxFirma2"
                                           << "LOGO2"
                                           << ""
                                           << "LOGO2";
    // No box changes; the fixture's ETA database loses STKFIYTIP, so only the price query fails.
    QTest::newRow("price types missing") << ""
                                         << ""
                                         << "DROP TABLE STKFIYTIP"
                                         << "STKFIYTIP";
}

void TestLoginForm::failures()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, etaStatement);
    QFETCH(QString, message);

    Env e;
    // findChild matches the objectName, so each box column must name a line edit's objectName.
    if (!box.isEmpty())
        e.login.findChild<QLineEdit *>(box)->setText(text);
    if (!etaStatement.isEmpty())
        e.fx.etaExec(etaStatement);
    // Taken after the changes, so the comparison only catches writes made by the click.
    const QByteArray before = readBytes(e.ini.fileName());

    QTest::mouseClick(e.login.OkButton, Qt::LeftButton);

    // One error, no main window, busy calls balanced, file untouched, and the dialog left up with
    // the typed text for another try.
    QCOMPARE(e.prompter.errors().size(), 1);
    QVERIFY2(e.prompter.errors().first().contains(message), qPrintable(e.prompter.errors().first()));
    QVERIFY(e.prompter.modalShown.isEmpty());
    QCOMPARE(e.prompter.busyDepth, 0);
    QCOMPARE(readBytes(e.ini.fileName()), before);
    QVERIFY(e.login.isVisible());
    if (!box.isEmpty())
        QCOMPARE(e.login.findChild<QLineEdit *>(box)->text(), text); // as typed, for another try
}

void TestLoginForm::passwordsNeverShown()
{
    // The LOGO database named like the password: the failure names the
    // database, the box must not show the password.
    Env e;
    e.login.cxPass2->setText(QStringLiteral("Gizli.123"));
    e.login.cxFirma2->setText(QStringLiteral("Gizli.123"));
    QTest::mouseClick(e.login.OkButton, Qt::LeftButton);
    QCOMPARE(e.prompter.errors().size(), 1);
    QVERIFY2(!e.prompter.errors().first().contains(QLatin1String("Gizli.123")),
             qPrintable(e.prompter.errors().first()));
    // maskSecrets replaces each secret with four stars, so "pw12" is masked whole instead of
    // becoming "****2" through its prefix "pw1", and the empty entry adds no stars.
    QVERIFY(e.prompter.errors().first().contains(QLatin1String("****")));

    QCOMPARE(
        connect::maskSecrets(QStringLiteral("a pw1 b pw12 c"), {QStringLiteral("pw1"), QStringLiteral("pw12"), {}}),
        QStringLiteral("a **** b **** c"));
}

void TestLoginForm::enterDoesNotConnect()
{
    Env e;
    // With neither default nor autoDefault set, Return or Enter in a box or on the button itself
    // does not press the button.
    QVERIFY(!e.login.OkButton->isDefault() && !e.login.OkButton->autoDefault());
    e.login.cxSunucu->setFocus();
    QTest::keyClick(e.login.cxSunucu, Qt::Key_Return);
    QTest::keyClick(e.login.cxPass2, Qt::Key_Enter);
    QTest::keyClick(e.login.OkButton, Qt::Key_Return);
    QVERIFY(e.prompter.modalShown.isEmpty());
    QVERIFY(!e.session.target.isOpen());
    QVERIFY(e.login.isVisible());
}

void TestLoginForm::cancelEndsApplication()
{
    Env e;
    // Cancel ends the dialog exactly once, hides it, and opens no connection.
    QSignalSpy finished(&e.login, &QDialog::finished);
    QTest::mouseClick(e.login.CancelButton, Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!e.login.isVisible());
    QVERIFY(!e.session.target.isOpen());
}

void TestLoginForm::reconnectEmptiesLists()
{
    Env e;
    int listed = 0;
    // During the first connect, the count box is set to 5 and the load button's click handler
    // runs, which fills cxGrid1 and enables RzToolButton2.
    e.prompter.whileModal = [&](QWidget *) {
        e.main.Edit1->setText(QStringLiteral("5"));
        e.main.RzToolButton1Click();
        listed = e.main.cxGrid1->model()->rowCount();
    };
    QTest::mouseClick(e.login.OkButton, Qt::LeftButton);
    QVERIFY(listed > 0);
    QVERIFY(!e.main.isVisible());
    QVERIFY(e.main.RzToolButton2->isEnabled());

    // Each field starts at the opposite of its expected value, so if whileModal never runs on the
    // second connect, the checks fail.
    struct Seen {
        int invoices = -1, lines = -1;
        bool transfer = false, load = true, linesOpen = true;
        QString count, log;
    } seen;
    // During the second connect, both grids are already empty and qBilKal is closed, while the
    // buttons, the count box and the log keep their state from the first connect.
    e.prompter.whileModal = [&](QWidget *) {
        seen.invoices = e.main.cxGrid1->model()->rowCount();
        seen.lines = e.main.cxGrid2->model()->rowCount();
        seen.linesOpen = e.main.invoiceList().qBilKal.isOpen();
        seen.transfer = e.main.RzToolButton2->isEnabled();
        seen.load = e.main.RzToolButton1->isEnabled();
        seen.count = e.main.Edit1->text();
        seen.log = e.main.Memo1->toPlainText();
    };
    QTest::mouseClick(e.login.OkButton, Qt::LeftButton);

    QVERIFY(e.prompter.errors().isEmpty());
    // One main window is shown for each connect.
    QCOMPARE(e.prompter.modalShown.size(), 2);
    QCOMPARE(seen.invoices, 0);
    QCOMPARE(seen.lines, 0);
    QVERIFY(!seen.linesOpen);
    // Buttons and boxes stay as they were; the log keeps its lines.
    QVERIFY(seen.transfer);
    QVERIFY(!seen.load);
    QCOMPARE(seen.count, QStringLiteral("5"));
    QVERIFY2(seen.log.contains(QStringLiteral("5 ADET Aktarılacak Fatura Bulundu.")), qPrintable(seen.log));
}

// Widgets are created, so this test needs a full GUI application.
QTEST_MAIN(TestLoginForm)
#include "test_login_form.moc"
