// The functions every embedded connection gets: LIKE as SQL Server matches
// under a Turkish case-insensitive collation, MONTH/YEAR/DAY, the text-to-int
// comparison helper, UPPER/LOWER by Turkish rules.

#include "db/dialect.h"
#include "db/sqlite_functions.h"
#include "db/types.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sqlite3.h>

using namespace tarvel::db;
using tarvel::turkishUpper;

namespace {

// Runs "SELECT <expr>" with the given values bound to ?1, ?2, ...; returns
// the single result, or throws Error with SQLite's message.
class SqlEngine {
public:
    // Opens or creates the SQLite file and registers the dialect functions on this one connection,
    // so every statement later prepared through value() or exec() can call LIKE, YEAR, MONTH,
    // tarvel_int, UPPER and the rest; a failed open throws before anything is registered.
    explicit SqlEngine(const QString &file)
    {
        if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK)
            throw Error(QStringLiteral("cannot open ") + file);
        registerSqliteFunctions(m_db);
    }
    // Closes the connection. Copying is deleted, so exactly one object owns the handle and it is
    // closed once.
    ~SqlEngine() { sqlite3_close_v2(m_db); }
    SqlEngine(const SqlEngine &) = delete;
    SqlEngine &operator=(const SqlEngine &) = delete;

    // Prepares sql, binds values to ?1, ?2 and so on in list order, steps once and converts only
    // the first column of the first row. Any step result other than a row throws Error. That
    // covers a function that raised an error, and also a statement that returned no row at all.
    QVariant value(const QString &sql, const QVariantList &values = {}) const
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(m_db)));
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            // Int and LongLong bind as 64-bit integers and QString binds as UTF-8 text. Every
            // other type, including an invalid QVariant such as null, binds as SQL NULL, which is
            // how the NULL rows reach the functions.
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            } else if (v.typeId() == QMetaType::QString) {
                const QByteArray t = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes. This is needed because t is
                // destroyed at the end of this branch, before the statement is stepped.
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(st, i + 1);
            }
        }
        QVariant result;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            // INTEGER becomes qlonglong and FLOAT becomes double. NULL leaves result invalid, so
            // it compares equal to null. Anything else is read back as UTF-8 text.
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                result = qlonglong(sqlite3_column_int64(st, 0));
                break;
            case SQLITE_FLOAT:
                result = sqlite3_column_double(st, 0);
                break;
            case SQLITE_NULL:
                break;
            default:
                result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            }
        }
        // The message is taken while the statement still exists. The statement is finalized on
        // both the row and the error path, and only then is the error thrown, so no prepared
        // statement outlives the call.
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW)
            throw Error(msg);
        return result;
    }

    // Runs setup statements whose rows are not needed. SQLite's allocated error text is copied
    // into the Error and then released with sqlite3_free.
    void exec(const QString &sql) const
    {
        char *err = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err);
            sqlite3_free(err);
            throw Error(msg);
        }
    }

private:
    sqlite3 *m_db = nullptr;
};

// An invalid QVariant. Bound through value() it becomes SQL NULL, and a NULL result column leaves
// the returned QVariant in this same state, so it serves both as input and as expected result.
const QVariant null;

} // namespace

class TestDialectFunctions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void like_data();
    void like();
    void likeOverRows();
    void likeEscape_data();
    void likeEscape();
    void dateParts_data();
    void dateParts();
    void textToInt_data();
    void textToInt();
    void upperLower_data();
    void upperLower();
    void turkishUpperText_data();
    void turkishUpperText();
    void quotedNamesAreNames();

private:
    // Declared before m_engine, so m_engine is destroyed first and the connection closes before
    // the temporary directory and its file are removed.
    QTemporaryDir m_dir;
    std::unique_ptr<SqlEngine> m_engine;
};

// Runs once before every test function. The single connection is shared by all tests, so tests
// that create tables drop them again.
void TestDialectFunctions::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_engine = std::make_unique<SqlEngine>(m_dir.filePath(QStringLiteral("functions.sqlite")));
}

