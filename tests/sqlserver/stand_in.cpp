#include "stand_in.h"

#include "db/odbc_string.h"
#include "demo/generator.h"
#include "odbc_driver.h"
#include "raw_db.h"
#include "settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace tarvel::test {

StandIn::StandIn()
    : m_port(qEnvironmentVariable("TARVEL_TDS_PORT")), m_dir(qEnvironmentVariable("TARVEL_TDS_DIR")),
      m_log(qEnvironmentVariable("TARVEL_TDS_LOG")), m_driver(odbcDriver(QStringLiteral("FreeTDS")))
{
    // The port and folder must both be set; a missing log path is not listed here.
    if (m_port.isEmpty() || m_dir.isEmpty())
        m_missing << QLatin1String(kTdsStandIn);
    if (m_driver.isEmpty())
        m_missing << missingOdbcDriver(QStringLiteral("FreeTDS"));
}

QString StandIn::settingsFile() const
{
    // The settings file lives in a temporary folder owned by this object, so it goes away with it.
    return QDir(m_settingsDir.path()).filePath(QStringLiteral("tarvel.INI"));
}

QString StandIn::databaseFile(const QString &name) const
{
    return QDir(m_dir).filePath(name + QStringLiteral(".sqlite"));
}

void StandIn::writeDemo()
{
    demo::Options o;
    o.dir = m_dir;
    o.etaDb = QLatin1String(EtaDatabase);
    o.logoDb = QLatin1String(LogoDatabase);
    o.settingsFile = settingsFile();
    o.force = true;
    demo::generate(o);

    // Runs after generate, so the server, passwords and driver land in the file generate just
    // wrote.
    IniFile ini(settingsFile());
    IniFile::Batch(ini)
        .writeText(QStringLiteral("MSSQL"), QStringLiteral("Sunucu"), server())
        .writeText(QStringLiteral("MSSQL"), QStringLiteral("Password"), QStringLiteral("Hedef.1"))
        .writeText(QStringLiteral("ETASQL"), QStringLiteral("Parola"), QStringLiteral("Eta.1"))
        .writeText(QStringLiteral("LOGO"), QStringLiteral("Sunucu"), server())
        .writeText(QStringLiteral("LOGO"), QStringLiteral("Parola"), QStringLiteral("Kaynak.1"))
        .writeText(QStringLiteral("ODBC"), QStringLiteral("Driver"), m_driver)
        .commit();
}

void StandIn::openSession(Session &session) const
{
    // One parameter set serves both connections; only the database changes between the target and
    // source opens.
    db::ConnectionParams p;
    p.server = server();
    p.driver = m_driver;
    p.user = QStringLiteral("sa");
    p.password = QStringLiteral("x");
    p.loginTimeoutSeconds = 10;
    p.database = QLatin1String(EtaDatabase);
    session.target.open(p);
    p.database = QLatin1String(LogoDatabase);
    session.source.open(p);
    session.targetFirm = QStringLiteral("DEMO");
    session.targetPeriod = QStringLiteral("2024");
    session.logo.firm = QStringLiteral("010");
    session.logo.period = QStringLiteral("04");
}

void StandIn::markLog()
{
    // A log that does not exist yet has size 0, so logEntries would then read it from the start.
    m_logMark = QFileInfo(m_log).size();
}

QList<QJsonObject> StandIn::logEntries(const QString &kind) const
{
    QList<QJsonObject> found;
    QFile f(m_log);
    // An unreadable log, or one shorter than the mark, yields an empty list.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(m_logMark))
        return found;
    while (!f.atEnd()) {
        // Each line is one JSON object. A line that fails to parse gives an empty object, which
        // only an empty kind accepts.
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        if (kind.isEmpty() || o.value(QLatin1String("kind")).toString() == kind)
            found << o;
    }
    return found;
}

QList<QVariantList> StandIn::query(const QString &file, const QString &sql)
{
    // Opens a fresh shared handle on each call, so reads see what the server has written by then.
    return RawDb(file, RawDb::Open::Shared).rows(sql);
}

QVariant StandIn::value(const QString &file, const QString &sql)
{
    const QList<QVariantList> rows = query(file, sql);
    // The first column of the first row, or an invalid QVariant when the query returns nothing.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

} // namespace tarvel::test
