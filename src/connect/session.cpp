#include "connect/session.h"

namespace tarvel {

namespace {

bool digitsOnly(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Letters, digits and '_' only: the name is written into statement texts
// (ETA_x_y.dbo.TABLE), so nothing that could end or extend an identifier.
bool databaseNamePart(const QString &s)
{
    for (const QChar c : s)
        if (!(c.isLetter() || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    return true;
}

void checkLogo(const LogoNames &n, bool withPeriod)
{
    if (!digitsOnly(n.firm))
        throw db::Error(QStringLiteral("LOGO firma numarası yalnız rakamlardan oluşmalı: '%1'").arg(n.firm));
    if (withPeriod && !digitsOnly(n.period))
        throw db::Error(QStringLiteral("LOGO dönem numarası yalnız rakamlardan oluşmalı: '%1'").arg(n.period));
}

} // namespace

QString LogoNames::periodTable(const QString &table) const
{
    checkLogo(*this, true);
    return QStringLiteral("LG_") + firm + u'_' + period + u'_' + table;
}

QString LogoNames::firmTable(const QString &table) const
{
    checkLogo(*this, false);
    return QStringLiteral("LG_") + firm + u'_' + table;
}

QString targetDatabaseName(const QString &firm, const QString &period)
{
    // Empty parts pass: "ETA__" names no database and the server says so.
    if (!databaseNamePart(firm))
        throw db::Error(QStringLiteral("ETA firma kodu yalnız harf, rakam ve alt çizgiden oluşmalı: '%1'").arg(firm));
    if (!databaseNamePart(period))
        throw db::Error(QStringLiteral("ETA dönem kodu yalnız harf, rakam ve alt çizgiden oluşmalı: '%1'").arg(period));
    return QStringLiteral("ETA_") + firm + u'_' + period;
}

Session::Session(QObject *parent) : QObject(parent)
{
    for (db::Dataset *ds : {&qCarKart, &qMuhGrup, &qETASTK, &qStokSet1, &qFiyatTip})
        ds->setConnection(&target);
    qBXSTOK.setConnection(&source);
}

} // namespace tarvel
