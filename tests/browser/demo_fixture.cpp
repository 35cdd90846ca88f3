/*
 * Builds a fresh pair of demo LOGO and ETA SQLite files in a temporary folder and lets tests read
 * and change them directly. The constructor runs the demo generator into that folder. The path
 * helpers derive each file name from the database name constants. openSession points a Session's
 * two connections at the same files. Every reader opens its own shared RawDb for each call, so
 * nothing it runs goes through the session's connections.
 */
#include "demo_fixture.h"

#include "demo/generator.h"
#include "raw_db.h"

#include <QDir>

namespace tarvel::test {

namespace {

QList<QVariantList> query(const QString &file, const QString &sql)
{
    // Opens a new shared RawDb for every statement, so nothing stays open between calls; callers
    // that only execute a statement drop the returned rows.
    return RawDb(file, RawDb::Open::Shared).rows(sql);
}

} // namespace

DemoFixture::DemoFixture(int invoices)
{
    demo::Options o;
    o.dir = m_dir.path();
    o.settingsFile = settingsFile();
    // A count of zero or less leaves the generator's own default in place.
    if (invoices > 0)
        o.invoices = invoices;
    demo::generate(o);
}

QString DemoFixture::settingsFile() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("tarvel.INI"));
}

QString DemoFixture::logoFile() const
{
    return QDir(m_dir.path()).filePath(QLatin1String(LogoDatabase) + QStringLiteral(".sqlite"));
}

QString DemoFixture::etaFile() const
{
    return QDir(m_dir.path()).filePath(QLatin1String(EtaDatabase) + QStringLiteral(".sqlite"));
}

void DemoFixture::openSession(Session &session) const
{
    db::ConnectionParams p;
    // The server names the folder behind a "sqlite:" prefix and the database name picks the file
    // in it, the same names that logoFile and etaFile build.
    p.server = QStringLiteral("sqlite:") + m_dir.path();
    p.database = QLatin1String(EtaDatabase);
    session.target.open(p);
    p.database = QLatin1String(LogoDatabase);
    session.source.open(p);
    session.targetFirm = QStringLiteral("DEMO");
    session.targetPeriod = QStringLiteral("2024");
    session.logo.firm = QLatin1String(Firm);
    session.logo.period = QLatin1String(Period);
}

QList<QVariantList> DemoFixture::logoRows(const QString &sql) const
{
    return query(logoFile(), sql);
}

QVariant DemoFixture::logoValue(const QString &sql) const
{
    const auto rows = query(logoFile(), sql);
    // An empty result, or a first row without columns, gives a null QVariant instead of failing.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

void DemoFixture::logoExec(const QString &sql) const
{
    query(logoFile(), sql);
}

QVariant DemoFixture::etaValue(const QString &sql) const
{
    const auto rows = query(etaFile(), sql);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

void DemoFixture::etaExec(const QString &sql) const
{
    query(etaFile(), sql);
}

QList<qint64> DemoFixture::invoiceRefs(const QString &seriesPrefix, int month, int sendcnt) const
{
    // The series is matched as a prefix by its length: prefix "B" gives substr(I.FICHENO,1,1)='B',
    // and an empty prefix matches every number. The month is read from characters 6 and 7 of
    // DATE_, so '2024-03-15' gives 3.
    const QString sql =
        QStringLiteral("SELECT I.LOGICALREF FROM LG_010_04_INVOICE I JOIN LG_010_CLCARD C ON I.CLIENTREF=C.LOGICALREF "
                       "WHERE I.SENDCNT=%1 AND substr(I.FICHENO,1,%2)='%3' AND CAST(substr(I.DATE_,6,2) AS INTEGER)=%4 "
                       "AND I.TRCODE IN (8,9) ORDER BY I.FICHENO")
            .arg(sendcnt)
            .arg(seriesPrefix.size())
            .arg(seriesPrefix)
            .arg(month);
    QList<qint64> refs;
    // Each row holds the single LOGICALREF column, read as a 64-bit reference.
    for (const QVariantList &r : query(logoFile(), sql))
        refs << r.first().toLongLong();
    return refs;
}

} // namespace tarvel::test
