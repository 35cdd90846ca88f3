// SQL Server through the ODBC C API (unixODBC with FreeTDS or Microsoft's
// driver; Windows' own driver manager). Statements run with SQLExecDirectW on
// a fresh statement handle each, and their rows are read completely before the
// call returns: without MARS a connection cannot start another statement while
// a result is still pending.

#include "backend.h"
#include "odbc_api.h"
#include "odbc_string.h"

#include <QDateTime>
#include <QHash>
#include <limits>
#include <vector>

namespace tarvel::db {

namespace {

using odbc::fromWide;
using odbc::wide;

struct DiagRecord {
    QString state;
    SQLINTEGER native = 0;
    QString message;
};

QList<DiagRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QList<DiagRecord> records;
    std::vector<SQLWCHAR> message(1024);
    for (SQLSMALLINT rec = 1; rec < 64; ++rec) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, rec, state, &native, message.data(),
                                      SQLSMALLINT(message.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(message.size())) {
            message.resize(size_t(length) + 1);
            rc = SQLGetDiagRecW(handleType, handle, rec, state, &native, message.data(), SQLSMALLINT(message.size()),
                                &length);
        }
        if (!SQL_SUCCEEDED(rc))
            break;
        records.append({fromWide(state, 5), native,
                        fromWide(message.data(), qMin<qsizetype>(length, qsizetype(message.size()) - 1))});
    }
    return records;
}

// Forward-only rows already read into memory.
class BufferedCursor final : public Cursor {
public:
    BufferedCursor(QStringList columns, QList<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows))
    {
    }
    const QStringList &columns() const override { return m_columns; }
    bool fetch(QVariantList &row) override
    {
        if (m_next >= m_rows.size())
            return false;
        row = std::move(m_rows[m_next++]);
        row.resize(m_columns.size());
        return true;
    }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_next = 0;
};

// What a parameter is bound from; must stay in place until the statement ran.
struct BoundValue {
    QString text;
    SQLINTEGER int32 = 0;
    SQLBIGINT int64 = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    SQLLEN indicator = 0;
};

enum class ColumnKind { Integer, Real, DateTime, Binary, Text };

ColumnKind columnKind(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return ColumnKind::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return ColumnKind::Real;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP:
        return ColumnKind::DateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return ColumnKind::Binary;
    default: // char types, time, datetimeoffset, guid, xml...: as text
        return ColumnKind::Text;
    }
}

class OdbcBackend final : public Backend {
public:
    explicit OdbcBackend(const ConnectionParams &params);
    ~OdbcBackend() override;

    std::unique_ptr<Cursor> select(const QString &sql, const Params &params) override;
    qint64 execute(const QString &sql, const Params &params) override;
    void begin() override;
    void commit() override;
    void rollback() override;

private:
    // A statement handle freed when it goes out of scope.
    struct Statement {
        SQLHSTMT handle = SQL_NULL_HSTMT;
        std::vector<BoundValue> values;
        Statement() = default;
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        ~Statement()
        {
            if (handle != SQL_NULL_HSTMT)
                SQLFreeHandle(SQL_HANDLE_STMT, handle);
        }
    };

    void connect(const QString &connectionString, const ConnectionParams &params);
    void release();
    [[noreturn]] void fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString &what) const;
    void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const QString &what) const
    {
        if (!SQL_SUCCEEDED(rc))
            fail(handleType, handle, what);
    }
    QString withoutPassword(QString text) const;

    // Prepares the handle (time-out, parameters) and runs the text. Returns
    // SQL_SUCCESS / SQL_SUCCESS_WITH_INFO / SQL_NO_DATA; throws on failure.
    SQLRETURN run(Statement &st, const QString &sql, const Params &params);
    // Before a statement outside a transaction: autocommit back on.
    void autocommitOutsideTransactions();
    void bind(Statement &st, SQLUSMALLINT number, const Param &param);
    // Moves to the next result of the statement; false when there is none.
    bool nextResult(Statement &st);
    QVariant readValue(Statement &st, SQLUSMALLINT column, ColumnKind kind);
    void endTransaction(SQLSMALLINT completion, const QString &what);

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    bool m_inTransaction = false;
    // Autocommit stays off after a transaction ends until a statement runs
    // outside one: a driver that begins the next transaction within its
    // commit (FreeTDS) then spends no round trip on the next begin, nor on
    // switching autocommit back on between two transactions.
    bool m_autocommitOff = false;
    int m_statementTimeout = 40;
    OdbcDriverKind m_kind = OdbcDriverKind::SqlServer;
    QString m_password;
    std::vector<SQLWCHAR> m_chunk = std::vector<SQLWCHAR>(4096);
};

