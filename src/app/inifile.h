#pragma once
// The settings file: an INI text of [sections] and key=value lines in
// Windows-1254. Each call opens the file by name, does its work and leaves it
// closed. Section and key names match without regard to case and to blanks
// around them; values come back exactly as they stand after the '=' (leading
// and trailing blanks kept). A write changes only the line of its key (or adds
// one) and keeps every other byte of the file; it replaces the file through a
// temporary file in the same folder, flushed to disk before the call returns,
// so a failed write leaves the old file whole.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvel {

class IniFile {
public:
    // Reading looks at no more than the first MaxBytes of a file (cut at the
    // last whole line) and a write refuses a longer file: a real settings
    // file is well under a kilobyte, and a runaway one must neither slow
    // start-up down nor be rewritten in part.
    static constexpr qint64 MaxBytes = 1024 * 1024;

    explicit IniFile(const QString &fileName);
    const QString &fileName() const { return m_fileName; }

    // The value of the first key of that name in the first section of that
    // name; def when the file, the section or the key is missing. A key present
    // with nothing after '=' gives the empty text. Never throws.
    QString readText(const QString &section, const QString &key, const QString &def) const;
    // Creates the file, the section or the key when missing (a new section at
    // the end of the file, a new key after the last line of its section, CRLF
    // line ends), replaces the value otherwise. Throws Error naming the file.
    void writeText(const QString &section, const QString &key, const QString &value);
    // The date in the short date format (dd.MM.yyyy).
    void writeDate(const QString &section, const QString &key, const QDate &date);

    struct Query {
        QString section;
        QString key;
        QString def;
    };

    // One reading of the file for many lookups.
    class Contents {
    public:
        QString readText(const QString &section, const QString &key, const QString &def) const;
        // The answers in the order of the queries, found in one pass over the file.
        QStringList readTexts(const QList<Query> &queries) const;

    private:
        friend class IniFile;
        QByteArray m_data;
    };
    Contents read() const;

    // Many writes applied in order and stored with one replacement of the
    // file: the result is the same as the single writes one after the other.
    class Batch {
    public:
        explicit Batch(IniFile &file) : m_file(file) {}
        Batch &writeText(const QString &section, const QString &key, const QString &value);
        Batch &writeDate(const QString &section, const QString &key, const QDate &date);
        // The stored file is readable and writable by its owner only.
        Batch &restrictToOwner();
        // Throws Error naming the file; the old file is then unchanged.
        void commit();

    private:
        struct Op {
            QString section;
            QString key;
            QString value;
        };
        IniFile &m_file;
        QList<Op> m_ops;
        bool m_ownerOnly = false;
    };

private:
    QString m_fileName;
};

// The short date format of the settings file: "dd.MM.yyyy".
QString shortDateText(const QDate &date);

// The executable's path with its extension replaced by ".INI" (appended when
// it has none). An existing file whose extension differs only in case is used
// as it is, so a hand-made "tarvel.ini" is found on case-sensitive systems.
QString settingsFilePath(const QString &executablePath);

} // namespace tarvel
