// Passwords never reach standard output, standard error or the statement
// trace of tarvel-transfer: not when the server cannot be reached, not when
// it refuses the login, whatever characters the password holds.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// exitCode stays -1 when the settings could not be written, the process timed out or it crashed;
// trace holds the statement trace file's contents.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QByteArray trace;
};

// A local port that either refuses connections or accepts and hangs up at once.
class FakeServer {
public:
    explicit FakeServer(bool answering)
    {
        // Binding to loopback port 0 lets the system pick a free port, and getsockname reads it
        // back. Any failure leaves the port at 0, which the test rejects.
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0 || ::listen(m_fd, 8) != 0)
            return;
        port = ntohs(a.sin_port);
        // The socket is closed once its port is known, so connecting to that port is refused.
        if (!answering) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        // The thread accepts each connection and closes it at once, until m_stop is set.
        m_thread = std::thread([this] {
            while (!m_stop) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c >= 0)
                    ::close(c);
            }
        });
    }
    ~FakeServer()
    {
        m_stop = true;
        // shutdown wakes the blocked accept, so the thread sees m_stop and the join can return.
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port = 0;

private:
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Windows-1254, as the settings file holds its texts.
QByteArray cp1254(const QString &s)
{
    // Each Turkish letter maps to the byte at the same index. Any other character keeps only its
    // low 8 bits, which is exact for ASCII.
    const QString turkish = QStringLiteral("şŞğĞİıçÇöÖüÜ");
    const char bytes[] = "\xfe\xde\xf0\xd0\xdd\xfd\xe7\xc7\xf6\xd6\xfc\xdc";
    QByteArray out;
    for (QChar c : s) {
        const qsizetype i = turkish.indexOf(c);
        out += i >= 0 ? bytes[i] : char(c.unicode());
    }
    return out;
}

} // namespace

class SecretsTest : public QObject {
    Q_OBJECT

    Outcome run(const QByteArray &settings)
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("tarvel.INI"));
        const QString trace = dir.filePath(QStringLiteral("trace.txt"));
        QFile f(ini);
        // An unwritable settings file returns an Outcome with exit code -1, which then fails the
        // exit-code check.
        if (!f.open(QIODevice::WriteOnly) || f.write(settings) != settings.size())
            return {};
        f.close();
        QProcess p;
        p.start(QStringLiteral(TARVEL_TRANSFER_BIN),
                {QStringLiteral("--settings"), ini, QStringLiteral("--trace-sql"), trace});
        // Closing stdin means the program gets end of input if it reads anything.
        p.closeWriteChannel();
        // If it does not finish within 120 seconds the process is killed and waited for, and the
        // default Outcome fails the test.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        Outcome o;
        o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = p.readAllStandardOutput();
        o.err = p.readAllStandardError();
        QFile t(trace);
        if (t.open(QIODevice::ReadOnly))
            o.trace = t.readAll();
        return o;
    }

private slots:
    void passwordsStayHidden_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("answering"); // a server that accepts the connection and hangs up
        QTest::newRow("plain, nobody listens") << QStringLiteral("Gizli-Parola-1") << false;
        QTest::newRow("; } = , nobody listens") << QStringLiteral("p;w}d=1;UID=x") << false;
        QTest::newRow("Turkish letters, server hangs up") << QStringLiteral("şifreĞİ-42") << true;
        QTest::newRow("braces, server hangs up") << QStringLiteral("{a}}b;c=d}") << true;
        // A password that the driver's own message happens to hold.
        QTest::newRow("quoted by the message") << QStringLiteral("Unable to connect") << false;
    }

    void passwordsStayHidden()
    {
        QFETCH(QString, password);
        QFETCH(bool, answering);

        const FakeServer fake(answering);
        QVERIFY(fake.port != 0);
        const QByteArray pw = cp1254(password);
        const QByteArray server = "127.0.0.1," + QByteArray::number(fake.port);
        const QByteArray settings = "[MSSQL]\r\nSunucu=" + server + "\r\nUser=sa\r\nPassword=" + pw +
                                    "\r\n[ETASQL]\r\nFirma=DEMO\r\nDonem=2024\r\n[LOGO]\r\nSunucu=" + server +
                                    "\r\nKullanici=sa\r\nParola=" + pw +
                                    "\r\nFirma=LOGO\r\nDonem=010\r\nDonemYil=04\r\n"
                                    "[ODBC]\r\nDriver=FreeTDS\r\n";
        const Outcome o = run(settings);
        // Exit code 1 is expected for a failed connect in both cases: a refused port and a server
        // that hangs up.
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(!o.err.trimmed().isEmpty(), "a failed connect must say why");
        // Each output is checked for the password in UTF-8, in its Windows-1254 bytes and as a
        // "PWD=" connection-string key.
        for (const QByteArray &text : {o.out, o.err, o.trace}) {
            QVERIFY2(!text.contains(password.toUtf8()), text.constData());
            QVERIFY2(!text.contains(pw), text.constData());
            QVERIFY2(!text.contains("PWD="), text.constData());
        }
    }
};

QTEST_GUILESS_MAIN(SecretsTest)
#include "test_secrets.moc"
