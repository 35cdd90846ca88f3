#include "odbc_string.h"

#include "odbc_api.h"

#include <algorithm>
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

namespace {

// Where a scan of a statement text ended.
enum class TextEnd { Closed, Open };

// Copies sql with every :name outside quotes, brackets and comments replaced
// by replacement(name); names receives the names in order of occurrence.
template <typename Replacement>
TextEnd replaceParameters(const QString &sql, QString &out, QStringList &names, Replacement replacement)
{
    out.reserve(out.size() + sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    TextEnd end = TextEnd::Closed;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        qsizetype stop = i + 1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            // 'text', "identifier", [identifier]; the closing character doubled stands for itself
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            bool closed = false;
            while (stop < n) {
                if (sql.at(stop) == close) {
                    if (stop + 1 < n && sql.at(stop + 1) == close) {
                        stop += 2;
                        continue;
                    }
                    ++stop;
                    closed = true;
                    break;
                }
                ++stop;
            }
            if (!closed)
                end = TextEnd::Open;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            stop = sql.indexOf(QLatin1Char('\n'), i);
            stop = stop < 0 ? n : stop;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // T-SQL block comments nest
            int depth = 1;
            stop = i + 2;
            while (stop < n && depth > 0) {
                if (sql.at(stop) == QLatin1Char('/') && stop + 1 < n && sql.at(stop + 1) == QLatin1Char('*')) {
                    ++depth;
                    stop += 2;
                } else if (sql.at(stop) == QLatin1Char('*') && stop + 1 < n && sql.at(stop + 1) == QLatin1Char('/')) {
                    --depth;
                    stop += 2;
                } else {
                    ++stop;
                }
            }
            if (depth > 0)
                end = TextEnd::Open;
        } else if (c == QLatin1Char(':') && isNameStart(next) && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            stop = i + 2;
            while (stop < n && isNameChar(sql.at(stop)))
                ++stop;
            names << sql.mid(i + 1, stop - i - 1);
            replacement(out, names.last());
            i = stop;
            continue;
        }
        out += QStringView(sql).mid(i, stop - i);
        i = stop;
    }
    return end;
}

} // namespace

OdbcStatementText odbcStatementText(const QString &sql)
{
    OdbcStatementText out;
    replaceParameters(sql, out.sql, out.names, [](QString &to, const QString &) { to += QLatin1Char('?'); });
    return out;
}

OdbcBatchPart odbcBatchPart(const QString &sql, const Params &params, int index)
{
    const QString prefix = QLatin1Char('b') + QString::number(index) + QLatin1Char('_');
    OdbcBatchPart part;
    QStringList names;
    const TextEnd end = replaceParameters(
        sql, part.sql, names, [&prefix](QString &to, const QString &name) { to += QLatin1Char(':') + prefix + name; });
    const QString where = QStringLiteral("Statement %1 of the batch").arg(index + 1);
    if (end == TextEnd::Open)
        throw Error(where + QStringLiteral(" ends inside a quote, a bracket or a comment."));
    // A ';' of its own would leave an empty statement between two separators.
    qsizetype length = part.sql.size();
    while (length > 0 && (part.sql.at(length - 1).isSpace() || part.sql.at(length - 1) == QLatin1Char(';')))
        --length;
    part.sql.truncate(length);
    if (part.sql.isEmpty())
        throw Error(where + QStringLiteral(" is empty."));
    part.markers = names.size();
    for (const QString &name : std::as_const(names)) {
        if (std::any_of(part.params.cbegin(), part.params.cend(),
                        [&](const Param &p) { return p.name.compare(prefix + name, Qt::CaseInsensitive) == 0; }))
            continue;
        const auto found = std::find_if(params.cbegin(), params.cend(),
                                        [&](const Param &p) { return p.name.compare(name, Qt::CaseInsensitive) == 0; });
        if (found == params.cend())
            throw Error(where + QStringLiteral(": no value was given for parameter :%1.").arg(name));
        part.params.append(Param{prefix + found->name, found->type, found->value});
    }
    return part;
}

void appendToBatch(QString &batch, const OdbcBatchPart &part)
{
    // The line break ends a line comment at the end of the statement.
    batch += part.sql;
    batch += QLatin1String("\n;\n");
}

} // namespace tarvel::db
