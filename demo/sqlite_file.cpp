/*
 * Wraps the sqlite3 C API for writing one database file in a single bulk load. SqliteFile opens
 * the file with journaling, syncing and shared locking turned off, runs schema scripts while
 * holding back their CREATE INDEX statements, and finish() restores ordinary journaling. Inserter
 * reads a table's columns once, prepares one INSERT that binds only the named columns and fills
 * the rest with constants, then takes values through chained calls and writes a row on exec().
 * Errors become Failure carrying the file path.
 */
#include "sqlite_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tarvel::demo {

namespace {

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

bool startsWithCreateIndex(const char *sql)
{
    // Skip blanks and "--" comments in front of the statement.
    const char *p = sql;
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        // A "--" comment runs to the end of its line; the newline itself is then skipped as a
        // blank on the next pass.
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
            continue;
        }
        break;
    }
    // Only the first 24 characters after the skipped prefix are compared, enough for "CREATE
    // UNIQUE INDEX" (19 characters); strnlen keeps the read inside a shorter statement.
    const std::string head = upper(std::string(p, strnlen(p, 24)));
    return head.rfind("CREATE INDEX", 0) == 0 || head.rfind("CREATE UNIQUE INDEX", 0) == 0;
}

} // namespace

SqliteFile::SqliteFile(const std::string &path) : m_path(path)
{
    // When opening fails the engine may still hand back a handle holding the error text, so the
    // message is read first and the handle closed before throwing.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Failure("cannot create " + path + ": " + msg);
    }
    // These settings trade crash safety for load speed and stay in force until finish() switches
    // the lock, journal and sync back.
    exec("PRAGMA journal_mode=OFF");
    exec("PRAGMA synchronous=OFF");
    exec("PRAGMA locking_mode=EXCLUSIVE");
    exec("PRAGMA temp_store=MEMORY");
    // A negative cache size is counted in KiB rather than pages: 262144 KiB is the 256 MiB noted.
    exec("PRAGMA cache_size=-262144"); // 256 MiB
}

// sqlite3_close leaves a connection open while prepared statements remain, so every Inserter on
// this file must be destroyed before it.
SqliteFile::~SqliteFile()
{
    sqlite3_close(m_db);
}

void SqliteFile::fail(const std::string &what) const
{
    throw Failure(m_path + ": " + what + ": " + sqlite3_errmsg(m_db));
}

void SqliteFile::exec(const std::string &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw Failure(m_path + ": " + msg + " (in: " + sql.substr(0, 120) + ")");
    }
}

std::vector<std::string> SqliteFile::runScriptDeferIndexes(const std::string &script)
{
    std::vector<std::string> deferred;
    const char *tail = script.c_str();
    // Each pass prepares one statement and moves tail past it; index statements are still
    // prepared, so an error in one fails here rather than when it is run later.
    while (tail && *tail) {
        sqlite3_stmt *stmt = nullptr;
        const char *start = tail;
        if (sqlite3_prepare_v2(m_db, start, -1, &stmt, &tail) != SQLITE_OK)
            fail("schema statement failed");
        if (!stmt) // only blanks or comments were left
            break;
        // The returned text starts right after the previous statement, so it includes any blanks
        // and comments in front of this one.
        const std::string text(start, size_t(tail - start));
        if (startsWithCreateIndex(start)) {
            deferred.push_back(text);
            sqlite3_finalize(stmt);
            continue;
        }
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            fail("schema statement failed");
    }
    return deferred;
}

void SqliteFile::finish()
{
    exec("PRAGMA locking_mode=NORMAL");
    exec("PRAGMA journal_mode=DELETE");
    exec("PRAGMA synchronous=FULL");
}

int64_t SqliteFile::queryInt(const std::string &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        fail("query failed");
    int64_t v = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        v = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
}

