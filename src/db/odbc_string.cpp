#include "odbc_string.h"

#include "odbc_api.h"

#include <vector>

namespace tarvel::db {

namespace {

// The ODBC rule: a value in braces, a '}' inside doubled. Nothing in the value
// can then end it early, so no keyword can be smuggled in.
QString braced(QString value)
{
    value.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + value + QLatin1Char('}');
}

// FreeTDS finds the end of a braced value correctly but keeps a doubled '}'
// doubled in the value it uses. A value with '}' and no ';' is therefore given
// bare (FreeTDS ends a bare value only at ';'), which is both safe and exact.
// A value with both keeps the braced form: still safe, though such a password
// reaches the server with its '}' doubled.
QString freeTdsValue(const QString &value)
{
    const bool bareIsExact = value.contains(QLatin1Char('}')) && !value.contains(QLatin1Char(';')) &&
                             !value.startsWith(QLatin1Char('{')) && !value.front().isSpace() && !value.back().isSpace();
    return bareIsExact ? value : braced(value);
}

struct ServerAddress {
    QString host;
    QString port; // empty: the driver's default
};

// "host", "host,port", "tcp:host,port", "host\instance".
ServerAddress splitServer(const QString &server)
{
    QString s = server.trimmed();
    if (s.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        s = s.mid(4);
    const qsizetype comma = s.lastIndexOf(QLatin1Char(','));
    if (comma > 0) {
        const QString port = s.mid(comma + 1).trimmed();
        bool digits = !port.isEmpty();
        for (QChar c : port)
            digits = digits && c.isDigit();
        if (digits)
            return {s.left(comma).trimmed(), port};
    }
    return {s, {}};
}

// A yes/no/strict value of the settings file, lower-cased; throws for any
// other text, which would otherwise reach the connection string as typed.
QString securityValue(const QString &value, const char *setting, bool strictAllowed)
{
    const QString v = value.trimmed().toLower();
    if (v.isEmpty() || v == QLatin1String("yes") || v == QLatin1String("no") ||
        (strictAllowed && v == QLatin1String("strict")))
        return v;
    throw Error(QStringLiteral("[ODBC] %1=%2: the value must be %3.")
                    .arg(QLatin1String(setting), value,
                         strictAllowed ? QStringLiteral("yes, no or strict") : QStringLiteral("yes or no")));
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

OdbcDriverKind odbcDriverKind(const QString &driver)
{
    if (driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive))
        return OdbcDriverKind::Sqlite;
    if (driver.contains(QLatin1String("freetds"), Qt::CaseInsensitive) ||
        driver.contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive))
        return OdbcDriverKind::FreeTds;
    return OdbcDriverKind::SqlServer;
}

QStringList odbcDrivers()
{
    QStringList names;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, odbc::attributeValue(SQL_OV_ODBC3), 0);
    std::vector<SQLWCHAR> desc(512);
    std::vector<SQLWCHAR> attrs(4096);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLSMALLINT descLen = 0, attrLen = 0;
        const SQLRETURN rc = SQLDriversW(env, direction, desc.data(), SQLSMALLINT(desc.size()), &descLen, attrs.data(),
                                         SQLSMALLINT(attrs.size()), &attrLen);
        if (!SQL_SUCCEEDED(rc))
            break;
        names << odbc::fromWide(desc.data(), qMin<qsizetype>(descLen, qsizetype(desc.size()) - 1));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

OdbcDriverChoice chooseOdbcDriver(const QStringList &installed, bool windows)
{
    for (const char *name : {"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server"}) {
        if (installed.contains(QLatin1String(name), Qt::CaseInsensitive))
            return {QLatin1String(name), {}};
    }
    if (!windows)
        return {QStringLiteral("FreeTDS"), {}};
    if (installed.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        return {QStringLiteral("SQL Server"),
                QStringLiteral("ODBC Driver 18 for SQL Server kurulu değil: Windows ile gelen eski \"SQL Server\" "
                               "sürücüsü kullanılıyor (TLS 1.2 ve yeni veri türleri desteği yok). Microsoft'un "
                               "ODBC Driver 18 for SQL Server sürücüsünü kurun.")};
    throw Error(QStringLiteral("SQL Server için ODBC sürücüsü bulunamadı. Microsoft'un ODBC Driver 18 for SQL Server "
                               "sürücüsünü kurun ya da ayar dosyasında [ODBC] Driver ile kurulu bir sürücüyü "
                               "belirtin."));
}

OdbcDriverChoice defaultOdbcDriverChoice()
{
#ifdef _WIN32
    return chooseOdbcDriver(odbcDrivers(), true);
#else
    return chooseOdbcDriver(odbcDrivers(), false);
#endif
}

QString defaultOdbcDriver()
{
    return defaultOdbcDriverChoice().driver;
}

QString odbcConnectionString(const ConnectionParams &params, bool forLog)
{
    const QString driver = params.driver.trimmed().isEmpty() ? defaultOdbcDriver() : params.driver.trimmed();
    const QString maskedPassword = QStringLiteral("***");
    const QString encrypt = securityValue(params.encrypt, "Encrypt", true);
    const QString trust = securityValue(params.trustServerCertificate, "TrustServerCertificate", false);
    QStringList parts{QLatin1String("DRIVER=") + braced(driver)};

    switch (odbcDriverKind(driver)) {
    case OdbcDriverKind::Sqlite: {
        // The SQLite ODBC driver takes every value bare, up to the next ';'.
        const QString &file = params.database;
        if (!forLog && (file.contains(QLatin1Char(';')) || file.startsWith(QLatin1Char('{'))))
            throw Error(QStringLiteral("The database file path \"%1\" cannot be given to the SQLite ODBC driver "
                                       "(it contains ';' or starts with '{').")
                            .arg(file));
        parts << QLatin1String("Database=") + file;
        break;
    }
    case OdbcDriverKind::FreeTds: {
        const ServerAddress address = splitServer(params.server);
        parts << QLatin1String("SERVER=") + freeTdsValue(address.host);
        if (!address.port.isEmpty())
            parts << QLatin1String("PORT=") + address.port;
        parts << QLatin1String("DATABASE=") + freeTdsValue(params.database)
              << QLatin1String("UID=") + freeTdsValue(params.user)
              << QLatin1String("PWD=") + (forLog ? maskedPassword : freeTdsValue(params.password))
              << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
        // FreeTDS names it Encryption; it checks a certificate only against a
        // CA file of its own configuration, so there is nothing to trust here.
        if (!encrypt.isEmpty())
            parts << QLatin1String("Encryption=") + (encrypt == QLatin1String("yes")  ? QStringLiteral("require")
                                                     : encrypt == QLatin1String("no") ? QStringLiteral("off")
                                                                                      : encrypt);
        break;
    }
    case OdbcDriverKind::SqlServer:
        parts << QLatin1String("SERVER=") + braced(params.server.trimmed())
              << QLatin1String("DATABASE=") + braced(params.database) << QLatin1String("UID=") + braced(params.user)
              << QLatin1String("PWD=") + (forLog ? maskedPassword : braced(params.password));
        // ODBC Driver 18 encrypts and checks the certificate by default.
        if (!encrypt.isEmpty())
            parts << QLatin1String("Encrypt=") + encrypt;
        if (!trust.isEmpty())
            parts << QLatin1String("TrustServerCertificate=") + trust;
        break;
    }
    return parts.join(QLatin1Char(';'));
}

OdbcStatementText odbcStatementText(const QString &sql)
{
    OdbcStatementText out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        qsizetype end = i + 1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            // 'text', "identifier", [identifier]; the closing character doubled stands for itself
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            while (end < n) {
                if (sql.at(end) == close) {
                    if (end + 1 < n && sql.at(end + 1) == close) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // T-SQL block comments nest
            int depth = 1;
            end = i + 2;
            while (end < n && depth > 0) {
                if (sql.at(end) == QLatin1Char('/') && end + 1 < n && sql.at(end + 1) == QLatin1Char('*')) {
                    ++depth;
                    end += 2;
                } else if (sql.at(end) == QLatin1Char('*') && end + 1 < n && sql.at(end + 1) == QLatin1Char('/')) {
                    --depth;
                    end += 2;
                } else {
                    ++end;
                }
            }
        } else if (c == QLatin1Char(':') && isNameStart(next) && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            end = i + 2;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            out.names << sql.mid(i + 1, end - i - 1);
            out.sql += QLatin1Char('?');
            i = end;
            continue;
        }
        out.sql += QStringView(sql).mid(i, end - i);
        i = end;
    }
    return out;
}

} // namespace tarvel::db
