// SQL Server's behaviour that the statement texts rely on, registered as
// SQLite functions on every embedded connection: LIKE under a Turkish
// case-insensitive collation, date parts, text-to-int conversion, Turkish
// UPPER/LOWER.

#include "sqlite_functions.h"

#include "types.h"

#include "base/text.h"

#include <QDate>

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tarvel::db {

namespace {

// ---------------------------------------------------------------------------
// Functions registered on each connection

// Case folding of a Turkish case-insensitive collation: i goes with İ and
// ı with I.
char32_t fold(char32_t c)
{
    // ASCII letters fold to upper case by subtracting 32, except 'i', which folds to U+0130 (İ).
    // 'I' stays itself, so 'i' and 'I' never compare equal. Example: 'a' (0x61) gives 'A' (0x41).
    if (c < 0x80) {
        if (c >= 'a' && c <= 'z')
            return c == 'i' ? char32_t(0x130) : c - 32;
        return c;
    }
    // Everything else takes Qt's upper-case mapping, so 'ı' (U+0131) folds to 'I' and 'ç' to 'Ç'.
    return QChar::toUpper(c);
}

// Position of a folded character for [a-z] ranges: the Turkish alphabet
// (Ç after C, Ğ after G, I before İ, Ö after O, Ş after S, Ü after U) sits
// where the Latin letters do; other characters follow their code.
quint32 rangeKey(char32_t folded)
{
    // The list holds 32 letters at indices 0 to 31. A letter's key is 0x4100 plus its index, so İ
    // at index 11 gets 0x410B and [A-Z] spans 0x4100 to 0x411F.
    static constexpr char16_t alphabet[] = u"ABCÇDEFGĞHIİJKLMNOÖPQRSŞTUÜVWXYZ";
    auto inAlphabet = [](char32_t c) -> int {
        for (int i = 0; alphabet[i]; ++i) {
            if (alphabet[i] == c)
                return i;
        }
        return -1;
    };
    int i = inAlphabet(folded);
    // Accented characters outside the list take the key of their decomposition's first character.
    // Á (U+00C1) starts with A, so it gets 0x4100 and falls inside [a-c].
    if (i < 0 && folded >= 0xC0 && folded < 0x10000) {
        const QString dec = QChar::decomposition(folded);
        if (!dec.isEmpty())
            i = inAlphabet(fold(dec.at(0).unicode()));
    }
    // Other characters get their code shifted left by 8. Digits such as '0' (0x3000) then sort
    // before the letters and '[' (0x5B00) after them. No unlisted character can land inside the
    // alphabet block, because only 'A' itself, which is listed, would shift into it.
    return i >= 0 ? quint32(0x4100 + i) : quint32(folded) << 8;
}

// Decodes 1- to 4-byte sequences. A byte that does not start a complete sequence with the right
// continuation bytes becomes one U+FFFD, and decoding resumes at the next byte. Example: C3 A9
// gives (0x03 << 6) | 0x29 = 0xE9.
void decodeUtf8(const unsigned char *s, int n, std::vector<char32_t> &out)
{
    // Cleared first because callers pass buffers they reuse.
    out.clear();
    int i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        char32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            cp = char32_t(c & 0x1F) << 6 | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            cp = char32_t(c & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80 &&
                   (s[i + 3] & 0xC0) == 0x80) {
            cp = char32_t(c & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 | char32_t(s[i + 2] & 0x3F) << 6 |
                 (s[i + 3] & 0x3F);
            len = 4;
            // Four-byte forms above the last Unicode code point also become U+FFFD, still
            // consuming all four bytes.
            if (cp > 0x10FFFF)
                cp = 0xFFFD;
        }
        out.push_back(cp);
        i += len;
    }
}

// Compiled LIKE pattern. elems is the sequence to match, and each Class element addresses its
// members as the slice [first, first + count) of the shared members vector. source, hasEscape and
// escape record what was compiled, so likeFunction can tell whether a cached pattern still
// applies.
struct LikePattern {
    enum Kind : unsigned char { Any, One, Literal, Class };
    struct Elem {
        Kind kind;
        bool negate;
        char32_t ch;   // Literal: folded character
        quint32 first; // Class: members [first, first + count)
        quint32 count;
    };
    struct Member {
        bool range;
        quint32 lo; // single: folded character; range: rangeKey bounds
        quint32 hi;
    };
    QByteArray source;
    bool hasEscape = false;
    char32_t escape = 0;
    bool valid = true; // an unclosed [ or a trailing escape matches nothing
    // Set once any class holds a range; only then does the text need a rangeKey per character.
    bool needsKeys = false;
    std::vector<Elem> elems;
    std::vector<Member> members;

    // Reads the decoded pattern left to right, appending one element per construct. On an error it
    // marks the pattern invalid and stops, leaving elems partial, which matches() never looks at.
    void compile(const unsigned char *s, int n)
    {
        std::vector<char32_t> raw;
        decodeUtf8(s, n, raw);
        const size_t len = raw.size();
        size_t i = 0;
        while (i < len) {
            const char32_t c = raw[i];
            // The escape is tested before %, _ and [, so an escaped wildcard becomes a plain
            // literal: with escape '!', '5!%' compiles to the literals 5 and %. An escape as the
            // last character invalidates the pattern.
            if (hasEscape && c == escape) {
                if (i + 1 >= len) {
                    valid = false;
                    return;
                }
                elems.push_back({Literal, false, fold(raw[i + 1]), 0, 0});
                i += 2;
            } else if (c == '%') {
                // Runs of % collapse into one Any, so 'a%%b' compiles to Literal A, Any, Literal
                // B.
                if (elems.empty() || elems.back().kind != Any)
                    elems.push_back({Any, false, 0, 0, 0});
                ++i;
            } else if (c == '_') {
                elems.push_back({One, false, 0, 0, 0});
                ++i;
            } else if (c == '[') {
                size_t j = i + 1;
                bool negate = false;
                // '^' negates only right after '['; anywhere else it is an ordinary member.
                if (j < len && raw[j] == '^') {
                    negate = true;
                    ++j;
                }
                const quint32 first = quint32(members.size());
                bool closed = false;
                while (j < len) {
                    const char32_t m = raw[j];
                    // The first ']' closes the class, so '[]' is an empty class that matches
                    // nothing, and '[^]' matches any one character.
                    if (m == ']') {
                        closed = true;
                        ++j;
                        break;
                    }
                    if (hasEscape && m == escape && j + 1 < len) {
                        members.push_back({false, quint32(fold(raw[j + 1])), 0});
                        j += 2;
                    } else if (j + 2 < len && raw[j + 1] == '-' && raw[j + 2] != ']') {
                        members.push_back({true, rangeKey(fold(m)), rangeKey(fold(raw[j + 2]))});
                        needsKeys = true;
                        j += 3;
                    } else {
                        members.push_back({false, quint32(fold(m)), 0});
                        ++j;
                    }
                }
                // An unclosed '[' makes the whole pattern match nothing.
                if (!closed) {
                    valid = false;
                    return;
                }
                elems.push_back({Class, negate, 0, first, quint32(members.size()) - first});
                i = j;
            } else {
                elems.push_back({Literal, false, fold(c), 0, 0});
                ++i;
            }
        }
    }

    // c is the folded text character and key is its rangeKey, or 0 when the pattern has no range.
    // Singles compare folded characters, ranges compare keys, and negate flips the outcome. Any is
    // handled by matches() and never reaches this switch.
    bool matchOne(const Elem &e, char32_t c, quint32 key) const
    {
        switch (e.kind) {
        case One:
            return true;
        case Literal:
            return e.ch == c;
        case Class: {
            bool found = false;
            for (quint32 k = e.first; k < e.first + e.count && !found; ++k) {
                const Member &m = members[k];
                found = m.range ? (key >= m.lo && key <= m.hi) : (m.lo == c);
            }
            return found != e.negate;
        }
        case Any:
            break;
        }
        return false;
    }

    // Each element but % takes one character, so one backtracking point
    // (the last %) is enough; the cost stays below pattern x text.
    bool matches(const std::vector<char32_t> &text, const std::vector<quint32> &keys) const
    {
        if (!valid)
            return false;
        const size_t pn = elems.size(), tn = text.size();
        // starP is the element after the last % seen (size_t(-1) before any), and starT is the
        // text position that % was last retried from.
        size_t p = 0, t = 0, starP = size_t(-1), starT = 0;
        while (t < tn) {
            // A % is first tried as matching nothing, and the resume point is recorded for later.
            if (p < pn && elems[p].kind == Any) {
                starP = ++p;
                starT = t;
                continue;
            }
            if (p < pn && matchOne(elems[p], text[t], needsKeys ? keys[t] : 0)) {
                ++p;
                ++t;
                continue;
            }
            // A mismatch with no earlier % fails at once.
            if (starP == size_t(-1))
                return false;
            // Otherwise the last % takes one more character and matching restarts after it.
            // Example: pattern A%B on text AXB: A matches, % records (2, 1), B fails on X, the
            // retry puts t at 2, and B matches B, ending with p == pn.
            p = starP;
            t = ++starT;
        }
        // Only trailing % elements can match the empty rest, so '%' matches an empty text and 'A'
        // does not.
        while (p < pn && elems[p].kind == Any)
            ++p;
        return p == pn;
    }
};

// Destructor handed to sqlite3_set_auxdata; SQLite calls it whenever it drops the cached pattern.
void deletePattern(void *p)
{
    delete static_cast<LikePattern *>(p);
}

// like(pattern, text[, escape]): SQL Server LIKE under a Turkish
// case-insensitive, accent-sensitive collation. Trailing blanks of the text
// are ignored, as SQL Server does; those of the pattern count.
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A NULL in any argument, the escape included, gives NULL before the escape is checked.
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    char32_t escape = 0;
    if (argc == 3) {
        const auto *e = sqlite3_value_text(argv[2]);
        std::vector<char32_t> esc;
        decodeUtf8(e, sqlite3_value_bytes(argv[2]), esc);
        // The escape must decode to exactly one character, so '' or 'ab' raises the SQL Server
        // style error.
        if (esc.size() != 1) {
            const QByteArray msg = "The invalid escape character \"" +
                                   QByteArray(reinterpret_cast<const char *>(e), sqlite3_value_bytes(argv[2])) +
                                   "\" was specified in a LIKE predicate.";
            sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
            return;
        }
        escape = esc[0];
    }
    const auto *ps = sqlite3_value_text(argv[0]);
    const int pn = sqlite3_value_bytes(argv[0]);
    const auto *ts = sqlite3_value_text(argv[1]);
    const int tn = sqlite3_value_bytes(argv[1]);
    // After the NULL check, a null pointer here means SQLite could not produce the text.
    if (!ps || !ts) {
        sqlite3_result_error_nomem(ctx);
        return;
    }

    // Slot 0 holds the pattern compiled for argument 0 on an earlier row of the same statement. It
    // is reused only when the escape setting, the escape and the pattern bytes all equal what it
    // was compiled from; otherwise a fresh one is compiled.
    const auto *cached = static_cast<const LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<LikePattern> fresh;
    if (!cached || cached->hasEscape != (argc == 3) || cached->escape != escape || cached->source.size() != pn ||
        memcmp(cached->source.constData(), ps, size_t(pn)) != 0) {
        fresh = std::make_unique<LikePattern>();
        fresh->source = QByteArray(reinterpret_cast<const char *>(ps), pn);
        fresh->hasEscape = argc == 3;
        fresh->escape = escape;
        fresh->compile(ps, pn);
        cached = fresh.get();
    }

    // Per-thread buffers that keep their capacity from row to row.
    thread_local std::vector<char32_t> text;
    thread_local std::vector<quint32> keys;
    decodeUtf8(ts, tn, text);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // The text is folded the same way the pattern was at compile time, so both sides compare in
    // upper case.
    for (char32_t &c : text)
        c = fold(c);
    // keys is filled only when a range needs it, and matches() reads it only then.
    if (cached->needsKeys) {
        keys.resize(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            keys[i] = rangeKey(text[i]);
    }
    sqlite3_result_int(ctx, cached->matches(text, keys) ? 1 : 0);
    // Stored only after matching, since SQLite may call deletePattern straight away when it does
    // not keep the data. Ownership passes to SQLite either way.
    if (fresh)
        sqlite3_set_auxdata(ctx, 0, fresh.release(), deletePattern);
}

// Date of a datetime value: text 'YYYY-MM-DD[ HH:MM:SS[.fff]]' (also with
// T, or 'YYYYMMDD'), or a number of days since 1900-01-01 as SQL Server
// reads numbers. Sets the error and returns an invalid date otherwise.
QDate dateOf(sqlite3_context *ctx, sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        // Numbers count days from 1900-01-01. Flooring drops the time of day, for negatives too:
        // -0.5 gives the day before.
        const double days = sqlite3_value_double(v);
        // Written as a negated range test so that NaN, for which both comparisons are false, also
        // takes the overflow error.
        if (!(days > -53690.0 && days < 2958464.0)) {
            sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type datetime.", -1);
            return {};
        }
        return QDate(1900, 1, 1).addDays(qint64(std::floor(days)));
    }
    const auto *s = sqlite3_value_text(v);
    int n = sqlite3_value_bytes(v);
    int i = 0;
    while (i < n && s[i] == ' ')
        ++i;
    while (n > i && s[n - 1] == ' ')
        --n;
    // Reads len decimal digits at position at. Returns -1 when they run past the end or one of
    // them is not a digit.
    auto digits = [&](int at, int len) -> int {
        if (at + len > n)
            return -1;
        int r = 0;
        for (int k = at; k < at + len; ++k) {
            if (s[k] < '0' || s[k] > '9')
                return -1;
            r = r * 10 + (s[k] - '0');
        }
        return r;
    };
    int y = -1, m = -1, d = -1, rest = -1;
    // Dashed form: four digits and '-', two month digits, then '-' and two day digits. A one-digit
    // month or day fails. rest points just past the day.
    if (digits(i, 4) >= 0 && i + 4 < n && s[i + 4] == '-') {
        y = digits(i, 4);
        m = digits(i + 5, 2);
        d = (i + 7 < n && s[i + 7] == '-') ? digits(i + 8, 2) : -1;
        rest = i + 10;
    } else if (digits(i, 8) >= 0) {
        y = digits(i, 4);
        m = digits(i + 4, 2);
        d = digits(i + 6, 2);
        rest = i + 8;
    }
    // After the date the text must end or go on with a blank or T, and what follows that is not
    // checked. Nine digits in a row therefore fail.
    const bool restOk = rest >= 0 && (rest == n || (rest < n && (s[rest] == ' ' || s[rest] == 'T')));
    // QDate::isValid rejects month 13, day 0 or a day past the month's end.
    if (y < 0 || m < 0 || d < 0 || !restOk || !QDate::isValid(y, m, d)) {
        sqlite3_result_error(ctx, "Conversion failed when converting date and/or time from character string.", -1);
        return {};
    }
    return QDate(y, m, d);
}

// Part picks year (0), month (1) or day (2) at compile time, one instantiation per registered
// name.
template <int Part> void datePartFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = dateOf(ctx, argv[0]);
    // An invalid date means dateOf has already set the error result.
    if (!d.isValid())
        return;
    sqlite3_result_int(ctx, Part == 0 ? d.year() : Part == 1 ? d.month() : d.day());
}

