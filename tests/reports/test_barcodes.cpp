// Bar codes: what each symbology accepts, the symbols themselves read back
// from a painted page, crisp bars, and the error mark.

#include "fixtures.h"

#include "reports/barcode.h"
#include "reports/engine.h"
#include "reports/render.h"

using namespace tarvel::reports;

namespace {

// One 7-module pattern per digit, where '1' is a dark module. These are used as they are for the
// left-half L codes, and they are the base that rCode and gCode derive from.
const char *kL[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                    "0110001", "0101111", "0111011", "0110111", "0001011"};
// For each leading digit, the L/G sequence of the six left-half digits. decodeEan13 collects that
// sequence while reading and recovers the first digit by finding it here.
const char *kParity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                         "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// The R code of a digit is its kL pattern with every module inverted.
QString rCode(int d)
{
    QString s = QString::fromLatin1(kL[d]);
    for (QChar &c : s)
        c = c == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// The G code is the R code read backwards.
QString gCode(int d)
{
    QString r = rCode(d);
    std::reverse(r.begin(), r.end());
    return r;
}

// Reads an EAN-13 from its 95 modules ("1" dark); empty when it does not read.
QString decodeEan13(const QString &bits)
{
    // The 95 modules are laid out as 3 start + 6×7 left (3..44) + 5 centre (45..49) + 6×7 right
    // (50..91) + 3 end. A symbol that does not have this frame is rejected before any digit is
    // read.
    if (bits.size() != 95 || !bits.startsWith(QLatin1String("101")) || bits.mid(45, 5) != QLatin1String("01010") ||
        !bits.endsWith(QLatin1String("101")))
        return {};
    QString digits, parity;
    for (int i = 0; i < 6; ++i) {
        const QString code = bits.mid(3 + i * 7, 7);
        int found = -1;
        for (int d = 0; d < 10; ++d) {
            if (code == QLatin1String(kL[d]))
                found = d, parity += QLatin1Char('L');
            else if (code == gCode(d))
                found = d, parity += QLatin1Char('G');
        }
        // One unreadable digit makes the whole symbol unreadable.
        if (found < 0)
            return {};
        digits += QString::number(found);
    }
    for (int i = 0; i < 6; ++i) {
        const QString code = bits.mid(50 + i * 7, 7);
        int found = -1;
        // The right half only uses R codes, so it adds nothing to the parity.
        for (int d = 0; d < 10; ++d)
            if (code == rCode(d))
                found = d;
        if (found < 0)
            return {};
        digits += QString::number(found);
    }
    // The parity pattern chooses the digit placed in front of the twelve that were read, which
    // gives 13 digits in all.
    for (int d = 0; d < 10; ++d)
        if (parity == QLatin1String(kParity[d]))
            return QString::number(d) + digits;
    return {};
}

// The page is 100×60 and the box has showText off, so the only dark pixels in a row through the
// box are the bars.
PreparedPage barcodePage(BarcodeType type, const QString &data, const QRectF &box)
{
    PreparedPage page;
    page.width = 100;
    page.height = 60;
    Primitive p;
    p.kind = PrimKind::Barcode;
    p.barcode = type;
    p.data = data;
    p.rect = box;
    p.showText = false;
    p.geometry = encodeBarcode(type, data, false);
    page.items = {p};
    return page;
}

} // namespace

class TestBarcodes : public QObject {
    Q_OBJECT

private slots:
    void encoding_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("error");
        const int e13 = int(BarcodeType::Ean13), e8 = int(BarcodeType::Ean8), c128 = int(BarcodeType::Code128),
                  qr = int(BarcodeType::Qr);
        // An empty error means the data must encode. Otherwise the column holds a piece of the
        // expected message, matched as a substring.
        QTest::newRow("EAN-13 body") << e13 << "590123412345"
                                     << "";
        QTest::newRow("EAN-13 with check digit") << e13 << "5901234123457"
                                                 << "";
        // The body 590123412345 weighted 1,3,1,3… from the left sums to 83, so its check digit is
        // (10-3)%10 = 7, as the message expects.
        QTest::newRow("EAN-13 wrong check digit") << e13 << "5901234123458"
                                                  << "kontrol rakamı yanlış: '5901234123458' (7 olmalı)";
        QTest::newRow("EAN-13 letters") << e13 << "59012341234A"
                                        << "yalnızca rakam";
        QTest::newRow("EAN-13 short") << e13 << "59012341234"
                                      << "12 ya da 13 rakam";
        QTest::newRow("EAN-8 body") << e8 << "9638507"
                                    << "";
        QTest::newRow("EAN-8 with check digit") << e8 << "96385074"
                                                << "";
        QTest::newRow("EAN-8 wrong check digit") << e8 << "96385071"
                                                 << "kontrol rakamı yanlış";
        QTest::newRow("Code 128") << c128 << "STK-0001 çay"
                                  << "";
        QTest::newRow("Code 128 outside Latin-1") << c128 << "Şeker"
                                                  << "Latin-1";
        QTest::newRow("QR with Turkish letters") << qr << "Şeker ığüşöç İSTANBUL"
                                                 << "";
        QTest::newRow("empty") << qr << ""
                               << "boş";
    }

