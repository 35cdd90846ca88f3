#pragma once
// Customer and movement lookups over the ETA company database. The customer
// query is the Session's qCarKart, which the transfer also uses for its own
// one-row lookups, so the list shows whatever the last of the two put there.
// Typed search text travels as a bound parameter inside its LIKE pattern.

#include "connect/session.h"

namespace tarvel::lookup {

class CustomerLookup {
public:
    explicit CustomerLookup(Session &session);

    static constexpr int codeRowLimit = 500;
    static constexpr int titleRowLimit = 100;
    static constexpr int minSearchLength = 2;

    static QString codeSearchQuery();  // parameter pKod: the code prefix and "%"
    static QString titleSearchQuery(); // parameter pUnvan: the upper-cased title prefix and "%"
    // "Kayıt:[" + position + "/" + count + "]"
    static QString statusText(int position, int count);

    // Searches on every change of a box; fewer than two characters run
    // nothing and keep the list. True when a query ran. Throws db::Error.
    bool codeSearch(const QString &text);
    bool titleSearch(const QString &text);

    // CARKOD of qCarKart's current row; empty when closed or without rows.
    QString currentCustomerCode() const;
    // The status text of qCarKart's current row; empty when it has none.
    QString currentStatusText() const;

private:
    Session &m_s;
};

class MovementLookup {
public:
    explicit MovementLookup(Session &session);

    static constexpr int rowLimit = 100;
    static QString movementQuery(); // parameter pKod: the customer code

    db::Dataset &movements() { return m_movements; }

    // The 100 newest movements of one account, newest first.
    void load(const QString &customerCode);
    // "Yenile": the movements of qCarKart's current customer (an empty code
    // when the customer query is closed).
    void refresh();

private:
    Session &m_s;
    db::Dataset m_movements{QStringLiteral("ADOQuery1")};
};

} // namespace tarvel::lookup
