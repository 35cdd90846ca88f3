// Turkish throughout: Qt's own texts (a question box's buttons, the command
// line's help) come from Qt's Turkish translations loaded at start-up, and
// tarvel-transfer prints Turkish as UTF-8 whatever the locale, tells a bad
// option first and then where the options are described, and names its
// version.
//
// Needs Qt's Turkish translations (qt6-translations-l10n): without them the
// program exits 77 (skipped), or fails when CI is set.

#include "base/startup.h"
#include "shell/application.h"
#include "widgets/prompter.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// tarvel-transfer under the C locale: nothing in the environment asks for UTF-8.
Outcome transfer(const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANG", "LANGUAGE", "LC_MESSAGES", "LC_CTYPE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARVEL_TRANSFER_BIN), args);
    Outcome o;
    if (!p.waitForFinished(60000))
        return o;
    o.exitCode = p.exitCode();
    o.out = p.readAllStandardOutput();
    o.err = p.readAllStandardError();
    return o;
}

} // namespace

class TestTurkish : public QObject {
    Q_OBJECT

private slots:
    void questionBoxButtons();
    void transferHelpInTurkishUtf8();
    void transferBadOption_data();
    void transferBadOption();
    void transferVersion();
};

// The program's own question box, answered through its No button.
void TestTurkish::questionBoxButtons()
{
    QStringList buttons;
    QTimer::singleShot(0, this, [&] {
        QMessageBox *box = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                box = b;
        if (!box)
            return;
        for (QAbstractButton *b : box->buttons())
            buttons << b->text().remove(u'&');
        box->button(QMessageBox::No)->click();
    });
    tarvel::ui::QtPrompter prompter; // the program's own, showing real boxes
    const bool yes = prompter.question(nullptr, QStringLiteral("Aktarılsın mı?"), QStringLiteral("Onay"));
    QVERIFY(!yes);
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("Evet"), QStringLiteral("Hayır")}));
}

// Qt's "Usage:" and the program's own texts, as UTF-8 bytes.
void TestTurkish::transferHelpInTurkishUtf8()
{
    const Outcome o = transfer({QStringLiteral("--help")});
    QCOMPARE(o.exitCode, 0);
    QVERIFY2(o.out.startsWith(QStringLiteral("Kullanım: ").toUtf8()), o.out.constData());
    QVERIFY2(o.out.contains(QStringLiteral("Seçenekler:").toUtf8()), o.out.constData());
    QVERIFY2(o.out.contains(QStringLiteral("Bu yardımı gösterir.").toUtf8()), o.out.constData());
    QVERIFY2(o.out.contains("--version"), o.out.constData());
}

void TestTurkish::transferBadOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")}
                                    << QStringLiteral("Bilinmeyen seçenek 'bogus'.");
    QTest::newRow("missing value") << QStringList{QStringLiteral("--settings")}
                                   << QStringLiteral("'--settings' sonrası değer eksik.");
    QTest::newRow("no settings") << QStringList{} << QStringLiteral("--settings FILE gerekli.");
}

// The message, then one line pointing at --help; nothing else.
void TestTurkish::transferBadOption()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Outcome o = transfer(args);
    QCOMPARE(o.exitCode, 2);
    QCOMPARE(o.out, QByteArray());
    QCOMPARE(QString::fromUtf8(o.err), message + QStringLiteral("\nSeçenekler için: tarvel-transfer --help\n"));
}

void TestTurkish::transferVersion()
{
    const Outcome o = transfer({QStringLiteral("--version")});
    QCOMPARE(o.exitCode, 0);
    QCOMPARE(o.out, QByteArray("tarvel-transfer " TARVEL_VERSION "\n"));
}

int main(int argc, char **argv)
{
    tarvel::ui::QtPrompter prompter;
    tarvel::app::Application app(argc, argv, prompter);
    // Application loaded the translations, if any folder had them.
    bool found = false;
    for (const QString &folder : tarvel::qtTranslationFolders())
        found = found || QFileInfo::exists(folder + QStringLiteral("/qt_tr.qm"));
    if (!found) {
        const bool ci = qEnvironmentVariableIsSet("CI");
        std::fprintf(stderr, "%s: Qt's Turkish translations (qt6-translations-l10n) are missing\n",
                     ci ? "FAIL" : "SKIP");
        return ci ? 1 : 77;
    }
    TestTurkish t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_turkish.moc"
