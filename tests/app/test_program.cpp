// The program itself, started as the operator would: without a display it
// explains how to start it and ends with code 0 instead of failing.

#include <QProcess>
#include <QTest>

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void withoutDisplay();
};

void TestProgram::withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARVEL_PROGRAM), {});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains(QLatin1String("xvfb-run")) && err.contains(QLatin1String("DISPLAY")), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