// tarvel_int(v): a value compared with an int column or function the way
// SQL Server converts it: text to int (blanks around allowed, '' is 0), an
// error for any other text.
void intFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int type = sqlite3_value_type(v);
    // NULL and numbers pass through unchanged; a float is not truncated.
    if (type == SQLITE_NULL || type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, v);
        return;
    }
    const auto *s = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    // Only spaces are trimmed. An empty or all-blank text leaves no digits and yields 0.
    int i = 0, e = n;
    while (i < e && s[i] == ' ')
        ++i;
    while (e > i && s[e - 1] == ' ')
        --e;
    bool ok = true;
    qint64 r = 0;
    bool negative = false;
    if (i < e && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
        // A sign with nothing after it is a conversion error.
        ok = i < e;
    }
    bool overflow = false;
    // The scan goes on after an overflow, so a later non-digit still reports a conversion failure,
    // as in '99999999999x'.
    for (int k = i; k < e && ok; ++k) {
        if (s[k] < '0' || s[k] > '9') {
            ok = false;
        } else if (!overflow) {
            r = r * 10 + (s[k] - '0');
            // Accumulation stops once r passes 2147483648. This keeps long digit strings from
            // overflowing qint64 and still lets '-2147483648' through after negation.
            overflow = r > 2147483648LL;
        }
    }
    if (negative)
        r = -r;
    // Messages quote the text as given, blanks included.
    const QByteArray value(reinterpret_cast<const char *>(s), n);
    if (!ok) {
        const QByteArray msg = "Conversion failed when converting the nvarchar value '" + value + "' to data type int.";
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
        return;
    }
    // '2147483648' and '-2147483649' both end here.
    if (overflow || r > 2147483647LL || r < -2147483648LL) {
        const QByteArray msg = "The conversion of the nvarchar value '" + value + "' overflowed an int column.";
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
        return;
    }
    sqlite3_result_int64(ctx, r);
}

