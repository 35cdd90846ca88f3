// Start-up: the form set (order, names, hidden windows, settings read once,
// nothing written), the commands that end the application, the menu items
// that open other windows, and the one place that shows an error that
// escapes an event handler, also inside a modal loop.

#include "browser/menuler.h"
#include "connect/login_form.h"
#include "demo_fixture.h"
#include "lookup/cariform_window.h"
#include "lookup/stoklist_window.h"
#include "recording_prompter.h"
#include "settings/secretstore.h"
#include "shell/application.h"
#include "shell/form_set.h"
#include "widgets/guard.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

using namespace tarvel;

namespace {

// An object whose event handler fails the way a command can.
class Failing : public QObject {
public:
    enum Kind { Database, Standard, Unknown };
    explicit Failing(Kind k) : m_kind(k) {}
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        switch (m_kind) {
        case Database:
            throw db::Error(QStringLiteral("Invalid object name 'STKFIYTIP'."));
        case Standard:
            throw std::runtime_error("Ayar dosyası yazılamadı");
        case Unknown:
            throw 42;
        }
        return true;
    }

private:
    Kind m_kind;
};

} // namespace

class TestFormSet : public QObject {
    Q_OBJECT
public:
    explicit TestFormSet(test::RecordingPrompter &escaped) : m_escaped(escaped) {}

private slots:
    void init();
    void formsInOrder();
    void endingTheApplication();
    void menuOpensBrowser();
    void connectAndReturn();
    void errorsEscapingHandlers_data();
    void errorsEscapingHandlers();
    void modalLoopSurvivesError();
    void dialogPastThePrompter_data();
    void dialogPastThePrompter();

private:
    // The form set owns its prompter; the test keeps answering it.
    static std::unique_ptr<test::RecordingPrompter> recorder(test::RecordingPrompter *&keep)
    {
        auto p = std::make_unique<test::RecordingPrompter>();
        keep = p.get();
        return p;
    }

    test::RecordingPrompter &m_escaped; // the application's: errors escaping a handler
    std::unique_ptr<QTemporaryDir> m_dir;
    QString settingsPath() const { return m_dir->filePath(QStringLiteral("tarvel.INI")); }
};

void TestFormSet::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFormSet::formsInOrder()
{
    test::RecordingPrompter *recorded = nullptr;
    app::FormSet forms(settingsPath(), std::make_unique<NoSecretStore>(), recorder(recorded));
    test::RecordingPrompter &prompter = *recorded;

    QStringList names;
    for (QWidget *w : forms.forms()) {
        names << w->objectName();
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QCOMPARE(forms.form(w->objectName()), w);
    }
    QCOMPARE(names, (QStringList{"LoginForm1", "CariForm1", "HareketForm1", "Menuler1", "StokSET1", "StokList1",
                                 "FatList1", "MuhGrup1", "OnKontrol1"}));
    QCOMPARE(forms.form(QStringLiteral("Menuler1")), static_cast<QWidget *>(forms.Menuler1));
    QCOMPARE(forms.form(QStringLiteral("LoginForm1")), static_cast<QWidget *>(forms.LoginForm1));
    QVERIFY(!forms.form(QStringLiteral("Yok1")));
    QCOMPARE(forms.CariForm1->windowTitle(), QStringLiteral("Cari Liste"));
    QCOMPARE(forms.Menuler1->windowTitle(), QStringLiteral("ETASQL -  Tarvel 1.11"));

    // Creating the login dialog read the (missing) settings file: defaults,
    // and no file until a connect writes one. Nothing touched a database.
    QCOMPARE(forms.LoginForm1->cxSunucu->text(), QStringLiteral("localhost"));
    QCOMPARE(forms.settings().SavedMonth, QStringLiteral(" 1-Ocak"));
    QVERIFY(!QFile::exists(settingsPath()));
    QVERIFY(!forms.session().target.isOpen() && !forms.session().source.isOpen());
    QCOMPARE(forms.session().target.statementCount() + forms.session().source.statementCount(), quint64(0));
    QVERIFY(prompter.boxes.isEmpty());
}

void TestFormSet::endingTheApplication()
{
    app::FormSet forms(settingsPath(), std::make_unique<NoSecretStore>(), std::make_unique<test::RecordingPrompter>());
    QSignalSpy end(&forms, &app::FormSet::endRequested);
    forms.LoginForm1->show();
    forms.CariForm1->show(); // a browser left open does not keep the application alive

    QTest::mouseClick(forms.LoginForm1->CancelButton, Qt::LeftButton);
    QCOMPARE(end.count(), 1);
    forms.Menuler1->k1->trigger();
    QCOMPARE(end.count(), 2);
    QTest::mouseClick(forms.Menuler1->RzToolButton6, Qt::LeftButton);
    QCOMPARE(end.count(), 3);
}

void TestFormSet::menuOpensBrowser()
{
    test::RecordingPrompter *recorded = nullptr;
    app::FormSet forms(settingsPath(), std::make_unique<NoSecretStore>(), recorder(recorded));
    test::RecordingPrompter &prompter = *recorded;
    forms.Menuler1->show();
    forms.Menuler1->CariBul1->trigger();
    QVERIFY(forms.CariForm1->isVisible());
    QVERIFY(!forms.StokList1->isVisible());
    forms.Menuler1->StokBul1->trigger();
    QVERIFY(forms.StokList1->isVisible());
    QVERIFY(prompter.errors().isEmpty());
}

