/*
 * The login dialog: eleven boxes for the target and the source database, filled at construction
 * from the settings file. "Bağlan" hands the typed values to ConnectCommand::run and waits under a
 * busy cursor. It logs the save notice and warns when the settings could not be written, then
 * emits connected(). Any exception from the connect leaves the click handler as a db::Error whose
 * text has the passwords masked. The dialog and the command share one AppSettings, so what run()
 * changes is what the form holds afterwards.
 */
#include "login_form.h"

#include "connect/connect_command.h"
#include "connect/session.h"
#include "settings/secretstore.h"
#include "widgets/guard.h"
#include "widgets/prompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace tarvel::connect {

QString maskSecrets(QString text, const QStringList &secrets)
{
    // Longest first, so that a password containing a shorter one is masked whole.
    QStringList sorted = secrets;
    sorted.removeAll(QString());
    // Example: with "abc" and "abcdef" among the secrets, "x abcdef" becomes "x ****"; the other
    // order would leave "x ****def".
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &s : std::as_const(sorted))
        text.replace(s, QStringLiteral("****"));
    return text;
}

LoginForm::LoginForm(Session &session, AppSettings &settings, IniFile &file, SecretStore &secrets,
                     ui::Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_session(session), m_settings(settings), m_file(file), m_secrets(secrets), m_prompter(prompter)
{
    setObjectName(QStringLiteral("LoginForm1"));
    setWindowTitle(QStringLiteral("Giriş"));

    // Each box is a child of the dialog with its member's name as object name and at least 150
    // pixels wide.
    auto box = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMinimumWidth(150);
        return e;
    };
    cxSunucu = box(QStringLiteral("cxSunucu"));
    cxFirma = box(QStringLiteral("cxFirma"));
    cxDonem = box(QStringLiteral("cxDonem"));
    cxUser = box(QStringLiteral("cxUser"));
    cxPass = box(QStringLiteral("cxPass"));
    cxSunucu2 = box(QStringLiteral("cxSunucu2"));
    cxFirma2 = box(QStringLiteral("cxFirma2"));
    cxDonem2 = box(QStringLiteral("cxDonem2"));
    cxDonem3 = box(QStringLiteral("cxDonem3"));
    cxUser2 = box(QStringLiteral("cxUser2"));
    cxPass2 = box(QStringLiteral("cxPass2"));
    cxPass->setEchoMode(QLineEdit::Password);
    cxPass2->setEchoMode(QLineEdit::Password);
    // The two LOGO period boxes share one grid cell, so each gets half the width.
    cxDonem2->setMinimumWidth(70);
    cxDonem3->setMinimumWidth(70);

    auto *grid = new QGridLayout;
    auto heading = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    // Column 0 holds the row captions, column 1 the target (ETASQL) boxes, column 2 the source
    // (LOGO) boxes; row 0 is the headings, rows 1 to 5 follow the captions.
    grid->addWidget(heading(QStringLiteral("ETASQL")), 0, 1);
    grid->addWidget(heading(QStringLiteral("LOGO")), 0, 2);
    const QStringList rows{QStringLiteral("Sunucu"), QStringLiteral("Firma"), QStringLiteral("Dönem"),
                           QStringLiteral("Kullanıcı"), QStringLiteral("Parola")};
    for (int i = 0; i < rows.size(); ++i)
        grid->addWidget(new QLabel(rows.at(i), this), i + 1, 0);
    // In the LOGO column the "Dönem" row holds two numbers: cxDonem2 becomes the session's LOGO
    // firm and cxDonem3 its LOGO period; cxFirma2 is the source database name.
    auto *periods = new QHBoxLayout;
    periods->setContentsMargins(0, 0, 0, 0);
    periods->addWidget(cxDonem2);
    periods->addWidget(cxDonem3);
    grid->addWidget(cxSunucu, 1, 1);
    grid->addWidget(cxSunucu2, 1, 2);
    grid->addWidget(cxFirma, 2, 1);
    grid->addWidget(cxFirma2, 2, 2);
    grid->addWidget(cxDonem, 3, 1);
    grid->addLayout(periods, 3, 2);
    grid->addWidget(cxUser, 4, 1);
    grid->addWidget(cxUser2, 4, 2);
    grid->addWidget(cxPass, 5, 1);
    grid->addWidget(cxPass2, 5, 2);

    OkButton = new QPushButton(QStringLiteral("Bağlan"), this);
    OkButton->setObjectName(QStringLiteral("RzDialogButtons1Ok"));
    CancelButton = new QPushButton(QStringLiteral("İptal"), this);
    CancelButton->setObjectName(QStringLiteral("RzDialogButtons1Cancel"));
    // Enter in a box must not connect: neither button is a default button.
    for (QPushButton *b : {OkButton, CancelButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // fixed dialog border

    // Only the connect handler can throw, so only it goes through ui::guardedSlot with the
    // prompter; Cancel is connected directly.
    connect(OkButton, &QPushButton::clicked, this,
            ui::guardedSlot(m_prompter, this, [this] { RzDialogButtons1ClickOk(); }));
    connect(CancelButton, &QPushButton::clicked, this, &LoginForm::RzDialogButtons1ClickCancel);

    // The shared settings are loaded before the boxes are filled; run() later writes TargetServer
    // and the boxes back into this same object.
    m_settings = loadSettings(m_file, m_secrets);
    showBoxes(m_settings.boxes);
}

void LoginForm::showBoxes(const LoginBoxes &b)
{
    cxSunucu->setText(b.cxSunucu);
    cxFirma->setText(b.cxFirma);
    cxDonem->setText(b.cxDonem);
    cxUser->setText(b.cxUser);
    cxPass->setText(b.cxPass);
    cxSunucu2->setText(b.cxSunucu2);
    cxFirma2->setText(b.cxFirma2);
    cxDonem2->setText(b.cxDonem2);
    cxDonem3->setText(b.cxDonem3);
    cxUser2->setText(b.cxUser2);
    cxPass2->setText(b.cxPass2);
}

LoginBoxes LoginForm::boxes() const
{
    LoginBoxes b;
    b.cxSunucu = cxSunucu->text();
    b.cxFirma = cxFirma->text();
    b.cxDonem = cxDonem->text();
    b.cxUser = cxUser->text();
    b.cxPass = cxPass->text();
    b.cxSunucu2 = cxSunucu2->text();
    b.cxFirma2 = cxFirma2->text();
    b.cxDonem2 = cxDonem2->text();
    b.cxDonem3 = cxDonem3->text();
    b.cxUser2 = cxUser2->text();
    b.cxPass2 = cxPass2->text();
    return b;
}

void LoginForm::RzDialogButtons1ClickOk()
{
    // The boxes are read once, so the passwords masked below are exactly the ones that were tried.
    const LoginBoxes b = boxes();
    ConnectOutcome outcome;
    {
        // The busy cursor lives only in this block: it is gone before the information box or
        // connected(), and also when the error is rethrown.
        const ui::BusyCursor busy(m_prompter);
        // Every exception is caught, not only those from opening the connections: a failure in the
        // price-type list or in building the database name is masked too. Unlike maskPasswords,
        // masking here also covers non-empty passwords shorter than three characters.
        try {
            outcome = ConnectCommand(m_session, m_settings, m_file, m_secrets).run(b);
        } catch (...) {
            // A driver may quote its connection values back; no password
            // reaches the error box.
            const QStringList secrets{b.cxPass, b.cxPass2, m_settings.TargetSqlPassword};
            throw db::Error(maskSecrets(ui::errorText(std::current_exception()), secrets));
        }
    }
    if (!outcome.notice.isEmpty())
        m_session.appendLog(outcome.notice);
    // A failed save does not undo the connect: the text goes to the log and to an information box,
    // and connected() still follows.
    if (!outcome.settingsError.isEmpty()) {
        // The connections are open and the work can go on; the operator
        // learns that the typed values will not be there at the next start.
        const QString text = settingsNotSavedText(outcome.settingsError);
        m_session.appendLog(text);
        m_prompter.information(this, text, QStringLiteral("Ayarlar kaydedilemedi"));
    }
    // Reached only when run() did not throw, so both connections are open here.
    emit connected();
}

void LoginForm::RzDialogButtons1ClickCancel()
{
    reject();
}

} // namespace tarvel::connect
