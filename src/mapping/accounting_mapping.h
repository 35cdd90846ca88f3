#pragma once
// The accounting-group mapping table VRN_MUHGRUP: created in the LOGO
// database with one starting row ("Aktar"), copied into the ETA company
// database ("Drop") and edited there through qMuhGrup, the same dataset the
// transfer walks for every line.

#include "connect/session.h"

namespace tarvel::mapping {

class AccountingMapping {
public:
    explicit AccountingMapping(Session &session);

    static QString createStatement();
    static QString startRowStatement();
    static QString rowsQuery();
    static QString missingTableMessage();

    // Copy of the LOGO copy into the ETA company database, the database name
    // checked and bracketed; throws db::Error for parts that cannot form a name.
    QString copyStatement() const;

    void reloadRows(); // throws
    bool loadRows();   // false when the table could not be read

    // "Aktar": creates the LOGO copy with its starting row, then reloads the
    // rows from the ETA copy.
    void createWithStartRow();
    // "Drop" without its question.
    void copyToTarget();

private:
    Session &m_s;
};

} // namespace tarvel::mapping
