#pragma once
// The login dialog's "Bağlan" without the dialog: builds the target database
// name, opens the target and the source connection, opens the price-type list
// and writes the settings. Any failure throws db::Error with the failing
// step's own text and stops there: nothing is undone, and the settings file is
// only written once everything else has succeeded.

#include "app/appsettings.h"
#include "connect/session.h"

#include <QDate>

namespace tarvel {

class SecretStore;

// The statement that opens the price types on connect.
inline const QString priceTypeSql = QStringLiteral("SELECT * FROM STKFIYTIP ORDER BY STKFTFIYNO ");

class ConnectCommand {
public:
    ConnectCommand(Session &session, AppSettings &settings, IniFile &file, SecretStore &secrets);

    // Runs the connect with the boxes as typed. Returns a line for the log
    // when there is something to tell (passwords kept in the file); empty otherwise.
    QString run(const LoginBoxes &boxes, const QDate &today = QDate::currentDate());

    // The folder a relative "sqlite:DIR" server is resolved against: the
    // settings file's folder.
    QString baseDir() const;

private:
    Session &m_session;
    AppSettings &m_settings;
    IniFile &m_file;
    SecretStore &m_secrets;
};

} // namespace tarvel
