#include "connect_command.h"

#include "app/secretstore.h"

#include <QFileInfo>

namespace tarvel {

ConnectCommand::ConnectCommand(Session &session, AppSettings &settings, IniFile &file, SecretStore &secrets)
    : m_session(session), m_settings(settings), m_file(file), m_secrets(secrets)
{
}

QString ConnectCommand::baseDir() const
{
    return QFileInfo(m_file.fileName()).absolutePath();
}

QString ConnectCommand::run(const LoginBoxes &boxes, const QDate &today)
{
    const QString database = targetDatabaseName(boxes.cxFirma, boxes.cxDonem);
    m_settings.TargetServer = boxes.cxSunucu;

    // The values travel as separate fields; the backend quotes them, so a
    // ';' or '}' in a password cannot add options to the connection string.
    db::ConnectionParams target;
    target.server = m_settings.TargetServer;
    target.database = database;
    target.user = m_settings.TargetSqlUser;
    target.password = m_settings.TargetSqlPassword;
    target.driver = m_settings.odbcDriver;
    target.baseDir = baseDir();

    db::ConnectionParams source;
    source.server = boxes.cxSunucu2;
    source.database = boxes.cxFirma2;
    source.user = boxes.cxUser2;
    source.password = boxes.cxPass2;
    source.driver = m_settings.odbcDriver;
    source.baseDir = target.baseDir;

    m_session.target.open(target);
    m_session.source.open(source);

    m_session.qFiyatTip.setSql(priceTypeSql);
    m_session.qFiyatTip.open();

    // The commands that follow read these with the connections now open.
    m_session.targetFirm = boxes.cxFirma;
    m_session.targetPeriod = boxes.cxDonem;
    m_session.logo.firm = boxes.cxDonem2;
    m_session.logo.period = boxes.cxDonem3;

    m_settings.boxes = boxes;
    return saveAfterConnect(m_file, m_settings, today, m_secrets).notice;
}

} // namespace tarvel
