#pragma once
// Design files (".frf"): our own JSON format, described in
// docs/report-design-format.md. A file that is not ours, is damaged or was
// written by a newer version is refused with a clear message.

#include "reports/model.h"

#include <QByteArray>
#include <QString>

namespace tarvel::reports {

constexpr int kDesignFormatVersion = 1;

QByteArray saveDesignToBytes(const Report &report);
// Throws db::Error; `fileName` only names the source in the message.
Report loadDesignFromBytes(const QByteArray &bytes, const QString &fileName = {});

void saveDesignFile(const Report &report, const QString &fileName); // throws db::Error
Report loadDesignFile(const QString &fileName);                     // throws db::Error

} // namespace tarvel::reports
