/*
 * Implements Dataset on top of Connection and the NULL-tolerant value conversions. setSql() scans
 * the text's :name tokens into NULL text parameters. open() reads every row with selectAll(), or,
 * on the embedded engine with a batch size set, keeps a selectOnDemand() cursor and appends rows
 * batch by batch as navigation or a grid reaches them. Navigation keeps m_row, m_eof and m_bof
 * over that snapshot and posts a pending edit or insert before the current row moves. Changes
 * collect in m_buffer and m_changed, and post() turns them into UPDATE, INSERT or DELETE texts
 * with pSet/pIns/pKey parameters, updating the snapshot only after the server has accepted them.
 */
#include "dataset.h"

#include <QHash>

#include <cmath>

namespace tarvel::db {

// A single forward scan. Quoted strings, bracketed names and comments are skipped whole. A colon
// starts a name only when a letter or underscore follows and no colon comes before it. Example:
// "SELECT ':x', :a, :A, ::b" gives just ["a"], because ':x' is quoted, :A repeats a
// case-insensitively, and ::b is skipped.
QStringList parameterNames(const QString &sql)
{
    QStringList names;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // The scan does not nest. A region ends at the first closing character, so a doubled quote
        // simply closes one string and opens the next, with the same result.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n && sql.at(i) != close)
                ++i;
            // Steps past the closing character. An unterminated region leaves i at n + 1, which
            // ends the outer loop.
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unterminated block comment swallows the rest of the text.
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':') && i + 1 < n &&
                   (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_')) &&
                   (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            // Duplicates are compared without case, so the first spelling seen is the one kept and
            // the parameter appears once.
            bool seen = false;
            for (const QString &s : std::as_const(names))
                if (s.compare(name, Qt::CaseInsensitive) == 0)
                    seen = true;
            if (!seen)
                names << name;
            i = j;
        } else {
            ++i;
        }
    }
    return names;
}

// NULL and invalid values give empty text. A double that is finite, whole and below 1e15 in
// magnitude prints without a fraction (3.0 gives "3"). Other doubles use up to 15 significant
// digits (2.5 gives "2.5", 1e16 gives "1e+16"). Date-times drop their milliseconds.
QString variantText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double) {
        // A whole number reads without a fraction, as a server's text conversion would.
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

// NULL gives 0. Doubles round half away from zero through llround (2.5 gives 3, -2.5 gives -3).
qint64 variantInt(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    // Strings are trimmed and tried as an integer first, then as a double: " 12 " gives 12, "3.6"
    // gives 4, and text that is neither gives 0.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const QString s = v.toString().trimmed();
        const qint64 i = s.toLongLong(&ok);
        if (ok)
            return i;
        const double d = s.toDouble(&ok);
        return ok ? qint64(std::llround(d)) : 0;
    }
    return v.toLongLong();
}

double variantDouble(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return v.toDouble();
}

