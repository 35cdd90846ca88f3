/*
 * Parses report expressions into trees of shared Node objects with a recursive-descent parser,
 * binds their field references and aggregates through a Binder, and evaluates the trees against an
 * EvalEnv. Precedence runs from or (lowest) through and, not, comparisons, + and -, * and /, and
 * unary signs down to primaries. The required order is parse, then bind, then evaluate or fold; a
 * field left unbound is bound on first evaluation through EvalEnv::lateBind and cached in its
 * node. Folding evaluates everything that does not depend on PAGES into literals and keeps the
 * rest for later. TextTemplate splits text into literal and [expression] segments and renders or
 * folds each segment with the same machinery.
 */
#include "reports/expression.h"

#include "reports/datasource.h"

#include "base/error.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace tarvel::reports {

// ---------------------------------------------------------------- AST

enum class NodeKind { Literal, Field, Var, Unary, Binary, Call, Aggregate };
enum class VarKind { Page, Pages, Line, Date, Time, Now, Title };

// One struct serves every kind, and only the fields marked for a node's kind are meaningful.
// usesPages is computed bottom-up while parsing and is true when the subtree reaches a PAGES
// variable. Folding keeps such subtrees and turns the rest into literals.
struct Node {
    NodeKind kind = NodeKind::Literal;
    QVariant value;              // Literal
    QStringList parts;           // Field
    // Mutable so that const evaluation can store a late binding in the node; later evaluations of
    // the same node reuse it instead of asking the environment again.
    mutable FieldBinding field;  // Field, after bind (or on first use when bound late)
    VarKind var = VarKind::Page; // Var
    QString op;                  // Unary, Binary; Call: upper-case name
    QList<NodePtr> args;         // Unary, Binary, Call, Aggregate (0 or 1)
    AggFunc agg = AggFunc::Sum;
    AggScope scope = AggScope::Default;
    QString aggBand;
    // Aggregate slot returned by Binder::bindAggregate; -1 until bound, or when the binder
    // refuses, and evalNode then throws.
    int slot = -1;
    bool usesPages = false;
};

// The default environment binds nothing, so an unbound field makes evalNode throw its "Alan
// bağlanmadı" error.
FieldBinding EvalEnv::lateBind(const QStringList &, int) const
{
    return {};
}

// The default environment has no aggregate state; report environments override this to return the
// slot's current value.
QVariant EvalEnv::aggregate(int, AggFunc, AggScope) const
{
    throw Error(QStringLiteral("Toplam işlevleri yalnızca rapor içinde kullanılabilir."));
}

namespace {

// Counted per guarded parse frame, not per bracket. One nesting level passes eight guards (parseOr
// through parsePrimary), so the top level plus seven nested parentheses or calls fit and the
// eighth fails at depth 72. Each extra "not" or unary sign adds one more.
constexpr int kMaxDepth = 64;
// Maximum length in characters, applied to both expression text and template text.
constexpr int kMaxLength = 100000;

NodePtr literal(const QVariant &v)
{
    auto n = std::make_shared<Node>();
    n->kind = NodeKind::Literal;
    n->value = v;
    return n;
}

// Every arithmetic result passes through here, so infinity and NaN never enter a value; they
// become an Error instead.
QVariant numberResult(double d)
{
    if (!std::isfinite(d))
        throw Error(QStringLiteral("Hesap sonucu sayı değil (taşma ya da tanımsız)."));
    return d;
}

// Rounds the magnitude through fixedDecimal's text and then restores the sign, so 2.5 and -2.5 are
// treated symmetrically; decimals are clamped to 0..15.
double roundHalfAway(double v, int decimals)
{
    decimals = qBound(0, decimals, 15);
    const QString s = fixedDecimal(std::fabs(v), decimals);
    const double r = s.toDouble();
    return v < 0 ? -r : r;
}

// ---------------------------------------------------------------- parser

class Parser {
public:
    // A parser is single-use: m_pos only moves forward and m_depth tracks the live Depth guards.
    explicit Parser(const QString &text) : m_s(text) {}

    // Rejects over-long text, empty or blank text, and anything left after a full expression. The
    // error quotes up to 12 characters of the leftover.
    NodePtr parseAll()
    {
        if (m_s.size() > kMaxLength)
            fail(0, QStringLiteral("ifade çok uzun"));
        skipSpace();
        if (atEnd())
            fail(m_pos, QStringLiteral("ifade boş"));
        NodePtr n = parseOr();
        skipSpace();
        if (!atEnd())
            fail(m_pos, QStringLiteral("beklenmeyen '%1'").arg(m_s.mid(m_pos, 12)));
        return n;
    }

private:
    // Reports a 1-based character position and at most the first 200 characters of the expression.
    [[noreturn]] void fail(int pos, const QString &what) const
    {
        throw Error(QStringLiteral("İfade hatası (%1. karakter): %2 — %3").arg(pos + 1).arg(what, m_s.left(200)));
    }

