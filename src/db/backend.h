#pragma once
// The engine-specific part of a connection. A backend receives the statement
// text exactly as the data layer was given it (T-SQL, named parameters written
// as :name) and does whatever its engine needs: the SQLite backend rewrites the
// text through the dialect layer, the ODBC backend replaces :name by ? markers.

#include "types.h"

#include <QStringList>
#include <memory>

namespace tarvel::db {

// Forward-only rows of one statement. Values come back as QVariant:
// integers as qlonglong, floating values as double, texts as QString,
// date-times as QDateTime where the engine types them (SQLite gives text),
// NULL as an invalid QVariant.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const QStringList &columns() const = 0;
    // Fills row (resized to columns().size()) and returns true, or false at the end.
    virtual bool fetch(QVariantList &row) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Runs a statement that returns rows.
    virtual std::unique_ptr<Cursor> select(const QString &sql, const Params &params) = 0;
    // Runs a statement without rows; returns the rows affected (-1 when unknown).
    virtual qint64 execute(const QString &sql, const Params &params) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// Factories. Both throw Error when the database cannot be opened.
std::unique_ptr<Backend> makeSqliteBackend(const ConnectionParams &params);
std::unique_ptr<Backend> makeOdbcBackend(const ConnectionParams &params);

} // namespace tarvel::db
