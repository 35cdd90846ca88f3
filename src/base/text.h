#pragma once
// Text rules of a Turkish installation: the case mapping where i goes with İ
// and ı with I, and the trimming the system applies to codes and names.

#include <QString>

namespace tarvel {

QString turkishUpper(const QString &s); // i -> İ, ı -> I
QString turkishLower(const QString &s); // I -> ı, İ -> i
// Case folding for searches: "İSTANBUL", "istanbul" and "Istanbul" differ as
// Turkish requires (I folds to ı, İ to i).
QString turkishFold(const QString &s);

// Trimming as the system does it: every character below code 33 removed at
// both ends (blanks, tabs, line breaks and other control characters).
QString trimControls(const QString &s);

} // namespace tarvel
