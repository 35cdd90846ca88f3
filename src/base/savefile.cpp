#include "savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

} // namespace

QString saveWhole(const QString &fileName, const QByteArray &data, bool ownerOnly)
{
    QSaveFile out(fileName);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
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
    if (!out.commit())
        return out.errorString();
    syncFolder(QFileInfo(fileName).absolutePath());
    return {};
}

} // namespace tarvel