OdbcBackend::OdbcBackend(const ConnectionParams &params)
    : m_statementTimeout(params.statementTimeoutSeconds), m_password(params.password)
{
    ConnectionParams resolved = params;
    if (resolved.driver.trimmed().isEmpty())
        resolved.driver = defaultOdbcDriver();
    m_kind = odbcDriverKind(resolved.driver);
    const QString connectionString = odbcConnectionString(resolved);
    try {
        connect(connectionString, params);
    } catch (...) {
        release();
        throw;
    }
}

void OdbcBackend::connect(const QString &connectionString, const ConnectionParams &params)
{
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
        throw Error(QStringLiteral("The ODBC driver manager could not be initialised."));
    check(SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, odbc::attributeValue(SQL_OV_ODBC3), 0), SQL_HANDLE_ENV, m_env,
          QStringLiteral("ODBC version"));
    check(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc), SQL_HANDLE_ENV, m_env, QStringLiteral("ODBC connection"));
    if (params.loginTimeoutSeconds > 0)
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, odbc::attributeValue(SQLULEN(params.loginTimeoutSeconds)), 0);
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr, wide(connectionString), SQLSMALLINT(connectionString.size()),
                                           nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
    // Informational messages at login (changed database context, language) are not failures.
    check(rc, SQL_HANDLE_DBC, m_dbc, QStringLiteral("Connecting to %1 / %2").arg(params.server, params.database));
    m_connected = true;
}

OdbcBackend::~OdbcBackend()
{
    release();
}

