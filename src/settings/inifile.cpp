#include "inifile.h"

#include "base/error.h"
#include "base/savefile.h"
#include "cp1254.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace tarvel {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimBlanks(QByteArrayView v)
{
    qsizetype b = 0;
    qsizetype e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

// A name as it can stand in the file: blanks around it dropped and passed
// through the code page, so that a name with a letter outside 1254 still finds
// the line its own write produced.
QString nameInFile(const QString &name)
{
    qsizetype b = 0;
    qsizetype e = name.size();
    while (b < e && (name.at(b) == u' ' || name.at(b) == u'\t'))
        ++b;
    while (e > b && (name.at(e - 1) == u' ' || name.at(e - 1) == u'\t'))
        --e;
    return fromCp1254(toCp1254(name.mid(b, e - b)));
}

bool nameMatches(QByteArrayView raw, const QString &wanted)
{
    raw = trimBlanks(raw);
    // One byte is one UTF-16 unit, and case folding keeps lengths: a cheap
    // test first, so long garbage lines cost nothing to reject.
    if (raw.size() != wanted.size())
        return false;
    return fromCp1254(raw).compare(wanted, Qt::CaseInsensitive) == 0;
}

// One line of the file, as the lookups see it.
struct Line {
    qsizetype next = 0;        // start of the following line
    bool hasEol = false;       // ends with '\n' (not the unterminated last line)
    bool blank = true;         // nothing but blanks
    bool section = false;      // "[name]" (a missing ']' ends the name at the line end)
    QByteArrayView name;       // section or key name, blanks not yet dropped
    qsizetype valueBegin = -1; // key line: the bytes after the first '='
    qsizetype valueEnd = -1;   // ... up to the line end, CR excluded
};

Line lineAt(QByteArrayView data, qsizetype pos)
{
    Line l;
    const char *d = data.data();
    const qsizetype n = data.size();
    const char *nl = static_cast<const char *>(std::memchr(d + pos, '\n', size_t(n - pos)));
    l.hasEol = nl != nullptr;
    l.next = nl ? (nl - d) + 1 : n;
    qsizetype end = nl ? (nl - d) : n;
    if (end > pos && d[end - 1] == '\r')
        --end;
    qsizetype s = pos;
    while (s < end && isBlank(d[s]))
        ++s;
    if (s == end)
        return l;
    l.blank = false;
    if (d[s] == '[') {
        l.section = true;
        const char *close = static_cast<const char *>(std::memchr(d + s + 1, ']', size_t(end - s - 1)));
        const qsizetype nameEnd = close ? close - d : end;
        l.name = data.sliced(s + 1, nameEnd - s - 1);
        return l;
    }
    const char *eq = static_cast<const char *>(std::memchr(d + s, '=', size_t(end - s)));
    if (eq) {
        l.name = data.sliced(s, eq - d - s);
        l.valueBegin = (eq - d) + 1;
        l.valueEnd = end;
    }
    return l;
}

struct Located {
    bool sectionFound = false;
    qsizetype insertAt = -1;     // after the last non-blank line of the section
    bool insertNeedsEol = false; // that line ends the file without a line end
    qsizetype valueBegin = -1;   // key found: its value bytes
    qsizetype valueEnd = -1;
};

// Where a write goes: the first section named `section` and, inside it, the
// first key named `key`. Both names are already in nameInFile() form.
Located locate(QByteArrayView data, const QString &section, const QString &key)
{
    Located r;
    bool inSection = false;
    for (qsizetype pos = 0; pos < data.size();) {
        const Line l = lineAt(data, pos);
        if (l.section) {
            if (inSection)
                return r; // the section ended without the key
            if (nameMatches(l.name, section)) {
                inSection = true;
                r.sectionFound = true;
                r.insertAt = l.next;
                r.insertNeedsEol = !l.hasEol;
            }
        } else if (inSection && !l.blank) {
            r.insertAt = l.next;
            r.insertNeedsEol = !l.hasEol;
            if (l.valueBegin >= 0 && nameMatches(l.name, key)) {
                r.valueBegin = l.valueBegin;
                r.valueEnd = l.valueEnd;
                return r;
            }
        }
        pos = l.next;
    }
    return r;
}

// Many lookups in one pass over the file: for each query the value of the
// first key of its name in the first section of its name, or the default.
QStringList lookupAll(QByteArrayView data, const QList<IniFile::Query> &queries)
{
    // The distinct sections asked for, and per query its section's number.
    QStringList sections;
    QStringList keys;
    QList<int> sectionOf;
    for (const IniFile::Query &q : queries) {
        const QString name = nameInFile(q.section);
        qsizetype i = -1;
        for (qsizetype j = 0; j < sections.size() && i < 0; ++j)
            if (sections.at(j).compare(name, Qt::CaseInsensitive) == 0)
                i = j;
        if (i < 0) {
            i = sections.size();
            sections.append(name);
        }
        sectionOf.append(int(i));
        keys.append(nameInFile(q.key));
    }
    QList<bool> sectionSeen(sections.size(), false);
    QList<qsizetype> valueBegin(queries.size(), -1);
    QList<qsizetype> valueEnd(queries.size(), -1);
    qsizetype open = queries.size();

    int current = -1; // the wanted section the lines belong to, if any
    for (qsizetype pos = 0; pos < data.size() && open > 0;) {
        const Line l = lineAt(data, pos);
        if (l.section) {
            current = -1;
            for (qsizetype j = 0; j < sections.size(); ++j) {
                if (nameMatches(l.name, sections.at(j))) {
                    // Only the first section of a name counts.
                    if (!sectionSeen.at(j)) {
                        sectionSeen[j] = true;
                        current = int(j);
                    }
                    break;
                }
            }
        } else if (current >= 0 && l.valueBegin >= 0) {
            for (qsizetype q = 0; q < queries.size(); ++q) {
                if (sectionOf.at(q) == current && valueBegin.at(q) < 0 && nameMatches(l.name, keys.at(q))) {
                    valueBegin[q] = l.valueBegin;
                    valueEnd[q] = l.valueEnd;
                    --open;
                }
            }
        }
        pos = l.next;
    }

    QStringList out;
    out.reserve(queries.size());
    for (qsizetype q = 0; q < queries.size(); ++q)
        out.append(valueBegin.at(q) < 0 ? queries.at(q).def
                                        : fromCp1254(data.sliced(valueBegin.at(q), valueEnd.at(q) - valueBegin.at(q))));
    return out;
}

Error writeError(const QString &file, const QString &reason)
{
    return Error(QStringLiteral("Ayar dosyası yazılamadı: %1 (%2)").arg(QDir::toNativeSeparators(file), reason));
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

void applyWrite(QByteArray &data, const QString &file, const QString &section, const QString &key, const QString &value)
{
    // A line break would let a value add lines of its own to the file.
    const QString sectionName = nameInFile(section);
    const QString keyName = nameInFile(key);
    if (sectionName.isEmpty() || hasLineBreak(section) || section.contains(u']'))
        throw writeError(file, QStringLiteral("geçersiz bölüm adı '%1'").arg(section));
    if (keyName.isEmpty() || hasLineBreak(key) || key.contains(u'='))
        throw writeError(file, QStringLiteral("[%1] içinde geçersiz anahtar adı '%2'").arg(section, key));
    if (hasLineBreak(value))
        throw writeError(file, QStringLiteral("[%1] %2 değeri satır sonu içeremez").arg(section, key));

    const QByteArray encoded = toCp1254(value);
    const Located at = locate(data, sectionName, keyName);
    if (at.valueBegin >= 0) {
        // Only the value changes: the key keeps its spelling and the line its end.
        data.replace(at.valueBegin, at.valueEnd - at.valueBegin, encoded);
        return;
    }
    QByteArray line = toCp1254(key) + '=' + encoded + "\r\n";
    // Ending a last line that has no line end: after a lone CR only the LF is
    // missing (a second CR would become part of that line's value).
    const auto lineEndAfter = [&data](qsizetype pos) {
        return pos > 0 && data.at(pos - 1) == '\r' ? QByteArray("\n") : QByteArray("\r\n");
    };
    if (at.sectionFound) {
        if (at.insertNeedsEol)
            line.prepend(lineEndAfter(at.insertAt));
        data.insert(at.insertAt, line);
        return;
    }
    if (!data.isEmpty() && !data.endsWith('\n'))
        data.append(lineEndAfter(data.size()));
    data.append('[' + toCp1254(section) + "]\r\n" + line);
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                   QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                   QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

IniFile::IniFile(const QString &fileName) : m_fileName(fileName) {}

IniFile::Contents IniFile::read() const
{
    Contents c;
    // Only a regular file is read: a folder or a pipe under that name would
    // fail or block.
    if (!QFileInfo(m_fileName).isFile())
        return c;
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    c.m_data = f.read(MaxBytes);
    if (c.m_data.size() == MaxBytes && !f.atEnd()) {
        // Cut at the last whole line inside the limit.
        c.m_data.truncate(c.m_data.lastIndexOf('\n') + 1);
    }
    return c;
}

QString IniFile::Contents::readText(const QString &section, const QString &key, const QString &def) const
{
    return lookupAll(m_data, {{section, key, def}}).constFirst();
}

QStringList IniFile::Contents::readTexts(const QList<Query> &queries) const
{
    return lookupAll(m_data, queries);
}

QString IniFile::readText(const QString &section, const QString &key, const QString &def) const
{
    return read().readText(section, key, def);
}

void IniFile::writeText(const QString &section, const QString &key, const QString &value)
{
    Batch(*this).writeText(section, key, value).commit();
}

void IniFile::writeDate(const QString &section, const QString &key, const QDate &date)
{
    Batch(*this).writeDate(section, key, date).commit();
}

IniFile::Batch &IniFile::Batch::writeText(const QString &section, const QString &key, const QString &value)
{
    m_ops.append({section, key, value});
    return *this;
}

IniFile::Batch &IniFile::Batch::writeDate(const QString &section, const QString &key, const QDate &date)
{
    return writeText(section, key, shortDateText(date));
}

IniFile::Batch &IniFile::Batch::restrictToOwner()
{
    m_ownerOnly = true;
    return *this;
}

void IniFile::Batch::commit()
{
    const QString &name = m_file.fileName();
    const QFileInfo info(name);
    const bool existed = info.exists();
    QByteArray data;
    if (existed) {
        if (!info.isFile())
            throw writeError(name, QStringLiteral("bu ad bir dosya değil"));
        // Rewriting only the part we read would cut the file.
        if (info.size() > MaxBytes)
            throw writeError(name, QStringLiteral("dosya %1 bayttan büyük").arg(MaxBytes));
        QFile in(name);
        if (!in.open(QIODevice::ReadOnly))
            throw writeError(name, in.errorString());
        data = in.read(MaxBytes + 1);
        if (data.size() > MaxBytes)
            throw writeError(name, QStringLiteral("dosya %1 bayttan büyük").arg(MaxBytes));
        if (in.error() != QFileDevice::NoError)
            throw writeError(name, in.errorString());
    }
    const QByteArray before = data;
    for (const Op &op : std::as_const(m_ops))
        applyWrite(data, name, op.section, op.key, op.value);

    const bool widerThanOwner = existed && (info.permissions() & kGroupOrOther);
    if (existed && data == before) {
        // Nothing to store; only tighten the permissions when asked.
        if (m_ownerOnly && widerThanOwner && !QFile::setPermissions(name, kOwnerOnly))
            throw writeError(name, QStringLiteral("izinler değiştirilemedi"));
        return;
    }

    const QString reason = saveWhole(name, data, m_ownerOnly);
    if (!reason.isEmpty())
        throw writeError(name, reason);
}

QString shortDateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString settingsFilePath(const QString &executablePath)
{
    const QFileInfo exe(executablePath);
    const QString file = exe.fileName();
    const qsizetype dot = file.lastIndexOf(u'.');
    const QString base = dot > 0 ? file.left(dot) : file;
    const QDir dir = exe.dir();
    const QString wanted = base + QStringLiteral(".INI");
    if (dir.exists(wanted))
        return dir.filePath(wanted);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : entries) {
        if (e.size() == wanted.size() && e.startsWith(base) &&
            e.mid(base.size()).compare(QStringLiteral(".INI"), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return dir.filePath(wanted);
}

} // namespace tarvel
