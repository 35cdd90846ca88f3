#pragma once
// Replacing a file as a whole: the settings file, report designs, prepared
// reports and exports all go through here so that a failed write (a full
// disk, a missing right) never leaves a cut file in place of a good one.

#include <QByteArray>
#include <QString>

namespace tarvel {

// How long a replacement is retried when the temporary file cannot be
// created or renamed over the old one: on Windows another process that holds
// the file open (a virus scanner, the indexer, a sync client, a second
// instance) makes the rename fail for a moment. The waits double from
// firstWaitMs; attempts counts the first try.
struct SaveRetry {
    int attempts = 5;
    int firstWaitMs = 100;
};

// Writes data to a temporary file beside fileName, flushes and syncs it to
// the disk and renames it over fileName (then syncs the folder). With
// ownerOnly the new file is readable by its owner alone before any byte is
// written. Returns an empty text on success, else the reason (after the last
// attempt, saying how often it was tried and what can hold a file); the old
// file is then as it was and no temporary file stays behind. A failed write
// of the data itself (a full disk) is not retried.
QString saveWhole(const QString &fileName, const QByteArray &data, bool ownerOnly = false, const SaveRetry &retry = {});

} // namespace tarvel