void OdbcBackend::release()
{
    if (m_connected) {
        if (m_inTransaction)
            SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        SQLDisconnect(m_dbc);
    }
    if (m_dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    if (m_env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    m_connected = false;
    m_dbc = SQL_NULL_HDBC;
    m_env = SQL_NULL_HENV;
}

QString OdbcBackend::withoutPassword(QString text) const
{
    // Drivers do not echo the password, but a message must never carry it;
    // very short passwords would blank out ordinary words and are left alone.
    if (m_password.size() >= 4)
        text.replace(m_password, QStringLiteral("***"));
    return text;
}

void OdbcBackend::fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString &what) const
{
    QList<DiagRecord> records = diagnostics(handleType, handle);
    // Informational records (class 01) accompany errors at login; keep them
    // only when there is nothing else to show.
    QList<DiagRecord> errors;
    for (const DiagRecord &r : records)
        if (!r.state.startsWith(QLatin1String("01")))
            errors.append(r);
    if (!errors.isEmpty())
        records = errors;

    QStringList lines;
    for (const DiagRecord &r : records) {
        QString line = r.message.trimmed() + QStringLiteral(" (SQLSTATE ") + r.state;
        if (r.native != 0)
            line += QStringLiteral(", error ") + QString::number(r.native);
        lines << line + QLatin1Char(')');
    }
    if (lines.isEmpty())
        lines << QStringLiteral("%1 failed; the ODBC driver gave no message.").arg(what);
    throw Error(withoutPassword(lines.join(QLatin1Char('\n'))));
}

void OdbcBackend::bind(Statement &st, SQLUSMALLINT number, const Param &param)
{
    BoundValue &b = st.values[number - 1];
    const QVariant &v = param.value;
    const bool null = !v.isValid() || v.isNull();
    b.indicator = null ? SQL_NULL_DATA : 0;

    SQLSMALLINT cType = SQL_C_WCHAR, sqlType = SQL_WVARCHAR, digits = 0;
    SQLULEN columnSize = 1;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    auto badValue = [&]() {
        return Error(QStringLiteral("Parameter :%1 has a value that is not of type %2: %3")
                         .arg(param.name, QLatin1String(paramTypeName(param.type)), v.toString()));
    };

    switch (param.type) {
    case ParamType::Text:
        if (!null) {
            // Exact length, no terminating NUL; a text column size (never the
            // long type) so that = comparisons work for any length.
            b.text = v.toString();
            b.indicator = SQLLEN(b.text.size()) * SQLLEN(sizeof(SQLWCHAR));
            columnSize = SQLULEN(qMax<qsizetype>(b.text.size(), 1));
            if (b.text.size() > 4000 && m_kind != OdbcDriverKind::Sqlite) {
                // Past NVARCHAR(4000) only NVARCHAR(MAX) holds the whole text
                // (a longer NVARCHAR(n) is cut at 4000). FreeTDS declares MAX
                // for the long type; Microsoft's drivers for column size 0.
                if (m_kind == OdbcDriverKind::FreeTds)
                    sqlType = SQL_WLONGVARCHAR;
                else
                    columnSize = 0;
            }
        }
        data = wide(b.text);
        bufferLength = b.indicator > 0 ? b.indicator : 0;
        break;
    case ParamType::Integer: {
        if (!null) {
            bool ok = false;
            b.int64 = v.toLongLong(&ok);
            if (!ok)
                throw badValue();
        }
        if (b.int64 >= std::numeric_limits<SQLINTEGER>::min() && b.int64 <= std::numeric_limits<SQLINTEGER>::max()) {
            b.int32 = SQLINTEGER(b.int64);
            cType = SQL_C_SLONG;
            sqlType = SQL_INTEGER;
            columnSize = 10;
            data = &b.int32;
        } else {
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            columnSize = 19;
            data = &b.int64;
        }
        break;
    }
    case ParamType::Single:
    case ParamType::Double:
        if (!null) {
            bool ok = false;
            b.real = v.toDouble(&ok);
            if (!ok)
                throw badValue();
            if (param.type == ParamType::Single)
                b.real = double(float(b.real));
        }
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        columnSize = 15;
        data = &b.real;
        break;
    case ParamType::DateTime:
        if (!null) {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid()) {
                if (v.typeId() != QMetaType::QDateTime && v.typeId() != QMetaType::QDate)
                    throw badValue();
                b.indicator = SQL_NULL_DATA; // an invalid date-time is no date at all
            } else {
                const QDate d = dt.date();
                const QTime t = dt.time();
                b.timestamp.year = SQLSMALLINT(d.year());
                b.timestamp.month = SQLUSMALLINT(d.month());
                b.timestamp.day = SQLUSMALLINT(d.day());
                b.timestamp.hour = SQLUSMALLINT(t.hour());
                b.timestamp.minute = SQLUSMALLINT(t.minute());
                b.timestamp.second = SQLUSMALLINT(t.second());
                b.timestamp.fraction = SQLUINTEGER(t.msec()) * 1000000u;
            }
        }
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        columnSize = 23; // yyyy-mm-dd hh:mm:ss.fff
        digits = 3;
        data = &b.timestamp;
        bufferLength = sizeof(SQL_TIMESTAMP_STRUCT);
        break;
    }
    check(SQLBindParameter(st.handle, number, SQL_PARAM_INPUT, cType, sqlType, columnSize, digits, data, bufferLength,
                           &b.indicator),
          SQL_HANDLE_STMT, st.handle, QStringLiteral("Binding parameter :%1").arg(param.name));
}

void OdbcBackend::autocommitOutsideTransactions()
{
    if (m_inTransaction || !m_autocommitOff)
        return;
    m_autocommitOff = false;
    check(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, odbc::attributeValue(SQL_AUTOCOMMIT_ON), 0), SQL_HANDLE_DBC,
          m_dbc, QStringLiteral("Autocommit"));
}

