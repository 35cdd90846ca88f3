/*
 * Stops a test process at once when the machine lacks something it needs, printing what is absent,
 * and builds the lists of absent programs and fonts that are passed to it.
 */
#include "prerequisites.h"

#include <QFontDatabase>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace tarvel::test {

void requirePrerequisites(const QStringList &missing)
{
    if (missing.isEmpty())
        return;
    // CI counts as set only when it has a non-empty value.
    const bool ci = !qEnvironmentVariableIsEmpty("CI");
    const QByteArray list = missing.join(QStringLiteral("; ")).toLocal8Bit();
    if (ci)
        std::fprintf(stderr, "FAIL: missing under CI, where everything is installed: %s\n", list.constData());
    else
        std::fprintf(stderr, "SKIP: missing: %s\n", list.constData());
    std::fflush(stdout);
    std::fflush(stderr);
    // Exits without returning to the test framework, so no test function runs and the exit code
    // alone tells ctest the outcome.
    std::exit(ci ? 1 : kSkipExitCode);
}

QStringList missingPrograms(const QList<QPair<QString, QString>> &programPackages)
{
    QStringList missing;
    for (const auto &[program, package] : programPackages)
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << QStringLiteral("%1 (package %2)").arg(program, package);
    return missing;
}

QStringList missingFonts()
{
    // Both families must be present; either one absent reports the package.
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")) &&
        QFontDatabase::hasFamily(QStringLiteral("DejaVu Serif")))
        return {};
    return {QStringLiteral("the DejaVu fonts (package fonts-dejavu-core)")};
}

} // namespace tarvel::test
