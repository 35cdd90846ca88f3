#include "appsettings.h"

#include "secretstore.h"

#include <QFileInfo>

namespace tarvel {

namespace {

const QString kMssql = QStringLiteral("MSSQL");
const QString kEtaSql = QStringLiteral("ETASQL");
const QString kLogo = QStringLiteral("LOGO");
const QString kEta = QStringLiteral("ETA");
const QString kLogin = QStringLiteral("Login");
const QString kOdbc = QStringLiteral("ODBC");

} // namespace

QString creditText()
{
    return QStringLiteral("Tarvel geliştirme ekibi");
}

QString secretKey(const IniFile &file, const QString &section, const QString &key)
{
    return credentialPath(QFileInfo(file.fileName()).absoluteFilePath()) + u'|' + section + u'/' + key;
}

AppSettings loadSettings(const IniFile &file, SecretStore &secrets)
{
    AppSettings s;
    LoginBoxes &b = s.boxes;
    // Where each value goes, in reading order; all found in one pass.
    struct Target {
        IniFile::Query query;
        QString *value;
        bool secret = false;
    };
    const QList<Target> targets = {
        {{kMssql, QStringLiteral("Sunucu"), b.cxSunucu}, &b.cxSunucu},
        {{kMssql, QStringLiteral("User"), s.TargetSqlUser}, &s.TargetSqlUser},
        {{kMssql, QStringLiteral("Password"), s.TargetSqlPassword}, &s.TargetSqlPassword, true},
        {{kMssql, QStringLiteral("Firma"), s.TargetSqlFirm}, &s.TargetSqlFirm},
        {{kEtaSql, QStringLiteral("Kullanici"), b.cxUser}, &b.cxUser},
        {{kEtaSql, QStringLiteral("Parola"), b.cxPass}, &b.cxPass, true},
        {{kEtaSql, QStringLiteral("Firma"), b.cxFirma}, &b.cxFirma},
        {{kEtaSql, QStringLiteral("Donem"), b.cxDonem}, &b.cxDonem},
        {{kLogo, QStringLiteral("Sunucu"), b.cxSunucu2}, &b.cxSunucu2},
        {{kLogo, QStringLiteral("Kullanici"), b.cxUser2}, &b.cxUser2},
        {{kLogo, QStringLiteral("Parola"), b.cxPass2}, &b.cxPass2, true},
        {{kLogo, QStringLiteral("Firma"), b.cxFirma2}, &b.cxFirma2},
        {{kLogo, QStringLiteral("Donem"), b.cxDonem2}, &b.cxDonem2},
        {{kLogo, QStringLiteral("DonemYil"), b.cxDonem3}, &b.cxDonem3},
        {{kLogo, QStringLiteral("Seri"), s.SavedSeries}, &s.SavedSeries},
        {{kEta, QStringLiteral("SMMM"), s.SavedOperator}, &s.SavedOperator},
        {{kEta, QStringLiteral("AY"), s.SavedMonth}, &s.SavedMonth},
        {{kOdbc, QStringLiteral("Driver"), s.odbcDriver}, &s.odbcDriver},
        {{kOdbc, QStringLiteral("Encrypt"), s.odbcEncrypt}, &s.odbcEncrypt},
        {{kOdbc, QStringLiteral("TrustServerCertificate"), s.odbcTrustServerCertificate},
         &s.odbcTrustServerCertificate},
    };
    QList<IniFile::Query> queries;
    for (const Target &t : targets)
        queries.append(t.query);
    const QStringList values = file.read().readTexts(queries);

    for (qsizetype i = 0; i < targets.size(); ++i) {
        const Target &t = targets.at(i);
        *t.value = values.at(i);
        // A password key left empty in the file is kept in the store; one
        // typed into the file by hand is used as it stands.
        if (t.secret && t.value->isEmpty() && secrets.available())
            *t.value = secrets.read(secretKey(file, t.query.section, t.query.key));
    }
    return s;
}

SaveOutcome saveAfterConnect(IniFile &file, const AppSettings &values, const QDate &today, SecretStore &secrets)
{
    SaveOutcome outcome;
    // A password goes to the store when the store takes it; the file then
    // keeps the key with an empty value. An empty password is stored too, so
    // that an old one cannot come back from the store at the next start.
    auto secret = [&](const QString &section, const QString &key, const QString &value) {
        if (secrets.available() && secrets.write(secretKey(file, section, key), value))
            return QString();
        if (!value.isEmpty())
            outcome.secretsInFile = true;
        return value;
    };
    const LoginBoxes &b = values.boxes;
    const QString mssqlPassword = secret(kMssql, QStringLiteral("Password"), values.TargetSqlPassword);
    const QString etaPassword = secret(kEtaSql, QStringLiteral("Parola"), b.cxPass);
    const QString logoPassword = secret(kLogo, QStringLiteral("Parola"), b.cxPass2);

    IniFile::Batch batch(file);
    batch.writeText(kLogin, QStringLiteral("Geliştirici"), creditText());

    batch.writeText(kMssql, QStringLiteral("Sunucu"), values.TargetServer);
    batch.writeText(kMssql, QStringLiteral("User"), values.TargetSqlUser);
    batch.writeText(kMssql, QStringLiteral("Password"), mssqlPassword);
    batch.writeText(kMssql, QStringLiteral("Firma"), values.TargetSqlFirm);

    batch.writeText(kEtaSql, QStringLiteral("Kullanici"), b.cxUser);
    batch.writeText(kEtaSql, QStringLiteral("Parola"), etaPassword);
    batch.writeText(kEtaSql, QStringLiteral("Firma"), b.cxFirma);
    batch.writeText(kEtaSql, QStringLiteral("Donem"), b.cxDonem);

    batch.writeText(kLogo, QStringLiteral("Sunucu"), b.cxSunucu2);
    batch.writeText(kLogo, QStringLiteral("Kullanici"), b.cxUser2);
    batch.writeText(kLogo, QStringLiteral("Parola"), logoPassword);
    batch.writeText(kLogo, QStringLiteral("Firma"), b.cxFirma2);
    batch.writeText(kLogo, QStringLiteral("Donem"), b.cxDonem2);
    batch.writeText(kLogo, QStringLiteral("DonemYil"), b.cxDonem3);

    // The key is matched without its trailing blank, so this replaces the
    // line of the previous connect instead of adding one.
    batch.writeDate(kLogin, QStringLiteral("LastLogin "), today);

    if (outcome.secretsInFile)
        batch.restrictToOwner();
    batch.commit();

    if (outcome.secretsInFile && secrets.takeFallbackNotice())
#ifdef Q_OS_WIN
        // Qt's permissions only set read-only on Windows: the file stays as
        // readable as its folder makes it.
        outcome.notice = QStringLiteral("Parola kasası kullanılamıyor: parolalar ayar dosyasında kalıyor; dosyanın "
                                        "klasörünü yalnız sizin okuyabileceğiniz bir yerde tutun (%1).")
                             .arg(file.fileName());
#else
        outcome.notice = QStringLiteral("Parola kasası kullanılamıyor: parolalar ayar dosyasında kalıyor, "
                                        "dosya yalnız sahibinin okuyabileceği hale getirildi (%1).")
                             .arg(file.fileName());
#endif
    return outcome;
}

void saveAfterListLoad(IniFile &file, const QString &series, const QString &operatorName, const QString &month)
{
    IniFile::Batch(file)
        .writeText(kLogo, QStringLiteral("Seri"), series)
        .writeText(kEta, QStringLiteral("SMMM"), operatorName)
        .writeText(kEta, QStringLiteral("AY"), month)
        .commit();
}

} // namespace tarvel
