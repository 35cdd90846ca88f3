#pragma once
// What a test needs from the machine beyond the build: a driver, a program, a
// running stand-in. A test whose prerequisite is missing ends at once and is
// reported by ctest as skipped (the entry's SKIP_RETURN_CODE, see
// tarvel_skippable_tests in tests/support/CMakeLists.txt), never as passed.
// Under CI (the environment variable CI set) the machine is expected to have
// everything, so a missing prerequisite fails the test instead, naming it.

#include <QStringList>

namespace tarvel::test {

// The exit code ctest reads as "skipped".
inline constexpr int kSkipExitCode = 77;

// The SQL Server look-alike the tests of the SQL Server path talk to.
inline constexpr const char *kTdsStandIn = "the TDS stand-in (../shared/tds-stand-in beside the project, with python3; "
                                           "started by scripts/with-tds-stand-in.sh)";

// Each entry of `missing` names one missing thing and how to get it, e.g.
// "pdftotext (package poppler-utils)". Returns when the list is empty; else
// prints the list and exits: kSkipExitCode, or 1 under CI.
void requirePrerequisites(const QStringList &missing);

// "name (package p)" for each program not on PATH.
QStringList missingPrograms(const QList<QPair<QString, QString>> &programPackages);

// The DejaVu fonts that texts are laid out with (package fonts-dejavu-core),
// when they are not installed. Needs the test's QGuiApplication.
QStringList missingFonts();

} // namespace tarvel::test