    bool atEnd() const { return m_pos >= m_s.size(); }
    // Returns a null QChar past the end, so callers can compare without checking bounds first.
    QChar peek(int ahead = 0) const { return m_pos + ahead < m_s.size() ? m_s.at(m_pos + ahead) : QChar(); }
    void skipSpace()
    {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }

    // Case-insensitive keyword match that fails when a letter, digit, '_' or '.' follows. For
    // example, "order" is not read as "or" followed by "der".
    bool matchWord(const char *word)
    {
        skipSpace();
        const QLatin1String w(word);
        if (m_s.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const QChar after = m_pos + int(w.size()) < m_s.size() ? m_s.at(m_pos + w.size()) : QChar();
        if (after.isLetterOrNumber() || after == QLatin1Char('_') || after == QLatin1Char('.'))
            return false;
        m_pos += int(w.size());
        return true;
    }

    // Exact prefix match; callers must try longer operators before their prefixes.
    bool matchOp(const char *op)
    {
        skipSpace();
        const QLatin1String o(op);
        if (m_s.mid(m_pos, o.size()) != o)
            return false;
        m_pos += int(o.size());
        return true;
    }

    // RAII guard: the count rises on entry and falls when the frame unwinds, including when fail
    // throws.
    struct Depth {
        Parser &p;
        explicit Depth(Parser &parser) : p(parser)
        {
            if (++p.m_depth > kMaxDepth)
                p.fail(p.m_pos, QStringLiteral("ifade çok derin"));
        }
        ~Depth() { --p.m_depth; }
    };

    NodePtr binary(const QString &op, NodePtr a, NodePtr b)
    {
        auto n = std::make_shared<Node>();
        n->kind = NodeKind::Binary;
        n->op = op;
        n->usesPages = a->usesPages || b->usesPages;
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    NodePtr parseOr()
    {
        Depth d(*this);
        NodePtr left = parseAnd();
        // Left-associative: "a or b or c" builds (a or b) or c. The same loop shape is used for
        // and, comparisons, + - and * /.
        while (matchWord("or"))
            left = binary(QStringLiteral("or"), left, parseAnd());
        return left;
    }

    NodePtr parseAnd()
    {
        Depth d(*this);
        NodePtr left = parseNot();
        while (matchWord("and"))
            left = binary(QStringLiteral("and"), left, parseNot());
        return left;
    }

    NodePtr parseNot()
    {
        Depth d(*this);
        // Right-recursive, so "not not x" nests two Unary nodes.
        if (matchWord("not")) {
            auto n = std::make_shared<Node>();
            n->kind = NodeKind::Unary;
            n->op = QStringLiteral("not");
            n->args = {parseNot()};
            n->usesPages = n->args.first()->usesPages;
            return n;
        }
        return parseCompare();
    }

    // Comparisons also chain left to right: "a < b < c" compares the boolean result of a < b with
    // c.
    NodePtr parseCompare()
    {
        Depth d(*this);
        NodePtr left = parseAdd();
        for (;;) {
            QString op;
            // Two-character operators are tried first; otherwise "<=" would match "<" and leave
            // "=" to start the next operand.
            if (matchOp("<>") || matchOp("!="))
                op = QStringLiteral("<>");
            else if (matchOp("<="))
                op = QStringLiteral("<=");
            else if (matchOp(">="))
                op = QStringLiteral(">=");
            else if (matchOp("<"))
                op = QStringLiteral("<");
            else if (matchOp(">"))
                op = QStringLiteral(">");
            else if (matchOp("="))
                op = QStringLiteral("=");
            else
                return left;
            left = binary(op, left, parseAdd());
        }
    }

    NodePtr parseAdd()
    {
        Depth d(*this);
        NodePtr left = parseMul();
        for (;;) {
            if (matchOp("+"))
                left = binary(QStringLiteral("+"), left, parseMul());
            else if (matchOp("-"))
                left = binary(QStringLiteral("-"), left, parseMul());
            else
                return left;
        }
    }

    NodePtr parseMul()
    {
        Depth d(*this);
        NodePtr left = parseUnary();
        for (;;) {
            if (matchOp("*"))
                left = binary(QStringLiteral("*"), left, parseUnary());
            else if (matchOp("/"))
                left = binary(QStringLiteral("/"), left, parseUnary());
            else
                return left;
        }
    }

    NodePtr parseUnary()
    {
        Depth d(*this);
        // Unary minus binds tighter than * and /, so "-2*3" is (-2)*3. A unary plus is simply
        // dropped.
        if (matchOp("-")) {
            auto n = std::make_shared<Node>();
            n->kind = NodeKind::Unary;
            n->op = QStringLiteral("neg");
            n->args = {parseUnary()};
            n->usesPages = n->args.first()->usesPages;
            return n;
        }
        if (matchOp("+"))
            return parseUnary();
        return parsePrimary();
    }

    // Either quote character opens a string, and only the same character closes it. A doubled
    // quote inside stands for one quote: 'it''s' reads as it's. An unclosed string is reported at
    // its opening quote.
    QString readQuoted()
    {
        const QChar q = peek();
        const int start = m_pos;
        ++m_pos;
        QString out;
        for (;;) {
            if (atEnd())
                fail(start, QStringLiteral("kapanmayan tırnak"));
            const QChar c = peek();
            ++m_pos;
            if (c == q) {
                if (peek() == q) {
                    out += q;
                    ++m_pos;
                    continue;
                }
                return out;
            }
            out += c;
        }
    }

    // QChar::isLetter is Unicode-aware, so identifiers may contain non-ASCII letters.
    static bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    static bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    QString readIdent()
    {
        const int start = m_pos;
        while (!atEnd() && isIdentChar(peek()))
            ++m_pos;
        return m_s.mid(start, m_pos - start);
    }

    NodePtr parsePrimary()
    {
        Depth d(*this);
        skipSpace();
        if (atEnd())
            fail(m_pos, QStringLiteral("ifade eksik"));
        const QChar c = peek();
        if (c == QLatin1Char('(')) {
            ++m_pos;
            NodePtr n = parseOr();
            if (!matchOp(")"))
                fail(m_pos, QStringLiteral("')' bekleniyordu"));
            return n;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return literal(readQuoted());
        if (c.isDigit() || (c == QLatin1Char('.') && peek(1).isDigit()))
            return parseNumber();
        if (isIdentStart(c))
            return parseName();
        fail(m_pos, QStringLiteral("beklenmeyen '%1'").arg(c));
    }

    // Digits without a fractional part become a qlonglong. When toLongLong overflows, for example
    // on "99999999999999999999", the text falls through to a double. There is no exponent form:
    // "1e5" fails because a letter follows the number.
    NodePtr parseNumber()
    {
        const int start = m_pos;
        while (!atEnd() && peek().isDigit())
            ++m_pos;
        bool isFloat = false;
        if (peek() == QLatin1Char('.') && peek(1).isDigit()) {
            isFloat = true;
            ++m_pos;
            while (!atEnd() && peek().isDigit())
                ++m_pos;
        }
        if (isIdentStart(peek()))
            fail(m_pos, QStringLiteral("sayıdan sonra harf"));
        const QString text = m_s.mid(start, m_pos - start);
        bool ok = false;
        if (!isFloat) {
            const qlonglong v = text.toLongLong(&ok);
            if (ok)
                return literal(v);
        }
        const double v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail(start, QStringLiteral("geçersiz sayı"));
        return literal(v);
    }

    // Reads up to three dot-separated parts; a part after a dot may be double-quoted so it can
    // contain spaces. A single part followed by '(' (spaces allowed) is a call. TRUE, FALSE, NULL
    // and the variable names are recognised case-insensitively, and only as single parts.
    // Everything else becomes a Field node.
    NodePtr parseName()
    {
        const int start = m_pos;
        QStringList parts{readIdent()};
        while (peek() == QLatin1Char('.')) {
            ++m_pos;
            if (peek() == QLatin1Char('"'))
                parts << readQuoted();
            else if (isIdentStart(peek()))
                parts << readIdent();
            else
                fail(m_pos, QStringLiteral("noktadan sonra ad bekleniyordu"));
            // Checked after each part is appended, so the fourth part is what fails.
            if (parts.size() > 3)
                fail(start, QStringLiteral("ad en çok üç parçalı olabilir (Pencere.VeriKümesi.Alan)"));
        }
        const QString upper = parts.first().toUpper();
        skipSpace();
        // "DATE()" becomes a Call, while a bare "DATE" becomes a Var; both give the same value.
        if (parts.size() == 1 && peek() == QLatin1Char('('))
            return parseCall(upper, start);
        if (parts.size() == 1) {
            if (upper == QLatin1String("TRUE"))
                return literal(true);
            if (upper == QLatin1String("FALSE"))
                return literal(false);
            if (upper == QLatin1String("NULL"))
                return literal(QVariant());
            static const struct {
                const char *name;
                VarKind var;
            } vars[] = {{"PAGE", VarKind::Page},  {"PAGES", VarKind::Pages}, {"LINE", VarKind::Line},
                        {"DATE", VarKind::Date},  {"TIME", VarKind::Time},   {"NOW", VarKind::Now},
                        {"TITLE", VarKind::Title}};
            for (const auto &v : vars)
                if (upper == QLatin1String(v.name)) {
                    auto n = std::make_shared<Node>();
                    n->kind = NodeKind::Var;
                    n->var = v.var;
                    // Only PAGES marks usesPages; PAGE, LINE and the clock variables can be folded
                    // to their current values.
                    n->usesPages = v.var == VarKind::Pages;
                    return n;
                }
        }
        auto n = std::make_shared<Node>();
        n->kind = NodeKind::Field;
        n->parts = parts;
        return n;
    }

    // The name arrives upper-cased, so function names are case-insensitive. There are at most 16
    // arguments, and a trailing comma, as in "f(a,)", fails in parsePrimary with "ifade eksik".
    NodePtr parseCall(const QString &name, int start)
    {
        ++m_pos; // '('
        QList<NodePtr> args;
        skipSpace();
        if (peek() == QLatin1Char(')')) {
            ++m_pos;
        } else {
            for (;;) {
                if (args.size() >= 16)
                    fail(m_pos, QStringLiteral("çok fazla bağımsız değişken"));
                args << parseOr();
                if (matchOp(","))
                    continue;
                if (matchOp(")"))
                    break;
                fail(m_pos, QStringLiteral("',' ya da ')' bekleniyordu"));
            }
        }
        static const struct {
            const char *name;
            AggFunc func;
        } aggs[] = {{"SUM", AggFunc::Sum},
                    {"COUNT", AggFunc::Count},
                    {"AVG", AggFunc::Avg},
                    {"MIN", AggFunc::Min},
                    {"MAX", AggFunc::Max}};
        // Aggregate names are checked before ordinary functions and skip the arity table.
        for (const auto &a : aggs)
            if (name == QLatin1String(a.name))
                return makeAggregate(a.func, args, start);

        struct Arity {
            const char *name;
            int min, max;
        };
        // Minimum and maximum argument counts; DATE, TIME and NOW take none.
        static const Arity funcs[] = {{"IIF", 3, 3},  {"UPPER", 1, 1},  {"LOWER", 1, 1}, {"TRIM", 1, 1},  {"LEN", 1, 1},
                                      {"COPY", 2, 3}, {"FORMAT", 2, 2}, {"STR", 1, 1},   {"ROUND", 1, 2}, {"ABS", 1, 1},
                                      {"INT", 1, 1},  {"DATE", 0, 0},   {"TIME", 0, 0},  {"NOW", 0, 0}};
        for (const auto &f : funcs)
            if (name == QLatin1String(f.name)) {
                if (args.size() < f.min || args.size() > f.max)
                    fail(start, QStringLiteral("%1 için bağımsız değişken sayısı yanlış").arg(name));
                auto n = std::make_shared<Node>();
                n->kind = NodeKind::Call;
                n->op = name;
                n->args = args;
                for (const NodePtr &a : args)
                    n->usesPages = n->usesPages || a->usesPages;
                return n;
            }
        fail(start, QStringLiteral("bilinmeyen işlev %1").arg(name));
    }

    static bool containsAggregate(const NodePtr &n)
    {
        if (n->kind == NodeKind::Aggregate)
            return true;
        for (const NodePtr &a : n->args)
            if (containsAggregate(a))
                return true;
        return false;
    }

    // Arguments are an optional expression first, then string literals. GROUP or BAND selects the
    // Group scope, PAGE selects Page, and RUNNING or REPORT selects Running; any other string is
    // the band name. A later scope word overrides an earlier one, and a second band name fails.
    // For example, SUM(Amount, 'page', 'Detail') gives expression Amount, scope Page and band
    // Detail.
    NodePtr makeAggregate(AggFunc func, QList<NodePtr> args, int start)
    {
        auto n = std::make_shared<Node>();
        n->kind = NodeKind::Aggregate;
        n->agg = func;
        int i = 0;
        if (func != AggFunc::Count && args.isEmpty())
            fail(start, QStringLiteral("toplam işlevi bir ifade ister"));
        // COUNT() and COUNT('PAGE') count rows; otherwise the first argument is the expression.
        const bool firstIsExpression =
            !args.isEmpty() && !(func == AggFunc::Count && args.first()->kind == NodeKind::Literal &&
                                 args.first()->value.typeId() == QMetaType::QString);
        // Only COUNT treats a leading string literal as a scope or band. SUM('PAGE') aggregates
        // the literal string, and COUNT('x') counts rows with band x.
        if (firstIsExpression) {
            if (containsAggregate(args.first()))
                fail(start, QStringLiteral("toplam işlevi iç içe kullanılamaz"));
            if (args.first()->usesPages)
                fail(start, QStringLiteral("PAGES toplam işlevinde kullanılamaz"));
            n->args = {args.first()};
            i = 1;
        }
        for (; i < args.size(); ++i) {
            const NodePtr &a = args.at(i);
            // Scope and band must be quoted literals; a field or computed string is rejected.
            if (a->kind != NodeKind::Literal || a->value.typeId() != QMetaType::QString)
                fail(start, QStringLiteral("kapsam ve bant adı tırnak içinde yazılır"));
            const QString s = a->value.toString().trimmed();
            const QString u = s.toUpper();
            if (u == QLatin1String("GROUP") || u == QLatin1String("BAND"))
                n->scope = AggScope::Group;
            else if (u == QLatin1String("PAGE"))
                n->scope = AggScope::Page;
            else if (u == QLatin1String("RUNNING") || u == QLatin1String("REPORT"))
                n->scope = AggScope::Running;
            else if (n->aggBand.isEmpty())
                n->aggBand = s;
            else
                fail(start, QStringLiteral("fazla bağımsız değişken"));
        }
        return n;
    }

    QString m_s;
    int m_pos = 0;
    int m_depth = 0;
};

QVariant evalNode(const Node &n, const EvalEnv &env);

qint64 daysToSeconds(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3650000)
        throw Error(QStringLiteral("Tarih hesabı aralık dışında: %1 gün.").arg(days));
    return qint64(std::llround(days * 86400));
}

// and/or short-circuit and always return a bool. Comparisons evaluate both sides and go through
// compareValues. For the arithmetic operators, null counts as a number and as 0. '+' concatenates
// the formatted texts when either side is non-numeric or both are null; a date-like value plus or
// minus a number shifts by that many days; two dates subtracted give fractional days.
QVariant evalBinary(const Node &n, const EvalEnv &env)
{
    const QString &op = n.op;
    if (op == QLatin1String("and")) {
        if (!toBool(evalNode(*n.args[0], env)))
            return false;
        return toBool(evalNode(*n.args[1], env));
    }
    if (op == QLatin1String("or")) {
        if (toBool(evalNode(*n.args[0], env)))
            return true;
        return toBool(evalNode(*n.args[1], env));
    }
    const QVariant a = evalNode(*n.args[0], env);
    const QVariant b = evalNode(*n.args[1], env);
    if (op == QLatin1String("="))
        return compareValues(a, b) == 0;
    if (op == QLatin1String("<>"))
        return compareValues(a, b) != 0;
    if (op == QLatin1String("<"))
        return compareValues(a, b) < 0;
    if (op == QLatin1String(">"))
        return compareValues(a, b) > 0;
    if (op == QLatin1String("<="))
        return compareValues(a, b) <= 0;
    if (op == QLatin1String(">="))
        return compareValues(a, b) >= 0;

    const bool an = isNullValue(a), bn = isNullValue(b);
    const bool aNum = isNumeric(a) || an, bNum = isNumeric(b) || bn;
    if (op == QLatin1String("+")) {
        if (isDateLike(a) && isNumeric(b))
            return toDateTime(a).addSecs(daysToSeconds(toNumber(b)));
        if (!(aNum && bNum) || (an && bn))
            return formatValue(a) + formatValue(b);
    } else if (op == QLatin1String("-")) {
        if (isDateLike(a) && isDateLike(b))
            return numberResult(double(toDateTime(b).secsTo(toDateTime(a))) / 86400.0);
        if (isDateLike(a) && isNumeric(b))
            return toDateTime(a).addSecs(-daysToSeconds(toNumber(b)));
    }
    if (!aNum || !bNum)
        throw Error(QStringLiteral("'%1' işlemi sayı ister: '%2' %1 '%3'").arg(op, formatValue(a), formatValue(b)));
    // Integer path: both sides are integer, null or bool, and the operator is not '/'. For
    // example, 2+3 gives qlonglong 5, while 7/2 goes to doubles and gives 3.5. An int64 overflow,
    // as in the maximum value plus 1, falls through to the double path instead of wrapping.
    if (isIntType(a) || an || a.typeId() == QMetaType::Bool) {
        if ((isIntType(b) || bn || b.typeId() == QMetaType::Bool) && op != QLatin1String("/")) {
            const qint64 x = an ? 0 : a.toLongLong(), y = bn ? 0 : b.toLongLong();
            qint64 r = 0;
            bool overflow = false;
            if (op == QLatin1String("+"))
                overflow = __builtin_add_overflow(x, y, &r);
            else if (op == QLatin1String("-"))
                overflow = __builtin_sub_overflow(x, y, &r);
            else
                overflow = __builtin_mul_overflow(x, y, &r);
            if (!overflow)
                return qlonglong(r);
        }
    }
    const double x = an ? 0 : toNumber(a), y = bn ? 0 : toNumber(b);
    if (op == QLatin1String("+"))
        return numberResult(x + y);
    if (op == QLatin1String("-"))
        return numberResult(x - y);
    if (op == QLatin1String("*"))
        return numberResult(x * y);
    // Only division reaches this point, because the three other operators have returned already.
    if (y == 0)
        throw Error(QStringLiteral("Sıfıra bölme."));
    return numberResult(x / y);
}

// Arguments are evaluated on demand through arg, so IIF evaluates only the branch it picks, and
// the other branch's errors cannot fire.
QVariant evalCall(const Node &n, const EvalEnv &env)
{
    const QString &f = n.op;
    auto arg = [&](int i) { return evalNode(*n.args.at(i), env); };
    if (f == QLatin1String("IIF"))
        return toBool(arg(0)) ? arg(1) : arg(2);
    if (f == QLatin1String("UPPER"))
        return turkishUpper(formatValue(arg(0)));
    if (f == QLatin1String("LOWER"))
        return turkishLower(formatValue(arg(0)));
    if (f == QLatin1String("TRIM"))
        return trimControls(formatValue(arg(0)));
    if (f == QLatin1String("LEN"))
        return qlonglong(formatValue(arg(0)).size());
    // Start is 1-based and clamped to 1..1e9; the count is clamped to 0..1e9 and defaults to the
    // whole length. COPY('Hello', 2, 3) gives from=1, len=3, so "ell". A start of 0 acts as 1, a
    // start past the end gives "", and a non-finite start or count also gives "".
    if (f == QLatin1String("COPY")) {
        const QString s = formatValue(arg(0));
        const double start = toNumber(arg(1));
        const double count = n.args.size() > 2 ? toNumber(arg(2)) : double(s.size());
        if (!std::isfinite(start) || !std::isfinite(count))
            return QString();
        const qint64 from = qint64(qBound(1.0, start, 1e9)) - 1;
        const qint64 len = qint64(qBound(0.0, count, 1e9));
        if (from >= s.size())
            return QString();
        return s.mid(from, qMin<qint64>(len, s.size() - from));
    }
    if (f == QLatin1String("FORMAT"))
        return formatValue(arg(0), formatValue(arg(1)));
    if (f == QLatin1String("STR"))
        return formatValue(arg(0));
    // Null counts as 0; any other value that toNumber rejects throws. ABS keeps an integer as an
    // integer, except the smallest qlonglong, whose negation does not fit, so it goes to double.
    // INT truncates toward zero (-2.7 gives -2) and refuses magnitudes that would not fit a
    // qlonglong. ROUND clamps decimals to 0..15 and always returns a double.
    if (f == QLatin1String("ROUND") || f == QLatin1String("ABS") || f == QLatin1String("INT")) {
        const QVariant v = arg(0);
        bool ok = isNullValue(v);
        const double d = ok ? 0 : toNumber(v, &ok);
        if (!ok)
            throw Error(QStringLiteral("%1 sayı ister: '%2'").arg(f, formatValue(v)));
        if (f == QLatin1String("ABS"))
            return isIntType(v) && v.toLongLong() != std::numeric_limits<qlonglong>::min()
                       ? QVariant(qlonglong(std::llabs(v.toLongLong())))
                       : numberResult(std::fabs(d));
        if (f == QLatin1String("INT")) {
            if (std::fabs(d) >= 9.2e18)
                throw Error(QStringLiteral("INT için sayı çok büyük."));
            return qlonglong(std::trunc(d));
        }
        const int decimals = n.args.size() > 1 ? int(qBound(0.0, toNumber(arg(1)), 15.0)) : 0;
        return numberResult(roundHalfAway(d, decimals));
    }
    if (f == QLatin1String("DATE"))
        return env.now().date();
    if (f == QLatin1String("TIME"))
        return env.now().time();
    if (f == QLatin1String("NOW"))
        return env.now();
    throw Error(QStringLiteral("Bilinmeyen işlev %1.").arg(f));
}

// Central dispatcher shared by evaluation and folding. A Field that bind left empty is bound here
// once through the environment, using the scope stored in its binding.
QVariant evalNode(const Node &n, const EvalEnv &env)
{
    switch (n.kind) {
    case NodeKind::Literal:
        return n.value;
    case NodeKind::Field:
        if (!n.field.source)
            n.field = env.lateBind(n.parts, n.field.scope);
        if (!n.field.source)
            throw Error(QStringLiteral("Alan bağlanmadı: %1.").arg(n.parts.join(QLatin1Char('.'))));
        return n.field.source->value(n.field.index);
    case NodeKind::Var:
        switch (n.var) {
        case VarKind::Page:
            return qlonglong(env.page());
        case VarKind::Pages:
            return qlonglong(env.pages());
        case VarKind::Line:
            return qlonglong(env.line());
        case VarKind::Date:
            return env.now().date();
        case VarKind::Time:
            return env.now().time();
        case VarKind::Now:
            return env.now();
        case VarKind::Title:
            return env.title();
        }
        return {};
    case NodeKind::Unary: {
        const QVariant v = evalNode(*n.args.first(), env);
        if (n.op == QLatin1String("not"))
            return !toBool(v);
        // Negating null gives integer 0; an integer stays an integer unless it is the minimum
        // value, which goes to the double path.
        if (isNullValue(v))
            return qlonglong(0);
        if (isIntType(v) && v.toLongLong() != std::numeric_limits<qlonglong>::min())
            return qlonglong(-v.toLongLong());
        bool ok = false;
        const double d = toNumber(v, &ok);
        if (!ok)
            throw Error(QStringLiteral("Eksi işareti sayı ister: '%1'").arg(formatValue(v)));
        return numberResult(-d);
    }
    case NodeKind::Binary:
        return evalBinary(n, env);
    case NodeKind::Call:
        return evalCall(n, env);
    case NodeKind::Aggregate:
        // Binders that refuse aggregates return -1, as the standalone evaluate does, so such
        // aggregates fail only when they are evaluated.
        if (n.slot < 0)
            throw Error(QStringLiteral("Toplam işlevleri yalnızca rapor içinde kullanılabilir."));
        return env.aggregate(n.slot, n.agg, n.scope);
    }
    return {};
}

// Post-order: children are bound first, so the inner expression handed to bindAggregate is already
// bound. COUNT without an expression passes a null node.
void bindNode(Node &n, Binder &binder)
{
    for (const NodePtr &a : n.args)
        bindNode(*a, binder);
    if (n.kind == NodeKind::Field)
        n.field = binder.bindField(n.parts);
    else if (n.kind == NodeKind::Aggregate)
        n.slot = binder.bindAggregate(n.agg, n.scope, n.aggBand, n.args.isEmpty() ? NodePtr() : n.args.first());
}

// A subtree without PAGES is evaluated now and replaced by a literal, so its errors are raised at
// fold time. For "[PAGE + ' / ' + PAGES]" on page 3, PAGE becomes literal 3 and PAGES stays. Nodes
// on a PAGES path are shallow-copied, so the original tree is never changed. Aggregates never
// carry usesPages, so they fold to their current value.
NodePtr foldNode(const NodePtr &n, const EvalEnv &env)
{
    if (!n->usesPages)
        return literal(evalNode(*n, env));
    if (n->kind == NodeKind::Var)
        return n;
    // IIF stays lazy: a condition known now picks its branch now.
    if (n->kind == NodeKind::Call && n->op == QLatin1String("IIF") && !n->args.at(0)->usesPages)
        return foldNode(toBool(evalNode(*n->args.at(0), env)) ? n->args.at(1) : n->args.at(2), env);
    auto copy = std::make_shared<Node>(*n);
    for (NodePtr &a : copy->args)
        a = foldNode(a, env);
    return copy;
}

} // namespace

// ---------------------------------------------------------------- Expression

Expression Expression::parse(const QString &text)
{
    // Parser throws on any error, so a returned Expression always has a root; only a
    // default-constructed one is null.
    Expression e;
    e.m_root = Parser(text).parseAll();
    return e;
}

void Expression::bind(Binder &binder)
{
    if (m_root)
        bindNode(*m_root, binder);
}

// A null expression evaluates to an invalid QVariant instead of throwing.
QVariant Expression::evaluate(const EvalEnv &env) const
{
    if (!m_root)
        return {};
    return evalNode(*m_root, env);
}

bool Expression::usesPages() const
{
    return m_root && m_root->usesPages;
}

Expression Expression::folded(const EvalEnv &env) const
{
    Expression e;
    if (m_root)
        e.m_root = foldNode(m_root, env);
    return e;
}

QVariant evaluateNode(const NodePtr &node, const EvalEnv &env)
{
    return node ? evalNode(*node, env) : QVariant();
}

// One-off evaluation with no data: any field reference throws during bind, aggregates get slot -1
// and throw when evaluated, and variables come from a default EvalEnv. For example, "1+2*3" gives
// qlonglong 7.
QVariant evaluate(const QString &expression)
{
    struct NoFields : Binder {
        FieldBinding bindField(const QStringList &parts) override
        {
            throw Error(QStringLiteral("Bilinmeyen alan: %1.").arg(parts.join(QLatin1Char('.'))));
        }
        int bindAggregate(AggFunc, AggScope, const QString &, const NodePtr &) override { return -1; }
    } binder;
    Expression e = Expression::parse(expression);
    e.bind(binder);
    return e.evaluate(EvalEnv());
}

// ---------------------------------------------------------------- TextTemplate

TextTemplate TextTemplate::parse(const QString &text)
{
    // "[[" and "]]" are literal brackets, and a single ']' outside an expression is also kept as
    // text. "Total: [SUM(Amount)] TL" gives three segments: literal, expression and literal.
    // Neighbouring literal characters merge into one segment, and "[]" fails in Expression::parse
    // as an empty expression.
    if (text.size() > kMaxLength)
        throw Error(QStringLiteral("Metin çok uzun."));
    TextTemplate t;
    QString lit;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('[')) {
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('[')) {
                lit += c;
                i += 2;
                continue;
            }
            // The expression runs to the first ']' outside quotes.
            int j = i + 1;
            QChar quote;
            while (j < n) {
                const QChar d = text.at(j);
                // Quote tracking only toggles, which still handles doubled quotes: 'it''s' opens
                // and closes twice and ends outside the quotes.
                if (!quote.isNull()) {
                    if (d == quote)
                        quote = QChar();
                } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                    quote = d;
                } else if (d == QLatin1Char(']')) {
                    break;
                }
                ++j;
            }
            if (j >= n)
                throw Error(
                    QStringLiteral("Metinde kapanmayan '[' var (%1. karakter): %2").arg(i + 1).arg(text.left(200)));
            if (!lit.isEmpty()) {
                t.m_segments.append({lit, {}});
                lit.clear();
            }
            t.m_segments.append({QString(), Expression::parse(text.mid(i + 1, j - i - 1))});
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char(']') && i + 1 < n && text.at(i + 1) == QLatin1Char(']')) {
            lit += c;
            i += 2;
            continue;
        }
        lit += c;
        ++i;
    }
    if (!lit.isEmpty())
        t.m_segments.append({lit, {}});
    return t;
}

