#include "savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarvel {

namespace {

// The rename of the temporary file lives in the folder: flush the folder too,
// or a power cut can bring back the old name.
void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// One attempt. Returns the reason of a failure (empty on success) and sets
// *retryable when trying again may help.
QString saveOnce(const QString &fileName, const QByteArray &data, bool ownerOnly, bool *retryable)
{
    *retryable = false;
    QSaveFile out(fileName);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        *retryable = true;
        return out.errorString();
    }
    // The temporary file takes the old file's permissions; tighten them before
    // any secret reaches the disk.
    if (ownerOnly && !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        out.cancelWriting();
        return QStringLiteral("izinler değiştirilemedi");
    }
    // QSaveFile does not notice a failure of its own buffer flush at commit()
    // (a full disk would then replace the old file by a cut one): flush and
    // sync here and check both before the rename.
    bool written = out.write(data) == data.size() && out.flush();
#ifdef Q_OS_UNIX
    if (written && ::fsync(out.handle()) != 0)
        written = false;
#endif
    if (!written) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return reason.isEmpty() ? QStringLiteral("yazılamadı") : reason;
    }
    if (!out.commit()) {
        *retryable = true;
        return out.errorString();
    }
    return {};
}

} // namespace

QString saveWhole(const QString &fileName, const QByteArray &data, bool ownerOnly, const SaveRetry &retry)
{
    const int attempts = qMax(1, retry.attempts);
    int waitMs = qMax(0, retry.firstWaitMs);
    for (int attempt = 1;; ++attempt) {
        bool retryable = false;
        const QString reason = saveOnce(fileName, data, ownerOnly, &retryable);
        if (reason.isEmpty()) {
            syncFolder(QFileInfo(fileName).absolutePath());
            return {};
        }
        if (!retryable || attempt >= attempts) {
            if (attempt == 1)
                return reason;
            return QStringLiteral("%1; %2 denemede de olmadı: dosya başka bir programda açık olabilir "
                                  "(virüs tarayıcı, eşitleme programı, programın ikinci bir kopyası) ya da "
                                  "klasöre yazma izni yok")
                .arg(reason)
                .arg(attempt);
        }
        QThread::msleep(ulong(waitMs));
        waitMs *= 2;
    }
}

} // namespace tarvel