template <bool Upper> void caseFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Asks SQLite for native-order UTF-16, which QString takes directly; bytes / 2 is the count of
    // code units.
    const void *t = sqlite3_value_text16(argv[0]);
    const int bytes = sqlite3_value_bytes16(argv[0]);
    if (!t) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const QString in = QString::fromUtf16(static_cast<const char16_t *>(t), bytes / 2);
    const QString out = Upper ? turkishUpper(in) : turkishLower(in);
    // SQLITE_TRANSIENT makes SQLite copy the text, since out is destroyed on return.
    sqlite3_result_text16(ctx, out.utf16(), int(out.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

void registerSqliteFunctions(sqlite3 *db)
{
    using Fn = void (*)(sqlite3_context *, int, sqlite3_value **);
    struct Def {
        const char *name;
        int args;
        Fn fn;
    };
    // like with 2 and 3 arguments is what SQLite's LIKE operator calls, without and with ESCAPE,
    // so these entries replace the built-in LIKE on this connection. upper and lower likewise
    // replace the built-ins.
    static const Def defs[] = {
        {"like", 2, likeFunction},         {"like", 3, likeFunction},         {"year", 1, datePartFunction<0>},
        {"month", 1, datePartFunction<1>}, {"day", 1, datePartFunction<2>},   {"tarvel_int", 1, intFunction},
        {"upper", 1, caseFunction<true>},  {"lower", 1, caseFunction<false>},
    };
    // Deterministic lets SQLite evaluate a call with constant arguments once, and it allows these
    // functions in index expressions.
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
#ifdef SQLITE_INNOCUOUS
    // Added only where the SQLite headers in use define the flag.
    flags |= SQLITE_INNOCUOUS;
#endif
    // The first failure throws with SQLite's message; functions registered before it stay
    // registered.
    for (const Def &d : defs) {
        if (sqlite3_create_function_v2(db, d.name, d.args, flags, nullptr, d.fn, nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // "x" is always a name, as under QUOTED_IDENTIFIER ON; a misspelt
    // [column] must fail instead of turning into a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
}

} // namespace tarvel::db
