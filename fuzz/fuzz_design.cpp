// Design files (".frf") and prepared reports (".frp") are opened from any
// folder: a damaged or hostile file must be refused with an Error, and a
// design that loads must save and load again to the same design, prepare
// into pages over a few rows and paint its first page, without a crash or a
// hang.

#include "reports/datasource.h"
#include "reports/designfile.h"
#include "reports/engine.h"
#include "reports/prepared.h"
#include "reports/render.h"

#include "db/types.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdlib>

using namespace tarvel::reports;

namespace {

// Text layout needs fonts, so a GUI application on the offscreen platform.
void ensureApplication()
{
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_design";
        static char *argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

// The data sets the invoice and label designs name, with a few rows each.
DataSetRegistry &registry()
{
    static MemoryDataSource header({QStringLiteral("FATFISREFNO"), QStringLiteral("FATFISCARUNVAN"),
                                    QStringLiteral("FATFISTAR"), QStringLiteral("FATFISGENTOPLAM")},
                                   {{qlonglong(1), QStringLiteral("ANADOLU GIDA"), QDate(2024, 3, 5), 1180.0},
                                    {qlonglong(2), QStringLiteral("EGE TURİZM"), QDate(2024, 3, 7), 99.5}});
    static MemoryDataSource lines({QStringLiteral("FATHARREFNO"), QStringLiteral("FATHARSTKCINS"),
                                   QStringLiteral("FATHARMIKTAR"), QStringLiteral("FATHARTUTAR")},
                                  {{qlonglong(1), QStringLiteral("SİYAH ÇAY"), 2.0, 100.0},
                                   {qlonglong(1), QStringLiteral("TOZ ŞEKER"), 12.0, 80.0},
                                   {qlonglong(2), QStringLiteral("NAKLİYE"), 1.0, 99.5}});
    static MemoryDataSource stock(
        {QStringLiteral("STKKOD"), QStringLiteral("STKCINSI"), QStringLiteral("BARKOD"), QStringLiteral("FIYAT")},
        {{QStringLiteral("ST.001"), QStringLiteral("SİYAH ÇAY 1 KG"), QStringLiteral("8690000000012"), 120.5},
         {QStringLiteral("ST.002"), QStringLiteral("TOZ ŞEKER"), QStringLiteral("123"), QVariant()}});
    static DataSetRegistry r = [] {
        DataSetRegistry reg;
        reg.add(QStringLiteral("FatList1"), QStringLiteral("frFatura1"), &header);
        reg.add(QStringLiteral("FatList1"), QStringLiteral("frFatHar1"), &lines);
        reg.add(QStringLiteral("StokList1"), QStringLiteral("frStok1"), &stock);
        return reg;
    }();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    try {
        (void)loadPreparedFromBytes(bytes);
    } catch (const tarvel::db::Error &) {
    }

    Report design;
    try {
        design = loadDesignFromBytes(bytes, QStringLiteral("fuzz.frf"));
    } catch (const tarvel::db::Error &) {
        return 0;
    }

    // Saving is stable: what was saved once loads and saves to the same bytes.
    const QByteArray saved = saveDesignToBytes(design);
    Report again;
    try {
        again = loadDesignFromBytes(saved);
    } catch (const tarvel::db::Error &) {
        std::abort(); // a saved design must load
    }
    if (saveDesignToBytes(again) != saved)
        std::abort();

    PrepareOptions options;
    options.window = QStringLiteral("FatList1");
    options.title = QStringLiteral("Fatura");
    options.now = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    try {
        const PreparedReport prepared = prepareReport(design, registry(), options);
        if (!prepared.pages.isEmpty())
            (void)renderPageImage(prepared.pages.first(), 12);
        (void)loadPreparedFromBytes(savePreparedToBytes(prepared));
    } catch (const tarvel::db::Error &) {
    }
    return 0;
}
