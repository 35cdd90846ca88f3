#pragma once
// The property table of the report designer, kept with the model so that it
// can be used and tested without windows: for the objects selected on a page,
// the rows the designer lists (Turkish label, kind of editor, present value)
// and how a typed value is applied to a copy of the design.

#include "reports/model.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace tarvel::reports {

// A selected object of a page: band index and item index (-1 = the band itself).
using PropertyKey = QPair<int, int>;

struct PropertyDef {
    QString name;
    enum Type { Text, Number, Bool, Choice } type = Text;
    QVariant value;
    QStringList choices;
    bool editableChoice = false;
    // Applies the value to one selected object of the report copy; false when
    // the value is refused. Empty for a row that cannot be edited.
    std::function<bool(Report &, const PropertyKey &, const QVariant &)> apply;
};

// The rows for the selection on the given page: the page itself (with its
// label grid) when nothing is selected, otherwise the first selected band or
// item. dataSetNames are offered for a data band's data set.
QList<PropertyDef> propertyDefs(const Report &design, int page, const QList<PropertyKey> &selection,
                                const QStringList &dataSetNames = {});

// Applies the named property to every selected object of a copy of the
// design (the page when nothing is selected). Returns the changed design, or
// nothing when the value is refused everywhere or changes nothing.
std::optional<Report> applyProperty(const Report &design, int page, const QList<PropertyKey> &selection,
                                    const QString &name, const QVariant &value, const QStringList &dataSetNames = {});

// A number typed in the table: a decimal comma or point; false when it is not
// a finite number.
double parseNumber(const QVariant &v, bool *ok);

} // namespace tarvel::reports
