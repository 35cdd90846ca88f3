#pragma once
// The stock-card mapping table VRN_STKGRUP: created in the LOGO database and
// filled with every active LOGO item and service code ("Aktar"), copied into
// the ETA company database ("Drop"), and edited there through qStokSet1. The
// three lists of the mapping window live in the Session because the main
// window's load command refills them too.

#include "connect/session.h"

namespace tarvel::mapping {

class StockMapping {
public:
    explicit StockMapping(Session &session);

    static QString createStatement();
    static QString insertStatement();
    static QString etaListQuery();        // qETASTK
    static QString mappingRowsQuery();    // qStokSet1
    static QString missingTableMessage(); // shown when the mapping rows cannot be loaded
    static QString refreshDoneMessage();  // shown after "Yenile"
    static QString etaListLogLine();      // logged after the ETA list is loaded on opening

    // The LOGO list over the firm's item and service cards; throws db::Error
    // for a firm number that is not digits only.
    QString logoListQuery() const;
    // Copy of the LOGO copy into the ETA company database. The database name
    // is built from the checked firm and period and written as a bracketed
    // identifier; throws db::Error for parts that cannot form a name.
    QString copyStatement() const;

    void loadEtaList();
    void reloadMappingRows(); // throws
    bool loadMappingRows();   // false when the table could not be read
    void loadLogoList();

    // "Aktar": creates the LOGO copy and inserts one row per LOGO list row
    // from the list's current row to its end, then reloads the mapping rows
    // from the ETA copy. A failing insert ends the fill; the rows inserted
    // before it stay. Returns the number of rows inserted before the reload.
    int createAndFill();
    // "Drop" without its question.
    void copyToTarget();
    // "Yenile": the three loads, unguarded.
    void refresh();

    // On the embedded engine the fill commits every this many rows (0: each
    // row on its own, as on SQL Server).
    static constexpr int fillBatchRows = 1000;
    int fillGroupRows = fillBatchRows;

private:
    Session &m_s;
};

} // namespace tarvel::mapping
