/*
 * Turns a file path into one comparable text and reads and writes secrets through QtKeychain jobs
 * that are run to their end before returning. On Windows, credentialPath strips long-path
 * prefixes, puts a mapped drive's network share in place of its letter, resolves . and .. and
 * upper-cases the result; elsewhere it only cleans the path. KeychainSecretStore runs each
 * ReadPasswordJob or WritePasswordJob in a local event loop through runJob, bounded by its
 * time-out. Once a failure text is set it stays: available() is then false, every later read
 * returns empty and every write false.
 */
#include "secretstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#include <winnetwk.h>
#endif

#include <qt6keychain/keychain.h>

namespace tarvel {

PathRules PathRules::host()
{
    PathRules rules;
#ifdef Q_OS_WIN
    rules.windows = true;
    // The buffer size is given in characters. On failure the empty result tells credentialPath
    // that the drive has no share, so the letter stays.
    rules.shareOfDrive = [](const QString &drive) {
        // A network drive's share; WNetGetConnectionW fails for a local one.
        wchar_t remote[1024];
        DWORD size = DWORD(std::size(remote));
        const std::wstring local = drive.toStdWString();
        if (WNetGetConnectionW(local.c_str(), remote, &size) != NO_ERROR)
            return QString();
        return QString::fromWCharArray(remote);
    };
#endif
    return rules;
}

QString credentialPath(const QString &absolutePath, const PathRules &rules)
{
    if (!rules.windows)
        return QDir::cleanPath(absolutePath);
    // Example: "z:/Data/../X/./f.ini" with Z: mapped to \\srv\share becomes
    // \\srv\share\Data\..\X\.\f.ini, root \\srv\share, parts X and f.ini, giving
    // \\SRV\SHARE\X\F.INI.
    QString p = absolutePath;
    p.replace(u'/', u'\\');
    // \\?\C:\… and \\?\UNC\server\share\… are the long-path spellings.
    if (p.startsWith(QLatin1String("\\\\?\\UNC\\"), Qt::CaseInsensitive))
        p = QLatin1String("\\\\") + p.mid(8);
    else if (p.startsWith(QLatin1String("\\\\?\\")) || p.startsWith(QLatin1String("\\\\.\\")))
        p = p.mid(4);
    if (p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter() && rules.shareOfDrive) {
        const QString share = rules.shareOfDrive(p.left(2).toUpper());
        if (!share.isEmpty())
            p = QString(share).replace(u'/', u'\\') + u'\\' + p.mid(2);
    }
    QString root;
    QStringList rest;
    if (p.startsWith(QLatin1String("\\\\"))) {
        // \\server\share is the root of a UNC path.
        rest = p.mid(2).split(u'\\', Qt::SkipEmptyParts);
        root = QLatin1String("\\\\") + rest.mid(0, 2).join(u'\\');
        rest = rest.mid(2);
    } else {
        // A path with no drive and no UNC root gets an empty root, so the result starts with a
        // single backslash.
        const qsizetype colon = p.size() >= 2 && p.at(1) == u':' ? 2 : 0;
        root = p.left(colon);
        rest = p.mid(colon).split(u'\\', Qt::SkipEmptyParts);
    }
    QStringList parts;
    for (const QString &part : std::as_const(rest)) {
        if (part == QLatin1String("."))
            continue;
        // A ".." with nothing before it is dropped, so "C:\..\x" gives "C:\X".
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    // Windows compares names by their upper-case form.
    return (root + u'\\' + parts.join(u'\\')).toUpper();
}

namespace {

// Runs a started-to-be job to its end or the time-out. Returns false on a
// time-out; the job then deletes itself whenever it finishes.
bool runJob(QKeychain::Job *job, int timeoutMs)
{
    QEventLoop loop;
    bool finished = false;
    // Connected before start() so that a job finishing inside start() is seen. The loop is the
    // context, so the connection ends with the loop and a late finish never touches these locals.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // After a time-out the job frees itself once it finishes, so callers must not delete it.
    if (!finished)
        job->setAutoDelete(true);
    return finished;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs)
{
}

bool KeychainSecretStore::available()
{
    // The failure is kept, so a missing application object is found once and reported on every
    // call.
    if (m_failure.isEmpty() && !QCoreApplication::instance())
        m_failure = QStringLiteral("uygulama nesnesi yok");
    return m_failure.isEmpty();
}

QString KeychainSecretStore::read(const QString &key)
{
    if (!available())
        return {};
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(false);
    job->setKey(key);
    // The time-out marks the store as failed for good, so later calls do not wait again.
    if (!runJob(job, m_timeoutMs)) {
        m_failure = QStringLiteral("parola kasası yanıt vermedi");
        return {};
    }
    QString value;
    // A missing entry gives an empty value without setting a failure, so the store stays
    // available.
    if (job->error() == QKeychain::NoError)
        value = job->textData();
    else if (job->error() != QKeychain::EntryNotFound)
        m_failure = job->errorString();
    delete job;
    return value;
}

bool KeychainSecretStore::write(const QString &key, const QString &value)
{
    if (!available())
        return false;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(false);
    job->setKey(key);
    job->setTextData(value);
    if (!runJob(job, m_timeoutMs)) {
        m_failure = QStringLiteral("parola kasası yanıt vermedi");
        return false;
    }
    const bool ok = job->error() == QKeychain::NoError;
    if (!ok)
        m_failure = job->errorString();
    delete job;
    return ok;
}

bool keychainSupported()
{
    return true;
}

std::unique_ptr<SecretStore> makeDefaultSecretStore()
{
    return std::make_unique<KeychainSecretStore>();
}

} // namespace tarvel
