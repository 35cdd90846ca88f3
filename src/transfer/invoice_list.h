#pragma once
// The LOGO invoice list of one month and series (qBilFat) and the lines of the
// current invoice (qBilKal), with the load command, the line reload that
// follows the invoice cursor and the transfer mark of one invoice. The main
// window shows both datasets; the transfer walks them.

#include "connect/session.h"
#include "db/dataset.h"
#include "invoice_data.h"

#include <QObject>

namespace tarvel::transfer {

using db::trimControls;

class InvoiceList : public QObject {
    Q_OBJECT
public:
    explicit InvoiceList(Session &session, QObject *parent = nullptr);

    db::Dataset qBilFat{QStringLiteral("qBilFat")}; // source: the invoice list
    db::Dataset qBilKal{QStringLiteral("qBilKal")}; // source: lines of the current invoice

    struct Request {
        QString count = QStringLiteral("100"); // Edit1
        QString series;                        // Edit2
        QString month;                         // ComboBox1 text
        bool transferred = false;              // "Transfer:" checked
    };

    // The load command (without the window's cursor and settings steps):
    // refills the three mapping lists of the session, loads the invoice list,
    // logs its size, switches to the list-loaded state and loads the lines of
    // the first invoice. Returns the number of invoices listed. A count or
    // month that cannot be used is refused before any statement runs.
    int load(const Request &request);

    // Checks for the load command; both throw db::Error with a message for the operator.
    static int parseCount(const QString &text);      // whole number 1..100000
    static QString monthNumber(const QString &text); // "1".."12" from the first two characters

    // List-loaded state: "Bağlan" disabled, "Aktarımı Başlat" enabled, lines follow the cursor.
    bool listLoaded() const { return m_listLoaded; }
    void setListLoaded(bool loaded);

    // What the window runs after every move of the invoice cursor: while a
    // list is loaded, the lines of the current invoice (reference 0 when the
    // list is empty). Does nothing while the transfer moves the cursor itself.
    void qBilFatAfterScroll();
    // Loads the lines of one invoice, whatever the state.
    void loadLines(qint64 invoiceRef);
    // Whether qBilKal holds the lines of that invoice.
    bool linesBelongTo(qint64 invoiceRef) const;

    // The transfer's move to the next invoice: reloads the lines when the
    // cursor moved and a list is loaded. Returns false at the end of the list.
    bool moveNext();

    // The listed invoices from the current one to the end of the list, as
    // plain values (the transfer's input); the cursor does not move.
    QList<InvoiceHeader> rowsFromCursor() const;
    // The same from that row (0: the whole list).
    QList<InvoiceHeader> rowsFrom(int first) const;

    // Sets SENDCNT of the current invoice (1 "İşaretle", 0 "Kaldır") as a
    // single-row update by LOGICALREF. Nothing on an empty list; a closed
    // list raises the data layer's error. On failure the row keeps its value.
    void setMark(int value);

signals:
    void listLoadedChanged(bool loaded);

private:
    Session &m_session;
    bool m_listLoaded = false;
    bool m_moving = false;
};

} // namespace tarvel::transfer
