// The statement texts of the system are T-SQL written for SQL Server under a
// Turkish case-insensitive collation. The embedded engine gets them through a
// token-level rewriter: only tokens outside quotes and comments are looked
// at, every token keeps its own text unless a rule replaces it, and the work
// is a few linear passes over the token list (the backend caches the result
// per text, but a transfer still sends many distinct texts).

#include "dialect.h"

#include "types.h"

#include <QDate>

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tarvel::db {

QString turkishUpper(const QString &s)
{
    QString r = s;
    for (QChar &c : r) {
        if (c == u'i')
            c = QChar(0x130); // İ
    }
    return r.toUpper(); // ı becomes I by the Unicode default
}

namespace {

// ---------------------------------------------------------------------------
// Tokens

enum class Tk : unsigned char {
    Space, Comment, Word, Number, String, Bracket, Quoted, Param, Variable,
    Op, LParen, RParen, Comma, Dot, Semi, Star, Other, End
};

struct Token {
    Tk kind;
    int pos;
    int len;
};

bool isBlank(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char16_t c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Like SQLite, every character outside ASCII may be part of a name.
bool isWordStart(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#' || c >= 0x80;
}
bool isWordChar(char16_t c) { return isWordStart(c) || isDigit(c) || c == '$' || c == '@'; }

[[noreturn]] void unreadable(const QString &what, const QString &sql, int at)
{
    throw Error(QStringLiteral("The statement text cannot be read: %1 at position %2 (%3).")
                    .arg(what)
                    .arg(at + 1)
                    .arg(sql.mid(at, 30)));
}

std::vector<Token> tokenize(const QString &sql)
{
    std::vector<Token> out;
    const char16_t *d = reinterpret_cast<const char16_t *>(sql.utf16());
    const int n = int(sql.size());
    out.reserve(size_t(n / 3 + 4));
    int i = 0;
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
            i += c == '\'' ? 1 : 2;
            const int text = i;
            for (;;) {
                if (i >= n) // worded as SQL Server words it
                    throw Error(QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                                    .arg(sql.mid(text)));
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
            ++i;
            while (i < n && isWordChar(d[i]))
                ++i;
            k = Tk::Param;
        } else if (c == '@') {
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
            case '(': k = Tk::LParen; break;
            case ')': k = Tk::RParen; break;
            case ',': k = Tk::Comma; break;
            case '.': k = Tk::Dot; break;
            case ';': k = Tk::Semi; break;
            case '*': k = Tk::Star; break;
            case '<':
            case '>':
            case '!':
            case '=':
                if (i < n && (d[i] == '=' || (c == '<' && d[i] == '>') || (c == '!' && (d[i] == '<' || d[i] == '>'))))
                    ++i;
                k = Tk::Op;
                break;
            case '|':
                if (i < n && d[i] == '|')
                    ++i;
                k = Tk::Op;
                break;
            case '+': case '-': case '/': case '%': case '&': case '^': case '~':
                k = Tk::Op;
                break;
            default:
                k = Tk::Other;
            }
        }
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

// Inner text of a quoted token with its doubled closing character undone.
QString unquote(QStringView raw, int prefix, char16_t close)
{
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
    if (s.isEmpty() || isDigit(s[0].unicode()))
        return false;
    for (QChar c : s) {
        if (!isWordChar(c.unicode()) || c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The rewriter

struct Edit {
    QString before;
    QString text;
    QString after;
    bool replaced = false;
};

class Rewriter {
public:
    explicit Rewriter(const QString &sql)
        : m_sql(sql)
        , m_tok(tokenize(sql))
    {
        m_edit.resize(m_tok.size());
        for (int t = 0; t < int(m_tok.size()); ++t) {
            if (m_tok[size_t(t)].kind != Tk::Space && m_tok[size_t(t)].kind != Tk::Comment)
                m_sig.push_back(t);
        }
        m_match.assign(m_sig.size(), -1);
        std::vector<int> open;
        for (int k = 0; k < int(m_sig.size()); ++k) {
            if (kind(k) == Tk::LParen) {
                open.push_back(k);
            } else if (kind(k) == Tk::RParen && !open.empty()) {
                m_match[size_t(k)] = open.back();
                m_match[size_t(open.back())] = k;
                open.pop_back();
            }
        }
    }

    SqliteStatement run()
    {
        SqliteStatement result;
        if (selectInto(result))
            return result;
        const bool create = isKw(0, "CREATE") && isKw(1, "TABLE");
        simplePass();
        compoundGroups();
        topToLimit();
        if (create)
            createTable();

        QString out;
        out.reserve(m_sql.size() + 64);
        for (size_t t = 0; t < m_tok.size(); ++t) {
            const Edit &e = m_edit[t];
            out += e.before;
            if (e.replaced)
                out += e.text;
            else
                out += QStringView(m_sql).mid(m_tok[t].pos, m_tok[t].len);
            out += e.after;
        }
        result.sql = create ? out.trimmed() : out;
        result.databases = m_databases;
        return result;
    }

private:
    int count() const { return int(m_sig.size()); }
    int tok(int k) const { return m_sig[size_t(k)]; }
    Tk kind(int k) const { return k >= 0 && k < count() ? m_tok[size_t(tok(k))].kind : Tk::End; }
    int match(int k) const { return k >= 0 && k < count() ? m_match[size_t(k)] : -1; }
    QStringView rawText(int t) const
    {
        return QStringView(m_sql).mid(m_tok[size_t(t)].pos, m_tok[size_t(t)].len);
    }
    QStringView text(int k) const { return rawText(tok(k)); }
    bool isKw(int k, const char *kw) const
    {
        return kind(k) == Tk::Word && text(k).compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool isIdent(int k) const
    {
        const Tk t = kind(k);
        return t == Tk::Word || t == Tk::Bracket || t == Tk::Quoted;
    }
    // k and k+1 touch, with no blank or comment between them.
    bool touching(int k) const { return k + 1 < count() && tok(k) + 1 == tok(k + 1); }
    bool isCompoundKw(int k) const
    {
        return isKw(k, "UNION") || isKw(k, "EXCEPT") || isKw(k, "INTERSECT");
    }
    bool followsCompound(int k) const
    {
        return isCompoundKw(k - 1) || (isKw(k - 1, "ALL") && isKw(k - 2, "UNION"));
    }
    bool isComparison(int k) const
    {
        if (kind(k) != Tk::Op)
            return false;
        const QStringView t = text(k);
        return t == u"=" || t == u"<>" || t == u"!=" || t == u"<" || t == u">" || t == u"<=" || t == u">="
            || t == u"!<" || t == u"!>";
    }

    QString nameOf(int k) const
    {
        const QStringView raw = text(k);
        switch (kind(k)) {
        case Tk::Bracket: return unquote(raw, 0, ']');
        case Tk::Quoted: return unquote(raw, 0, '"');
        default: return raw.toString();
        }
    }
    bool isDbo(int k) const { return k >= 0 && isIdent(k) && nameOf(k).compare(u"dbo", Qt::CaseInsensitive) == 0; }

    void replaceTok(int t, const QString &s)
    {
        m_edit[size_t(t)].replaced = true;
        m_edit[size_t(t)].text = s;
    }
    void dropToks(int from, int to)
    {
        for (int t = from; t <= to; ++t)
            replaceTok(t, QString());
    }
    void addDatabase(const QString &db)
    {
        for (const QString &d : std::as_const(m_databases)) {
            if (d.compare(db, Qt::CaseInsensitive) == 0)
                return;
        }
        m_databases << db;
    }

    // A dotted name a.b.c starting at k: the significant indices of its
    // parts (-1 for an empty part as in DB..T) and of the dots before them.
    void chainAt(int k, std::vector<int> &parts, std::vector<int> &dots) const
    {
        parts.assign(1, k);
        dots.assign(1, -1);
        int cur = k;
        while (kind(cur + 1) == Tk::Dot && touching(cur)) {
            const int dot = cur + 1;
            if (isIdent(dot + 1) && touching(dot)) {
                parts.push_back(dot + 1);
                dots.push_back(dot);
                cur = dot + 1;
            } else if (kind(dot + 1) == Tk::Dot && touching(dot) && parts.back() != -1) {
                parts.push_back(-1);
                dots.push_back(dot);
                cur = dot;
            } else {
                break;
            }
        }
    }

    // [dbo].T and dbo.T lose the schema; DB.dbo.T and DB..T become "DB".T.
    void names(int k)
    {
        std::vector<int> parts, dots;
        chainAt(k, parts, dots);
        if (parts.size() < 2)
            return;
        if (isDbo(parts[0]) && parts[1] != -1) {
            dropToks(tok(parts[0]), tok(dots[1]));
            return;
        }
        if (parts.size() >= 3 && parts[2] != -1 && (parts[1] == -1 || isDbo(parts[1]))) {
            const QString db = nameOf(parts[0]);
            if (db.isEmpty())
                return;
            replaceTok(tok(parts[0]), quoteIdent(db));
            dropToks(tok(dots[1]) + (parts[1] == -1 ? 0 : 1), tok(dots[2]) - (parts[1] == -1 ? 1 : 0));
            addDatabase(db);
        }
    }

    // WITH (NOLOCK) and other table hints: the embedded engine has no locks to hint.
    bool tableHints(int k)
    {
        static const char *const hints[] = {"NOLOCK", "READUNCOMMITTED", "UPDLOCK", "HOLDLOCK", "ROWLOCK",
                                            "PAGLOCK", "TABLOCK", "TABLOCKX", "XLOCK", "NOWAIT", "READPAST",
                                            "READCOMMITTED", "READCOMMITTEDLOCK", "REPEATABLEREAD",
                                            "SERIALIZABLE"};
        if (!isKw(k, "WITH") || kind(k + 1) != Tk::LParen)
            return false;
        const int m = match(k + 1);
        if (m < k + 3)
            return false;
        for (int x = k + 2; x < m; ++x) {
            if ((x - k) % 2 == 1) {
                if (kind(x) != Tk::Comma)
                    return false;
                continue;
            }
            bool known = false;
            for (const char *h : hints)
                known = known || isKw(x, h);
            if (!known)
                return false;
        }
        if ((m - k) % 2 != 1) // ends with a comma
            return false;
        dropToks(tok(k), tok(m));
        return true;
    }

    // MONTH(x)=:p with :p bound as text: SQL Server converts the text to int
    // (and fails on "Ay"); SQLite would compare integer with text as unequal.
    void dateFunctionComparison(int k)
    {
        if (!(isKw(k, "MONTH") || isKw(k, "YEAR") || isKw(k, "DAY")) || kind(k + 1) != Tk::LParen)
            return;
        auto wrappable = [this](int x) {
            const Tk t = kind(x);
            return t == Tk::Param || t == Tk::String || t == Tk::Variable;
        };
        auto wrap = [this](int x) {
            m_edit[size_t(tok(x))].before += QLatin1String("tarvel_int(");
            m_edit[size_t(tok(x))].after += QLatin1Char(')');
        };
        const int m = match(k + 1);
        if (m > 0 && isComparison(m + 1) && wrappable(m + 2))
            wrap(m + 2);
        if (isComparison(k - 1) && wrappable(k - 2))
            wrap(k - 2);
    }

    void simplePass()
    {
        for (int k = 0; k < count(); ++k) {
            const int t = tok(k);
            switch (kind(k)) {
            case Tk::Word:
                if (tableHints(k)) {
                    k = match(k + 1);
                    continue;
                }
                if (isKw(k, "SCOPE_IDENTITY") && kind(k + 1) == Tk::LParen && match(k + 1) == k + 2)
                    replaceTok(t, QStringLiteral("last_insert_rowid"));
                dateFunctionComparison(k);
                break;
            case Tk::Number:
                if (t + 1 < int(m_tok.size()) && m_tok[size_t(t + 1)].kind == Tk::Word)
                    m_edit[size_t(t)].after += QLatin1Char(' ');
                break;
            case Tk::String:
                if (isKw(k - 1, "AS")) {
                    // A text literal used as a column alias.
                    const QStringView raw = text(k);
                    replaceTok(t, quoteIdent(unquote(raw, raw[0] == u'\'' ? 0 : 1, '\'')));
                } else if (text(k)[0] != u'\'') {
                    replaceTok(t, text(k).mid(1).toString()); // N'...' is simply '...'
                }
                break;
            case Tk::Variable:
                if (text(k).compare(QLatin1String("@@IDENTITY"), Qt::CaseInsensitive) == 0)
                    replaceTok(t, QStringLiteral("last_insert_rowid()"));
                break;
            default:
                break;
            }
            if (isIdent(k) && !(kind(k - 1) == Tk::Dot && touching(k - 1)))
                names(k);
            if (kind(k) == Tk::Bracket && !m_edit[size_t(t)].replaced)
                replaceTok(t, quoteIdent(nameOf(k)));
        }
    }

    // "(SELECT ...) UNION (SELECT ...)": SQLite takes no parenthesised
    // members, so each becomes a sub-select.
    void compoundGroups()
    {
        for (int k = 0; k < count(); ++k) {
            if (kind(k) != Tk::LParen || !isKw(k + 1, "SELECT") || match(k) < 0)
                continue;
            const int m = match(k);
            const bool atStart = k == 0 || kind(k - 1) == Tk::LParen || kind(k - 1) == Tk::Semi;
            if (followsCompound(k) || (atStart && isCompoundKw(m + 1)))
                m_edit[size_t(tok(k))].before += QLatin1String("SELECT * FROM ");
        }
    }

    // TOP (n), TOP n, TOP(n) become LIMIT n at the end of their own SELECT;
    // a TOP select that is one member of a UNION becomes a sub-select so that
    // the limit stays with that member.
    void topToLimit()
    {
        // For every position: where its SELECT ends (the next ")", ";" or
        // UNION/EXCEPT/INTERSECT on the same level) and the first ORDER BY
        // on that level before it. Worked out once, right to left, so that
        // many TOPs still cost one pass.
        const int n = count();
        std::vector<int> levelEnd(size_t(n) + 2, n), orderBy(size_t(n) + 2, -1);
        for (int k = n - 1; k >= 0; --k) {
            const Tk kd = kind(k);
            if (kd == Tk::RParen || kd == Tk::Semi || isCompoundKw(k)) {
                levelEnd[size_t(k)] = k;
                orderBy[size_t(k)] = -1;
            } else if (kd == Tk::LParen) {
                const int m = match(k);
                levelEnd[size_t(k)] = m < 0 ? n : levelEnd[size_t(m + 1)];
                orderBy[size_t(k)] = m < 0 ? -1 : orderBy[size_t(m + 1)];
            } else {
                levelEnd[size_t(k)] = levelEnd[size_t(k + 1)];
                orderBy[size_t(k)] = isKw(k, "ORDER") && isKw(k + 1, "BY") ? k : orderBy[size_t(k + 1)];
            }
        }
        for (int k = 0; k < n; ++k) {
            if (!isKw(k, "SELECT"))
                continue;
            int t = k + 1;
            if (isKw(t, "DISTINCT") || isKw(t, "ALL"))
                ++t;
            if (!isKw(t, "TOP"))
                continue;
            QString limit;
            int countEnd;
            if (kind(t + 1) == Tk::LParen && match(t + 1) == t + 3
                && (kind(t + 2) == Tk::Number || kind(t + 2) == Tk::Param || kind(t + 2) == Tk::Variable)) {
                countEnd = t + 3;
                limit = text(t + 2).toString();
            } else if (kind(t + 1) == Tk::LParen && match(t + 1) > t + 2) {
                countEnd = match(t + 1);
                const int from = m_tok[size_t(tok(t + 2))].pos;
                const int to = m_tok[size_t(tok(countEnd - 1))].pos + m_tok[size_t(tok(countEnd - 1))].len;
                limit = QLatin1Char('(') + m_sql.mid(from, to - from) + QLatin1Char(')');
            } else if (kind(t + 1) == Tk::Number || kind(t + 1) == Tk::Param || kind(t + 1) == Tk::Variable) {
                countEnd = t + 1;
                limit = text(t + 1).toString();
            } else {
                continue;
            }
            if (isKw(countEnd + 1, "PERCENT") || (isKw(countEnd + 1, "WITH") && isKw(countEnd + 2, "TIES")))
                throw Error(QStringLiteral("TOP with PERCENT or WITH TIES is not supported by the embedded database."));
            dropToks(tok(t), tok(countEnd));

            const int pos = levelEnd[size_t(countEnd + 1)];
            const int orderAt = orderBy[size_t(countEnd + 1)];
            const bool beforeCompound = isCompoundKw(pos);
            const int last = pos - 1;
            if (!beforeCompound && !followsCompound(k)) {
                m_edit[size_t(tok(last))].after += QLatin1String(" LIMIT ") + limit;
            } else {
                // A trailing ORDER BY of the last member orders the whole UNION.
                const int memberEnd = (!beforeCompound && orderAt > 0) ? orderAt - 1 : last;
                m_edit[size_t(tok(k))].before += QLatin1String("SELECT * FROM (");
                m_edit[size_t(tok(memberEnd))].after += QLatin1String(" LIMIT ") + limit + QLatin1Char(')');
            }
        }
    }

    bool isColumnConstraint(int k) const
    {
        static const char *const words[] = {"NOT", "NULL", "DEFAULT", "IDENTITY", "PRIMARY", "UNIQUE", "CHECK",
                                            "CONSTRAINT", "REFERENCES", "COLLATE", "ROWGUIDCOL", "SPARSE",
                                            "FILESTREAM", "GENERATED", "AS", "FOREIGN", "INDEX", "MASKED",
                                            "ENCRYPTED", "CLUSTERED", "NONCLUSTERED"};
        for (const char *w : words) {
            if (isKw(k, w))
                return true;
        }
        return false;
    }

    // One column definition or table constraint between a and b.
    void columnDefinition(int a, int b)
    {
        int identity = -1;
        for (int x = a; x <= b; ++x) {
            if (isKw(x, "CLUSTERED") || isKw(x, "NONCLUSTERED")) {
                dropToks(tok(x), tok(x));
            } else if (isKw(x, "WITH") && kind(x + 1) == Tk::LParen && match(x + 1) > 0 && match(x + 1) <= b) {
                dropToks(tok(x), tok(match(x + 1)));
                x = match(x + 1);
            } else if (isKw(x, "COLLATE") && x + 1 <= b) {
                dropToks(tok(x), tok(x + 1));
                ++x;
            } else if (isKw(x, "IDENTITY") && identity < 0) {
                identity = x;
            } else if (kind(x) == Tk::LParen && match(x) > x) {
                x = match(x);
            }
        }
        if (isKw(a, "CONSTRAINT") || isKw(a, "PRIMARY") || isKw(a, "UNIQUE") || isKw(a, "CHECK")
            || isKw(a, "FOREIGN") || isKw(a, "INDEX") || !isIdent(a))
            return;

        // The declared type keeps its SQL Server name, without brackets.
        const int typeFrom = a + 1;
        int typeTo = a;
        for (int x = a + 1; x <= b && (kind(x) == Tk::Word || kind(x) == Tk::Bracket) && !isColumnConstraint(x);) {
            if (kind(x) == Tk::Bracket && isSimpleName(nameOf(x)))
                replaceTok(tok(x), nameOf(x));
            typeTo = x++;
            if (kind(x) == Tk::LParen && match(x) > x && match(x) <= b) {
                typeTo = match(x);
                break;
            }
        }
        if (identity < 0)
            return;
        if (typeTo >= typeFrom) {
            replaceTok(tok(typeFrom), QStringLiteral("INTEGER"));
            dropToks(tok(typeFrom) + 1, tok(typeTo));
        } else {
            m_edit[size_t(tok(identity))].before += QLatin1String("INTEGER ");
        }
        replaceTok(tok(identity), QStringLiteral("PRIMARY KEY AUTOINCREMENT"));
        if (kind(identity + 1) == Tk::LParen && match(identity + 1) > identity)
            dropToks(tok(identity) + 1, tok(match(identity + 1)));
    }

    void createTable()
    {
        int p = 2;
        while (p < count() && (isIdent(p) || kind(p) == Tk::Dot))
            ++p;
        if (kind(p) != Tk::LParen || match(p) < 0)
            return;
        const int q = match(p);
        int a = p + 1;
        for (int x = p + 1; x <= q; ++x) {
            if (kind(x) == Tk::LParen && match(x) > x && x < q) {
                x = match(x);
                continue;
            }
            if (x == q || kind(x) == Tk::Comma) {
                if (a <= x - 1)
                    columnDefinition(a, x - 1);
                a = x + 1;
            }
        }
        // Storage options: ON [PRIMARY], TEXTIMAGE_ON [PRIMARY], WITH (...).
        for (int x = q + 1; x < count(); ++x) {
            if ((isKw(x, "ON") || isKw(x, "TEXTIMAGE_ON") || isKw(x, "FILESTREAM_ON")) && isIdent(x + 1)) {
                dropToks(tok(x), tok(x + 1));
                ++x;
            } else if (isKw(x, "WITH") && kind(x + 1) == Tk::LParen && match(x + 1) > x) {
                dropToks(tok(x), tok(match(x + 1)));
                x = match(x + 1);
            }
        }
    }

    // The whole text is "SELECT * INTO name FROM name": the backend copies the table.
    bool selectInto(SqliteStatement &result)
    {
        if (!isKw(0, "SELECT") || kind(1) != Tk::Star || !isKw(2, "INTO") || !isIdent(3))
            return false;
        std::vector<int> target, source, dots;
        chainAt(3, target, dots);
        // A chain ends at its last part, or at the dot before a missing one.
        const int end = target.back() >= 0 ? target.back() : dots.back();
        if (!isKw(end + 1, "FROM") || !isIdent(end + 2))
            return false;
        chainAt(end + 2, source, dots);
        const int srcEnd = source.back() >= 0 ? source.back() : dots.back();
        if (!(srcEnd + 1 == count() || (kind(srcEnd + 1) == Tk::Semi && srcEnd + 2 == count())))
            return false;

        SelectInto into;
        if (target.size() == 1) {
            into.targetTable = nameOf(target[0]);
        } else if (target.size() == 2 && isDbo(target[0]) && target[1] >= 0) {
            into.targetTable = nameOf(target[1]);
        } else if (target.size() == 3 && target[0] >= 0 && target[2] >= 0 && (target[1] == -1 || isDbo(target[1]))) {
            into.targetDatabase = nameOf(target[0]);
            into.targetTable = nameOf(target[2]);
        } else {
            return false;
        }
        if (source.size() == 1) {
            into.sourceTable = nameOf(source[0]);
        } else if (source.size() == 2 && isDbo(source[0]) && source[1] >= 0) {
            into.sourceTable = nameOf(source[1]);
        } else {
            throw Error(QStringLiteral("SELECT INTO copies only a table of the current database."));
        }
        if (into.targetTable.isEmpty() || into.sourceTable.isEmpty())
            return false;
        if (!into.targetDatabase.isEmpty())
            result.databases << into.targetDatabase;
        result.selectInto = into;
        return true;
    }

    const QString &m_sql;
    std::vector<Token> m_tok;
    std::vector<int> m_sig;   // token index of every token that is not blank or comment
    std::vector<int> m_match; // per significant token: its matching parenthesis, or -1
    std::vector<Edit> m_edit; // per token
    QStringList m_databases;
};

// ---------------------------------------------------------------------------
// Functions registered on each connection

// Case folding of a Turkish case-insensitive collation: i goes with İ and
// ı with I.
char32_t fold(char32_t c)
{
    if (c < 0x80) {
        if (c >= 'a' && c <= 'z')
            return c == 'i' ? char32_t(0x130) : c - 32;
        return c;
    }
    return QChar::toUpper(c);
}

// Position of a folded character for [a-z] ranges: the Turkish alphabet
// (Ç after C, Ğ after G, I before İ, Ö after O, Ş after S, Ü after U) sits
// where the Latin letters do; other characters follow their code.
quint32 rangeKey(char32_t folded)
{
    static constexpr char16_t alphabet[] = u"ABCÇDEFGĞHIİJKLMNOÖPQRSŞTUÜVWXYZ";
    auto inAlphabet = [](char32_t c) -> int {
        for (int i = 0; alphabet[i]; ++i) {
            if (alphabet[i] == c)
                return i;
        }
        return -1;
    };
    int i = inAlphabet(folded);
    if (i < 0 && folded >= 0xC0 && folded < 0x10000) {
        const QString dec = QChar::decomposition(folded);
        if (!dec.isEmpty())
            i = inAlphabet(fold(dec.at(0).unicode()));
    }
    return i >= 0 ? quint32(0x4100 + i) : quint32(folded) << 8;
}

void decodeUtf8(const unsigned char *s, int n, std::vector<char32_t> &out)
{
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
        } else if ((c & 0xF8) == 0xF0 && i + 3 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80
                   && (s[i + 3] & 0xC0) == 0x80) {
            cp = char32_t(c & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 | char32_t(s[i + 2] & 0x3F) << 6
                | (s[i + 3] & 0x3F);
            len = 4;
            if (cp > 0x10FFFF)
                cp = 0xFFFD;
        }
        out.push_back(cp);
        i += len;
    }
}

struct LikePattern {
    enum Kind : unsigned char { Any, One, Literal, Class };
    struct Elem {
        Kind kind;
        bool negate;
        char32_t ch;     // Literal: folded character
        quint32 first;   // Class: members [first, first + count)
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
    bool needsKeys = false;
    std::vector<Elem> elems;
    std::vector<Member> members;

    void compile(const unsigned char *s, int n)
    {
        std::vector<char32_t> raw;
        decodeUtf8(s, n, raw);
        const size_t len = raw.size();
        size_t i = 0;
        while (i < len) {
            const char32_t c = raw[i];
            if (hasEscape && c == escape) {
                if (i + 1 >= len) {
                    valid = false;
                    return;
                }
                elems.push_back({Literal, false, fold(raw[i + 1]), 0, 0});
                i += 2;
            } else if (c == '%') {
                if (elems.empty() || elems.back().kind != Any)
                    elems.push_back({Any, false, 0, 0, 0});
                ++i;
            } else if (c == '_') {
                elems.push_back({One, false, 0, 0, 0});
                ++i;
            } else if (c == '[') {
                size_t j = i + 1;
                bool negate = false;
                if (j < len && raw[j] == '^') {
                    negate = true;
                    ++j;
                }
                const quint32 first = quint32(members.size());
                bool closed = false;
                while (j < len) {
                    const char32_t m = raw[j];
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

    bool matchOne(const Elem &e, char32_t c, quint32 key) const
    {
        switch (e.kind) {
        case One: return true;
        case Literal: return e.ch == c;
        case Class: {
            bool found = false;
            for (quint32 k = e.first; k < e.first + e.count && !found; ++k) {
                const Member &m = members[k];
                found = m.range ? (key >= m.lo && key <= m.hi) : (m.lo == c);
            }
            return found != e.negate;
        }
        case Any: break;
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
        size_t p = 0, t = 0, starP = size_t(-1), starT = 0;
        while (t < tn) {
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
            if (starP == size_t(-1))
                return false;
            p = starP;
            t = ++starT;
        }
        while (p < pn && elems[p].kind == Any)
            ++p;
        return p == pn;
    }
};

void deletePattern(void *p) { delete static_cast<LikePattern *>(p); }

// like(pattern, text[, escape]): SQL Server LIKE under a Turkish
// case-insensitive, accent-sensitive collation. Trailing blanks of the text
// are ignored, as SQL Server does; those of the pattern count.
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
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
        if (esc.size() != 1) {
            const QByteArray msg = "The invalid escape character \""
                + QByteArray(reinterpret_cast<const char *>(e), sqlite3_value_bytes(argv[2]))
                + "\" was specified in a LIKE predicate.";
            sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
            return;
        }
        escape = esc[0];
    }
    const auto *ps = sqlite3_value_text(argv[0]);
    const int pn = sqlite3_value_bytes(argv[0]);
    const auto *ts = sqlite3_value_text(argv[1]);
    const int tn = sqlite3_value_bytes(argv[1]);
    if (!ps || !ts) {
        sqlite3_result_error_nomem(ctx);
        return;
    }

    const auto *cached = static_cast<const LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<LikePattern> fresh;
    if (!cached || cached->hasEscape != (argc == 3) || cached->escape != escape || cached->source.size() != pn
        || memcmp(cached->source.constData(), ps, size_t(pn)) != 0) {
        fresh = std::make_unique<LikePattern>();
        fresh->source = QByteArray(reinterpret_cast<const char *>(ps), pn);
        fresh->hasEscape = argc == 3;
        fresh->escape = escape;
        fresh->compile(ps, pn);
        cached = fresh.get();
    }

    thread_local std::vector<char32_t> text;
    thread_local std::vector<quint32> keys;
    decodeUtf8(ts, tn, text);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    for (char32_t &c : text)
        c = fold(c);
    if (cached->needsKeys) {
        keys.resize(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            keys[i] = rangeKey(text[i]);
    }
    sqlite3_result_int(ctx, cached->matches(text, keys) ? 1 : 0);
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
        const double days = sqlite3_value_double(v);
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
    const bool restOk = rest >= 0 && (rest == n || (rest < n && (s[rest] == ' ' || s[rest] == 'T')));
    if (y < 0 || m < 0 || d < 0 || !restOk || !QDate::isValid(y, m, d)) {
        sqlite3_result_error(ctx, "Conversion failed when converting date and/or time from character string.", -1);
        return {};
    }
    return QDate(y, m, d);
}

template <int Part>
void datePartFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = dateOf(ctx, argv[0]);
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
    if (type == SQLITE_NULL || type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, v);
        return;
    }
    const auto *s = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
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
        ok = i < e;
    }
    bool overflow = false;
    for (int k = i; k < e && ok; ++k) {
        if (s[k] < '0' || s[k] > '9') {
            ok = false;
        } else if (!overflow) {
            r = r * 10 + (s[k] - '0');
            overflow = r > 2147483648LL;
        }
    }
    if (negative)
        r = -r;
    const QByteArray value(reinterpret_cast<const char *>(s), n);
    if (!ok) {
        const QByteArray msg = "Conversion failed when converting the nvarchar value '" + value + "' to data type int.";
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
        return;
    }
    if (overflow || r > 2147483647LL || r < -2147483648LL) {
        const QByteArray msg = "The conversion of the nvarchar value '" + value + "' overflowed an int column.";
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
        return;
    }
    sqlite3_result_int64(ctx, r);
}

QString turkishLower(const QString &s)
{
    QString r = s;
    for (QChar &c : r) {
        if (c == u'I')
            c = QChar(0x131); // ı
        else if (c.unicode() == 0x130)
            c = u'i';
    }
    return r.toLower();
}

template <bool Upper>
void caseFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const void *t = sqlite3_value_text16(argv[0]);
    const int bytes = sqlite3_value_bytes16(argv[0]);
    if (!t) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const QString in = QString::fromUtf16(static_cast<const char16_t *>(t), bytes / 2);
    const QString out = Upper ? turkishUpper(in) : turkishLower(in);
    sqlite3_result_text16(ctx, out.utf16(), int(out.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

SqliteStatement rewriteForSqlite(const QString &tsql)
{
    return Rewriter(tsql).run();
}

void registerSqliteFunctions(sqlite3 *db)
{
    using Fn = void (*)(sqlite3_context *, int, sqlite3_value **);
    struct Def {
        const char *name;
        int args;
        Fn fn;
    };
    static const Def defs[] = {
        {"like", 2, likeFunction},
        {"like", 3, likeFunction},
        {"year", 1, datePartFunction<0>},
        {"month", 1, datePartFunction<1>},
        {"day", 1, datePartFunction<2>},
        {"tarvel_int", 1, intFunction},
        {"upper", 1, caseFunction<true>},
        {"lower", 1, caseFunction<false>},
    };
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
#ifdef SQLITE_INNOCUOUS
    flags |= SQLITE_INNOCUOUS;
#endif
    for (const Def &d : defs) {
        if (sqlite3_create_function_v2(db, d.name, d.args, flags, nullptr, d.fn, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // "x" is always a name, as under QUOTED_IDENTIFIER ON; a misspelt
    // [column] must fail instead of turning into a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
}

} // namespace tarvel::db
