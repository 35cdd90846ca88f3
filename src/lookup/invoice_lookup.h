#pragma once
// The target invoice list: headers of FATFIS (the 100 newest by default, or
// a search by customer code and title) and the lines of the current header,
// kept at hand for printing. The header list is read on demand, so a search
// without a row limit shows its first rows at once.

#include "connect/session.h"

#include <QObject>

namespace tarvel::lookup {

class InvoiceLookup : public QObject {
    Q_OBJECT
public:
    explicit InvoiceLookup(Session &session, QObject *parent = nullptr);

    static QString defaultListQuery(); // "SELECT TOP 100 * FROM FATFIS order by FATFISREFNO DESC"
    // Parameters pKod and pUnvan: each upper-cased value between two "%".
    static QString searchQuery(const QString &joinText);
    static QString linesQuery(); // parameter pRef: the header's FATFISREFNO

    db::Dataset &headers() { return m_headers; } // qFatFis1
    db::Dataset &lines() { return m_lines; }     // qFatHar1

    // "Fatura Bul": re-runs the header query with its present text (the
    // default list until the first search).
    void list();
    void search(const QString &code, const QString &joinText, const QString &title);
    void loadLines(qint64 headerRefNo);

    // The report title of the current header: FATFISCARKOD + "_" + FATFISEVRAKNO1.
    QString printTitle() const;

    static constexpr int headerFetchBatch = 200;

signals:
    void linesError(const QString &message);

private:
    void headerScrolled();

    Session &m_s;
    db::Dataset m_headers{QStringLiteral("qFatFis1")};
    db::Dataset m_lines{QStringLiteral("qFatHar1")};
};

} // namespace tarvel::lookup
