#pragma once
// A query as the windows and the engine use it: settable text with named typed
// parameters, opened into a static snapshot with an exact row count and a
// current row, reads by column name with NULL as empty text or 0, edit and
// post of one row (a single-row UPDATE by key), insert and delete of a row,
// and statements without rows.

#include "connection.h"

#include <QDateTime>
#include <QObject>

namespace tarvel::db {

class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(const QString &name = {}, QObject *parent = nullptr);
    ~Dataset() override;

    QString name() const { return objectName(); }

    void setConnection(Connection *c);
    Connection *connection() const { return m_conn; }

    // Replacing the text closes the dataset and recreates its parameters from
    // the :name tokens of the text (outside quotes), each as a NULL text.
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }

    bool hasParam(const QString &name) const;
    // Throws Error when the text has no such parameter.
    void setParam(const QString &name, ParamType type, const QVariant &value);
    void setInt(const QString &name, qint64 v) { setParam(name, ParamType::Integer, v); }
    void setDouble(const QString &name, double v) { setParam(name, ParamType::Double, v); }
    void setSingle(const QString &name, float v) { setParam(name, ParamType::Single, double(v)); }
    void setText(const QString &name, const QString &v) { setParam(name, ParamType::Text, v); }
    void setDateTime(const QString &name, const QDateTime &v) { setParam(name, ParamType::DateTime, v); }
    const Params &params() const { return m_params; }

    // Runs the text and reads every row; the current row is the first
    // (afterScroll is emitted when there is one). Throws Error; the dataset is
    // then closed.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Runs the text as a statement without rows; returns the rows affected.
    qint64 execSQL();

    // Reading on demand (grids over large results): open() reads the first
    // `batch` rows and keeps the statement open; later rows are read as the
    // cursor or a grid reaches them. recordCount() is then the number of rows
    // read so far. Only on the embedded engine: an ODBC connection serves one
    // statement at a time, so there the dataset still reads all at open.
    // 0 (the default) reads everything at open.
    void setFetchOnDemand(int batch) { m_batch = batch > 0 ? batch : 0; }
    int fetchOnDemand() const { return m_batch; }
    bool canFetchMore() const { return m_cursor != nullptr; }
    // Reads the next batch; returns the number of rows added (rowsFetched).
    int fetchMore();
    void fetchAll();

    // --- navigation (throw Error when closed) ---
    int recordCount() const;
    int currentRow() const { return m_row; } // 0-based; -1 when there are no rows
    int recNo() const { return m_row + 1; }  // 1-based; 0 when there are no rows
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return recordCount() == 0; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);

    // --- reading the current row ---
    const QStringList &fieldNames() const { return m_data.columns; }
    int fieldIndex(const QString &name) const; // case-insensitive; -1 if none
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // Throws Error when the field does not exist or the dataset is closed.
    QVariant value(const QString &name) const;
    bool isNull(const QString &name) const;
    QString asText(const QString &name) const;
    qint64 asInt(const QString &name) const;
    double asDouble(const QString &name) const;
    QDateTime asDateTime(const QString &name) const;
    // Any row, by index (grids). An invalid QVariant is NULL. While a row is
    // being inserted it reads as row recordCount().
    QVariant cell(int row, int column) const;

    // --- changing rows ---
    // The table and key column that edits, inserts and deletes go to.
    void setUpdateTable(const QString &table, const QString &keyField, bool keyIsIdentity = false);
    // The texts those writes send: fields as :pSet0.. (update) or :pIns0..
    // (insert, DEFAULT VALUES for none), the key as :pKey.
    static QString updateText(const QString &table, const QStringList &fields, const QString &key);
    static QString insertText(const QString &table, const QStringList &fields);
    static QString deleteText(const QString &table, const QString &key);
    static QString identityQuery(); // the identity an insert gave
    enum class State { Browse, Edit, Insert };
    State state() const { return m_state; }
    void edit();   // current row
    void append(); // new row at the end, becomes current when posted
    void setValue(const QString &name, ParamType type, const QVariant &value);
    // Edit: UPDATE table SET <changed fields> WHERE key=:key (nothing sent when
    // nothing changed). Insert: INSERT of the set fields, the identity read back.
    void post();
    void cancel();
    // DELETE FROM table WHERE key=:key of the current row, then drops it from the snapshot.
    void deleteCurrent();

signals:
    void afterScroll();
    void afterOpen();
    void afterClose();
    // A row of the snapshot changed (post) or rows were added/removed.
    void rowChanged(int row);
    void rowsReset();
    // Rows first..last were read on demand and appended.
    void rowsFetched(int first, int last);

private:
    void requireOpen() const;
    void scrolled(int newRow);
    int readRows(int max);
    QString keyFieldName() const;

    Connection *m_conn = nullptr;
    QString m_sql;
    Params m_params;
    qsizetype m_nextParam = 0; // where setParam looks first: callers mostly follow the text's order
    Snapshot m_data;
    std::unique_ptr<Cursor> m_cursor; // open statement while reading on demand
    int m_batch = 0;
    bool m_open = false;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;

    QString m_updTable;
    QString m_updKey;
    bool m_keyIdentity = false;
    State m_state = State::Browse;
    QVariantList m_buffer;
    QList<Param> m_changed;
    QMetaObject::Connection m_closeHook;
};

// Parameter names of a statement text, in order of first appearance
// (:name tokens outside quotes, brackets and comments).
QStringList parameterNames(const QString &sql);

// NULL-tolerant conversions used by Dataset and by code that reads Snapshots.
QString variantText(const QVariant &v);
qint64 variantInt(const QVariant &v);
double variantDouble(const QVariant &v);
QDateTime variantDateTime(const QVariant &v);

} // namespace tarvel::db
