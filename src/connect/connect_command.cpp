#include "connect_command.h"

#include "db/odbc_string.h"
#include "settings/secretstore.h"

#include <QFileInfo>
#include <algorithm>

namespace tarvel {

QString maskPasswords(QString text, QStringList passwords)
{
    // One or two characters stand in any message by chance and tell nothing;
    // masking them would only garble the text.
    passwords.removeIf([](const QString &p) { return p.size() < 3; });
    // Longest first, so that a password holding a shorter one is masked whole.
    std::sort(passwords.begin(), passwords.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &p : std::as_const(passwords))
        text.replace(p, QStringLiteral("****"));
    return text;
}

QString settingsNotSavedText(const QString &settingsError)
{
    return QStringLiteral("Bağlantılar açıldı, ancak ayarlar kaydedilemedi; girilen değerler bir sonraki açılışta "
                          "gelmeyecek. %1")
        .arg(settingsError);
}

ConnectCommand::ConnectCommand(Session &session, AppSettings &settings, IniFile &file, SecretStore &secrets)
    : m_session(session), m_settings(settings), m_file(file), m_secrets(secrets)
{
}

QString ConnectCommand::baseDir() const
{
    return QFileInfo(m_file.fileName()).absolutePath();
}

void ConnectCommand::openConnections(const LoginBoxes &boxes, const QString &database)
{
    // The values travel as separate fields; the backend quotes them, so a
    // ';' or '}' in a password cannot add options to the connection string.
    db::ConnectionParams target;
    target.server = boxes.cxSunucu;
    target.database = database;
    target.user = m_settings.TargetSqlUser;
    target.password = m_settings.TargetSqlPassword;
    target.driver = m_settings.odbcDriver;
    target.encrypt = m_settings.odbcEncrypt;
    target.trustServerCertificate = m_settings.odbcTrustServerCertificate;
    target.baseDir = baseDir();

    db::ConnectionParams source;
    source.server = boxes.cxSunucu2;
    source.database = boxes.cxFirma2;
    source.user = boxes.cxUser2;
    source.password = boxes.cxPass2;
    source.driver = m_settings.odbcDriver;
    source.encrypt = target.encrypt;
    source.trustServerCertificate = target.trustServerCertificate;
    source.baseDir = target.baseDir;

    // Without a driver in the settings the system's best one is taken, and
    // the log says when that is only the old one that comes with Windows.
    if (target.driver.trimmed().isEmpty() &&
        (!db::isSqliteServer(target.server) || !db::isSqliteServer(source.server))) {
        const db::OdbcDriverChoice choice = db::defaultOdbcDriverChoice();
        target.driver = source.driver = choice.driver;
        if (!choice.notice.isEmpty())
            m_session.appendLog(choice.notice);
    }

    try {
        m_session.target.open(target);
        m_session.source.open(source);
    } catch (const db::Error &e) {
        // A driver may quote connection values back in its message: no
        // password leaves here, whichever window or command shows the text.
        throw db::Error(maskPasswords(e.text(), {target.password, source.password, boxes.cxPass}));
    }
}

void ConnectCommand::setSessionNames(const LoginBoxes &boxes)
{
    // The commands that follow read these with the connections now open.
    m_session.targetFirm = boxes.cxFirma;
    m_session.targetPeriod = boxes.cxDonem;
    m_session.logo.firm = boxes.cxDonem2;
    m_session.logo.period = boxes.cxDonem3;
}

void ConnectCommand::open(const LoginBoxes &boxes)
{
    openConnections(boxes, targetDatabaseName(boxes.cxFirma, boxes.cxDonem));
    setSessionNames(boxes);
}

ConnectOutcome ConnectCommand::run(const LoginBoxes &boxes, const QDate &today)
{
    const QString database = targetDatabaseName(boxes.cxFirma, boxes.cxDonem);
    m_settings.TargetServer = boxes.cxSunucu;
    openConnections(boxes, database);

    m_session.qFiyatTip.setSql(priceTypeSql);
    m_session.qFiyatTip.open();

    setSessionNames(boxes);
    m_settings.boxes = boxes;
    ConnectOutcome outcome;
    try {
        outcome.notice = saveAfterConnect(m_file, m_settings, today, m_secrets).notice;
    } catch (const db::Error &e) {
        // Both connections work: the session goes on without the remembered values.
        outcome.settingsError = e.text();
    }
    return outcome;
}

} // namespace tarvel
