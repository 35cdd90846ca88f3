// Report texts come from design files that anybody can edit: the expression
// parser, the evaluator and the value formatting must answer every text with a
// value or an Error. Input: a text template, optionally followed by a NUL byte
// and a display pattern (number or date).

#include "reports/datasource.h"
#include "reports/expression.h"

#include "db/types.h"

#include <QDateTime>

#include <cstdint>
#include <cstdlib>
#include <limits>

using namespace tarvel::reports;
using tarvel::formatNumber;
using tarvel::turkishFold;
using tarvel::turkishLower;
using tarvel::turkishUpper;

namespace {

// One row of every kind of value a query gives, under names both bare and
// window-qualified names reach.
MemoryDataSource &rows()
{
    static MemoryDataSource src(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
         QStringLiteral("F"), QStringLiteral("G")},
        {{qlonglong(42), QStringLiteral("İstanbul 'x'"), 1234.5, QDateTime(QDate(2024, 3, 5), QTime(13, 4, 5)),
          QVariant(), std::numeric_limits<qlonglong>::min(), 1e308},
         {qlonglong(-7), QString(), -0.0, QDate(1900, 1, 1), QStringLiteral("12,5"),
          std::numeric_limits<qlonglong>::max(), -1e-300}});
    return src;
}

struct FuzzBinder : Binder {
    FieldBinding bindField(const QStringList &parts) override
    {
        const int i = rows().fieldIndex(parts.last());
        if (i < 0)
            throw tarvel::db::Error(QStringLiteral("Bilinmeyen alan: %1").arg(parts.join(QLatin1Char('.'))));
        return {&rows(), i};
    }
    int bindAggregate(AggFunc, AggScope, const QString &, const NodePtr &) override { return next++; }
    int next = 0;
};

struct FuzzEnv : EvalEnv {
    FuzzEnv() { m_now = QDateTime(QDate(2024, 3, 5), QTime(9, 30)); }
    int page() const override { return 2; }
    int pages() const override { return 3; }
    int line() const override { return 7; }
    QString title() const override { return QStringLiteral("Fatura"); }
    QVariant aggregate(int slot, AggFunc, AggScope) const override
    {
        return slot % 2 ? QVariant(qlonglong(slot)) : QVariant(2.5 * slot);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
    const QString pattern = nul < 0 ? QString() : QString::fromUtf8(bytes.mid(nul + 1));

    FuzzEnv env;
    for (int row = 0; row < 2; ++row) {
        row == 0 ? rows().first() : rows().next();

        // A text item: literal text with [expression] parts.
        try {
            TextTemplate t = TextTemplate::parse(text);
            FuzzBinder b;
            t.bind(b);
            QVariant single;
            (void)t.render(env, pattern, &single);
            (void)t.folded(env).render(env, pattern);
        } catch (const tarvel::db::Error &) {
        }

        // A barcode or check box: one expression.
        try {
            Expression e = Expression::parse(text);
            FuzzBinder b;
            e.bind(b);
            const QVariant v = e.evaluate(env);
            (void)formatValue(v, pattern);
            (void)toBool(v);
            const Expression f = e.folded(env);
            if (!f.usesPages() && !e.usesPages() && f.evaluate(env) != v && v == v)
                std::abort(); // folding must not change a value that needs no page count
        } catch (const tarvel::db::Error &) {
        }
    }

    // The stand-alone form (no fields) and the formatting helpers.
    try {
        (void)evaluate(text);
    } catch (const tarvel::db::Error &) {
    }
    bool ok = false;
    const double d = toNumber(text, &ok);
    (void)formatNumber(ok ? d : 1234.5678, pattern);
    (void)parseDateTimeText(text);
    (void)turkishFold(text);
    (void)turkishUpper(text);
    (void)turkishLower(text);
    return 0;
}
