#pragma once
// Replacing a file as a whole: the settings file, report designs, prepared
// reports and exports all go through here so that a failed write (a full
// disk, a missing right) never leaves a cut file in place of a good one.

#include <QByteArray>
#include <QString>

namespace tarvel {

// Writes data to a temporary file beside fileName, flushes and syncs it to
// the disk and renames it over fileName (then syncs the folder). With
// ownerOnly the new file is readable by its owner alone before any byte is
// written. Returns an empty text on success, else the reason; the old file is
// then as it was and no temporary file stays behind.
QString saveWhole(const QString &fileName, const QByteArray &data, bool ownerOnly = false);

} // namespace tarvel