Inserter::Inserter(SqliteFile &db, const std::string &table, const std::vector<std::string> &boundColumns)
    : m_db(db), m_table(table), m_count(int(boundColumns.size()))
{
    struct Column {
        std::string name;
        std::string type;
        bool identity;
    };
    std::vector<Column> columns;
    {
        sqlite3_stmt *info = nullptr;
        const std::string sql = "PRAGMA table_info(\"" + table + "\")";
        if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &info, nullptr) != SQLITE_OK)
            throw Failure(db.path() + ": cannot read the columns of " + table);
        while (sqlite3_step(info) == SQLITE_ROW) {
            Column c;
            c.name = reinterpret_cast<const char *>(sqlite3_column_text(info, 1));
            const unsigned char *type = sqlite3_column_text(info, 2);
            c.type = upper(type ? reinterpret_cast<const char *>(type) : "");
            // Only a primary key declared exactly INTEGER (in any case) counts as identity, the
            // type that makes the column an alias of the rowid; an "int" key is an ordinary
            // column.
            c.identity = sqlite3_column_int(info, 5) != 0 && c.type == "INTEGER";
            columns.push_back(c);
        }
        sqlite3_finalize(info);
    }
    if (columns.empty())
        throw Failure(db.path() + ": no table " + table);

    auto findColumn = [&](const std::string &name) {
        const std::string u = upper(name);
        for (size_t k = 0; k < columns.size(); ++k)
            if (upper(columns[k].name) == u)
                return int(k);
        return -1;
    };
    std::vector<int> placeholder(columns.size(), 0); // 1-based bind index, 0 = constant
    for (size_t b = 0; b < boundColumns.size(); ++b) {
        const int k = findColumn(boundColumns[b]);
        if (k < 0)
            throw Failure(db.path() + ": table " + table + " has no column " + boundColumns[b]);
        if (placeholder[size_t(k)] != 0)
            throw Failure("column " + boundColumns[b] + " of " + table + " is bound twice");
        // Bind numbers follow the order of boundColumns, not the table's: bound {"B","A"} on a
        // table (A,B,C) with numeric C gives VALUES (?2,?1,0).
        placeholder[size_t(k)] = int(b) + 1;
    }

    std::string names;
    std::string values;
    for (size_t k = 0; k < columns.size(); ++k) {
        const Column &c = columns[k];
        if (c.identity && placeholder[k] == 0)
            continue;
        if (!names.empty()) {
            names += ',';
            values += ',';
        }
        names += '"' + c.name + '"';
        // Defaults go by the uppercased declared type: nvarchar(50) contains CHAR and gets '',
        // DATETIME gets NULL, and anything else, such as float or decimal(28,9), gets 0.
        if (placeholder[k] != 0)
            values += '?' + std::to_string(placeholder[k]);
        else if (c.type.find("CHAR") != std::string::npos || c.type.find("TEXT") != std::string::npos)
            values += "''";
        else if (c.type.find("DATE") != std::string::npos)
            values += "NULL";
        else
            values += '0';
    }
    const std::string sql = "INSERT INTO \"" + table + "\" (" + names + ") VALUES (" + values + ")";
    if (sqlite3_prepare_v3(db.handle(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
        throw Failure(db.path() + ": cannot prepare the insert into " + table + ": " + sqlite3_errmsg(db.handle()));
}

Inserter::~Inserter()
{
    sqlite3_finalize(m_stmt);
}

// Bind positions are 1-based and capped at the number of bound columns; a value past the last one
// throws instead of binding out of range.
int Inserter::next()
{
    if (m_index >= m_count)
        throw Failure("too many values for a row of " + m_table);
    return ++m_index;
}

Inserter &Inserter::i(int64_t v)
{
    sqlite3_bind_int64(m_stmt, next(), v);
    return *this;
}

Inserter &Inserter::d(double v)
{
    sqlite3_bind_double(m_stmt, next(), v);
    return *this;
}

Inserter &Inserter::t(std::string_view v)
{
    // A default string_view has no data pointer, which the engine would take for NULL.
    sqlite3_bind_text(m_stmt, next(), v.data() ? v.data() : "", int(v.size()), SQLITE_TRANSIENT);
    return *this;
}

Inserter &Inserter::null()
{
    sqlite3_bind_null(m_stmt, next());
    return *this;
}

// Rejects a row with fewer values than bound columns, then writes it and resets the statement so
// the next row starts binding at position 1 again.
void Inserter::exec()
{
    if (m_index != m_count)
        throw Failure("a row of " + m_table + " got " + std::to_string(m_index) + " values for " +
                      std::to_string(m_count) + " columns");
    if (sqlite3_step(m_stmt) != SQLITE_DONE)
        throw Failure(m_db.path() + ": insert into " + m_table + " failed: " + sqlite3_errmsg(m_db.handle()));
    sqlite3_reset(m_stmt);
    m_index = 0;
    ++m_rows;
}

} // namespace tarvel::demo
