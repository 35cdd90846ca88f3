/*
 * Splits a T-SQL text into tagged spans and offers the quoting helpers the rewriter uses on names.
 * tokenize walks the text once with a single cursor: the first character, and sometimes the next,
 * chooses the token kind, the cursor moves past the whole token, and its start and length are
 * recorded. Quotes, brackets and block comments that run past the end throw Error, through
 * unreadable or in SQL Server's wording. quoteIdent doubles inner double quotes and unquote undoes
 * such doubling, so a name quoted by one comes back whole from the other.
 */
#include "sql_tokens.h"

#include "types.h"

namespace tarvel::db::sqltok {

[[noreturn]] void unreadable(const QString &what, const QString &sql, int at)
{
    // The position is shown 1-based, and at most 30 characters from that point are quoted; a fault
    // at index 4 reads "position 5".
    throw Error(QStringLiteral("The statement text cannot be read: %1 at position %2 (%3).")
                    .arg(what)
                    .arg(at + 1)
                    .arg(sql.mid(at, 30)));
}

std::vector<Token> tokenize(const QString &sql)
{
    std::vector<Token> out;
    // Works on UTF-16 units, so positions and lengths count units: a character outside the Basic
    // Multilingual Plane takes two.
    const char16_t *d = reinterpret_cast<const char16_t *>(sql.utf16());
    const int n = int(sql.size());
    // Guesses about one token per three characters so that most texts need no regrowth.
    out.reserve(size_t(n / 3 + 4));
    int i = 0;
    // Shared by brackets and double quotes: a doubled closing character is an escaped one, so
    // [a]]b] is one token of six units. An unclosed token is reported at its opening character,
    // not at the end of the text.
    auto scanClosing = [&](char16_t close, int start, const char *what) {
        for (;;) {
            if (i >= n)
                unreadable(QString::fromLatin1(what), sql, start);
            if (d[i] == close) {
                if (i + 1 < n && d[i + 1] == close) {
                    i += 2;
                    continue;
                }
                ++i;
                return;
            }
            ++i;
        }
    };
    while (i < n) {
        const int b = i;
        const char16_t c = d[i];
        Tk k = Tk::Other;
        if (c == 0) {
            unreadable(QStringLiteral("a NUL character"), sql, i);
        } else if (isBlank(c)) {
            while (i < n && isBlank(d[i]))
                ++i;
            k = Tk::Space;
        } else if (c == '-' && i + 1 < n && d[i + 1] == '-') {
            while (i < n && d[i] != '\n')
                ++i;
            k = Tk::Comment;
        } else if (c == '/' && i + 1 < n && d[i + 1] == '*') {
            // T-SQL block comments nest.
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (d[i] == '/' && i + 1 < n && d[i + 1] == '*') {
                    ++depth;
                    i += 2;
                } else if (d[i] == '*' && i + 1 < n && d[i + 1] == '/') {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            if (depth > 0)
                unreadable(QStringLiteral("unclosed comment"), sql, b);
            k = Tk::Comment;
        } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && d[i + 1] == '\'')) {
            // Skips the N prefix as well, so N'it''s' is one String token whose doubled quote is
            // kept as it stands.
            i += c == '\'' ? 1 : 2;
            const int text = i;
            for (;;) {
                if (i >= n) // worded as SQL Server words it
                    throw Error(
                        QStringLiteral("Unclosed quotation mark after the character string '%1'.").arg(sql.mid(text)));
                if (d[i] == '\'') {
                    if (i + 1 < n && d[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            k = Tk::String;
        } else if (c == '[') {
            ++i;
            scanClosing(']', b, "unclosed bracket");
            k = Tk::Bracket;
        } else if (c == '"') {
            ++i;
            scanClosing('"', b, "unclosed double quote");
            k = Tk::Quoted;
        } else if (isDigit(c)) {
            // The 0x form needs a hex digit after it: "0x" alone gives Number "0" and then Word
            // "x".
            if (c == '0' && i + 2 < n && (d[i + 1] == 'x' || d[i + 1] == 'X') && isHexDigit(d[i + 2])) {
                i += 2;
                while (i < n && isHexDigit(d[i]))
                    ++i;
            } else {
                while (i < n && isDigit(d[i]))
                    ++i;
                if (i < n && d[i] == '.') {
                    ++i;
                    while (i < n && isDigit(d[i]))
                        ++i;
                }
                // The exponent is taken only when digits follow, so "1e" gives Number "1" and then
                // Word "e".
                if (i < n && (d[i] == 'e' || d[i] == 'E')) {
                    int j = i + 1;
                    if (j < n && (d[j] == '+' || d[j] == '-'))
                        ++j;
                    if (j < n && isDigit(d[j])) {
                        i = j;
                        while (i < n && isDigit(d[i]))
                            ++i;
                    }
                }
            }
            // A name glued to the number ("0UNION") starts a token of its own.
            k = Tk::Number;
        } else if (c == ':' && i + 1 < n && isWordChar(d[i + 1]) && d[i + 1] != '@') {
            // Only a ':' directly followed by a word character other than '@' opens a parameter;
            // "::" or ":@x" leave the ':' as an Other token.
            ++i;
            while (i < n && isWordChar(d[i]))
                ++i;
            k = Tk::Param;
        } else if (c == '@') {
            // Covers both @name and @@name; a lone '@' is a Variable token of length one.
            ++i;
            if (i < n && d[i] == '@')
                ++i;
            while (i < n && isWordChar(d[i]))
                ++i;
            k = Tk::Variable;
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(d[i]))
                ++i;
            k = Tk::Word;
        } else {
            ++i;
            switch (c) {
            case '(':
                k = Tk::LParen;
                break;
            case ')':
                k = Tk::RParen;
                break;
            case ',':
                k = Tk::Comma;
                break;
            case '.':
                k = Tk::Dot;
                break;
            case ';':
                k = Tk::Semi;
                break;
            case '*':
                k = Tk::Star;
                break;
            case '<':
            case '>':
            case '!':
            case '=':
                // Takes the second character of <=, >=, !=, ==, <>, !< and !>; any other pairing
                // leaves a one-character Op.
                if (i < n && (d[i] == '=' || (c == '<' && d[i] == '>') || (c == '!' && (d[i] == '<' || d[i] == '>'))))
                    ++i;
                k = Tk::Op;
                break;
            case '|':
                if (i < n && d[i] == '|')
                    ++i;
                k = Tk::Op;
                break;
            case '+':
            case '-':
            case '/':
            case '%':
            case '&':
            case '^':
            case '~':
                k = Tk::Op;
                break;
            default:
                k = Tk::Other;
            }
        }
        // Every branch moves i forward by at least one unit, so the loop ends and the tokens cover
        // the text without gaps.
        out.push_back(Token{k, b, i - b});
    }
    return out;
}

QString quoteIdent(QStringView name)
{
    QString r;
    r.reserve(name.size() + 2);
    r += QLatin1Char('"');
    for (QChar c : name) {
        if (c == u'"')
            r += QLatin1Char('"');
        r += c;
    }
    r += QLatin1Char('"');
    return r;
}

QString unquote(QStringView raw, int prefix, char16_t close)
{
    // raw holds the prefix, the opening and the closing character; for N'a''b' with prefix 1 the
    // inner view is a''b and the result is a'b.
    QStringView in = raw.mid(prefix + 1, raw.size() - prefix - 2);
    QString r;
    r.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        r += in[i];
        if (in[i] == close && i + 1 < in.size() && in[i + 1] == close)
            ++i;
    }
    return r;
}

bool isSimpleName(QStringView s)
{
    // Rejects a leading digit and any non-ASCII character, although isWordChar accepts both inside
    // a name.
    if (s.isEmpty() || isDigit(s[0].unicode()))
        return false;
    for (QChar c : s) {
        if (!isWordChar(c.unicode()) || c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace tarvel::db::sqltok
