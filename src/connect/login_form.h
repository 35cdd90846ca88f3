#pragma once
// The login dialog LoginForm1 ("Giriş"): the addresses of the target (ETA SQL)
// and source (LOGO) databases, "Bağlan" to open both connections (and announce
// it: the form set then shows the main window modally), "İptal" to end the
// application. Constructing it reads the settings file into its boxes.

#include "app/appsettings.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tarvel {
class SecretStore;
class Session;
} // namespace tarvel

namespace tarvel::connect {

class LoginForm : public QDialog {
    Q_OBJECT
public:
    // settings receives what the file holds (and, at "Bağlan", what the
    // connect changes); file and secrets are where it is read from and written to.
    LoginForm(Session &session, AppSettings &settings, IniFile &file, SecretStore &secrets,
              QWidget *parent = nullptr);

    // The boxes as typed.
    LoginBoxes boxes() const;

    QLineEdit *cxSunucu;
    QLineEdit *cxFirma;
    QLineEdit *cxDonem;
    QLineEdit *cxUser;
    QLineEdit *cxPass;
    QLineEdit *cxSunucu2;
    QLineEdit *cxFirma2;
    QLineEdit *cxDonem2;
    QLineEdit *cxDonem3;
    QLineEdit *cxUser2;
    QLineEdit *cxPass2;
    QPushButton *OkButton;     // "Bağlan"
    QPushButton *CancelButton; // "İptal"

public slots:
    // "Bağlan": connect, remember the boxes, announce connected(). Raises
    // db::Error (passwords masked) when the connect fails.
    void RzDialogButtons1ClickOk();
    // "İptal": closes the dialog, which ends the application.
    void RzDialogButtons1ClickCancel();

signals:
    // Both connections are open and the settings hold the saved toolbar values.
    void connected();

private:
    void showBoxes(const LoginBoxes &b);

    Session &m_session;
    AppSettings &m_settings;
    IniFile &m_file;
    SecretStore &m_secrets;
};

// The text with every non-empty secret replaced by "****".
QString maskSecrets(QString text, const QStringList &secrets);

} // namespace tarvel::connect