bool TextTemplate::hasExpressions() const
{
    for (const Segment &s : m_segments)
        if (!s.expr.isNull())
            return true;
    return false;
}

bool TextTemplate::usesPages() const
{
    for (const Segment &s : m_segments)
        if (s.expr.usesPages())
            return true;
    return false;
}

void TextTemplate::bind(Binder &binder)
{
    for (Segment &s : m_segments)
        s.expr.bind(binder);
}

// A template made of exactly one expression also hands back the raw value through single, so the
// caller keeps its type. Otherwise every expression segment is formatted with the same pattern and
// concatenated. An empty template renders "" and leaves single invalid.
QString TextTemplate::render(const EvalEnv &env, const QString &pattern, QVariant *single) const
{
    if (single)
        *single = QVariant();
    if (m_segments.size() == 1 && !m_segments.first().expr.isNull()) {
        const QVariant v = m_segments.first().expr.evaluate(env);
        if (single)
            *single = v;
        return formatValue(v, pattern);
    }
    QString out;
    for (const Segment &s : m_segments)
        out += s.expr.isNull() ? s.literal : formatValue(s.expr.evaluate(env), pattern);
    return out;
}

// Folded expression segments stay expressions, holding literal nodes, rather than text. This way
// render still applies its pattern, and a single-expression template still yields a typed value.
TextTemplate TextTemplate::folded(const EvalEnv &env) const
{
    TextTemplate t;
    for (const Segment &s : m_segments) {
        if (s.expr.isNull() || s.expr.usesPages())
            t.m_segments.append({s.literal, s.expr.isNull() ? Expression() : s.expr.folded(env)});
        else
            t.m_segments.append({QString(), s.expr.folded(env)});
    }
    return t;
}

} // namespace tarvel::reports
