// Design files and prepared-report files: round trips, refusal of files that
// are not ours, and the report component's load rules.

#include "fixtures.h"

#include "reports/component.h"
#include "reports/designfile.h"
#include "reports/engine.h"
#include "reports/export.h"
#include "reports/render.h"

#include "db/types.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace tarvel::reports;
using tarvel::db::Error;

namespace {

// Encodes a solid 4 x 3 image as PNG into a byte array, so the image item carries real encoded
// bytes through the design save and load.
QByteArray pngBytes()
{
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(QColor(10, 120, 200));
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

// A design using every band, item kind and option.
Report everything()
{
    // Starts from the invoice fixture and then sets page, band and item options on top of it, so
    // one round trip covers every field the design format stores.
    Report r = fixtures::invoiceDesign();
    Page &p = r.pages.first();
    // A page name with non-ASCII letters checks that Unicode text comes back unchanged.
    p.name = QStringLiteral("Fatura sayfası");
    p.marginLeft = 12.5;
    p.landscape = false;
    Band title = fixtures::band(BandType::ReportTitle, 20);
    Item img;
    img.kind = ItemKind::Image;
    img.rect = QRectF(0, 0, 30, 15);
    img.image = pngBytes();
    img.keepAspect = false;
    img.frame = FrameAll;
    Item line;
    line.kind = ItemKind::Line;
    line.rect = QRectF(0, 18, 190, 0);
    line.frameWidth = 0.5;
    line.color = QColor(200, 0, 0);
    Item rect;
    rect.kind = ItemKind::Rect;
    rect.rect = QRectF(40, 0, 50, 15);
    rect.fill = QColor(230, 230, 230);
    rect.frame = FrameAll;
    Item check;
    check.kind = ItemKind::CheckBox;
    check.rect = QRectF(100, 0, 5, 5);
    check.text = QStringLiteral("[1 = 1]");
    Item qr;
    qr.kind = ItemKind::Barcode;
    qr.barcode = BarcodeType::Qr;
    qr.text = QStringLiteral("[TITLE]");
    qr.rect = QRectF(110, 0, 15, 15);
    qr.showBarcodeText = false;
    // The text holds double quotes, an angle bracket and non-ASCII letters, so the JSON writer has
    // to escape them and the reader has to restore them exactly.
    Item styled = fixtures::text(QStringLiteral("Şirket \"Ünvanı\" <b>"), 130, 0, 60, 10, QStringLiteral("Sirket"));
    styled.font = {QStringLiteral("DejaVu Serif"), 14, true, true, true};
    styled.hAlign = HAlign::Center;
    styled.vAlign = VAlign::Bottom;
    styled.wordWrap = false;
    styled.stretch = true;
    styled.frame = FrameLeft | FrameBottom;
    // An alpha of 128 checks that a colour's transparency is saved along with its red, green and
    // blue values.
    styled.frameColor = QColor(0, 0, 255, 128);
    title.items = {img, line, rect, check, qr, styled};
    title.keepTogether = true;
    p.bands.append(title);
    Band summary = fixtures::band(BandType::ReportSummary, 10);
    summary.startNewPage = true;
    p.bands.append(summary);
    p.band(BandType::PageHeader)->printOnFirstPage = false;
    p.band(BandType::DetailData)->detailKey = QStringLiteral("FATHARREFNO");
    p.band(BandType::DetailData)->masterKey = QStringLiteral("FATFISREFNO");
    // The title and summary bands were appended after the fixture's bands, so sortBands is called
    // to put the list back into band order.
    sortBands(p.bands);

    // Adds the first page of a label design as a second page, which is why the round trip expects
    // exactly two pages.
    Report labels = fixtures::labelDesign(2, 5, 3);
    r.pages.append(labels.pages.first());
    return r;
}

} // namespace

// m_dir is one temporary directory shared by every slot; QTemporaryDir removes it, with all files
// written into it, when the test object is destroyed.
class TestFiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Checks three things: the loaded design equals the original, the design saved again is byte
    // for byte the same, and saving through a file gives the same result as saving to bytes.
    void designRoundTrip()
    {
        const Report r = everything();
        const QByteArray bytes = saveDesignToBytes(r);
        const Report back = loadDesignFromBytes(bytes);
        QCOMPARE(back.pages.size(), 2);
        QVERIFY(back == r);
        // Identical bytes on a second save mean the output does not depend on anything that can
        // change between runs, such as key or hash order.
        QCOMPARE(saveDesignToBytes(back), bytes);

        const QString file = m_dir.filePath(QStringLiteral("Fatura.frf"));
        saveDesignFile(r, file);
        QVERIFY(loadDesignFile(file) == r);
        // These substring checks match the writer's exact spacing after the colon, so they also
        // fail if the output formatting changes.
        QVERIFY(bytes.contains("\"format\": \"tarvel-report\""));
        QVERIFY(bytes.contains("\"version\": 1"));
    }

