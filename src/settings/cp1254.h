#pragma once
// Windows-1254 (Turkish) <-> Unicode. Every text the system keeps in files is
// single-byte 1254; this is our own table so the result does not depend on
// which codecs the platform happens to ship.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tarvel {

// Unicode code point of each of the 256 byte values. The five bytes that 1254
// leaves undefined map to the C1 control with the same number, so every byte
// survives a decode/encode round trip.
char16_t cp1254ToUnicode(unsigned char byte);

QString fromCp1254(QByteArrayView bytes);
// A character that has no 1254 byte becomes '?' (one per code point).
QByteArray toCp1254(const QString &text);

} // namespace tarvel