    void encoding()
    {
        QFETCH(int, type);
        QFETCH(QString, data);
        QFETCH(QString, error);
        // When there is an error, no bars may be produced at all, so bad data cannot print as a
        // symbol that might scan.
        const BarcodePtr g = encodeBarcode(BarcodeType(type), data, true);
        if (error.isEmpty()) {
            QVERIFY2(g->error.isEmpty(), qPrintable(g->error));
            QVERIFY(!g->bars.isEmpty());
        } else {
            QVERIFY2(g->error.contains(error), qPrintable(g->error));
            QVERIFY(g->bars.isEmpty());
        }
    }

    void symbolWidths()
    {
        // Measures the symbol from the left edge of its first bar to the right edge of its last
        // bar, in module widths.
        auto modules = [](const BarcodePtr &g) {
            double lo = 1e9, hi = -1e9;
            for (const QRectF &b : g->bars)
                lo = qMin(lo, b.left()), hi = qMax(hi, b.right());
            return qRound((hi - lo) / g->module);
        };
        QCOMPARE(modules(encodeBarcode(BarcodeType::Ean13, QStringLiteral("590123412345"), true)), 95);
        // EAN-8 spans 3 + 4×7 + 5 + 4×7 + 3 = 67 modules.
        QCOMPARE(modules(encodeBarcode(BarcodeType::Ean8, QStringLiteral("9638507"), true)), 67);
        QCOMPARE(eanCheckDigit(QStringLiteral("590123412345")), 7);
        QCOMPARE(eanCheckDigit(QStringLiteral("9638507")), 4);
        const BarcodePtr qr = encodeBarcode(BarcodeType::Qr, QStringLiteral("Şeker"), false);
        QVERIFY(qr->isMatrix);
        QCOMPARE(qr->width, qr->height);
    }

    // Painted bars are whole device pixels (no grey edges) and read back as the data.
    void paintedEanReadsBack_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("left");
        QTest::newRow("300 dpi") << 300.0 << 10.0;
        // A left edge of 10.37 does not land on a pixel boundary, so the bars must still be
        // snapped to whole device pixels.
        QTest::newRow("200 dpi, odd position") << 200.0 << 10.37;
        QTest::newRow("600 dpi") << 600.0 << 7.5;
    }

    void paintedEanReadsBack()
    {
        QFETCH(double, dpi);
        QFETCH(double, left);
        const QString data = QStringLiteral("8690000000128");
        const PreparedPage page = barcodePage(BarcodeType::Ean13, data, QRectF(left, 10, 40, 20));
        const QImage img = renderPageImage(page, dpi);
        // Converts 20 mm to a pixel row. The box runs from y=10 to y=30, so this row crosses the
        // middle of the bars.
        const int y = int(20 / 25.4 * dpi);
        QList<int> runs; // alternating white/dark run lengths, starting with white
        bool dark = false;
        int len = 0;
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(img.pixel(x, y));
            QVERIFY2(g == 0 || g == 255, qPrintable(QStringLiteral("grey %1 at x=%2").arg(g).arg(x)));
            // A run is stored only when the colour changes, so runs alternate starting with white
            // and the trailing white run is never stored.
            if ((g == 0) != dark) {
                runs << len;
                len = 0;
                dark = !dark;
            }
            ++len;
        }
        // Once the leading margin is removed, the runs go from the first dark start-guard module
        // to the last dark end-guard module, which is exactly 95 modules.
        runs.removeFirst(); // the margin before the first bar; the one after it is never closed
        int span = 0;
        for (int r : runs)
            span += r;
        QCOMPARE(span % 95, 0);
        // Pixels per module. Every run must be a whole multiple of it, and even indices are dark
        // because the list now starts with a bar.
        const int m = span / 95;
        QString bits;
        for (int i = 0; i < runs.size(); ++i) {
            QCOMPARE(runs.at(i) % m, 0);
            bits += QString(runs.at(i) / m, i % 2 == 0 ? QLatin1Char('1') : QLatin1Char('0'));
        }
        QCOMPARE(decodeEan13(bits), data);
    }

    void errorIsMarkedInRed()
    {
        // This differs from the valid 8690000000128 above only in its check digit, so encoding
        // must report a wrong check digit.
        const PreparedPage page =
            barcodePage(BarcodeType::Ean13, QStringLiteral("8690000000129"), QRectF(10, 10, 40, 20));
        QVERIFY(page.items.first().geometry->error.contains(QStringLiteral("kontrol rakamı")));
        const QImage img = renderPageImage(page, 150);
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Counts strongly red pixels; each bool adds 0 or 1.
                red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        QVERIFY(red > 100);
    }

    // Labels take the barcode from the stock row through the design.
    void labelsCarryTheirBarcode()
    {
        MemoryDataSource stock = fixtures::stockRows(3);
        DataSetRegistry reg;
        reg.add(QStringLiteral("StokList1"), QStringLiteral("frStokDB1"), &stock);
        const PreparedReport pr = prepareReport(fixtures::labelDesign(), reg, {QStringLiteral("StokList1"), {}, {}});
        const auto codes = fixtures::named(pr.pages.first(), QStringLiteral("Barkod"));
        // Three stock rows give three labels, and all of them fit on the first page of the 3×8
        // grid.
        QCOMPARE(codes.size(), 3);
        // The third row (i=2) has the body 869000000002, and stockRows adds check digit 9 to it.
        QCOMPARE(codes.at(2)->data, QStringLiteral("8690000000029"));
    }
};

QTEST_MAIN(TestBarcodes)
#include "test_barcodes.moc"
