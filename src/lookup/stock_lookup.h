#pragma once
// The stock list's queries over the ETA company database: the two-field
// stock search, the three price lists of the current stock card, the
// STKACIK5 save and the barcode renumbering.
//
// Field names come only from the search boxes' item lists and price numbers
// only from 1 to 10: anything else is refused with a message before a query
// runs. Typed values travel as bound parameters inside their LIKE patterns.

#include "connect/session.h"

#include <QObject>

namespace tarvel::lookup {

class StockLookup : public QObject {
    Q_OBJECT
public:
    explicit StockLookup(Session &session, QObject *parent = nullptr);

    // Items of the two field boxes and of the join box.
    static QStringList field1Items();      // STKKOD, STKCINSI, STKOZKOD1..5
    static QStringList field2Items();      // STKCINSI, STKOZKOD1..5
    static QStringList joinItems();        // Ve, Veya
    static QStringList priceNumberItems(); // 1..10
    // " OR " for exactly "Veya", " AND " for anything else.
    static QString joinWord(const QString &joinText);
    // Throws db::Error for a field that is not one of the items.
    static QString searchQuery(const QString &field1, const QString &joinText, const QString &field2);
    // Throws db::Error for a price number that is not 1 to 10.
    static QString priceQuery(const QString &priceNumber);
    // The barcode the renumbering gives the counter: "78" and at least six digits.
    static QString barcodeFor(qint64 counter);
    static QString renumberQuestion(); // "Bu işlem Otomatik Barkod oluşturur."
    // The renumbering's barcode list, and its update of one row by the row's
    // identity (byId) or by stock code and item number.
    static QString barcodeListQuery();
    static QString barcodeUpdate(bool byId);

    db::Dataset &stock() { return m_stock; }          // qStok1
    db::Dataset &price(int i) { return *m_price[i]; } // qFiyat1..3 for i = 0..2
    db::Dataset &barcodes() { return m_barcodes; }    // ADOQuery1

    // Runs the search: both values upper-cased (Turkish rules), matched
    // anywhere in their field. Throws db::Error.
    void search(const QString &value1, const QString &field1, const QString &joinText, const QString &value2,
                const QString &field2);
    // The three price lists of one stock card.
    void loadPrices(const QString &stockCode);
    // Price numbers of the left, middle and right list, read at every move
    // of the stock cursor (the window keeps them in step with its boxes).
    void setPriceNumbers(const QString &n1, const QString &n2, const QString &n3);

    // Gives every barcode row, in the order of its present barcode, the next
    // code from 78000000 on. Each row is updated by its own key, all in one
    // transaction: a failure leaves every old code in place. Returns the
    // number of rows renumbered.
    int renumberBarcodes();

    // Rows read at once when a search opens; the rest follow as the grid
    // scrolls.
    static constexpr int stockFetchBatch = 200;

signals:
    // A price list could not be loaded (its number is not 1 to 10).
    void priceError(const QString &message);

private:
    void stockScrolled();

    Session &m_s;
    db::Dataset m_stock{QStringLiteral("qStok1")};
    db::Dataset m_price1{QStringLiteral("qFiyat1")};
    db::Dataset m_price2{QStringLiteral("qFiyat2")};
    db::Dataset m_price3{QStringLiteral("qFiyat3")};
    db::Dataset *m_price[3] = {&m_price1, &m_price2, &m_price3};
    db::Dataset m_barcodes{QStringLiteral("ADOQuery1")};
    QString m_priceNo[3] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
};

} // namespace tarvel::lookup