void TestFormSet::connectAndReturn()
{
    // The whole round on the demo databases with a real modal loop: "Bağlan"
    // shows the main window modally over the login dialog, its close box
    // returns, and "Bağlan" again shows the same window with its boxes kept.
    test::DemoFixture fx;
    test::RecordingPrompter *recorded = nullptr;
    app::FormSet forms(fx.settingsFile(), std::make_unique<NoSecretStore>(), recorder(recorded));
    test::RecordingPrompter &prompter = *recorded;
    prompter.realModal = true;
    browser::Menuler *main = forms.Menuler1;
    forms.LoginForm1->show();

    struct Seen {
        bool visible = false, modal = false, loginVisible = false;
        QString month, count;
    };
    QList<Seen> seen;
    prompter.whileModal = [&](QWidget *) {
        seen.append({main->isVisible(), QApplication::activeModalWidget() == main, forms.LoginForm1->isVisible(),
                     main->ComboBox1->currentText(), main->Edit1->text()});
        main->Edit1->setText(QStringLiteral("7"));
    };

    QTest::mouseClick(forms.LoginForm1->OkButton, Qt::LeftButton);
    QVERIFY2(prompter.errors().isEmpty(), qPrintable(prompter.errors().join('\n')));
    QVERIFY(!main->isVisible());
    QVERIFY(forms.LoginForm1->isVisible());
    QTest::mouseClick(forms.LoginForm1->OkButton, Qt::LeftButton);

    QVERIFY2(prompter.errors().isEmpty(), qPrintable(prompter.errors().join('\n')));
    QCOMPARE(prompter.modalShown, (QList<QWidget *>{main, main}));
    QCOMPARE(seen.size(), 2);
    for (const Seen &s : seen) {
        QVERIFY(s.visible && s.modal && s.loginVisible);
        QCOMPARE(s.month, QStringLiteral(" 3-MART"));
    }
    QCOMPARE(seen.at(0).count, QStringLiteral("100"));
    QCOMPARE(seen.at(1).count, QStringLiteral("7"));
    QVERIFY(!main->isVisible());
}

void TestFormSet::errorsEscapingHandlers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("database error") << int(Failing::Database) << "Invalid object name 'STKFIYTIP'.";
    QTest::newRow("standard exception") << int(Failing::Standard) << "Ayar dosyası yazılamadı";
    QTest::newRow("unknown") << int(Failing::Unknown) << "";
}

void TestFormSet::errorsEscapingHandlers()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    test::RecordingPrompter &prompter = m_escaped;
    prompter.boxes.clear();
    Failing f{Failing::Kind(kind)};
    QEvent ev(QEvent::User);
    QCoreApplication::sendEvent(&f, &ev);
    QCOMPARE(prompter.errors(), QStringList{text});

    // A guarded slot body reports the same way and says that it did not finish.
    QVERIFY(!ui::guarded(prompter, nullptr, [&] { f.event(&ev); }));
    QCOMPARE(prompter.errors(), (QStringList{text, text}));
}

void TestFormSet::modalLoopSurvivesError()
{
    // The failing event and then the dialog's own accept arrive inside its
    // modal loop: the error is shown and the loop goes on to the accept.
    test::RecordingPrompter &prompter = m_escaped;
    prompter.boxes.clear();
    Failing f{Failing::Database};
    QDialog dlg;
    QCoreApplication::postEvent(&f, new QEvent(QEvent::User));
    QMetaObject::invokeMethod(&dlg, &QDialog::accept, Qt::QueuedConnection);
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QCOMPARE(prompter.errors(), QStringList{"Invalid object name 'STKFIYTIP'."});
}

void TestFormSet::dialogPastThePrompter_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("seen");
    QTest::newRow("error box") << 0 << "QMessageBox \"Hata\"";
    QTest::newRow("question") << 1 << "QMessageBox \"Dikkat\"";
    QTest::newRow("file picker") << 2 << "QFileDialog \"Etiket Dosyası Seç\"";
}

void TestFormSet::dialogPastThePrompter()
{
    // A window that shows a real dialog instead of asking its prompter would
    // wait for a click forever in a test: the recording prompter closes the
    // dialog as soon as it shows and names it, so the test fails instead.
    QFETCH(int, which);
    QFETCH(QString, seen);
    test::RecordingPrompter prompter;
    QWidget window;
    window.show();
    switch (which) {
    case 0:
        QMessageBox::critical(&window, QStringLiteral("Hata"), QStringLiteral("Tablo bulunamadı"));
        break;
    case 1:
        QMessageBox::question(&window, QStringLiteral("Dikkat"), QStringLiteral("Emin misiniz?"));
        break;
    default:
        QCOMPARE(QFileDialog::getOpenFileName(&window, QStringLiteral("Etiket Dosyası Seç"), m_dir->path(),
                                              QStringLiteral("Frf (*.frf)")),
                 QString());
    }
    QCOMPARE(prompter.bypassed(), QStringList{seen});
    QVERIFY(prompter.boxes.isEmpty());
    prompter.clearBypassed(); // planted on purpose: not a failure of this test
}

int main(int argc, char **argv)
{
    test::RecordingPrompter escaped;
    app::Application application(argc, argv, escaped);
    TestFormSet test(escaped);
    return QTest::qExec(&test, argc, argv);
}

#include "test_form_set.moc"
