#pragma once
// The TDS stand-in as the SQL Server tests see it (started by
// scripts/with-tds-stand-in.sh, which exports TARVEL_TDS_PORT, TARVEL_TDS_DIR
// and TARVEL_TDS_LOG): the demo databases written into its folder, a
// settings file whose servers point at it through FreeTDS, the requests it
// logged, and plain readers of its database files that bypass the program.

#include "connect/session.h"
#include "prerequisites.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QVariant>

namespace tarvel::test {

class StandIn {
public:
    static constexpr const char *EtaDatabase = "ETA_DEMO_2024";
    static constexpr const char *LogoDatabase = "LOGO";

    StandIn();

    // What the tests miss here (the stand-in, FreeTDS), for
    // requirePrerequisites; empty when they can run.
    const QStringList &missing() const { return m_missing; }

    QString server() const { return QStringLiteral("127.0.0.1,") + m_port; } // as typed into "Sunucu"
    const QString &driver() const { return m_driver; }                       // as in [ODBC] Driver

    // Writes the demo databases into the stand-in's folder (replacing those of
    // an earlier test) and a settings file that points both servers at the
    // stand-in, with [ODBC] Driver and a password for each login.
    void writeDemo();
    QString settingsFile() const;
    QString databaseFile(const QString &name) const;

    // Both connections open on the demo databases, as a connect leaves them.
    void openSession(Session &session) const;

    // The log from now on: logEntries() returns what came after the last mark.
    void markLog();
    QList<QJsonObject> logEntries(const QString &kind = {}) const;

    static QList<QVariantList> query(const QString &file, const QString &sql);
    static QVariant value(const QString &file, const QString &sql);

private:
    QStringList m_missing;
    QString m_port;
    QString m_dir;
    QString m_log;
    QString m_driver;
    qint64 m_logMark = 0;
    QTemporaryDir m_settingsDir;
};

} // namespace tarvel::test