    // Each row pairs the input bytes with a part of the expected error text; the first five rows
    // share one message, and the rest name the version problem, the field path or the rule that
    // was broken.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString notOurs = QStringLiteral("bir Tarvel rapor tasarım dosyası değil");
        QTest::newRow("empty") << QByteArray() << notOurs;
        QTest::newRow("binary design of another product")
            << QByteArray::fromHex("17000000544652455052543031ff00fe00a0b0c0d0") << notOurs;
        QTest::newRow("garbage text") << QByteArray("[Sayfa1]\nBand=MasterData\n") << notOurs;
        QTest::newRow("json of someone else") << QByteArray(R"({"pages": []})") << notOurs;
        // A prepared-report header is refused here, so the two file kinds cannot be loaded in
        // place of each other.
        QTest::newRow("prepared report") << QByteArray(R"({"format":"tarvel-prepared-report","version":1})") << notOurs;
        QTest::newRow("newer version") << QByteArray(R"({"format":"tarvel-report","version":2,"pages":[]})")
                                       << QStringLiteral("yeni bir sürümle kaydedilmiş");
        // A missing version gives a different message from a newer version, so the two cases can
        // be told apart.
        QTest::newRow("version missing") << QByteArray(R"({"format":"tarvel-report","pages":[]})")
                                         << QStringLiteral("sürümü okunamadı");
        QTest::newRow("unknown band")
            << QByteArray(R"({"format":"tarvel-report","version":1,"pages":[{"bands":[{"type":"groupHeader"}]}]})")
            << QStringLiteral("bilinmeyen bant türü 'groupHeader'");
        // The message must give the JSON path of the bad value, so the user can find it in the
        // file.
        QTest::newRow("height not a number")
            << QByteArray(
                   R"({"format":"tarvel-report","version":1,"pages":[{"bands":[{"type":"masterData","height":"x"}]}]})")
            << QStringLiteral("pages[0].bands[0].height");
        // The left and right margins add up to 30 + 30 = 60 mm, which is more than the 50 mm paper
        // width.
        QTest::newRow("margins wider than paper")
            << QByteArray(
                   R"({"format":"tarvel-report","version":1,"pages":[{"paper":{"width":50,"height":50},"margins":{"left":30,"right":30}}]})")
            << QStringLiteral("kenar boşlukları");
        QTest::newRow("label grid out of range")
            << QByteArray(R"({"format":"tarvel-report","version":1,"pages":[{"labels":{"columns":0}}]})")
            << QStringLiteral("labels.columns");
        QTest::newRow("bad colour")
            << QByteArray(
                   R"({"format":"tarvel-report","version":1,"pages":[{"bands":[{"type":"pageHeader","items":[{"kind":"text","color":"red"}]}]}]})")
            << QStringLiteral("renk");
    }

    // The file name passed to the loader has to appear in every error; if no error is thrown,
    // QFAIL fails the row, and any other exception type escapes and fails the test.
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            loadDesignFromBytes(bytes, QStringLiteral("Etiket.frf"));
            QFAIL("accepted");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QLatin1String("Etiket.frf")), qPrintable(e.text()));
        }
    }

    // Cut-off and flipped files are refused or read, never anything worse.
    void damagedFilesAreSafe()
    {
        // Damages a copy at every 97th byte offset. Odd offsets truncate the copy and even offsets
        // XOR that byte with 0x5a: cut 0 flips the first byte, cut 97 keeps 97 bytes, cut 194
        // flips byte 194. Each copy must either load or throw Error.
        const QByteArray good = saveDesignToBytes(everything());
        int refused = 0;
        for (int cut = 0; cut < good.size(); cut += 97) {
            QByteArray bad = good;
            if (cut % 2)
                bad.truncate(cut);
            else
                bad[cut] = char(bad.at(cut) ^ 0x5a);
            try {
                loadDesignFromBytes(bad);
            } catch (const Error &) {
                ++refused;
            }
        }
        // At least one damaged copy has to be refused, so the loop cannot pass just because every
        // input is accepted.
        QVERIFY(refused > 0);
    }

    void componentLoadRules()
    {
        DataSetRegistry reg;
        ReportComponent c(QStringLiteral("FatList1"), QStringLiteral("Fatura"), &reg);
        QVERIFY(c.design().isEmpty());
        // A missing file makes loadDesign return false without throwing, and the design stays
        // empty.
        QVERIFY(!c.loadDesign(m_dir.filePath(QStringLiteral("yok.frf"))));
        QVERIFY(c.design().isEmpty());
        QVERIFY(c.prepare().pages.isEmpty());

        const QString good = m_dir.filePath(QStringLiteral("iyi.frf"));
        saveDesignFile(fixtures::labelDesign(), good);
        QVERIFY(c.loadDesign(good));
        QCOMPARE(c.fileName(), good);
        const Report loaded = c.design();

        // A missing file and a foreign file both leave the design in place.
        QVERIFY(!c.loadDesign(m_dir.filePath(QStringLiteral("yok.frf"))));
        QVERIFY(c.design() == loaded);
        const QString foreign = m_dir.filePath(QStringLiteral("yabanci.frf"));
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("17000000544652455052543031ff00fe"));
        f.close();
        // Content that is not a design throws Error, unlike a missing file, and the design, file
        // name and title all stay as they were.
        QVERIFY_THROWS_EXCEPTION(Error, c.loadDesign(foreign));
        QVERIFY(c.design() == loaded);
        QCOMPARE(c.fileName(), good);
        QCOMPARE(c.title(), QStringLiteral("Fatura"));

        // The first ensurePage call adds one page without bands; the second call finds that page
        // and adds nothing.
        ReportComponent empty(QStringLiteral("Menuler1"), QStringLiteral("Fiş Yaz"), &reg);
        empty.ensurePage();
        QCOMPARE(empty.design().pages.size(), 1);
        QVERIFY(empty.design().pages.first().bands.isEmpty());
        empty.ensurePage();
        QCOMPARE(empty.design().pages.size(), 1);
    }

    void preparedRoundTrip()
    {
        fixtures::InvoiceData inv({3, 40});
        MemoryDataSource stock = fixtures::stockRows(5);
        DataSetRegistry reg;
        inv.registerIn(reg);
        reg.add(QStringLiteral("StokList1"), QStringLiteral("frStokDB1"), &stock);
        Report design = everything();
        // Detail-band stretching is turned on, so the prepared pages contain stretched items that
        // must also survive the round trip.
        design.pages[0].band(BandType::DetailData)->stretch = true;
        const PreparedReport pr =
            prepareReport(design, reg, {QStringLiteral("FatList1"), QStringLiteral("C001_A1"), {}});
        QVERIFY(pr.pages.size() >= 4);

        const QString file = m_dir.filePath(QStringLiteral("hazir.frp"));
        savePreparedFile(pr, file);
        const PreparedReport back = loadPreparedFile(file);
        QCOMPARE(back.title, pr.title);
        // Compares every page item field by field, then compares the rendered images, so a field
        // that is not listed here but changes the drawing is still caught.
        QCOMPARE(back.pages.size(), pr.pages.size());
        for (int i = 0; i < pr.pages.size(); ++i) {
            const PreparedPage &a = pr.pages.at(i);
            const PreparedPage &b = back.pages.at(i);
            QCOMPARE(b.items.size(), a.items.size());
            for (int k = 0; k < a.items.size(); ++k) {
                QCOMPARE(b.items.at(k).kind, a.items.at(k).kind);
                QCOMPARE(b.items.at(k).rect, a.items.at(k).rect);
                QCOMPARE(b.items.at(k).text, a.items.at(k).text);
                QCOMPARE(b.items.at(k).value, a.items.at(k).value);
                QCOMPARE(b.items.at(k).data, a.items.at(k).data);
            }
            // The pages look the same, pixel for pixel.
            QCOMPARE(renderPageImage(b, 50), renderPageImage(a, 50));
        }
        // Design bytes are refused by the prepared-report loader, which mirrors the refused row
        // for a prepared report given to the design loader.
        QVERIFY_THROWS_EXCEPTION(Error, loadPreparedFromBytes(saveDesignToBytes(design)));
        QVERIFY_THROWS_EXCEPTION(Error, loadPreparedFromBytes("\x00\x01garbage"));
    }