void TestDialectFunctions::like_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariant>("expected");

    // Each row binds text as ?1 and pattern as ?2. expected is 1, 0, or null when LIKE itself
    // yields NULL.
    auto row = [](const char *name, const QVariant &text, const char *pattern, const QVariant &expected) {
        QTest::newRow(name) << text << QString::fromUtf8(pattern) << expected;
    };
    // wildcards
    row("prefix", QStringLiteral("B000123"), "B%", 1);
    row("prefix, other case", QStringLiteral("b000123"), "B%", 1);
    row("contains", QStringLiteral("SATIŞ 299 NOLU"), "%299%", 1);
    row("contains at the end", QStringLiteral("fatura299"), "%299%", 1);
    row("not contained", QStringLiteral("29 9"), "%299%", 0);
    // An empty pattern matches the empty text, and so does "%%", since each percent may match
    // nothing; "_" still needs one character.
    row("empty pattern, empty text", QStringLiteral(""), "", 1);
    row("match-all on empty text", QStringLiteral(""), "%%", 1);
    row("empty text, one character", QStringLiteral(""), "_", 0);
    row("underscore is one character", QStringLiteral("AB"), "A_", 1);
    row("underscore needs one", QStringLiteral("A"), "A_", 0);
    row("underscore is not two", QStringLiteral("ABC"), "A_", 0);
    row("several percents", QStringLiteral("xaxbxc"), "%a%b%c", 1);
    // For "%aab" over "aaab" the percent must cover exactly the first a so that "aab" lines up
    // with the rest. A match that fixed the percent's extent on a first try would fail here.
    row("backtracking", QStringLiteral("aaab"), "%aab", 1);
    // "aaaa" has no b, so every way of splitting the text between the two percents fails and the
    // result is 0.
    row("backtracking fails", QStringLiteral("aaaa"), "%a%b", 0);
    // The emoji is two UTF-16 units in a QString but one character here, so _ must consume a whole
    // code point.
    row("non-BMP character is one", QStringLiteral("a\U0001F600b"), "a_b", 1);
    // NULL
    row("NULL text", null, "%", null);
    // trailing blanks: ignored in the text, counted in the pattern
    row("text trailing blanks", QStringLiteral("abc   "), "abc", 1);
    // Only the text's trailing blanks are dropped: "abc   " matches "abc". A trailing blank in the
    // pattern must itself be matched, and a leading blank in the text is never dropped.
    row("pattern trailing blank", QStringLiteral("abc"), "abc ", 0);
    row("leading blank counts", QStringLiteral(" abc"), "abc", 0);
    // Turkish case folding
    row("i with dotted capital", QStringLiteral("İSTANBUL"), "ist%", 1);
    row("dotted capital with i", QStringLiteral("istanbul"), "İST%", 1);
    row("I with dotless i", QStringLiteral("ırmak"), "IRM%", 1);
    row("dotless i with I", QStringLiteral("IRMAK"), "ırm%", 1);
    row("i is not I", QStringLiteral("IRMAK"), "irm%", 0);
    row("dotless i is not dotted capital", QStringLiteral("ırmak"), "İRM%", 0);
    row("ş ğ ü ö ç fold", QStringLiteral("ŞĞÜÖÇ"), "şğüöç", 1);
    // Folding changes case only: C and ç stay different letters, as do s and ş.
    row("accents differ", QStringLiteral("Cam"), "çam", 0);
    row("s is not ş", QStringLiteral("kasar"), "%ş%", 0);
    // character classes
    row("set", QStringLiteral("Bx"), "[abc]x", 1);
    row("set misses", QStringLiteral("dx"), "[abc]x", 0);
    row("range", QStringLiteral("M1"), "[a-z]_", 1);
    row("range folds case", QStringLiteral("m"), "[A-Z]", 1);
    // Ranges follow a letter order in which Turkish letters sit among the Latin ones. Ş falls
    // inside a-z, and Ç falls after c but within a-ç. ı comes before i, so [h-ı] takes ı but not
    // i.
    row("Turkish letter inside a-z", QStringLiteral("Ş"), "[a-z]", 1);
    row("Ç after c", QStringLiteral("Ç"), "[a-c]", 0);
    row("Ç up to ç", QStringLiteral("Ç"), "[a-ç]", 1);
    row("dotless ı before i", QStringLiteral("ı"), "[h-ı]", 1);
    row("dotted i after ı", QStringLiteral("i"), "[h-ı]", 0);
    row("digits", QStringLiteral("2024"), "[0-9][0-9]%", 1);
    row("negated", QStringLiteral("A1"), "[^0-9]%", 1);
    row("negated misses", QStringLiteral("1A"), "[^0-9]%", 0);
    // Inside brackets % and _ stand for themselves. "%[%]" therefore needs a literal percent as
    // the last character, and "505" fails.
    row("percent inside brackets", QStringLiteral("50%"), "%[%]", 1);
    row("percent inside brackets is literal", QStringLiteral("505"), "%[%]", 0);
    row("underscore inside brackets", QStringLiteral("a_b"), "%[_]%", 1);
    row("underscore inside brackets is literal", QStringLiteral("ab"), "%[_]%", 0);
    // A dash with nothing after it is a plain dash, not a range.
    row("dash at the end is literal", QStringLiteral("-"), "[a-]", 1);
    // A bracket that never closes makes the pattern match no text, not even text ending in "[".
    row("unclosed bracket matches nothing", QStringLiteral("x["), "%[", 0);
    // numbers are matched as their text
    row("number", 1234, "12%", 1);
}

