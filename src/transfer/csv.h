#pragma once
// Semicolon-separated text for Excel: the separator a Turkish Excel expects
// when it opens a .csv file by double-click (the comma is its decimal mark),
// UTF-8 with a byte-order mark so that it reads the Turkish letters, fields
// quoted when they hold the separator, a quote or a line break.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarvel::transfer::csv {

inline constexpr char Separator = ';';

// The byte-order mark that starts every file.
QByteArray bom();

// One field as it stands in a record: quoted ("" for ") when it holds ; , "
// a line break or starts or ends with a blank.
QString field(const QString &text);

// A whole record: the fields joined by the separator, ended by CR LF.
QString record(const QStringList &fields);

// Numbers with the decimal comma, as a Turkish Excel reads them; no grouping,
// no exponent, at most six decimals, trailing zeros dropped.
QString number(double v);
QString date(const QDate &d);          // dd.MM.yyyy
QString dateTime(const QDateTime &dt); // dd.MM.yyyy HH:mm:ss

} // namespace tarvel::transfer::csv
