/*
 * Builds in-memory inputs for the report tests and helpers that read their output back. The item
 * and band builders assemble designs: one invoice design over a header/line pair and one label
 * design over stock rows. InvoiceData links its two MemoryDataSource members through the header
 * source's afterScroll hook. A design's detail band therefore only ever sees the current header's
 * lines. The designs refer to their data sets as "FatList1.frFatura1", "FatList1.frFaturaHar1" and
 * "StokList1.frStokDB1", so a DataSetRegistry must hold them under those owner and set names
 * before a report is prepared.
 */
#pragma once
// Small report fixtures shared by the report tests: in-memory invoice and
// stock data sets that behave like the windows' queries (the line set is
// reloaded when the header cursor moves), and the designs built on them.

#include "reports/datasource.h"
#include "reports/model.h"
#include "reports/prepared.h"

#include <QDate>
#include <QTest>

namespace fixtures {

using namespace tarvel::reports;

// A text item at the given rect; the name defaults to empty, and named() looks items up by that
// name in the prepared page.
inline Item text(const QString &t, double x, double y, double w, double h, const QString &name = {})
{
    Item it;
    it.kind = ItemKind::Text;
    it.text = t;
    it.rect = QRectF(x, y, w, h);
    it.name = name;
    return it;
}

// Items are moved into the band, so callers can pass a braced list without an extra copy.
inline Band band(BandType type, double height, const QString &dataSet = {}, QList<Item> items = {})
{
    Band b;
    b.type = type;
    b.height = height;
    b.dataSet = dataSet;
    b.items = std::move(items);
    return b;
}

// Invoice headers and their lines; moving the header cursor reloads the lines
// of that header, as FatList1's after-scroll handler does with qFatHar1.
struct InvoiceData {
    MemoryDataSource headers;
    MemoryDataSource lines;
    // Indexed like the header rows: linesOf[k] holds every line row of header k, and each row's
    // first field repeats that header's ref.
    QList<QList<QVariantList>> linesOf; // per header
    // Counts the afterScroll calls, so a test can see how often the line set was rebuilt.
    int reloads = 0;

    // lineCounts: the number of lines of each invoice; line i of invoice k costs 10*(i+1)+k.
    explicit InvoiceData(const QList<int> &lineCounts)
    {
        QList<QVariantList> hdr;
        for (int k = 0; k < lineCounts.size(); ++k) {
            // Header k gets ref 100+k and document number "A" plus k+1 padded to six digits; for
            // k=1 that is ref 101 and "A000002".
            const qlonglong ref = 100 + k;
            hdr.append({ref, QStringLiteral("A%1").arg(k + 1, 6, 10, QLatin1Char('0')),
                        QStringLiteral("C00%1").arg(k + 1), QStringLiteral("Şahin Çelik Ltd. Şti. %1").arg(k + 1),
                        QStringLiteral("2024-03-0%1 00:00:00").arg(k % 9 + 1), QStringLiteral("ortak-başlık")});
            QList<QVariantList> ls;
            for (int i = 0; i < lineCounts.at(k); ++i)
                ls.append({ref, QStringLiteral("STK%1").arg(i + 1), QStringLiteral("Ürün ığüşöç %1").arg(i + 1),
                           1.0 + i, double(10 * (i + 1) + k), QStringLiteral("ortak-satır")});
            linesOf.append(ls);
        }
        headers.setRows({QStringLiteral("FATFISREFNO"), QStringLiteral("FATFISEVRAKNO1"),
                         QStringLiteral("FATFISCARKOD"), QStringLiteral("FATFISCARUNVAN"), QStringLiteral("FATFISTAR"),
                         QStringLiteral("ACIKLAMA")},
                        hdr);
        // The line set stays empty until the header cursor first moves, because only afterScroll
        // fills it.
        lines.setRows(lineFields(), {});
        headers.afterScroll = [this] {
            ++reloads;
            // QList::value returns an empty list for a row outside linesOf, so a cursor off the
            // headers leaves the line set empty instead of failing.
            lines.setRows(lineFields(), linesOf.value(headers.row()));
        };
    }

    static QStringList lineFields()
    {
        return {QStringLiteral("FATHARREFNO"),  QStringLiteral("FATHARSTKKOD"), QStringLiteral("FATHARSTKCINS"),
                QStringLiteral("FATHARMIKTAR"), QStringLiteral("FATHARTUTAR"),  QStringLiteral("ACIKLAMA")};
    }