void TestDialectFunctions::like()
{
    QFETCH(QVariant, text);
    QFETCH(QString, pattern);
    QFETCH(QVariant, expected);

    QCOMPARE(m_engine->value(QStringLiteral("SELECT ?1 LIKE ?2"), {text, pattern}), expected);
    // NOT LIKE must give 1 - expected for each row. A NULL result stays NULL, because NOT NULL is
    // NULL.
    const QVariant negated = expected.isNull() ? null : QVariant(1 - expected.toInt());
    QCOMPARE(m_engine->value(QStringLiteral("SELECT ?1 NOT LIKE ?2"), {text, pattern}), negated);
}

// A constant pattern over many rows (compiled once) and a pattern that
// changes from row to row give the same answers as row by row.
void TestDialectFunctions::likeOverRows()
{
    SqlEngine &e = *m_engine;
    e.exec(QStringLiteral("CREATE TABLE t (name nvarchar(80), pat nvarchar(20))"));
    e.exec(QStringLiteral("INSERT INTO t VALUES ('ŞİRİN', 'şir%'), ('şirket', '%ket'), ('Irmak', 'ır%'), "
                          "('irmak', 'İR%'), (NULL, '%'), ('ABC', 'a_c')"));
    // A constant pattern: 'şİr%' folds to match both ŞİRİN and şirket, and excludes Irmak, irmak
    // and ABC.
    QCOMPARE(e.value(QStringLiteral("SELECT group_concat(name, ',') FROM t WHERE name LIKE 'şİr%'")),
             QVariant(QStringLiteral("ŞİRİN,şirket")));
    // A per-row pattern: ŞİRİN, şirket, Irmak, irmak and ABC each match their own pat. The NULL
    // name yields NULL and is not counted, giving 5.
    QCOMPARE(e.value(QStringLiteral("SELECT count(*) FROM t WHERE name LIKE pat")), QVariant(5));
    e.exec(QStringLiteral("DROP TABLE t"));
}

void TestDialectFunctions::likeEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("escape");
    QTest::addColumn<QVariant>("expected");

    // Each row has the text, the pattern, the single escape character and the expected 1 or 0.
    QTest::newRow("escaped percent") << "50%"
                                     << "%!%"
                                     << "!" << QVariant(1);
    QTest::newRow("escaped percent is literal") << "505"
                                                << "%!%"
                                                << "!" << QVariant(0);
    // The C++ literal "a\\_b" is the pattern a\_b, with a backslash as the escape before the
    // underscore.
    QTest::newRow("escaped underscore") << "a_b"
                                        << "a\\_b"
                                        << "\\" << QVariant(1);
    QTest::newRow("escaped bracket") << "[x]"
                                     << "![x]"
                                     << "!" << QVariant(1);
    // An escape with nothing after it cannot escape anything, so the pattern matches no text, not
    // even the same "a!".
    QTest::newRow("escape at the end matches nothing") << "a!"
                                                       << "a!"
                                                       << "!" << QVariant(0);
}

