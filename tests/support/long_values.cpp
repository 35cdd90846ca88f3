/*
 * Makes the long text and blob values of the long-value tests and checks one of them end to end. A
 * value is written into the table longs, read back straight from the file with RawDb and again
 * through the backend, and each read is compared with the original by difference. difference
 * reports only the lengths and the first differing position, so a failure message stays short even
 * for a 20,000-byte value.
 */
#include "long_values.h"

#include "db/backend.h"
#include "raw_db.h"

#include <QTest>

#include <memory>

namespace tarvel::test {

namespace {

// "" when equal; else the lengths and the first position that differs.
template <typename T> QString difference(const char *what, const T &got, const T &want)
{
    if (got == want)
        return {};
    // Counts the common prefix; got "abcx" against want "abcd" stops at 3, and when one value is a
    // prefix of the other the position is the shorter length.
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got.at(at) == want.at(at))
        ++at;
    return QStringLiteral("%1: %2 of %3 long, first difference at %4\n")
        .arg(QLatin1String(what))
        .arg(got.size())
        .arg(want.size())
        .arg(at);
}

QString difference(const char *what, const QVariant &got, const QVariant &want)
{
    // A type mismatch is reported by type names before any content is compared, so an empty read
    // (an invalid QVariant) shows as such rather than as a length.
    if (got.typeId() != want.typeId())
        return QStringLiteral("%1: a %2, not a %3\n")
            .arg(QLatin1String(what), QLatin1String(got.typeName()), QLatin1String(want.typeName()));
    if (want.typeId() == QMetaType::QString)
        return difference(what, got.toString(), want.toString());
    // Anything that is not a text is compared as bytes.
    return difference(what, got.toByteArray(), want.toByteArray());
}

} // namespace

QString longTurkishText(int length)
{
    QString text;
    // Whole words are appended until the length is reached and the last is then cut; word 0 adds
    // 15 characters ("0:", twelve letters, a space), and each of those letters takes two bytes in
    // UTF-8.
    for (int word = 0; text.size() < length; ++word)
        text += QString::number(word) + QStringLiteral(":ığüşöçİĞÜŞÖÇ ");
    text.truncate(length);
    return text;
}

QByteArray longBlob(int length)
{
    QByteArray bytes(length, '\0');
    // Byte i is (i + 7 * (i >> 8)) & 0xff: bytes 0 to 255 run 0 to 255, byte 256 is 7, so each
    // 256-byte stretch starts at a different value.
    for (int i = 0; i < length; ++i)
        bytes[i] = char((i + 7 * (i >> 8)) & 0xff);
    return bytes;
}

void addLongValueRows()
{
    QTest::addColumn<QVariant>("value");
    for (int length : {4095, 4096, 9000})
        QTest::addRow("text of %d", length) << QVariant(longTurkishText(length));
    for (int length : {8192, 8193, 20000})
        QTest::addRow("blob of %d", length) << QVariant(longBlob(length));
}

QString longValueProblem(db::Backend &backend, const QString &file, const QVariant &value)
{
    const bool text = value.typeId() == QMetaType::QString;
    // Clears the table so the unfiltered reads below see this value only.
    backend.execute(QStringLiteral("DELETE FROM longs"), {});
    if (text)
        backend.execute(QStringLiteral("INSERT INTO longs (id, t) VALUES (1, :t)"),
                        {db::Param{QStringLiteral("t"), db::ParamType::Text, value}});
    else
        RawDb(file, RawDb::Open::Shared).exec(QStringLiteral("INSERT INTO longs (id, b) VALUES (1, ?)"), {value});

    RawDb raw(file, RawDb::Open::Shared);
    const QVariant stored = text ? raw.value(QStringLiteral("SELECT t FROM longs"))
                                 // the reader gives texts; the bytes come as hexadecimal digits
                                 : QVariant(QByteArray::fromHex(
                                       raw.value(QStringLiteral("SELECT hex(b) FROM longs")).toString().toLatin1()));

    const QString column = text ? QStringLiteral("t") : QStringLiteral("b");
    std::unique_ptr<db::Cursor> c = backend.select(QStringLiteral("SELECT %1 FROM longs WHERE id = 1").arg(column), {});
    QVariantList row;
    // A read that finds no row yields an invalid QVariant, which difference reports as a type
    // mismatch.
    const QVariant read = c->fetch(row) ? row.value(0) : QVariant();
    // trimmed drops the trailing newline, and two empty reports give an empty result.
    return (difference("in the file", stored, value) + difference("read back", read, value)).trimmed();
}

} // namespace tarvel::test
