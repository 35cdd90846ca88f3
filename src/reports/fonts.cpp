#include "reports/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

namespace tarvel::reports {

QString defaultFontFamily()
{
    return QStringLiteral("DejaVu Sans");
}

bool registerReportFonts()
{
    static int state = 0; // 0 not yet, 1 registered, -1 a face failed
    if (state != 0)
        return state > 0;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    state = 1;
    for (const char *face :
         {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}) {
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/tarvel/fonts/") + QLatin1String(face)) < 0)
            state = -1;
    }
    return state > 0;
}

QString fontFamilyInUse(const QString &family)
{
    registerReportFonts();
    static QHash<QString, QString> known;
    const auto hit = known.constFind(family);
    if (hit != known.constEnd())
        return *hit;
    // Only a family that is really there counts: Qt would otherwise pick a
    // look-alike of its own, which differs from machine to machine.
    const QString used = QFontDatabase::families().contains(family, Qt::CaseInsensitive) ? family : defaultFontFamily();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        known.insert(family, used);
    return used;
}

} // namespace tarvel::reports
