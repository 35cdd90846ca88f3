#include "secretstore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#ifdef TARVEL_HAVE_QTKEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace tarvel {

#ifdef TARVEL_HAVE_QTKEYCHAIN

namespace {

// Runs a started-to-be job to its end or the time-out. Returns false on a
// time-out; the job then deletes itself whenever it finishes.
bool runJob(QKeychain::Job *job, int timeoutMs)
{
    // The loop is local to this call, so the wait ends here, whether by the job's finished signal
    // or by the timer.
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // The timer uses the loop as its context, so it fires only while the loop exists and cannot
    // quit a later loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // start() may emit finished before exec() runs; checking the flag first keeps such a job from
    // waiting out the whole time-out.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The callers set autoDelete off and delete the job themselves only when this returns true. On
    // a time-out they drop the pointer, so the job must delete itself once it finishes.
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
    // A failure, once recorded, is never cleared, so the store stays unavailable for the rest of
    // the object's life.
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
    // On a time-out the job is not deleted here, because runJob has handed it to autoDelete.
    if (!runJob(job, m_timeoutMs)) {
        m_failure = QStringLiteral("parola kasası yanıt vermedi");
        return {};
    }
    QString value;
    // EntryNotFound leaves value empty but keeps the store usable. Any other error makes the store
    // unavailable.
    if (job->error() == QKeychain::NoError)
        value = job->textData();
    else if (job->error() != QKeychain::EntryNotFound)
        m_failure = job->errorString();
    // autoDelete was turned off, so this function owns the finished job.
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
    // Both a time-out and an error set m_failure, so one failed write disables all later reads and
    // writes.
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

#else // no qtkeychain: the store is never available

// In this build m_failure is never empty, so failure() always explains why the store is off.
KeychainSecretStore::KeychainSecretStore(const QString &service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs), m_failure(QStringLiteral("parola kasası desteği olmadan derlendi"))
{
}

bool KeychainSecretStore::available()
{
    return false;
}

QString KeychainSecretStore::read(const QString &)
{
    return {};
}

bool KeychainSecretStore::write(const QString &, const QString &)
{
    return false;
}

bool keychainSupported()
{
    return false;
}

std::unique_ptr<SecretStore> makeDefaultSecretStore()
{
    return std::make_unique<NoSecretStore>();
}

#endif

} // namespace tarvel
