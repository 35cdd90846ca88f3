#pragma once
// A prepared report on a printer.

#include "reports/prepared.h"

class QPrinter;

namespace tarvel::reports {

// Pages from..to (1-based, inclusive; 0 = to the end) on a printer that is
// already set up (the print dialog's choice). Throws Error when the printer
// cannot be opened.
void printReport(const PreparedReport &report, QPrinter &printer, int fromPage = 1, int toPage = 0);

} // namespace tarvel::reports
