#pragma once
// The values the settings file remembers: what the operator last typed into
// the login dialog and the main window's toolbar, and the target database's
// SQL Server login that no window shows. Read once at start-up, written after
// every connect and after every load of the invoice list.

#include "inifile.h"

#include <QDate>
#include <QString>

namespace tarvel {

class SecretStore;

// The texts of the login dialog's boxes.
struct LoginBoxes {
    QString cxSunucu = QStringLiteral("localhost");      // target server
    QString cxUser = QStringLiteral("ETA");              // ETA SQL user, remembered only
    QString cxPass;                                      // ETA SQL password, remembered only
    QString cxFirma;                                     // target firm code
    QString cxDonem;                                     // target period
    QString cxSunucu2 = QStringLiteral(".\\SQLEXPRESS"); // source server
    QString cxUser2 = QStringLiteral("sa");              // source login
    QString cxPass2;                                     // source password
    QString cxFirma2;                                    // LOGO database name
    QString cxDonem2;                                    // LOGO firm number
    QString cxDonem3;                                    // LOGO period number
};

// Default-constructed, it holds what a start without a settings file shows.
struct AppSettings {
    QString TargetSqlUser = QStringLiteral("sa");
    QString TargetSqlPassword;
    QString TargetSqlFirm = QStringLiteral("VRN_KARGO"); // written back unchanged
    QString TargetServer;                                // cxSunucu at "Bağlan"
    QString SavedSeries = QStringLiteral("B");
    QString SavedOperator = QStringLiteral("SMMM.");
    QString SavedMonth = QStringLiteral(" 1-Ocak");
    LoginBoxes boxes;
    // [ODBC] Driver: the ODBC driver for both connections; empty means the
    // platform default. Only read; the file keeps whatever stands there.
    QString odbcDriver;
    // [ODBC] Encrypt (yes, no, strict) and TrustServerCertificate (yes, no)
    // for both connections; empty leaves the driver's default. Only read.
    QString odbcEncrypt;
    QString odbcTrustServerCertificate;
};

// The credit text written to [Login] Geliştirici after every connect.
QString creditText();

// The key under which a password of the settings file is kept in the secret
// store: "<absolute settings file path>|<section>/<key>".
QString secretKey(const IniFile &file, const QString &section, const QString &key);

// Reads every value with one reading of the file. A password key with an
// empty value is looked up in the secret store; a password typed into the
// file by hand is used as it stands.
AppSettings loadSettings(const IniFile &file, SecretStore &secrets);

struct SaveOutcome {
    // A password could not go to the secret store and stays in the file,
    // which is now readable by its owner only.
    bool secretsInFile = false;
    // A line for the log the first time this happens in the process; empty otherwise.
    QString notice;
};

// The writes after a connect, in their order, stored with one replacement of
// the file. Passwords go to the secret store when it takes them (the file key
// is then written empty), else into the file. Throws Error naming the file.
SaveOutcome saveAfterConnect(IniFile &file, const AppSettings &values, const QDate &today, SecretStore &secrets);

// The writes after the invoice list was loaded: [LOGO] Seri, [ETA] SMMM, [ETA] AY.
void saveAfterListLoad(IniFile &file, const QString &series, const QString &operatorName, const QString &month);

} // namespace tarvel