void TestDialectFunctions::likeEscape()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, escape);
    QFETCH(QVariant, expected);
    QCOMPARE(m_engine->value(QStringLiteral("SELECT ?1 LIKE ?2 ESCAPE ?3"), {text, pattern, escape}), expected);
}

void TestDialectFunctions::dateParts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("year");
    QTest::addColumn<QVariant>("month");
    QTest::addColumn<QVariant>("day");

    // Text dates may use a space or a T between date and time, may carry a fraction, or may be a
    // compact yyyymmdd. An integer counts days from 1900-01-01, so day 0 is 1 January and 31 is 1
    // February.
    QTest::newRow("date-time") << QVariant(QStringLiteral("2024-03-05 10:00:00")) << QVariant(2024) << QVariant(3)
                               << QVariant(5);
    QTest::newRow("with fraction") << QVariant(QStringLiteral("2024-12-31 23:59:59.997")) << QVariant(2024)
                                   << QVariant(12) << QVariant(31);
    QTest::newRow("date only") << QVariant(QStringLiteral("1900-01-01")) << QVariant(1900) << QVariant(1)
                               << QVariant(1);
    QTest::newRow("with T") << QVariant(QStringLiteral("2023-02-28T08:00:00")) << QVariant(2023) << QVariant(2)
                            << QVariant(28);
    QTest::newRow("compact") << QVariant(QStringLiteral("20240315")) << QVariant(2024) << QVariant(3) << QVariant(15);
    QTest::newRow("days since 1900") << QVariant(31) << QVariant(1900) << QVariant(2) << QVariant(1);
    QTest::newRow("NULL") << null << null << null << null;
}

void TestDialectFunctions::dateParts()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, year);
    QFETCH(QVariant, month);
    QFETCH(QVariant, day);
    // The same value goes through all three functions. The mixed spelling YEAR, MONTH, day works
    // because SQLite matches function names without regard to case.
    QCOMPARE(m_engine->value(QStringLiteral("SELECT YEAR(?1)"), {value}), year);
    QCOMPARE(m_engine->value(QStringLiteral("SELECT MONTH(?1)"), {value}), month);
    QCOMPARE(m_engine->value(QStringLiteral("SELECT day(?1)"), {value}), day);
}

void TestDialectFunctions::textToInt_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("error");

    // expected holds the result when error is empty. Otherwise value() must throw Error with
    // exactly that text in SQL Server's wording.
    QTest::newRow("digits") << QVariant(QStringLiteral("12")) << QVariant(12) << QString();
    QTest::newRow("leading zero") << QVariant(QStringLiteral("03")) << QVariant(3) << QString();
    // Blanks around the digits are trimmed and an empty text gives 0. A text with a decimal point,
    // letters or a bare sign is an error, not a number.
    QTest::newRow("blanks around") << QVariant(QStringLiteral(" 3 ")) << QVariant(3) << QString();
    QTest::newRow("sign") << QVariant(QStringLiteral("-7")) << QVariant(-7) << QString();
    QTest::newRow("empty is zero") << QVariant(QStringLiteral("")) << QVariant(0) << QString();
    QTest::newRow("integer") << QVariant(5) << QVariant(5) << QString();
    QTest::newRow("NULL") << null << null << QString();
    QTest::newRow("letters") << QVariant(QStringLiteral("Ay")) << null
                             << "Conversion failed when converting the nvarchar value 'Ay' to data type int.";
    QTest::newRow("decimal text") << QVariant(QStringLiteral("3.0")) << null
                                  << "Conversion failed when converting the nvarchar value '3.0' to data type int.";
    QTest::newRow("sign only") << QVariant(QStringLiteral("-")) << null
                               << "Conversion failed when converting the nvarchar value '-' to data type int.";
    // 2147483648 is one past the 32-bit int maximum and reports overflow, while -2147483648, the
    // minimum, is accepted and returned as a 64-bit value.
    QTest::newRow("too large") << QVariant(QStringLiteral("2147483648")) << null
                               << "The conversion of the nvarchar value '2147483648' overflowed an int column.";
    QTest::newRow("smallest int") << QVariant(QStringLiteral("-2147483648")) << QVariant(-2147483648LL) << QString();
}

