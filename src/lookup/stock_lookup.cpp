/*
 * Builds and runs the stock list's queries on the session's target connection. search() replaces
 * the stock dataset's SQL and binds two LIKE patterns; every move of that dataset's cursor reloads
 * the three price datasets with the numbers last given to setPriceNumbers, reporting failures
 * through priceError. renumberBarcodes reads the barcode table into its own dataset and rewrites
 * each row's code inside one transaction. Field names and price numbers are placed in the SQL text
 * itself, so the query builders accept only values from their item lists.
 */
#include "lookup/stock_lookup.h"

#include "base/text.h"

namespace tarvel::lookup {

using db::Param;
using db::ParamType;

StockLookup::StockLookup(Session &session, QObject *parent) : QObject(parent), m_s(session)
{
    for (db::Dataset *ds : {&m_stock, &m_price1, &m_price2, &m_price3, &m_barcodes})
        ds->setConnection(&m_s.target);
    // STKACIK5 is edited in the grid and written to its stock card.
    m_stock.setUpdateTable(QStringLiteral("STKKART"), QStringLiteral("STKKOD"));
    m_stock.setFetchOnDemand(stockFetchBatch);
    connect(&m_stock, &db::Dataset::afterScroll, this, &StockLookup::stockScrolled);
}

QStringList StockLookup::field1Items()
{
    return {QStringLiteral("STKKOD"),    QStringLiteral("STKCINSI"),  QStringLiteral("STKOZKOD1"),
            QStringLiteral("STKOZKOD2"), QStringLiteral("STKOZKOD3"), QStringLiteral("STKOZKOD4"),
            QStringLiteral("STKOZKOD5")};
}

QStringList StockLookup::field2Items()
{
    return {QStringLiteral("STKCINSI"),  QStringLiteral("STKOZKOD1"), QStringLiteral("STKOZKOD2"),
            QStringLiteral("STKOZKOD3"), QStringLiteral("STKOZKOD4"), QStringLiteral("STKOZKOD5")};
}

QStringList StockLookup::joinItems()
{
    return {QStringLiteral("Ve"), QStringLiteral("Veya")};
}

QStringList StockLookup::priceNumberItems()
{
    QStringList l;
    // Yields "1" to "10", the exact strings priceQuery accepts.
    for (int i = 1; i <= 10; ++i)
        l << QString::number(i);
    return l;
}

QString StockLookup::joinWord(const QString &joinText)
{
    return joinText == QLatin1String("Veya") ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
}

QString StockLookup::searchQuery(const QString &field1, const QString &joinText, const QString &field2)
{
    // Example: STKCINSI, "Veya", STKOZKOD1 gives "... STKBARITEMNO=1 AND STKCINSI LIKE :pDeger1
    // OR  STKOZKOD1 LIKE :pDeger2  Order By STKOZKOD1,STKCINSI".
    if (!field1Items().contains(field1))
        throw db::Error(QStringLiteral("Arama alanı geçersiz: '%1'. Listeden bir alan seçin.").arg(field1));
    if (!field2Items().contains(field2))
        throw db::Error(QStringLiteral("Arama alanı geçersiz: '%1'. Listeden bir alan seçin.").arg(field2));
    return QStringLiteral("Select * From STKKART With (NOLOCK)  LEFT Join STKBARKOD With (NOLOCK) On "
                          "(STKKART.STKKOD=STKBARKOD.STKBARSTKKOD )  WHERE  STKBARKOD.STKBARITEMNO=1 AND ") +
           field1 + QStringLiteral(" LIKE :pDeger1 ") + joinWord(joinText) + QLatin1Char(' ') + field2 +
           QStringLiteral(" LIKE :pDeger2  Order By STKOZKOD1,STKCINSI");
}

QString StockLookup::priceQuery(const QString &priceNumber)
{
    // The check compares strings, so "4" passes while "11" or "01" are refused.
    if (!priceNumberItems().contains(priceNumber))
        throw db::Error(QStringLiteral("Fiyat numarası 1 ile 10 arasında olmalı: '%1'").arg(priceNumber));
    return QStringLiteral(
               "SELECT STKFIYNO AS 'Fiyat No', STKFTFIYADI AS 'Fiyat Adı', STKFIYDEPKOD AS 'Depo Kodu', "
               "STKFIYTUTAR AS 'Fiyat',  STKFIYDOVKOD AS 'Döviz Kodu', STKFIYDOVTUR AS 'Döviz Türü' "
               ",STKFIYISKYUZ1,STKFIYISKYUZ2,STKFIYISKYUZ3 FROM STKFIYAT WITH(NOLOCK) LEFT JOIN STKFIYTIP WITH(NOLOCK) "
               "ON STKFIYAT.STKFIYNO=STKFIYTIP.STKFTFIYNO WHERE STKFIYSTKKOD=:STKKOD AND STKFIYNO='") +
           priceNumber + QLatin1Char('\'');
}

QString StockLookup::barcodeFor(qint64 counter)
{
    // Example: 42 gives "78000042"; 1234567 gives "781234567", since rightJustified pads but never
    // cuts.
    return QStringLiteral("78") + QString::number(counter).rightJustified(6, QLatin1Char('0'));
}

QString StockLookup::renumberQuestion()
{
    return QStringLiteral("Bu işlem Otomatik Barkod oluşturur.");
}

void StockLookup::search(const QString &value1, const QString &field1, const QString &joinText, const QString &value2,
                         const QString &field2)
{
    // The query is built before the dataset is touched, so a refused field throws with the
    // previous SQL and rows still in place.
    const QString sql = searchQuery(field1, joinText, field2);
    m_stock.setSql(sql);
    const QChar pct = QLatin1Char('%');
    m_stock.setParam(QStringLiteral("pDeger1"), ParamType::Text, pct + tarvel::turkishUpper(value1) + pct);
    m_stock.setParam(QStringLiteral("pDeger2"), ParamType::Text, pct + tarvel::turkishUpper(value2) + pct);
    m_stock.open();
}

void StockLookup::setPriceNumbers(const QString &n1, const QString &n2, const QString &n3)
{
    m_priceNo[0] = n1;
    m_priceNo[1] = n2;
    m_priceNo[2] = n3;
}

void StockLookup::loadPrices(const QString &stockCode)
{
    QStringList errors;
    // Each list is handled on its own: a bad number closes only that list and records its message,
    // and the other lists still load.
    for (int i = 0; i < 3; ++i) {
        db::Dataset &q = *m_price[i];
        QString sql;
        try {
            sql = priceQuery(m_priceNo[i]);
        } catch (const db::Error &e) {
            q.close();
            errors << e.text();
            continue;
        }
        q.setSql(sql);
        q.setParam(QStringLiteral("STKKOD"), ParamType::Text, stockCode);
        // An error from open itself is not caught here; it leaves the loop at once and the later
        // lists are not refreshed.
        q.open();
    }
    if (!errors.isEmpty())
        throw db::Error(errors.join(QLatin1Char('\n')));
}

void StockLookup::stockScrolled()
{
    try {
        // The stock code of the row the cursor has just moved to.
        loadPrices(m_stock.asText(QStringLiteral("STKKOD")));
    } catch (const db::Error &e) {
        // Raised inside a cursor move: report it without undoing the move.
        emit priceError(e.text());
    }
}

int StockLookup::renumberBarcodes()
{
    m_barcodes.setSql(QStringLiteral("SELECT * FROM STKBARKOD ORDER BY STKBARKOD"));
    // Rows are taken in ascending order of their old barcode; that order decides which row gets
    // which new number.
    m_barcodes.open();
    // The row's own key: its identity where the table has one, else the stock
    // code with the row's number within it.
    const bool byId = m_barcodes.hasField(QStringLiteral("STKBARID"));
    const QString update =
        byId ? QStringLiteral("UPDATE STKBARKOD SET STKBARKOD=:pKod WHERE STKBARID=:pId")
             : QStringLiteral("UPDATE STKBARKOD SET STKBARKOD=:pKod WHERE STKBARSTKKOD=:pStk AND STKBARITEMNO=:pItem");
    // Updates run on the connection, not through this dataset, so its cells keep the old values
    // the loop reads by row index.
    const int n = m_barcodes.recordCount();
    const int idCol = m_barcodes.fieldIndex(QStringLiteral("STKBARID"));
    const int stkCol = m_barcodes.fieldIndex(QStringLiteral("STKBARSTKKOD"));
    const int itemCol = m_barcodes.fieldIndex(QStringLiteral("STKBARITEMNO"));
    // commit is reached only after every update; an exception from execute leaves the loop before
    // it.
    db::Transaction tx(m_s.target);
    for (int row = 0; row < n; ++row) {
        // The row index is the counter: row 0 gets "78000000", row 1 gets "78000001".
        db::Params params{Param{QStringLiteral("pKod"), ParamType::Text, barcodeFor(row)}};
        if (byId) {
            params.append(Param{QStringLiteral("pId"), ParamType::Integer, m_barcodes.cell(row, idCol)});
        } else {
            params.append(Param{QStringLiteral("pStk"), ParamType::Text, m_barcodes.cell(row, stkCol)});
            params.append(Param{QStringLiteral("pItem"), ParamType::Integer, m_barcodes.cell(row, itemCol)});
        }
        m_s.target.execute(update, params);
    }
    tx.commit();
    // An empty table commits an empty transaction and returns zero.
    return n;
}

} // namespace tarvel::lookup