SQLRETURN OdbcBackend::run(Statement &st, const QString &sql, const Params &params)
{
    autocommitOutsideTransactions();
    const OdbcStatementText text = odbcStatementText(sql);
    QList<const Param *> bound;
    bound.reserve(text.names.size());
    // A batch brings up to two thousand values: they are found by name through
    // a table (the first of equal names, case ignored, as the plain search finds it).
    QHash<QString, const Param *> byName;
    if (params.size() > 16) {
        byName.reserve(params.size());
        for (const Param &p : params) {
            const QString key = p.name.toCaseFolded();
            if (!byName.contains(key))
                byName.insert(key, &p);
        }
    }
    for (const QString &name : text.names) {
        const Param *found = nullptr;
        if (!byName.isEmpty()) {
            found = byName.value(name.toCaseFolded());
        } else {
            for (const Param &p : params) {
                if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
                    found = &p;
                    break;
                }
            }
        }
        if (!found)
            throw Error(QStringLiteral("No value was given for parameter :%1 of the statement.").arg(name));
        bound.append(found);
    }

    check(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st.handle), SQL_HANDLE_DBC, m_dbc, QStringLiteral("ODBC statement"));
    // Every statement gets the connection's time-out; the driver cancels it when it runs out.
    const SQLRETURN timeoutRc = SQLSetStmtAttr(st.handle, SQL_ATTR_QUERY_TIMEOUT,
                                               odbc::attributeValue(SQLULEN(qMax(m_statementTimeout, 0))), 0);
    check(timeoutRc, SQL_HANDLE_STMT, st.handle, QStringLiteral("Statement time-out"));

    st.values.resize(size_t(bound.size()));
    for (qsizetype i = 0; i < bound.size(); ++i)
        bind(st, SQLUSMALLINT(i + 1), *bound.at(i));

    const SQLRETURN rc = SQLExecDirectW(st.handle, wide(text.sql), SQLINTEGER(text.sql.size()));
    if (rc == SQL_NO_DATA) // DDL, or a searched UPDATE/DELETE that touched no row
        return rc;
    check(rc, SQL_HANDLE_STMT, st.handle, QStringLiteral("Statement"));
    return rc;
}

bool OdbcBackend::nextResult(Statement &st)
{
    const SQLRETURN rc = SQLMoreResults(st.handle);
    if (rc == SQL_NO_DATA)
        return false;
    check(rc, SQL_HANDLE_STMT, st.handle, QStringLiteral("Statement"));
    return true;
}

QVariant OdbcBackend::readValue(Statement &st, SQLUSMALLINT column, ColumnKind kind)
{
    SQLLEN indicator = 0;
    // The message is only made when a read fails: this runs for every value.
    auto require = [&](SQLRETURN rc) {
        if (!SQL_SUCCEEDED(rc))
            fail(SQL_HANDLE_STMT, st.handle, QStringLiteral("Reading column %1").arg(column));
    };
    switch (kind) {
    case ColumnKind::Integer: {
        SQLBIGINT v = 0;
        require(SQLGetData(st.handle, column, SQL_C_SBIGINT, &v, sizeof v, &indicator));
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qlonglong(v));
    }
    case ColumnKind::Real: {
        double v = 0;
        require(SQLGetData(st.handle, column, SQL_C_DOUBLE, &v, sizeof v, &indicator));
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(v);
    }
    case ColumnKind::DateTime: {
        SQL_TIMESTAMP_STRUCT ts{};
        require(SQLGetData(st.handle, column, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator));
        if (indicator == SQL_NULL_DATA)
            return {};
        // Rounded to the millisecond: SQL Server's datetime keeps 1/300 s, so
        // .997 arrives as .99666... and must read back as .997.
        const qint64 msec = (qint64(ts.fraction) + 500000) / 1000000;
        return QDateTime(QDate(ts.year, ts.month, ts.day), QTime(ts.hour, ts.minute, ts.second)).addMSecs(msec);
    }
    case ColumnKind::Binary:
    case ColumnKind::Text: {
        // Long values arrive in pieces: each call returns what fits and the
        // rest stays for the next call.
        const bool binary = kind == ColumnKind::Binary;
        const SQLLEN capacity = SQLLEN(m_chunk.size() * sizeof(SQLWCHAR));
        const SQLLEN usable = binary ? capacity : capacity - SQLLEN(sizeof(SQLWCHAR)); // room for the NUL
        QString text;
        QByteArray bytes;
        for (;;) {
            const SQLRETURN rc = SQLGetData(st.handle, column, binary ? SQL_C_BINARY : SQL_C_WCHAR, m_chunk.data(),
                                            capacity, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            require(rc);
            if (indicator == SQL_NULL_DATA)
                return {};
            const bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > usable);
            const SQLLEN got = more ? usable : indicator;
            if (binary)
                bytes.append(reinterpret_cast<const char *>(m_chunk.data()), got);
            else
                text.append(fromWide(m_chunk.data(), got / SQLLEN(sizeof(SQLWCHAR))));
            if (!more)
                break;
        }
        if (binary)
            return bytes;
        if (text.isNull())
            text = QLatin1String(""); // an empty text is not NULL
        return text;
    }
    }
    return {};
}

