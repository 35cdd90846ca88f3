// The statement texts of the system are T-SQL written for SQL Server under a
// Turkish case-insensitive collation. The embedded engine gets them through a
// token-level rewriter: only tokens outside quotes and comments are looked
// at, every token keeps its own text unless a rule replaces it, and the work
// is a few linear passes over the token list (the backend caches the result
// per text, but a transfer still sends many distinct texts).

#include "dialect.h"

#include "types.h"

#include "sql_tokens.h"

#include <vector>

namespace tarvel::db {

namespace {

using namespace sqltok;

// ---------------------------------------------------------------------------
// The rewriter

struct Edit {
    // Text added in front of the token, such as "tarvel_int(" or "SELECT * FROM ". Several rules
    // may add to the same token, so it accumulates.
    QString before;
    // Used only when replaced is set; an empty replacement drops the token.
    QString text;
    // Text added after the token, such as ")" or " LIMIT n".
    QString after;
    bool replaced = false;
};

// Holds the tokens of one statement and one edit slot per token. Each rule only records edits, and
// run builds the output once at the end, so token positions never shift while rules look at the
// text.
class Rewriter {
public:
    // m_sql refers to the caller's text, so a Rewriter must not outlive it.
    explicit Rewriter(const QString &sql) : m_sql(sql), m_tok(tokenize(sql))
    {
        m_edit.resize(m_tok.size());
        // Rules work on significant indices (k), while edits are stored by token index (t); tok(k)
        // converts between them.
        for (int t = 0; t < int(m_tok.size()); ++t) {
            if (m_tok[size_t(t)].kind != Tk::Space && m_tok[size_t(t)].kind != Tk::Comment)
                m_sig.push_back(t);
        }
        m_match.assign(m_sig.size(), -1);
        std::vector<int> open;
        // Parentheses are paired with a stack. In "(a)(b" the first pair matches, and the last "("
        // keeps -1, like any unmatched parenthesis.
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
        // SELECT * INTO is handled as a whole and returns with empty sql, so none of the passes
        // below run for it.
        if (selectInto(result))
            return result;
        const bool create = isKw(0, "CREATE") && isKw(1, "TABLE");
        // The order matters where two rules append to the same token. For "WHERE MONTH(d)=:p"
        // under TOP, simplePass first adds ")" after :p and topToLimit then adds " LIMIT n",
        // giving "tarvel_int(:p) LIMIT n".
        simplePass();
        compoundGroups();
        topToLimit();
        if (create)
            createTable();

        QString out;
        out.reserve(m_sql.size() + 64);
        // Each token prints its before text, its own text or replacement, and its after text. A
        // dropped range also empties the blanks and comments inside it.
        for (size_t t = 0; t < m_tok.size(); ++t) {
            const Edit &e = m_edit[t];
            out += e.before;
            if (e.replaced)
                out += e.text;
            else
                out += QStringView(m_sql).mid(m_tok[t].pos, m_tok[t].len);
            out += e.after;
        }
        // Dropped storage options leave the blanks before them at the end of a CREATE TABLE, hence
        // the trim.
        result.sql = create ? out.trimmed() : out;
        result.databases = m_databases;
        return result;
    }

private:
    int count() const { return int(m_sig.size()); }
    int tok(int k) const { return m_sig[size_t(k)]; }
    // kind and match answer Tk::End and -1 outside the list, so rules may probe k-2 or k+3 freely.
    // tok and text do no such check and need a valid k.
    Tk kind(int k) const { return k >= 0 && k < count() ? m_tok[size_t(tok(k))].kind : Tk::End; }
    int match(int k) const { return k >= 0 && k < count() ? m_match[size_t(k)] : -1; }
    QStringView rawText(int t) const { return QStringView(m_sql).mid(m_tok[size_t(t)].pos, m_tok[size_t(t)].len); }
    QStringView text(int k) const { return rawText(tok(k)); }
    bool isKw(int k, const char *kw) const
    {
        // Only Word tokens count, so a bracketed [TOP] is never taken as a keyword.
        return kind(k) == Tk::Word && text(k).compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool isIdent(int k) const
    {
        const Tk t = kind(k);
        return t == Tk::Word || t == Tk::Bracket || t == Tk::Quoted;
    }
    // k and k+1 touch, with no blank or comment between them.
    bool touching(int k) const { return k + 1 < count() && tok(k) + 1 == tok(k + 1); }
    bool isCompoundKw(int k) const { return isKw(k, "UNION") || isKw(k, "EXCEPT") || isKw(k, "INTERSECT"); }
    // Also true after UNION ALL, for example "UNION ALL (SELECT ...)".
    bool followsCompound(int k) const { return isCompoundKw(k - 1) || (isKw(k - 1, "ALL") && isKw(k - 2, "UNION")); }
    bool isComparison(int k) const
    {
        if (kind(k) != Tk::Op)
            return false;
        const QStringView t = text(k);
        return t == u"=" || t == u"<>" || t == u"!=" || t == u"<" || t == u">" || t == u"<=" || t == u">=" ||
               t == u"!<" || t == u"!>";
    }

    QString nameOf(int k) const
    {
        const QStringView raw = text(k);
        switch (kind(k)) {
        case Tk::Bracket:
            return unquote(raw, 0, ']');
        case Tk::Quoted:
            return unquote(raw, 0, '"');
        default:
            return raw.toString();
        }
    }
    // Matches dbo, [dbo] or "dbo" in any case. The k >= 0 test lets an empty chain part (-1) be
    // passed in.
    bool isDbo(int k) const { return k >= 0 && isIdent(k) && nameOf(k).compare(u"dbo", Qt::CaseInsensitive) == 0; }

    void replaceTok(int t, const QString &s)
    {
        m_edit[size_t(t)].replaced = true;
        m_edit[size_t(t)].text = s;
    }
    // An inclusive range of token indices, not significant indices.
    void dropToks(int from, int to)
    {
        for (int t = from; t <= to; ++t)
            replaceTok(t, QString());
    }
    // Each database is listed once, case ignored, so DB.dbo.A and db.dbo.B give one database to
    // attach.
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
        // dots[i] is the dot before parts[i]. "DB..T" gives parts {DB, -1, T} and dots {-1, first
        // dot, second dot}. Two empty parts in a row end the chain, and a blank before a dot ends
        // it too.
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
        // A single name needs nothing here.
        if (parts.size() < 2)
            return;
        // "dbo.T" drops "dbo." and leaves "T". A bracketed [T] is quoted later by the bracket rule
        // in simplePass.
        if (isDbo(parts[0]) && parts[1] != -1) {
            dropToks(tok(parts[0]), tok(dots[1]));
            return;
        }
        // "DB.dbo.T" drops "dbo." after the first dot, and "DB..T" drops only the first dot. Both
        // become "DB".T once the database part is quoted. A middle part that is not dbo leaves the
        // chain as written.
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
        static const char *const hints[] = {
            "NOLOCK",   "READUNCOMMITTED", "UPDLOCK",           "HOLDLOCK",       "ROWLOCK",
            "PAGLOCK",  "TABLOCK",         "TABLOCKX",          "XLOCK",          "NOWAIT",
            "READPAST", "READCOMMITTED",   "READCOMMITTEDLOCK", "REPEATABLEREAD", "SERIALIZABLE"};
        // WITH must be followed directly by "(". A CTE such as "WITH x AS (" therefore never
        // matches, and a list with any unknown word stays as written.
        if (!isKw(k, "WITH") || kind(k + 1) != Tk::LParen)
            return false;
        const int m = match(k + 1);
        // Rejects an empty "WITH ()".
        if (m < k + 3)
            return false;
        for (int x = k + 2; x < m; ++x) {
            // Odd offsets from WITH must be commas and even ones must be hint words. For WITH
            // (NOLOCK, ROWLOCK), hints sit at k+2 and k+4, the comma at k+3 and ")" at k+5.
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
        // For WITH (NOLOCK), m is k+3 and the difference is odd. WITH (NOLOCK,) puts ")" at k+4
        // and is refused.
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
        // Parameters, text literals and @variables are wrapped; column references and numbers are
        // not.
        auto wrappable = [this](int x) {
            const Tk t = kind(x);
            return t == Tk::Param || t == Tk::String || t == Tk::Variable;
        };
        auto wrap = [this](int x) {
            m_edit[size_t(tok(x))].before += QLatin1String("tarvel_int(");
            m_edit[size_t(tok(x))].after += QLatin1Char(')');
        };
        // "MONTH(d)=:p" wraps the value on the right, giving "MONTH(d)=tarvel_int(:p)".
        // ":p=MONTH(d)" wraps the value two tokens to the left.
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
                // A dropped hint list is skipped whole: k jumps to its ")" and the loop continues
                // after it.
                if (tableHints(k)) {
                    k = match(k + 1);
                    continue;
                }
                // Only an empty argument list matches. The parentheses stay, giving
                // last_insert_rowid().
                if (isKw(k, "SCOPE_IDENTITY") && kind(k + 1) == Tk::LParen && match(k + 1) == k + 2)
                    replaceTok(t, QStringLiteral("last_insert_rowid"));
                dateFunctionComparison(k);
                break;
            case Tk::Number:
                // Looks at the next raw token, not the next significant one, so only a number
                // glued to a word changes: "0UNION" becomes "0 UNION".
                if (t + 1 < int(m_tok.size()) && m_tok[size_t(t + 1)].kind == Tk::Word)
                    m_edit[size_t(t)].after += QLatin1Char(' ');
                break;
            case Tk::String:
                if (isKw(k - 1, "AS")) {
                    // A text literal used as a column alias.
                    const QStringView raw = text(k);
                    // The start offset skips a prefix such as N, so AS N'Total' becomes a quoted
                    // name.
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
            // Only the first part of a chain starts names; later parts, after a touching dot,
            // belong to a chain already handled.
            if (isIdent(k) && !(kind(k - 1) == Tk::Dot && touching(k - 1)))
                names(k);
            // [Order Date] becomes "Order Date". A bracket that names already replaced or dropped
            // keeps that edit.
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
            // A member counts as first when it opens the statement, a group or a statement after
            // ";".
            const bool atStart = k == 0 || kind(k - 1) == Tk::LParen || kind(k - 1) == Tk::Semi;
            // "(SELECT a FROM T) UNION (SELECT a FROM U)" becomes "SELECT * FROM (SELECT a FROM T)
            // UNION SELECT * FROM (SELECT a FROM U)". A sub-select after IN or FROM is left alone.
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
        // Two extra entries let the code read index m+1 or countEnd+1 up to n. A default of n
        // means the statement's end.
        std::vector<int> levelEnd(size_t(n) + 2, n), orderBy(size_t(n) + 2, -1);
        for (int k = n - 1; k >= 0; --k) {
            const Tk kd = kind(k);
            // A closer is its own end and hides any ORDER BY beyond it.
            if (kd == Tk::RParen || kd == Tk::Semi || isCompoundKw(k)) {
                levelEnd[size_t(k)] = k;
                orderBy[size_t(k)] = -1;
            } else if (kd == Tk::LParen) {
                const int m = match(k);
                // A "(" takes the end and ORDER BY found after its ")", so inner levels are
                // skipped. An unmatched "(" ends at n.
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
            // TOP may follow DISTINCT or ALL.
            if (isKw(t, "DISTINCT") || isKw(t, "ALL"))
                ++t;
            if (!isKw(t, "TOP"))
                continue;
            QString limit;
            int countEnd;
            // "TOP (10)" holds a single number, parameter or variable: the limit is that token and
            // the count ends at ")".
            if (kind(t + 1) == Tk::LParen && match(t + 1) == t + 3 &&
                (kind(t + 2) == Tk::Number || kind(t + 2) == Tk::Param || kind(t + 2) == Tk::Variable)) {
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
            // Drops TOP and its count, together with the blanks between them.
            dropToks(tok(t), tok(countEnd));

            const int pos = levelEnd[size_t(countEnd + 1)];
            const int orderAt = orderBy[size_t(countEnd + 1)];
            const bool beforeCompound = isCompoundKw(pos);
            const int last = pos - 1;
            // A plain SELECT gets the limit after its last token. "SELECT TOP 5 a FROM T ORDER BY
            // a" becomes "SELECT a FROM T ORDER BY a LIMIT 5". In a sub-select, the last token is
            // the one before its ")".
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
        // These words end a column's type.
        static const char *const words[] = {
            "NOT",        "NULL",       "DEFAULT", "IDENTITY",   "PRIMARY",   "UNIQUE",     "CHECK",
            "CONSTRAINT", "REFERENCES", "COLLATE", "ROWGUIDCOL", "SPARSE",    "FILESTREAM", "GENERATED",
            "AS",         "FOREIGN",    "INDEX",   "MASKED",     "ENCRYPTED", "CLUSTERED",  "NONCLUSTERED"};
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
        // SQL Server-only clauses are stripped anywhere in the piece: CLUSTERED, NONCLUSTERED,
        // WITH (...) and COLLATE with its name. The first IDENTITY is remembered. Nested
        // parentheses such as CHECK (...) are jumped over.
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
        // Table constraints, and pieces not starting with a name, keep their remaining text.
        if (isKw(a, "CONSTRAINT") || isKw(a, "PRIMARY") || isKw(a, "UNIQUE") || isKw(a, "CHECK") ||
            isKw(a, "FOREIGN") || isKw(a, "INDEX") || !isIdent(a))
            return;

        // The declared type keeps its SQL Server name, without brackets.
        const int typeFrom = a + 1;
        int typeTo = a;
        // The type runs over words and brackets up to a constraint word, or through one
        // parenthesised size: in "[Ad] [nvarchar](50) NOT NULL" it runs from nvarchar to ")". This
        // replacement overrides the quoting simplePass gave the bracket.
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
        // "[ID] [int] IDENTITY(1,1) NOT NULL" becomes "ID" INTEGER PRIMARY KEY AUTOINCREMENT NOT
        // NULL. The type turns into INTEGER, IDENTITY is replaced, and its (1,1) is dropped.
        if (typeTo >= typeFrom) {
            replaceTok(tok(typeFrom), QStringLiteral("INTEGER"));
            dropToks(tok(typeFrom) + 1, tok(typeTo));
        } else {
            // With no type written, INTEGER is inserted in front of IDENTITY.
            m_edit[size_t(tok(identity))].before += QLatin1String("INTEGER ");
        }
        replaceTok(tok(identity), QStringLiteral("PRIMARY KEY AUTOINCREMENT"));
        if (kind(identity + 1) == Tk::LParen && match(identity + 1) > identity)
            dropToks(tok(identity) + 1, tok(match(identity + 1)));
    }

    void createTable()
    {
        // Skips the table name, dotted or not, up to the column list.
        int p = 2;
        while (p < count() && (isIdent(p) || kind(p) == Tk::Dot))
            ++p;
        if (kind(p) != Tk::LParen || match(p) < 0)
            return;
        const int q = match(p);
        int a = p + 1;
        for (int x = p + 1; x <= q; ++x) {
            // Nested parentheses are jumped over, so the comma in decimal(18, 2) does not split a
            // definition. Reaching the closing ")" ends the last piece.
            if (kind(x) == Tk::LParen && match(x) > x && x < q) {
                x = match(x);
                continue;
            }
            if (x == q || kind(x) == Tk::Comma) {
                // An empty piece, as after a trailing comma, is skipped.
                if (a <= x - 1)
                    columnDefinition(a, x - 1);
                a = x + 1;
            }
        }
        // Storage options: ON [PRIMARY], TEXTIMAGE_ON [PRIMARY], WITH (...).
        for (int x = q + 1; x < count(); ++x) {
            // ") ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]" keeps only ")" and blanks, which run then
            // trims.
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
        // Anything after the source except one ";", such as a WHERE, makes this an ordinary
        // statement for the passes.
        if (!(srcEnd + 1 == count() || (kind(srcEnd + 1) == Tk::Semi && srcEnd + 2 == count())))
            return false;

        SelectInto into;
        // Accepted targets are T, dbo.T, DB.dbo.T and DB..T. Other shapes return false and go
        // through the normal passes.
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
        // A source in another shape throws instead of falling back.
        if (source.size() == 1) {
            into.sourceTable = nameOf(source[0]);
        } else if (source.size() == 2 && isDbo(source[0]) && source[1] >= 0) {
            into.sourceTable = nameOf(source[1]);
        } else {
            throw Error(QStringLiteral("SELECT INTO copies only a table of the current database."));
        }
        // Names that come out empty after unquoting fall back to the normal passes.
        if (into.targetTable.isEmpty() || into.sourceTable.isEmpty())
            return false;
        // The target database is listed so that the backend attaches it.
        if (!into.targetDatabase.isEmpty())
            result.databases << into.targetDatabase;
        result.selectInto = into;
        return true;
    }

    // Refers to the caller's text; tokens hold positions into it.
    const QString &m_sql;
    std::vector<Token> m_tok;
    std::vector<int> m_sig;   // token index of every token that is not blank or comment
    std::vector<int> m_match; // per significant token: its matching parenthesis, or -1
    std::vector<Edit> m_edit; // per token
    // Databases from DB.dbo.T and DB..T chains, in the order first seen.
    QStringList m_databases;
};

} // namespace

SqliteStatement rewriteForSqlite(const QString &tsql)
{
    // Errors thrown by the passes reach the caller, for example TOP PERCENT, or a SELECT INTO
    // source in another database.
    return Rewriter(tsql).run();
}

} // namespace tarvel::db
