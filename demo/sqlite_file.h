#pragma once
// A thin layer over the sqlite3 C API for bulk loading: one database file,
// scripts run statement by statement, and an inserter that binds only the
// columns a generator sets and writes type-appropriate constants into the
// others (so a 133-column LOGO line costs a few dozen binds, not 133).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvel::demo {

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteFile {
public:
    // Creates (or opens) the file and sets it up for one large write:
    // no rollback journal, no syncs, exclusive lock, a big page cache.
    explicit SqliteFile(const std::string &path);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    sqlite3 *handle() const { return m_db; }
    const std::string &path() const { return m_path; }

    void exec(const std::string &sql);
    // Runs every statement of a script. Statements that create an index are
    // not run but returned, so that they can run after the bulk load.
    std::vector<std::string> runScriptDeferIndexes(const std::string &script);
    // Back to an ordinary journal so that programs opening the file later get
    // the engine's usual safety.
    void finish();

    int64_t queryInt(const std::string &sql);

private:
    [[noreturn]] void fail(const std::string &what) const;

    sqlite3 *m_db = nullptr;
    std::string m_path;
};

// INSERT of one table with a chosen set of bound columns. Columns not bound
// get 0 (numeric types), '' (texts) or NULL (date-times); an identity column
// (INTEGER PRIMARY KEY) is left to the engine. Values are bound in the order
// the bound columns were named, then exec() writes the row.
class Inserter {
public:
    Inserter(SqliteFile &db, const std::string &table, const std::vector<std::string> &boundColumns);
    ~Inserter();
    Inserter(const Inserter &) = delete;
    Inserter &operator=(const Inserter &) = delete;

    Inserter &i(int64_t v);
    Inserter &d(double v);
    Inserter &t(std::string_view v);
    Inserter &null();
    void exec();

    int64_t rows() const { return m_rows; }

private:
    int next();

    SqliteFile &m_db;
    std::string m_table;
    sqlite3_stmt *m_stmt = nullptr;
    int m_count = 0;
    int m_index = 0;
    int64_t m_rows = 0;
};

} // namespace tarvel::demo
