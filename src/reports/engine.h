#pragma once
// Preparation: walks the data sets of a design and lays its bands out into
// pages. Bands grow with their stretched texts, never run into the page
// footer, move to the next page whole when they do not fit, and are split
// only when taller than a page. Sums and counts are taken where a band is
// placed; the page count is filled in once layout is over.

#include "reports/datasource.h"
#include "reports/model.h"
#include "reports/prepared.h"

#include <QDateTime>

namespace tarvel::reports {

struct PrepareOptions {
    QString window; // the window that runs the report: bare data set names resolve there
    QString title;  // the report title (TITLE in expressions)
    QDateTime now;  // invalid = the current time
};

// Throws db::Error: a data set name that resolves nowhere or ambiguously, a
// walked data set whose query is closed or bound to no query, a faulty
// expression (the message names the band and the item).
PreparedReport prepareReport(const Report &design, const DataSetRegistry &registry, const PrepareOptions &options);

} // namespace tarvel::reports