std::unique_ptr<Cursor> OdbcBackend::select(const QString &sql, const Params &params)
{
    Statement st;
    SQLRETURN rc = run(st, sql, params);
    QStringList columns;
    QList<QVariantList> rows;

    // Skip row counts and other results without columns up to the first row set.
    SQLSMALLINT count = 0;
    bool haveResult = rc != SQL_NO_DATA;
    while (haveResult) {
        check(SQLNumResultCols(st.handle, &count), SQL_HANDLE_STMT, st.handle, QStringLiteral("Statement"));
        if (count > 0)
            break;
        haveResult = nextResult(st);
    }

    if (haveResult && count > 0) {
        QList<ColumnKind> kinds;
        std::vector<SQLWCHAR> name(256);
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            check(SQLDescribeColW(st.handle, c, name.data(), SQLSMALLINT(name.size()), &nameLength, &type, &size,
                                  &digits, &nullable),
                  SQL_HANDLE_STMT, st.handle, QStringLiteral("Describing column %1").arg(c));
            if (nameLength >= SQLSMALLINT(name.size())) {
                name.resize(size_t(nameLength) + 1);
                check(SQLDescribeColW(st.handle, c, name.data(), SQLSMALLINT(name.size()), &nameLength, &type, &size,
                                      &digits, &nullable),
                      SQL_HANDLE_STMT, st.handle, QStringLiteral("Describing column %1").arg(c));
            }
            columns << fromWide(name.data(), nameLength);
            kinds << columnKind(type);
        }
        for (;;) {
            rc = SQLFetch(st.handle);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, st.handle, QStringLiteral("Fetching a row"));
            QVariantList row;
            row.reserve(count);
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c)
                row << readValue(st, c, kinds.at(c - 1));
            rows << std::move(row);
        }
        // Let the rest of the batch run to its end (and report its errors).
        while (nextResult(st)) {
        }
    }
    return std::make_unique<BufferedCursor>(std::move(columns), std::move(rows));
}

qint64 OdbcBackend::execute(const QString &sql, const Params &params)
{
    Statement st;
    const SQLRETURN rc = run(st, sql, params);
    // The first count the batch reports is the statement's; later results
    // (counts, rows, messages) are run through so the batch completes.
    qint64 affected = -1;
    SQLLEN n = -1;
    if (SQL_SUCCEEDED(SQLRowCount(st.handle, &n)) && n >= 0)
        affected = n;
    else if (rc == SQL_NO_DATA)
        affected = 0; // nothing was touched (DDL, or no row matched)
    while (nextResult(st)) {
        n = -1;
        if (affected < 0 && SQL_SUCCEEDED(SQLRowCount(st.handle, &n)) && n >= 0)
            affected = n;
    }
    return affected;
}

void OdbcBackend::begin()
{
    if (!m_autocommitOff)
        check(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, odbc::attributeValue(SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, m_dbc, QStringLiteral("Beginning a transaction"));
    m_autocommitOff = true;
    m_inTransaction = true;
}

void OdbcBackend::endTransaction(SQLSMALLINT completion, const QString &what)
{
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, completion);
    QString failure;
    if (!SQL_SUCCEEDED(rc)) {
        try {
            fail(SQL_HANDLE_DBC, m_dbc, what);
        } catch (const Error &e) {
            failure = e.text();
        }
    }
    // Back to one transaction per statement whatever happened: a failed
    // commit leaves nothing worth keeping open. Autocommit itself is switched
    // on before the next statement outside a transaction (a failed end
    // switches it now).
    m_inTransaction = false;
    if (!failure.isEmpty()) {
        m_autocommitOff = false;
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, odbc::attributeValue(SQL_AUTOCOMMIT_ON), 0);
        throw Error(failure);
    }
}

void OdbcBackend::commit()
{
    endTransaction(SQL_COMMIT, QStringLiteral("Commit"));
}

void OdbcBackend::rollback()
{
    endTransaction(SQL_ROLLBACK, QStringLiteral("Rollback"));
}

} // namespace

std::unique_ptr<Backend> makeOdbcBackend(const ConnectionParams &params)
{
    return std::make_unique<OdbcBackend>(params);
}

} // namespace tarvel::db
