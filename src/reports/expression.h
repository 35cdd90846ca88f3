#pragma once
// The expression language of report texts: a small parser and evaluator of
// our own (no script engine). Text items hold literal text with [expression]
// parts; barcodes and check boxes hold one expression.
//
//   literals      12  3.5  'text'  "text"  true  false  null
//   names         FIELD  DataSet.FIELD  Window.DataSet.FIELD  DataSet."Field name"
//   variables     PAGE  PAGES  LINE  DATE  TIME  NOW  TITLE   (before fields of the same name)
//   operators     + - * /  = <> != < > <= >=  and or not  ( )
//   functions     IIF UPPER LOWER TRIM LEN COPY FORMAT STR ROUND ABS INT
//   aggregates    SUM(e) COUNT() COUNT(e) AVG(e) MIN(e) MAX(e), each with an
//                 optional scope 'GROUP' | 'PAGE' | 'RUNNING' and data band name
//
// Numbers and dates are shown the Turkish way (1.234,56; 05.03.2024).

#include "reports/values.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace tarvel::reports {

class ReportDataSource;

enum class AggFunc { Sum, Count, Avg, Min, Max };
enum class AggScope { Default, Group, Page, Running };

struct Node;
using NodePtr = std::shared_ptr<Node>;

struct FieldBinding {
    ReportDataSource *source = nullptr;
    int index = -1;
    int scope = -1; // binder's own note for a field bound late (where it stands)
};

// What a bound expression needs from the engine while names are bound.
class Binder {
public:
    virtual ~Binder() = default;
    // parts: the dotted name split ("FatList1","frFatura1","FATFISREFNO").
    // Throws db::Error when the name resolves nowhere or to more than one field.
    virtual FieldBinding bindField(const QStringList &parts) = 0;
    // Returns the accumulator slot of an aggregate placed in the current band.
    virtual int bindAggregate(AggFunc func, AggScope scope, const QString &band, const NodePtr &arg) = 0;
};

// What evaluation reads besides fields.
class EvalEnv {
public:
    virtual ~EvalEnv() = default;
    virtual int page() const { return 1; }
    virtual int pages() const { return 1; }
    virtual int line() const { return 0; }
    virtual QString title() const { return {}; }
    virtual QDateTime now() const { return m_now; }
    virtual QVariant aggregate(int slot, AggFunc func, AggScope scope) const;
    // A field the binder could not bind yet (its query opens only once the
    // walk starts) is bound here on first use; an empty binding is an error.
    virtual FieldBinding lateBind(const QStringList &parts, int scope) const;

    QDateTime m_now = QDateTime::currentDateTime();
};

class Expression {
public:
    Expression() = default;
    // Throws db::Error with the position of the fault.
    static Expression parse(const QString &text);

    bool isNull() const { return !m_root; }
    void bind(Binder &binder);
    QVariant evaluate(const EvalEnv &env) const;
    bool usesPages() const;
    // Everything that does not depend on the page count evaluated now; the
    // rest stays for evaluate() once the count is known.
    Expression folded(const EvalEnv &env) const;
    const NodePtr &root() const { return m_root; }

private:
    NodePtr m_root;
};

// Evaluates a bound node (aggregate arguments).
QVariant evaluateNode(const NodePtr &node, const EvalEnv &env);

// Literal text with [expression] parts.
class TextTemplate {
public:
    struct Segment {
        QString literal;
        Expression expr; // null for a literal segment
    };
    // Throws db::Error for an unterminated or malformed expression.
    static TextTemplate parse(const QString &text);

    const QList<Segment> &segments() const { return m_segments; }
    bool hasExpressions() const;
    bool usesPages() const;
    void bind(Binder &binder);
    // The text with each expression's value formatted (pattern from the item).
    // When the template is exactly one expression, *single receives its value.
    QString render(const EvalEnv &env, const QString &pattern, QVariant *single = nullptr) const;
    TextTemplate folded(const EvalEnv &env) const;

private:
    QList<Segment> m_segments;
};

// Evaluates a stand-alone expression (no fields, no aggregates). Throws db::Error.
QVariant evaluate(const QString &expression);

} // namespace tarvel::reports