#ifdef Q_OS_LINUX
    // A full disk while a design, a prepared report or an HTML export is
    // saved over an older file (the file size limit binds root too): an error
    // naming the file, the old file whole, no temporary file left.
    void fullDiskKeepsTheOldFile_data()
    {
        // One row for each writer that saves over an existing file: design, prepared report and
        // HTML export.
        QTest::addColumn<QString>("kind");
        QTest::newRow("design") << "frf";
        QTest::newRow("prepared report") << "frp";
        QTest::newRow("HTML export") << "html";
    }

    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("eski.") + kind);
        const QByteArray old("önceki dosya, bütün kalmalı\n");
        {
            // The inner block closes the file, so the old contents are on disk before the save is
            // attempted.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        fixtures::InvoiceData inv({3, 40});
        MemoryDataSource stock = fixtures::stockRows(5);
        DataSetRegistry reg;
        inv.registerIn(reg);
        reg.add(QStringLiteral("StokList1"), QStringLiteral("frStokDB1"), &stock);
        const Report design = everything();
        const PreparedReport pr = prepareReport(design, reg, {QStringLiteral("FatList1"), QStringLiteral("T"), {}});

        // The current limit is kept so that it can be restored after the save.
        struct rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // When a write goes past RLIMIT_FSIZE, SIGXFSZ ends the process by default; ignoring it
        // makes the write fail with an error instead, which the writer has to report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 4096; // far less than any of the three files
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString message;
        try {
            if (kind == QLatin1String("frf"))
                saveDesignFile(design, file);
            else if (kind == QLatin1String("frp"))
                savePreparedFile(pr, file);
            else
                exportHtml(pr, file);
        } catch (const Error &e) {
            message = e.text();
        }
        // The limit and the signal handler are restored before any check, because a failing
        // QVERIFY returns from the slot early and would otherwise leave the limit on for later
        // tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY2(message.contains(file), qPrintable(message));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        // QDir::Hidden also lists files whose names start with a dot, so the only entry allowed is
        // the original file; no temporary file may be left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
    }
#endif
};

// QTEST_MAIN creates the application object and runs every private slot, running each _data row
// separately.
QTEST_MAIN(TestFiles)
#include "test_files.moc"
