#pragma once
// The login dialog's "Bağlan" without the dialog: builds the target database
// name, opens the target and the source connection, opens the price-type list
// and writes the settings. A failure to connect throws db::Error with the
// failing step's own text and stops there: nothing is undone, and the
// settings file is only written once everything else has succeeded.
//
// A settings file that cannot be written once both connections are open (a
// read-only program folder, a file held by another program past the retries)
// does not undo the connect: the connections stay open for the work at hand,
// and the outcome says why the typed values were not remembered, for the
// operator and the log.

#include "connect/session.h"
#include "settings/appsettings.h"

#include <QDate>

namespace tarvel {

class SecretStore;

// The statement that opens the price types on connect.
inline const QString priceTypeSql = QStringLiteral("SELECT * FROM STKFIYTIP ORDER BY STKFTFIYNO ");

// The text with every password of three or more characters replaced by "****".
QString maskPasswords(QString text, QStringList passwords);

struct ConnectOutcome {
    // A line for the log when there is something to tell (passwords kept in
    // the file); empty otherwise.
    QString notice;
    // Why the settings file was not written (its name and the reason); empty
    // when it was.
    QString settingsError;
};

// What the operator is told when the settings were not written after a
// connect: the connections are open, the values typed are not remembered.
QString settingsNotSavedText(const QString &settingsError);

class ConnectCommand {
public:
    ConnectCommand(Session &session, AppSettings &settings, IniFile &file, SecretStore &secrets);

    // Runs the connect with the boxes as typed.
    ConnectOutcome run(const LoginBoxes &boxes, const QDate &today = QDate::currentDate());

    // The connections alone, for commands without windows: opens the target
    // and the source as run() does and sets the session's firm and period
    // values, without the price-type list and without writing the settings.
    void open(const LoginBoxes &boxes);

    // The folder a relative "sqlite:DIR" server is resolved against: the
    // settings file's folder.
    QString baseDir() const;

private:
    void openConnections(const LoginBoxes &boxes, const QString &database);
    void setSessionNames(const LoginBoxes &boxes);

    Session &m_session;
    AppSettings &m_settings;
    IniFile &m_file;
    SecretStore &m_secrets;
};

} // namespace tarvel