    void registerIn(DataSetRegistry &r)
    {
        // Both sets sit under the owner "FatList1", which matches the default prefix of
        // invoiceDesign.
        r.add(QStringLiteral("FatList1"), QStringLiteral("frFatura1"), &headers);
        r.add(QStringLiteral("FatList1"), QStringLiteral("frFaturaHar1"), &lines);
    }
};

// An invoice design: one invoice a page, a line band with page and invoice
// totals, the page number with the page count.
inline Report invoiceDesign(const QString &prefix = QStringLiteral("FatList1."))
{
    Page p = defaultPage();
    Band ph = band(BandType::PageHeader, 12, {},
                   {text(QStringLiteral("FATURA [TITLE]"), 0, 0, 120, 8, QStringLiteral("Baslik"))});
    Band md = band(BandType::MasterData, 30, prefix + QStringLiteral("frFatura1"),
                   {text(QStringLiteral("[FATFISEVRAKNO1]"), 0, 0, 60, 6, QStringLiteral("EvrakNo")),
                    text(QStringLiteral("[FATFISCARUNVAN]"), 0, 8, 120, 6, QStringLiteral("Unvan")),
                    text(QStringLiteral("[FATFISTAR]"), 130, 0, 40, 6, QStringLiteral("Tarih"))});
    // Items are indexed by their order in the list above, so [2] is the Tarih item and [2] of dd
    // below is Tutar.
    md.items[2].format = QStringLiteral("dd.MM.yyyy");
    // Each header row starts a new page, which gives one invoice per page.
    md.startNewPage = true;
    Band dh = band(BandType::DetailHeader, 8, {},
                   {text(QStringLiteral("Kod"), 0, 0, 30, 6), text(QStringLiteral("Tutar"), 150, 0, 40, 6)});
    dh.repeatOnEveryPage = true;
    Band dd = band(BandType::DetailData, 6, prefix + QStringLiteral("frFaturaHar1"),
                   {text(QStringLiteral("[FATHARSTKKOD]"), 0, 0, 30, 6, QStringLiteral("Kod")),
                    text(QStringLiteral("[FATHARSTKCINS]"), 30, 0, 100, 6, QStringLiteral("Cins")),
                    text(QStringLiteral("[FATHARTUTAR]"), 150, 0, 40, 6, QStringLiteral("Tutar"))});
    dd.items[2].format = QStringLiteral("#,##0.00");
    dd.items[2].hAlign = HAlign::Right;
    // The detail band prints even when an invoice has no lines, so the header still appears with
    // its footer totals.
    dd.printIfEmpty = true;
    Band df = band(BandType::DetailFooter, 10, {},
                   {text(QStringLiteral("[SUM(FATHARTUTAR)]"), 150, 0, 40, 6, QStringLiteral("FaturaToplam")),
                    text(QStringLiteral("[COUNT()]"), 0, 0, 30, 6, QStringLiteral("SatirSayisi"))});
    df.items[0].format = QStringLiteral("#,##0.00");
    Band pf = band(BandType::PageFooter, 10, {},
                   {text(QStringLiteral("Sayfa [PAGE] / [PAGES]"), 0, 0, 60, 6, QStringLiteral("SayfaNo")),
                    text(QStringLiteral("[SUM(FATHARTUTAR)]"), 150, 0, 40, 6, QStringLiteral("SayfaToplam"))});
    pf.items[1].format = QStringLiteral("#,##0.00");
    p.bands = {ph, md, dh, dd, df, pf};
    // The bands are sorted here because they were listed in the order they were written, not by
    // band type.
    sortBands(p.bands);
    Report r;
    r.pages = {p};
    return r;
}

// Stock rows with barcodes, as qStok1 returns them.
inline MemoryDataSource stockRows(int n)
{
    QList<QVariantList> rows;
    for (int i = 0; i < n; ++i) {
        // The 12-digit body is "869" followed by i padded to nine digits. The check digit weights
        // the digits 3,1,3,… from the right, and the result is (10 - sum%10)%10.
        QString body = QStringLiteral("869%1").arg(i, 9, 10, QLatin1Char('0'));
        int sum = 0;
        for (int d = 0; d < 12; ++d)
            sum += body.at(11 - d).digitValue() * (d % 2 == 0 ? 3 : 1);
        // For i=2 the body is 869000000002. That gives 2*3 + 9*1 + 6*3 + 8*1 = 41, so the check
        // digit is 9 and the code is 8690000000029.
        body += QString::number((10 - sum % 10) % 10);
        rows.append(
            {QStringLiteral("STK%1").arg(i + 1), QStringLiteral("Çikolatalı gofret %1").arg(i + 1), body, 12.5 + i});
    }
    return MemoryDataSource({QStringLiteral("STKKOD"), QStringLiteral("STKCINSI"), QStringLiteral("STKBARKOD"),
                             QStringLiteral("STKBAKIYE")},
                            rows);
}

inline Report labelDesign(int columns = 3, int rows = 8, int skip = 0)
{
    Page p = defaultPage();
    // Each MasterData row fills one cell of a columns×rows grid; skipFirst leaves that many cells
    // empty before the first label.
    p.labels.enabled = true;
    p.labels.columns = columns;
    p.labels.rows = rows;
    p.labels.cellWidth = 63;
    p.labels.cellHeight = 33;
    p.labels.columnGap = 2;
    p.labels.rowGap = 1;
    p.labels.skipFirst = skip;
    Item bc;
    bc.kind = ItemKind::Barcode;
    bc.barcode = BarcodeType::Ean13;
    bc.text = QStringLiteral("[STKBARKOD]");
    bc.rect = QRectF(2, 12, 50, 18);
    bc.name = QStringLiteral("Barkod");
    // The band height, 33, equals the cell height. The items fit inside the 63-wide cell: text up
    // to x=61 and the barcode up to x=52.
    p.bands = {band(BandType::MasterData, 33, QStringLiteral("StokList1.frStokDB1"),
                    {text(QStringLiteral("[STKCINSI]"), 2, 2, 59, 5, QStringLiteral("Cins")),
                     text(QStringLiteral("[STKKOD]"), 2, 7, 59, 5, QStringLiteral("Kod")), bc})};
    Report r;
    r.pages = {p};
    return r;
}

// The primitives of a page placed by the design item of that name.
inline QList<const Primitive *> named(const PreparedPage &page, const QString &name)
{
    // The pointers point into page.items, so they are only valid while the PreparedPage they came
    // from is alive.
    QList<const Primitive *> out;
    for (const Primitive &p : page.items)
        if (p.name == name)
            out.append(&p);
    return out;
}

inline QString lineText(const Primitive &p)
{
    QStringList l;
    for (const TextLine &t : p.lines)
        l << t.text;
    // A multi-line text primitive reads back as its lines joined by newlines.
    return l.join(QLatin1Char('\n'));
}

} // namespace fixtures
