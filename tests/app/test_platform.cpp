// What differs on the operators' Windows machines, checked here: the
// credential key of a settings file reached by another spelling of its path,
// and the replacement of a file that another program holds for a moment.

#include "base/savefile.h"
#include "settings/secretstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace tarvel;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

// Windows rules with Z: mapped to \\srv\Paylaşım and every other letter local.
PathRules windowsRules()
{
    PathRules rules;
    rules.windows = true;
    rules.shareOfDrive = [](const QString &drive) {
        return drive == QLatin1String("Z:") ? QStringLiteral("\\\\srv\\Paylaşım") : QString();
    };
    return rules;
}

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    void credentialPathWindows_data();
    void credentialPathWindows();
    void credentialPathElsewhereKeepsCase();
    void replacementWaitsForAHeldFile();
    void replacementGivesUpWithTheReason();
};

// Each row: two spellings and whether they name the same file.
void TestPlatform::credentialPathWindows_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    const QString c = QStringLiteral("C:\\Program Files\\Tarvel\\tarvel.INI");
    QTest::newRow("case") << c << QStringLiteral("c:\\program files\\TARVEL\\Tarvel.ini") << true;
    QTest::newRow("separators") << c << QStringLiteral("C:/Program Files//Tarvel/tarvel.INI") << true;
    QTest::newRow("dot and dot-dot") << c << QStringLiteral("C:\\Program Files\\.\\X\\..\\Tarvel\\tarvel.INI") << true;
    QTest::newRow("long-path prefix") << c << QStringLiteral("\\\\?\\C:\\Program Files\\Tarvel\\tarvel.INI") << true;
    QTest::newRow("Turkish user name, case") << QStringLiteral("C:\\Users\\Şükrü\\Tarvel\\tarvel.INI")
                                             << QStringLiteral("c:\\users\\ŞÜKRÜ\\tarvel\\TARVEL.ini") << true;
    QTest::newRow("UNC, case and separators") << QStringLiteral("\\\\srv\\Paylaşım\\Tarvel\\tarvel.INI")
                                              << QStringLiteral("//SRV/PAYLAŞIM/tarvel/tarvel.ini") << true;
    QTest::newRow("UNC long-path prefix") << QStringLiteral("\\\\srv\\Paylaşım\\Tarvel\\tarvel.INI")
                                          << QStringLiteral("\\\\?\\UNC\\srv\\Paylaşım\\Tarvel\\tarvel.INI") << true;
    QTest::newRow("mapped drive and its share")
        << QStringLiteral("Z:\\Tarvel\\tarvel.INI") << QStringLiteral("\\\\srv\\Paylaşım\\Tarvel\\tarvel.INI") << true;
    QTest::newRow("mapped drive letter in small case")
        << QStringLiteral("z:/Tarvel/tarvel.INI") << QStringLiteral("\\\\SRV\\paylaşım\\tarvel\\tarvel.ini") << true;
    QTest::newRow("other local drive") << c << QStringLiteral("D:\\Program Files\\Tarvel\\tarvel.INI") << false;
    QTest::newRow("other folder") << c << QStringLiteral("C:\\Program Files\\Tarvel2\\tarvel.INI") << false;
    QTest::newRow("other share") << QStringLiteral("\\\\srv\\Paylaşım\\Tarvel\\tarvel.INI")
                                 << QStringLiteral("\\\\srv\\Yedek\\Tarvel\\tarvel.INI") << false;
    QTest::newRow("dot-dot stops at the share") << QStringLiteral("\\\\srv\\Paylaşım\\..\\..\\tarvel.INI")
                                                << QStringLiteral("\\\\srv\\Paylaşım\\tarvel.INI") << true;
}

void TestPlatform::credentialPathWindows()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    const QString ka = credentialPath(a, windowsRules());
    const QString kb = credentialPath(b, windowsRules());
    QVERIFY2((ka == kb) == same, qPrintable(ka + QStringLiteral(" / ") + kb));
}

// A case-sensitive file system: two spellings in another case are two files.
void TestPlatform::credentialPathElsewhereKeepsCase()
{
    PathRules posix;
    QCOMPARE(credentialPath(QStringLiteral("/srv/tarvel/./x/../tarvel.INI"), posix),
             QStringLiteral("/srv/tarvel/tarvel.INI"));
    QVERIFY(credentialPath(QStringLiteral("/srv/Tarvel/tarvel.INI"), posix) !=
            credentialPath(QStringLiteral("/srv/tarvel/tarvel.INI"), posix));
}

// The file's name is taken by something else for a moment (here a folder of
// that name that goes away, as a handle held by a virus scanner would on
// Windows): the replacement waits and then succeeds.
void TestPlatform::replacementWaitsForAHeldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("tarvel.INI"));
    QVERIFY(QDir().mkdir(file));
    std::thread release([file] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        QDir().rmdir(file);
    });
    const QString reason = saveWhole(file, "[ETA]\r\nAY= 3-MART\r\n", false, SaveRetry{8, 50});
    release.join();
    QCOMPARE(reason, QString());
    QCOMPARE(readBytes(file), QByteArray("[ETA]\r\nAY= 3-MART\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"tarvel.INI"});
}

// Held for good: the reason after the last attempt says how often it was
// tried and what can hold a file; nothing is left behind.
void TestPlatform::replacementGivesUpWithTheReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("tarvel.INI"));
    QVERIFY(QDir().mkdir(file));
    const QString reason = saveWhole(file, "x", false, SaveRetry{3, 10});
    QVERIFY2(reason.contains(QStringLiteral("3 denemede de olmadı")), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("başka bir programda açık")), qPrintable(reason));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"tarvel.INI"});
    QVERIFY(QFileInfo(file).isDir());
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
