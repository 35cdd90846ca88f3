#pragma once
// Values longer than one piece of an ODBC read (SQLGetData returns a long
// value in pieces of the caller's buffer, 8 KB in the backend): each written
// so that a piece lost, repeated or out of order shows.

#include <QString>
#include <QVariant>

namespace tarvel::db {
class Backend;
}

namespace tarvel::test {

// A Turkish text of exactly `length` characters: numbered words of dotted
// and dotless letters ("0:ığüşöçİĞÜŞÖÇ 1:ığüşöçİĞÜŞÖÇ ...").
QString longTurkishText(int length);

// `length` bytes running through every value, NUL included, with the
// position's high byte mixed in so that no 256-byte stretch repeats.
QByteArray longBlob(int length);

// The QTest rows of a long-value test, one column "value": texts and blobs
// just under, at and well past one piece (a 9,000-character text, a blob of
// 20,000 bytes).
void addLongValueRows();

// Writes `value` as the only row of the table longs (id, t, b): a text
// through the backend, a blob straight into `file` (the program binds no
// binary values); then reads it back through the backend. Empty when the
// file and the backend both have it whole; else what differs.
QString longValueProblem(db::Backend &backend, const QString &file, const QVariant &value);

} // namespace tarvel::test
