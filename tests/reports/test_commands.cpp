// The commands the windows run: label printing through the shared label
// dialog, invoice printing with "Fatura.frf", and the designer commands
// "Stok Etiketi" and "Fatura", with the remembered file and kept designs.

#include "fixtures.h"
#include "modal.h"
#include "recording_prompter.h"

#include "reports/designfile.h"
#include "reports/ui/designer.h"
#include "reports/ui/reportsui.h"

#include "db/connection.h"
#include "db/dataset.h"

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace tarvel::reports;

class TestCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_oldCwd;
    QString m_labelFile;
    tarvel::test::RecordingPrompter m_prompter; // its files: answers of the label dialog ("" = cancel)

    // Runs a command that may open one modal window; returns its caption, or
    // empty when none opened. `inspect` sees the window first.
    QString run(const std::function<void()> &command, const std::function<void(QWidget *)> &inspect = {})
    {
        QString caption;
        fixtures::onNextModal([&](QWidget *w) {
            caption = w->windowTitle();
            if (inspect)
                inspect(w);
        });
        command();
        // A command that opened nothing leaves the watcher waiting: give it a
        // window to close so it goes away.
        if (caption.isEmpty()) {
            QDialog dummy;
            dummy.setWindowTitle(QStringLiteral("-"));
            dummy.exec();
            return {};
        }
        return caption;
    }

private slots:
    void cleanup() { m_prompter.verifyNoneBypassed(); }

    void initTestCase()
    {
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        m_labelFile = m_dir.filePath(QStringLiteral("Etiket.frf"));
        saveDesignFile(fixtures::labelDesign(), m_labelFile);
    }

    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }

    void labelsAndStockLabelDesign()
    {
        ReportSet set;
        MemoryDataSource stock = fixtures::stockRows(5);
        set.registry.add(QStringLiteral("StokList1"), QStringLiteral("frStokDB1"), &stock);

        // "Stok Etiketi" cancelled at its very first use: the designer on an empty page.
        m_prompter.files = {QString()};
        int pages = -1, bands = -1;
        QCOMPARE(run([&] { designStockLabel(nullptr, set, m_prompter); },
                     [&](QWidget *w) {
                         auto *d = qobject_cast<ReportDesigner *>(w);
                         pages = int(d->design().pages.size());
                         bands = int(d->design().pages.first().bands.size());
                     }),
                 QStringLiteral("Rapor Tasarımcısı"));
        QCOMPARE(pages, 1);
        QCOMPARE(bands, 0);

        // Label printing cancelled before any design was chosen: nothing shows.
        m_prompter.files = {QString()};
        QCOMPARE(run([&] { printStockLabels(nullptr, set, m_prompter); }), QString());

        // A design chosen: the labels show, without a title.
        m_prompter.files = {m_labelFile};
        QCOMPARE(run([&] { printStockLabels(nullptr, set, m_prompter); }), QStringLiteral("Ön izleme"));
        QCOMPARE(set.OpenDialog1.fileName(), m_labelFile);

        // "Stok Etiketi" cancelled afterwards opens that same label design.
        m_prompter.files = {QString()};
        Report seen;
        QCOMPARE(run([&] { designStockLabel(nullptr, set, m_prompter); },
                     [&](QWidget *w) { seen = qobject_cast<ReportDesigner *>(w)->design(); }),
                 QStringLiteral("Rapor Tasarımcısı - Etiket.frf"));
        QVERIFY(seen == fixtures::labelDesign());
        // The label picker starts at the design chosen before.
        QCOMPARE(m_prompter.fileTitles, QStringList(4, QStringLiteral("Etiket Dosyası Seç")));
        QCOMPARE(m_prompter.fileFolders, (QStringList{".", ".", ".", m_labelFile}));

        // Cancelled in printing again: the remembered design prints once more.
        m_prompter.files = {QString()};
        QCOMPARE(run([&] { printStockLabels(nullptr, set, m_prompter); }), QStringLiteral("Ön izleme"));
    }

    void invoiceDesignAndPrint()
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(m_dir.filePath(QStringLiteral("ETA.sqlite")).toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(db,
                         "CREATE TABLE FATFIS (FATFISREFNO int, FATFISEVRAKNO1 nvarchar(15), FATFISCARKOD nvarchar(40),"
                         " FATFISCARUNVAN nvarchar(80), FATFISTAR datetime);"
                         "INSERT INTO FATFIS VALUES (7,'E000007','120.07','Yıldız Ltd','2024-03-05 00:00:00');"
                         "CREATE TABLE FATHAR (FATHARREFNO int, FATHARSTKKOD nvarchar(40), FATHARSTKCINS nvarchar(80),"
                         " FATHARTUTAR float);"
                         "INSERT INTO FATHAR VALUES (7,'A','Şeker',50);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        tarvel::db::Connection conn;
        tarvel::db::ConnectionParams p;
        p.server = QStringLiteral("sqlite:") + m_dir.path();
        p.database = QStringLiteral("ETA");
        conn.open(p);
        tarvel::db::Dataset qFatFis1(QStringLiteral("qFatFis1")), qFatHar1(QStringLiteral("qFatHar1"));
        qFatFis1.setConnection(&conn);
        qFatHar1.setConnection(&conn);
        QObject::connect(&qFatFis1, &tarvel::db::Dataset::afterScroll, [&] {
            qFatHar1.setSql(QStringLiteral("SELECT * FROM FATHAR where FATHARREFNO='") +
                            qFatFis1.asText(QStringLiteral("FATFISREFNO")) + QStringLiteral("'"));
            qFatHar1.open();
        });
        ReportSet set;
        set.bindInvoices(&qFatFis1, &qFatHar1);
        qFatFis1.setSql(QStringLiteral("SELECT * FROM FATFIS"));
        qFatFis1.open();

        // No "Fatura.frf" yet: the designer opens on an empty page, and a
        // design saved there as "Fatura.frf" is what the next print uses.
        QFile::remove(QStringLiteral("Fatura.frf"));
        QCOMPARE(run([&] { designInvoice(nullptr, set, m_prompter); },
                     [&](QWidget *w) {
                         auto *d = qobject_cast<ReportDesigner *>(w);
                         QCOMPARE(d->design().pages.first().bands.size(), 0);
                         d->applyDesign(fixtures::invoiceDesign());
                         QVERIFY(d->saveTo(QStringLiteral("Fatura.frf")));
                     }),
                 QStringLiteral("Rapor Tasarımcısı"));
        QCOMPARE(run([&] { printInvoice(nullptr, set, m_prompter); }), QStringLiteral("Ön izleme - 120.07_E000007"));
        QCOMPARE(set.invoiceReport.title(), QStringLiteral("120.07_E000007"));

        // The file gone: "Fatura" shows the design loaded last time.
        QFile::remove(QStringLiteral("Fatura.frf"));
        int bands = 0;
        run([&] { designInvoice(nullptr, set, m_prompter); },
            [&](QWidget *w) { bands = int(qobject_cast<ReportDesigner *>(w)->design().pages.first().bands.size()); });
        QCOMPARE(bands, 6);
    }
};

QTEST_MAIN(TestCommands)
#include "test_commands.moc"