// A QDate becomes midnight of that day. Other values are read as text, first by a hand-written
// parser and then through QDateTime::fromString formats.
QDateTime variantDateTime(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    // Fast path for the stored form yyyy-MM-dd[ HH:mm:ss[.fff]].
    auto num = [&s](int from, int len, int &out) {
        out = 0;
        for (int i = from; i < from + len; ++i) {
            const char16_t c = s.at(i).unicode();
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    const qsizetype n = s.size();
    // The length test comes first, so every s.at() that follows is in range. Length 10 is a date,
    // 19 adds a time after a space or 'T', and 23 adds three digits of milliseconds after '.'.
    if ((n == 10 || n == 19 || n == 23) && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-') && num(0, 4, y) &&
        num(5, 2, mo) && num(8, 2, d) &&
        (n == 10 ||
         ((s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T')) && num(11, 2, h) && num(14, 2, mi) &&
          num(17, 2, sec) && (n == 19 || (s.at(19) == QLatin1Char('.') && num(20, 3, ms)))))) {
        const QDate date(y, mo, d);
        const QTime time(h, mi, sec, ms);
        // Out-of-range parts, such as month 13 or hour 24, fail here and fall through to the
        // format list.
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    // Formats are tried in order and the first valid result wins. When none matches, an invalid
    // QDateTime is returned.
    for (const char *fmt : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                            "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    return {};
}

Dataset::Dataset(const QString &name, QObject *parent) : QObject(parent)
{
    // The object name is the prefix of every Error message this dataset raises.
    setObjectName(name);
}

Dataset::~Dataset() = default;

void Dataset::setConnection(Connection *c)
{
    // Setting the same connection again is a no-op and keeps the dataset open.
    if (c == m_conn)
        return;
    // Closes before switching so that no rows read through the old connection remain. The old
    // aboutToClose hook is dropped so that closing that connection no longer closes this dataset.
    close();
    QObject::disconnect(m_closeHook);
    m_conn = c;
    if (c)
        m_closeHook = QObject::connect(c, &Connection::aboutToClose, this, &Dataset::close);
}

// Parameter names of the texts set lately. The transfer sets the same few
// long insert texts again for every line; scanning them each time cost more
// than running the statement.
static const QStringList &knownParameterNames(const QString &sql)
{
    // One cache per thread, so no locking is needed. The returned reference is only iterated
    // before the next call on the same thread, since an insert or clear may move or free it.
    thread_local QHash<QString, QStringList> known;
    auto it = known.constFind(sql);
    if (it != known.constEnd())
        return *it;
    // The whole cache is cleared once it holds 256 texts, which keeps memory bounded when texts
    // vary.
    if (known.size() >= 256) // texts built with varying parts must not pile up
        known.clear();
    return *known.insert(sql, parameterNames(sql));
}

void Dataset::setSql(const QString &sql)
{
    // Closes first, because the old rows belong to the old text. Every parameter restarts as a
    // NULL Text and the round-robin search restarts at 0.
    close();
    m_sql = sql;
    m_params.clear();
    m_nextParam = 0;
    for (const QString &n : knownParameterNames(sql))
        m_params.append(Param{n, ParamType::Text, QVariant()});
}

bool Dataset::hasParam(const QString &name) const
{
    for (const Param &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first loop looks for an exact match starting at m_nextParam and wrapping around. With
// parameters [a, b, c], setting a moves m_nextParam to 1, so setting b matches on the first try.
// With no parameters neither loop runs, so the modulo never divides by zero and the call throws.
void Dataset::setParam(const QString &name, ParamType type, const QVariant &value)
{
    // Names are unique within a text (case aside). Callers mostly give them
    // exactly as written and in the text's order: look there first, and fold
    // case only when that finds nothing.
    const qsizetype n = m_params.size();
    const auto assign = [&](qsizetype i) {
        Param &p = m_params[i];
        p.type = type;
        p.value = value;
        // Wraps to 0 after the last parameter, ready for the next round of settings in text order.
        m_nextParam = (i + 1) % n;
    };
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = (m_nextParam + k) % n;
        if (m_params.at(i).name == name)
            return assign(i);
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (m_params.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return assign(i);
    }
    throw Error(QStringLiteral("%1: Parameter '%2' not found").arg(objectName(), name));
}

void Dataset::open()
{
    close();
    if (!m_conn)
        throw Error(QStringLiteral("%1: bağlantı yok").arg(objectName()));
    // Reads on demand only with a batch size set and on the embedded engine. Otherwise every row
    // is read in one call.
    if (m_batch > 0 && m_conn->engine() == Engine::Sqlite) {
        m_data = Snapshot{};
        m_cursor = m_conn->selectOnDemand(m_sql, m_params);
        m_data.columns = m_cursor->columns();
        readRows(m_batch);
    } else {
        m_data = m_conn->selectAll(m_sql, m_params);
    }
    // m_open is set only after the rows are read, so an Error thrown above leaves the dataset
    // closed.
    m_open = true;
    m_state = State::Browse;
    emit rowsReset();
    emit afterOpen();
    if (m_data.rows.isEmpty()) {
        m_row = -1;
        m_eof = m_bof = true;
    } else {
        m_row = 0;
        m_eof = false;
        // bof is true on the first row, and eof is false only when there is a row.
        m_bof = true;
        emit afterScroll();
    }
}

void Dataset::close()
{
    // Returns early so that closing a closed dataset emits nothing.
    if (!m_open)
        return;
    m_open = false;
    // Dropping the cursor ends the pending statement on the second handle. Unposted changes are
    // discarded, not posted.
    m_cursor.reset();
    m_data = Snapshot{};
    m_row = -1;
    m_eof = m_bof = true;
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    emit rowsReset();
    emit afterClose();
}

qint64 Dataset::execSQL()
{
    // Closes first, so no snapshot survives the statement. Returns Connection::execute()'s count
    // of affected rows.
    close();
    if (!m_conn)
        throw Error(QStringLiteral("%1: bağlantı yok").arg(objectName()));
    return m_conn->execute(m_sql, m_params);
}

// Rows read before an error stay in the snapshot. On exhaustion or on error the cursor is dropped,
// so canFetchMore() turns false.
int Dataset::readRows(int max)
{
    int n = 0;
    try {
        QVariantList row;
        while (m_cursor && n < max) {
            if (!m_cursor->fetch(row)) {
                m_cursor.reset();
                break;
            }
            m_data.rows.append(row);
            ++n;
        }
    } catch (...) {
        m_cursor.reset();
        throw;
    }
    return n;
}

int Dataset::fetchMore()
{
    if (!m_open || !m_cursor)
        return 0;
    // Example: with 100 rows read and a batch of 50, a full read emits rowsFetched(100, 149), an
    // inclusive range.
    const int first = int(m_data.rows.size());
    const int n = readRows(m_batch);
    if (n > 0)
        emit rowsFetched(first, first + n - 1);
    return n;
}

void Dataset::fetchAll()
{
    // Runs until the cursor is dropped at its end, so fetchAll() reads every remaining row.
    while (canFetchMore())
        fetchMore();
}

void Dataset::requireOpen() const
{
    if (!m_open)
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
}

int Dataset::recordCount() const
{
    requireOpen();
    return int(m_data.rows.size());
}

void Dataset::scrolled(int newRow)
{
    // A pending edit or insert is posted before the current row moves. If post() throws, m_row
    // stays where it was.
    if (m_state != State::Browse)
        post();
    const bool moved = newRow != m_row;
    m_row = newRow;
    // afterScroll is also emitted for row 0 when the row has not changed, so first() re-notifies
    // even on the first row.
    if (moved || newRow == 0)
        emit afterScroll();
}

void Dataset::first()
{
    requireOpen();
    m_bof = true;
    if (m_data.rows.isEmpty()) {
        m_eof = true;
        return;
    }
    m_eof = false;
    scrolled(0);
}

// Reads every remaining row first, so that the last row is the real end of the result.
void Dataset::last()
{
    requireOpen();
    fetchAll();
    m_eof = true;
    if (m_data.rows.isEmpty()) {
        m_bof = true;
        return;
    }
    m_bof = false;
    scrolled(int(m_data.rows.size()) - 1);
}

void Dataset::next()
{
    requireOpen();
    // At the last row read, one more batch is fetched before the end is declared.
    if (m_row + 1 >= m_data.rows.size())
        fetchMore();
    if (m_row + 1 >= m_data.rows.size()) {
        // At the end the row does not move, yet a pending change is still posted.
        if (m_state != State::Browse)
            post();
        m_eof = true;
        return;
    }
    m_bof = false;
    scrolled(m_row + 1);
}

void Dataset::prior()
{
    requireOpen();
    // At row 0, or with no rows, only bof is set, and no pending change is posted.
    if (m_row <= 0) {
        m_bof = true;
        return;
    }
    m_eof = false;
    scrolled(m_row - 1);
}

void Dataset::moveTo(int row)
{
    requireOpen();
    // Example: with 50 rows read and a batch of 50, moveTo(120) fetches twice, up to 150 rows. An
    // index past the real end is ignored silently.
    while (row >= m_data.rows.size() && canFetchMore())
        fetchMore();
    if (row < 0 || row >= m_data.rows.size())
        return;
    m_eof = false;
    m_bof = row == 0;
    // Moving to the current row skips scrolled(), so a pending edit stays unposted.
    if (row != m_row)
        scrolled(row);
}

int Dataset::fieldIndex(const QString &name) const
{
    return m_data.columnIndex(name);
}

QVariant Dataset::value(const QString &name) const
{
    requireOpen();
    const int c = fieldIndex(name);
    if (c < 0)
        throw Error(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    // During Edit or Insert, reads come from the buffer. QList::value() returns an invalid
    // QVariant for an index out of range.
    if (m_state != State::Browse)
        return m_buffer.value(c);
    if (m_row < 0)
        return {};
    return m_data.rows.at(m_row).at(c);
}

bool Dataset::isNull(const QString &name) const
{
    const QVariant v = value(name);
    return !v.isValid() || v.isNull();
}

QString Dataset::asText(const QString &name) const
{
    return variantText(value(name));
}
qint64 Dataset::asInt(const QString &name) const
{
    return variantInt(value(name));
}
double Dataset::asDouble(const QString &name) const
{
    return variantDouble(value(name));
}
QDateTime Dataset::asDateTime(const QString &name) const
{
    return variantDateTime(value(name));
}

// Unlike value(), never throws and returns an invalid QVariant for anything out of range. This
// lets a grid ask for any cell.
QVariant Dataset::cell(int row, int column) const
{
    if (!m_open || row < 0 || column < 0 || column >= m_data.columns.size())
        return {};
    // The row being inserted is shown after the last one until it is posted.
    if (row == m_data.rows.size() && m_state == State::Insert)
        return m_buffer.value(column);
    if (row >= m_data.rows.size())
        return {};
    if (row == m_row && m_state == State::Edit)
        return m_buffer.value(column);
    return m_data.rows.at(row).at(column);
}

// Nothing is checked here. keyFieldName() rejects an empty table or key when a change is
// attempted.
void Dataset::setUpdateTable(const QString &table, const QString &keyField, bool keyIsIdentity)
{
    m_updTable = table;
    m_updKey = keyField;
    m_keyIdentity = keyIsIdentity;
}

// The gate for edit, append, post and deleteCurrent: throws when no table or no key field has been
// set.
QString Dataset::keyFieldName() const
{
    if (m_updTable.isEmpty() || m_updKey.isEmpty())
        throw Error(QStringLiteral("%1: this dataset cannot be changed").arg(objectName()));
    return m_updKey;
}

void Dataset::edit()
{
    requireOpen();
    // Checked even when already editing, so a dataset that cannot be changed always raises.
    keyFieldName();
    // Calling edit() again while editing keeps the buffer and its changes.
    if (m_state != State::Browse)
        return;
    if (m_row < 0)
        throw Error(QStringLiteral("%1: no current row to edit").arg(objectName()));
    // The buffer starts as a copy of the current row, so fields left unset keep their values.
    m_buffer = m_data.rows.at(m_row);
    m_changed.clear();
    m_state = State::Edit;
}

void Dataset::append()
{
    requireOpen();
    keyFieldName();
    if (m_state != State::Browse)
        post();
    // The new row starts as all NULLs, one per column. rowsReset lets a grid show it after the
    // last row.
    m_buffer = QVariantList(m_data.columns.size());
    m_changed.clear();
    m_state = State::Insert;
    emit rowsReset();
}

void Dataset::setValue(const QString &name, ParamType type, const QVariant &value)
{
    requireOpen();
    // Setting a value in Browse starts an edit implicitly, which throws when there is no current
    // row.
    if (m_state == State::Browse)
        edit();
    const int c = fieldIndex(name);
    if (c < 0)
        throw Error(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    // Uses the result's own spelling of the column, because that name is later written into the
    // statement.
    const QString field = m_data.columns.at(c);
    QVariant stored = value;
    if (type == ParamType::Single && value.isValid() && !value.isNull())
        stored = double(float(value.toDouble()));
    m_buffer[c] = stored;
    // Setting a field again replaces its entry, so each column appears at most once in the
    // changes.
    for (Param &p : m_changed) {
        if (p.name.compare(field, Qt::CaseInsensitive) == 0) {
            p.type = type;
            p.value = stored;
            emit rowChanged(m_row);
            return;
        }
    }
    m_changed.append(Param{field, type, stored});
    emit rowChanged(m_row);
}

// Only letters, digits and underscores are allowed. isLetterOrNumber also accepts non-ASCII
// letters.
static bool plainIdentifier(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

QString Dataset::updateText(const QString &table, const QStringList &fields, const QString &key)
{
    QStringList sets;
    for (qsizetype i = 0; i < fields.size(); ++i)
        sets << fields.at(i) + QStringLiteral("=:pSet%1").arg(i);
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
           QStringLiteral(" WHERE ") + key + QStringLiteral("=:pKey");
}

QString Dataset::insertText(const QString &table, const QStringList &fields)
{
    if (fields.isEmpty())
        return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES");
    QStringList vals;
    for (qsizetype i = 0; i < fields.size(); ++i)
        vals << QStringLiteral(":pIns%1").arg(i);
    return QStringLiteral("INSERT INTO ") + table + QLatin1Char('(') + fields.join(QLatin1Char(',')) +
           QStringLiteral(") VALUES (") + vals.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString Dataset::deleteText(const QString &table, const QString &key)
{
    return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + key + QStringLiteral("=:pKey");
}

QString Dataset::identityQuery()
{
    return QStringLiteral("SELECT @@IDENTITY AS ID");
}

void Dataset::post()
{
    // Nothing is pending in Browse. The key check below throws before anything is sent.
    if (m_state == State::Browse)
        return;
    const QString key = keyFieldName();
    const int keyCol = fieldIndex(key);
    // Field names come from the result's own columns; anything that is not a
    // plain identifier is refused rather than placed into the statement.
    for (const Param &p : std::as_const(m_changed))
        if (!plainIdentifier(p.name))
            throw Error(QStringLiteral("%1: field name '%2' cannot be written").arg(objectName(), p.name));

    if (m_state == State::Edit) {
        // An edit with no changes sends nothing but still returns to Browse.
        if (!m_changed.isEmpty()) {
            QStringList fields;
            Params params;
            int i = 0;
            for (const Param &p : std::as_const(m_changed)) {
                fields << p.name;
                params.append(Param{QStringLiteral("pSet%1").arg(i++), p.type, p.value});
            }
            if (keyCol < 0)
                throw Error(QStringLiteral("%1: key field '%2' not found").arg(objectName(), key));
            const QVariant keyValue = m_data.rows.at(m_row).at(keyCol);
            // A string key binds as Text. Any other key type binds as Integer.
            params.append(Param{QStringLiteral("pKey"),
                                keyValue.typeId() == QMetaType::QString ? ParamType::Text : ParamType::Integer,
                                keyValue});
            const qint64 n = m_conn->execute(updateText(m_updTable, fields, key), params);
            // Throws while still in Edit, keeping the buffer so the caller can cancel or post
            // again.
            if (n == 0)
                throw Error(QStringLiteral("%1: Row cannot be located for updating. Some values may have been changed "
                                           "since it was last read.")
                                .arg(objectName()));
            // The snapshot takes the new values only after the server accepted the UPDATE.
            m_data.rows[m_row] = m_buffer;
        }
        m_state = State::Browse;
        m_changed.clear();
        emit rowChanged(m_row);
        return;
    }

    // Insert
    QStringList cols;
    Params params;
    int i = 0;
    for (const Param &p : std::as_const(m_changed)) {
        // An identity key is left to the server, even when it was set.
        if (m_keyIdentity && p.name.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        cols << p.name;
        params.append(Param{QStringLiteral("pIns%1").arg(i++), p.type, p.value});
    }
    // The affected-row count of the insert is not checked.
    m_conn->execute(insertText(m_updTable, cols), params);
    if (m_keyIdentity && keyCol >= 0)
        m_buffer[keyCol] = m_conn->selectValue(identityQuery());
    m_data.rows.append(m_buffer);
    m_state = State::Browse;
    m_changed.clear();
    // The posted row is appended at the end and becomes current. bof keeps its old value.
    const int newRow = int(m_data.rows.size()) - 1;
    emit rowsReset();
    m_eof = false;
    m_row = newRow;
    emit afterScroll();
}

void Dataset::cancel()
{
    if (m_state == State::Browse)
        return;
    const bool inserting = m_state == State::Insert;
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    // After an insert, rowsReset removes the extra row from grids. After an edit, rowChanged
    // repaints the row with its original values.
    if (inserting)
        emit rowsReset();
    else
        emit rowChanged(m_row);
}

void Dataset::deleteCurrent()
{
    requireOpen();
    // Checked first, so a dataset that cannot be changed throws even while inserting.
    const QString key = keyFieldName();
    // Deleting an unposted row only discards it, and nothing is sent.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // A pending edit is discarded, not posted, before the row is deleted.
    cancel();
    if (m_row < 0)
        return;
    const int keyCol = fieldIndex(key);
    if (keyCol < 0)
        throw Error(QStringLiteral("%1: key field '%2' not found").arg(objectName(), key));
    const QVariant keyValue = m_data.rows.at(m_row).at(keyCol);
    // The count of deleted rows is not checked, so the row is dropped from the snapshot even when
    // the server matched none.
    m_conn->execute(deleteText(m_updTable, key),
                    {Param{QStringLiteral("pKey"),
                           keyValue.typeId() == QMetaType::QString ? ParamType::Text : ParamType::Integer, keyValue}});
    m_data.rows.removeAt(m_row);
    emit rowsReset();
    if (m_data.rows.isEmpty()) {
        m_row = -1;
        m_eof = m_bof = true;
        return;
    }
    // The current index stays, so the next row slides into place, or it drops to the new last row.
    // Example: with 3 rows, deleting row 2 leaves row 1 current.
    if (m_row >= m_data.rows.size())
        m_row = int(m_data.rows.size()) - 1;
    emit afterScroll();
}

} // namespace tarvel::db