// MONTH(DATE_)=:pAY with the month as text: the text is converted to int
// as SQL Server converts it, and a text that is no number is an error.
void TestDialectFunctions::textToInt()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QFETCH(QString, error);
    try {
        // If no Error is thrown, the row must expect none, so QVERIFY fails a row whose error was
        // missed. A thrown Error goes to the catch, which compares its text.
        QCOMPARE(m_engine->value(QStringLiteral("SELECT tarvel_int(?1)"), {value}), expected);
        QVERIFY(error.isEmpty());
    } catch (const Error &e) {
        QCOMPARE(e.text(), error);
    }
}

void TestDialectFunctions::upperLower_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");

    QTest::newRow("dotted and dotless") << "istanbul ılık"
                                        << "İSTANBUL ILIK"
                                        << "istanbul ılık";
    QTest::newRow("capitals") << "IĞDIR İZMİR"
                              << "IĞDIR İZMİR"
                              << "ığdır izmir";
    QTest::newRow("other letters") << "Straße çay"
                                   << "STRASSE ÇAY"
                                   << "straße çay";
}

void TestDialectFunctions::upperLower()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QCOMPARE(m_engine->value(QStringLiteral("SELECT UPPER(?1)"), {text}), QVariant(upper));
    QCOMPARE(m_engine->value(QStringLiteral("SELECT lower(?1)"), {text}), QVariant(lower));
    // NULL passes through UPPER as NULL rather than as an empty text.
    QCOMPARE(m_engine->value(QStringLiteral("SELECT upper(NULL)")), null);
}

void TestDialectFunctions::turkishUpperText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("small i") << "i"
                             << "İ";
    QTest::newRow("dotless i") << "ı"
                               << "I";
    QTest::newRow("word") << "şirket"
                          << "ŞİRKET";
    // An İ already in the text stays İ, and ğ and ı map to Ğ and I; ASCII digits and punctuation
    // in the next row pass through unchanged.
    QTest::newRow("mixed") << "Iğdır vİda"
                           << "IĞDIR VİDA";
    QTest::newRow("ascii") << "abc-12"
                           << "ABC-12";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDialectFunctions::turkishUpperText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Calls the C++ helper directly, with no SQL in between.
    QCOMPARE(turkishUpper(text), expected);
}

// As under QUOTED_IDENTIFIER, "x" (and so a rewritten [x]) names a column:
// a misspelt one fails instead of reading as a text.
void TestDialectFunctions::quotedNamesAreNames()
{
    SqlEngine &e = *m_engine;
    e.exec(QStringLiteral("CREATE TABLE q (a int)"));
    e.exec(QStringLiteral("INSERT INTO q VALUES (1)"));
    // A double-quoted name that exists reads the column's value.
    QCOMPARE(e.value(QStringLiteral("SELECT \"a\" FROM q")), QVariant(1));
    // rewriteForSqlite turns [b] into a quoted name. Because q has no column b, the query must
    // throw instead of reading "b" as the text 'b', which is SQLite's fallback for an unknown
    // double-quoted identifier.
    QVERIFY_THROWS_EXCEPTION(Error, e.value(rewriteForSqlite(QStringLiteral("SELECT [b] FROM q")).sql));
    // Drops q so the shared connection holds no leftover table.
    e.exec(QStringLiteral("DROP TABLE q"));
}

// Builds main with a core application only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDialectFunctions)
#include "test_db_dialect_functions.moc"
