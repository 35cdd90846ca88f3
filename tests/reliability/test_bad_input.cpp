// Bad input at every box that reaches a statement, a file name or the settings
// file. Each row names the box, what is typed and the message the operator
// gets (or, for inputs that are plain values, the rows they find); after every
// row both databases and the settings file hold exactly what they held before.

#include "demo_fixture.h"

#include "connect/connect_command.h"
#include "db/types.h"
#include "lookup/customer_lookup.h"
#include "lookup/invoice_lookup.h"
#include "lookup/stock_lookup.h"
#include "mapping/accounting_mapping.h"
#include "mapping/stock_mapping.h"
#include "settings/appsettings.h"
#include "settings/inifile.h"
#include "settings/secretstore.h"
#include "transfer/engine.h"
#include "transfer/invoice_list.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

#include <functional>
#include <sqlite3.h>

using namespace tarvel;
using test::DemoFixture;

namespace {

// Each value picks the screen input a data row drives; perform() switches on it, and the table
// carries it as an int because the enum is not a registered QTest type.
enum class Box {
    ListLoad,       // count, month, series: the load command
    LogoNumbers,    // LOGO firm and period (login dialog), then a load
    Connect,        // a login box (name=value) then "Bağlan"
    StockDrop,      // target firm and period, then "Drop" of the stock-card mapping
    AccountingDrop, // target firm and period, then "Drop" of the accounting groups
    CustomerCode,   // customer list: code box
    CustomerTitle,  // customer list: title box
    Movements,      // movements of one customer code
    StockSearch,    // value1, field1, join, value2, field2
    Prices,         // the three price numbers, then the prices of ST.001
    InvoiceSearch,  // code, join, title
};

// Every row of every table of a database file, read past the data layer.
void dumpDatabase(const QString &file, QCryptographicHash &h)
{
    // The file is opened read-only, so taking the digest cannot change the file it measures. Any
    // failure here ends the whole test program through qFatal.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(file));
    // Runs one statement and hands each result row to the callback. A failed prepare is fatal, and
    // the statement is finalized once stepping stops.
    const auto each = [db](const QByteArray &sql, const std::function<void(sqlite3_stmt *)> &row) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql.constData(), sqlite3_errmsg(db));
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    };
    // Ordering the tables by name makes the digest independent of the order in which tables were
    // created.
    QList<QByteArray> tables;
    each("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", [&tables](sqlite3_stmt *st) {
        tables << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    });
    for (const QByteArray &t : std::as_const(tables)) {
        // Hashing the name separates the tables, so a table that was emptied, added or dropped
        // still changes the digest.
        h.addData(t + '\n');
        // The name is double-quoted as an identifier. Ordering by rowid gives the same row order
        // on every dump, so two dumps of unchanged data hash alike.
        each("SELECT * FROM \"" + t + "\" ORDER BY rowid", [&h](sqlite3_stmt *st) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The type code goes in before the bytes, so INTEGER 5 (type 1, then "5") and TEXT
                // '5' (type 3, then "5") hash differently, as do NULL (type 5, no bytes) and an
                // empty text.
                const int type = sqlite3_column_type(st, i);
                h.addData(QByteArray::number(type));
                if (type != SQLITE_NULL)
                    h.addData(QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_blob(st, i)),
                                             sqlite3_column_bytes(st, i)));
                // The 0x1f byte ends every column, so neighbouring values cannot run together:
                // "ab","c" and "a","bc" give different streams.
                h.addData("\x1f");
            }
        });
    }
    sqlite3_close(db);
}

// Everything both databases hold and the settings file's bytes.
QByteArray contents(const DemoFixture &fx)
{
    // One SHA-256 covers both databases and the settings bytes, so comparing two results catches a
    // change to any of the three.
    QCryptographicHash h(QCryptographicHash::Sha256);
    dumpDatabase(fx.logoFile(), h);
    dumpDatabase(fx.etaFile(), h);
    QFile ini(fx.settingsFile());
    // A settings file that cannot be opened adds nothing. If it is missing both before and after,
    // the two digests match; if it is created in between, they differ.
    if (ini.open(QIODevice::ReadOnly))
        h.addData(ini.readAll());
    return h.result();
}

// Quoted codes and pattern characters in the browsers' tables.
void addAwkwardRows(const DemoFixture &fx)
{
    // A doubled '' is SQL's escaped quote, so the stored codes are O'N01, A_X01, A%X02 and [B]03.
    // The search rows count against these: "A%" and "A_X" each find A_X01 and A%X02, which is 2.
    fx.etaExec(QStringLiteral("INSERT INTO CARKART (CARKOD,CARUNVAN,CARBORCTOP,CARBAKIYE) VALUES "
                              "('O''N01','O''NEIL LTD',0,0),('A_X01','AX YAPI',0,0),('A%X02','%100 YAPI',0,0),"
                              "('[B]03','[KÖŞE] TİCARET',0,0)"));
    // Two movements for O'N01 give the "movements quoted code" row its count of 2.
    fx.etaExec(QStringLiteral("INSERT INTO CARHAR (CARHARTAR,CARHARCARKOD,CARHAREVRAKNO,CARHARTUTAR) VALUES "
                              "('2024-02-01 00:00:00','O''N01','Q1',5),('2024-02-02 00:00:00','O''N01','Q2',6)"));
    // The stock card S'01 is titled O'NEIL ÇAY, which the "stock value apostrophe" row finds as
    // its one row.
    fx.etaExec(QStringLiteral("INSERT INTO STKKART (STKKOD,STKCINSI,STKBIRIM) VALUES ('S''01','O''NEIL ÇAY','AD')"));
    fx.etaExec(QStringLiteral(
        "INSERT INTO STKBARKOD (STKBARSTKKOD,STKBARITEMNO,STKBARKOD) VALUES ('S''01',1,'8690000000999')"));
    // The invoice header numbered 900 carries the quoted customer O'N01 and document number Q'1,
    // for the invoice search rows.
    fx.etaExec(QStringLiteral("INSERT INTO FATFIS (FATFISREFNO,FATFISTAR,FATFISEVRAKNO1,FATFISCARKOD,FATFISCARUNVAN) "
                              "VALUES (900,'2024-02-01 00:00:00','Q''1','O''N01','O''NEIL LTD')"));
}

int rowsOf(const db::Dataset &d)
{
    // -1 marks a dataset that was never opened, meaning nothing was listed, as opposed to a
    // listing of 0 rows.
    return d.isOpen() ? d.recordCount() : -1;
}

// A short input list yields empty strings instead of throwing, so a row may give only the values
// it cares about.
QString boxValue(const QStringList &args, int i)
{
    return i < args.size() ? args.at(i) : QString();
}

} // namespace

// Each data row builds its own fixture with the added rows, runs one input through perform() and
// then checks that nothing was written.
class BadInputTest : public QObject {
    Q_OBJECT

    // Runs what the row names; returns the error's text (empty when none)
    // and the number of rows found (-1 when nothing was listed).
    QString perform(Box box, const QStringList &a, DemoFixture &fx, int &rows)
    {
        // Every call opens its own session on the fixture, so state left by one box never carries
        // into the next row.
        Session session;
        fx.openSession(session);
        // The count stays at -1 for boxes that list nothing (Connect, both Drops) and when an
        // error is thrown before the count is taken.
        rows = -1;
        try {
            switch (box) {
            // The typed firm and period go into the session, and the code then falls into the list
            // load with a valid count, month and series. Any error can therefore come only from
            // the LOGO numbers.
            case Box::LogoNumbers:
                session.logo.firm = boxValue(a, 0);
                session.logo.period = boxValue(a, 1);
                [[fallthrough]];
            case Box::ListLoad: {
                transfer::InvoiceList list(session);
                transfer::InvoiceList::Request r;
                // For ListLoad all three values come from the row. LogoNumbers uses 100, " 3-MART"
                // and "B", which load 8 rows in the "month 3 typed" comparison.
                r.count = box == Box::ListLoad ? boxValue(a, 0) : QStringLiteral("100");
                r.month = box == Box::ListLoad ? boxValue(a, 1) : QStringLiteral(" 3-MART");
                r.series = box == Box::ListLoad ? boxValue(a, 2) : QStringLiteral("B");
                rows = list.load(r);
                break;
            }
            case Box::Connect: {
                // The stored login boxes are read with no secret store, and exactly one named box
                // is replaced with the typed value.
                IniFile ini(fx.settingsFile());
                NoSecretStore none;
                AppSettings settings = loadSettings(ini, none);
                LoginBoxes b = settings.boxes;
                const QString name = a.at(0);
                QString *field = name == QLatin1String("cxFirma")     ? &b.cxFirma
                                 : name == QLatin1String("cxDonem")   ? &b.cxDonem
                                 : name == QLatin1String("cxFirma2")  ? &b.cxFirma2
                                 : name == QLatin1String("cxSunucu")  ? &b.cxSunucu
                                 : name == QLatin1String("cxSunucu2") ? &b.cxSunucu2
                                                                      : nullptr;
                // An unknown box name is a mistake in the data table, not an input under test, so
                // the program stops.
                if (!field)
                    qFatal("no such box %s", qPrintable(name));
                *field = a.at(1);
                // The connect runs on a fresh Session with a fixed date, leaving the fixture's
                // open session untouched.
                Session fresh;
                ConnectCommand(fresh, settings, ini, none).run(b, QDate(2024, 3, 5));
                break;
            }
            case Box::StockDrop:
            case Box::AccountingDrop:
                // The typed target firm and period reach the mapping copy. The expected messages
                // show that codes outside letters, digits and underscore are refused.
                session.targetFirm = boxValue(a, 0);
                session.targetPeriod = boxValue(a, 1);
                if (box == Box::StockDrop)
                    mapping::StockMapping(session).copyToTarget();
                else
                    mapping::AccountingMapping(session).copyToTarget();
                break;
            case Box::CustomerCode:
            case Box::CustomerTitle: {
                lookup::CustomerLookup c(session);
                // A search that reports it did not run counts as nothing listed (-1), even if
                // qCarKart is still open from earlier.
                const bool ran = box == Box::CustomerCode ? c.codeSearch(a.at(0)) : c.titleSearch(a.at(0));
                rows = ran ? rowsOf(session.qCarKart) : -1;
                break;
            }
            case Box::Movements: {
                lookup::MovementLookup m(session);
                m.load(a.at(0));
                rows = rowsOf(m.movements());
                break;
            }
            case Box::StockSearch: {
                lookup::StockLookup s(session);
                // The arguments are value1, field1, join ("Ve" or "Veya"), value2 and field2.
                // Field names outside the table's columns are refused with "Arama alanı geçersiz".
                s.search(a.at(0), a.at(1), a.at(2), a.at(3), a.at(4));
                // All rows are fetched before counting, as in the invoice search below.
                s.stock().fetchAll();
                rows = rowsOf(s.stock());
                break;
            }
            case Box::Prices: {
                lookup::StockLookup s(session);
                // Each of the three numbers must lie in 1..10. Only the first price dataset of
                // ST.001 is counted, and it holds 1 row for 1, 2, 3.
                s.setPriceNumbers(a.at(0), a.at(1), a.at(2));
                s.loadPrices(QStringLiteral("ST.001"));
                rows = rowsOf(s.price(0));
                break;
            }
            case Box::InvoiceSearch: {
                lookup::InvoiceLookup inv(session);
                inv.search(a.at(0), a.at(1), a.at(2));
                inv.headers().fetchAll();
                rows = rowsOf(inv.headers());
                break;
            }
            }
        } catch (const db::Error &e) {
            return e.text();
        }
        // An empty string means the box accepted the input without error.
        return {};
    }

private slots:
    void typedValues_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QString>("message"); // the start of the message; empty: no error
        QTest::addColumn<int>("rows");        // rows listed; -1 not checked

        // The row count defaults to -1, meaning not checked, for rows where only the message or
        // the unchanged data matters.
        const auto row = [](const char *name, Box box, const QStringList &input, const QString &message,
                            int rows = -1) { QTest::newRow(name) << int(box) << input << message << rows; };
        // The expected messages end with the typed value in double quotes, so "13" gives: Ay
        // seçimi geçersiz: "13".
        const QString month = QStringLiteral("Ay seçimi geçersiz: ");
        const QString count = QStringLiteral("Fatura adedi geçersiz: ");
        // Month texts.
        row("month Ay Seç", Box::ListLoad, {"100", "Ay Seç", "B"}, month + "\"Ay Seç\"");
        row("month 13", Box::ListLoad, {"100", "13", "B"}, month + "\"13\"");
        row("month empty", Box::ListLoad, {"100", "", "B"}, month + "\"\"");
        row("month 0", Box::ListLoad, {"100", "0", "B"}, month + "\"0\"");
        // A bare "3" is accepted as March and finds the same 8 series-B invoices that
        // quotedCodesTransfer loads from " 3-MART".
        row("month 3 typed", Box::ListLoad, {"100", "3", "B"}, {}, 8);
        // Counts.
        row("count abc", Box::ListLoad, {"abc", " 3-MART", "B"}, count + "\"abc\"");
        row("count -1", Box::ListLoad, {"-1", " 3-MART", "B"}, count + "\"-1\"");
        row("count 0", Box::ListLoad, {"0", " 3-MART", "B"}, count + "\"0\"");
        // This value is far beyond the 32-bit int range and is refused like any other bad count.
        row("count 99999999999", Box::ListLoad, {"99999999999", " 3-MART", "B"}, count + "\"99999999999\"");
        // Only the start of the message is compared, up to "1) LOGICALREF", so the full injection
        // text need not be repeated.
        row("count 1); DROP", Box::ListLoad, {"1) LOGICALREF FROM X; DROP TABLE LG_010_CLCARD; --", " 3-MART", "B"},
            count + "\"1) LOGICALREF");
        // Series: a pattern value, never SQL.
        row("series apostrophe", Box::ListLoad, {"100", " 3-MART", "B'"}, {}, 0);
        row("series injection", Box::ListLoad, {"100", " 3-MART", "B%' OR '1'='1"}, {}, 0);
        // "%" matches every series and finds 9 rows, one more than "B" finds. "_0001" finds 8, as
        // "B" does.
        row("series percent", Box::ListLoad, {"100", " 3-MART", "%"}, {}, 9);
        row("series underscore", Box::ListLoad, {"100", " 3-MART", "_0001"}, {}, 8);
        // LOGO firm and period boxes.
        row("LOGO firm SQL", Box::LogoNumbers, {"010_CLCARD; DROP TABLE LG_010_ITEMS; --", "04"},
            "LOGO firma numarası yalnız rakamlardan oluşmalı: '010_CLCARD; DROP");
        row("LOGO period SQL", Box::LogoNumbers, {"010", "04_INVOICE WHERE 1=1; --"},
            "LOGO dönem numarası yalnız rakamlardan oluşmalı: '04_INVOICE");
        // An empty firm is refused too; the quotes in the message stay empty.
        row("LOGO firm empty", Box::LogoNumbers, {"", "04"}, "LOGO firma numarası yalnız rakamlardan oluşmalı: ''");
        // Target firm and period: connect and "Drop".
        row("connect firm SQL", Box::Connect, {"cxFirma", "DEMO]; DROP DATABASE LOGO; --"},
            "ETA firma kodu yalnız harf, rakam ve alt çizgiden oluşmalı: 'DEMO]");
        row("connect period SQL", Box::Connect, {"cxDonem", "2024'--"},
            "ETA dönem kodu yalnız harf, rakam ve alt çizgiden oluşmalı: '2024'--'");
        // cxFirma2 names the LOGO database. The ";Database=" text stays one database name, and the
        // message quotes the whole of it as what could not be opened.
        row("connect LOGO database ;=", Box::Connect, {"cxFirma2", "LOGO;Database=ETA_DEMO_2024"},
            "Cannot open database \"LOGO;Database=ETA_DEMO_2024\"");
        row("connect server ;}", Box::Connect, {"cxSunucu", "sqlite:.;Mode=ro}"}, "Cannot open database");
        // The Drop path refuses a bad firm with the same rule and message start as the connect.
        row("drop stock mapping firm SQL", Box::StockDrop,
            {"DEMO_2024.dbo.VRN_STKGRUP; DROP TABLE CARKART; --", "2024"},
            "ETA firma kodu yalnız harf, rakam ve alt çizgiden oluşmalı");
        row("drop accounting period SQL", Box::AccountingDrop, {"DEMO", "2024]..x"},
            "ETA dönem kodu yalnız harf, rakam ve alt çizgiden oluşmalı: '2024]..x'");
        // Search boxes: the text is a value; pattern characters keep their meaning.
        row("customer code apostrophe", Box::CustomerCode, {"O'"}, {}, 1);
        row("customer code injection", Box::CustomerCode, {"O' OR 1=1 --"}, {}, 0);
        row("customer code percent", Box::CustomerCode, {"A%"}, {}, 2);
        row("customer code underscore", Box::CustomerCode, {"A_X"}, {}, 2);
        // As on SQL Server, '[' opens a character set; one left open matches nothing.
        row("customer code bracket", Box::CustomerCode, {"[B"}, {}, 0);
        // "[[]" is a set holding only '[', so the pattern finds [B]03 and nothing else.
        row("customer code bracket set", Box::CustomerCode, {"[[]B"}, {}, 1);
        // Lower-case "o'ne" finds O'NEIL LTD, so the title search ignores case here.
        row("customer title apostrophe", Box::CustomerTitle, {"o'ne"}, {}, 1);
        row("customer title percent", Box::CustomerTitle, {"%1"}, {}, 1);
        // The count is not checked; the row passes if there is no error and nothing is written.
        row("customer code one letter", Box::CustomerCode, {"'"}, {}, -1);
        row("movements quoted code", Box::Movements, {"O'N01"}, {}, 2);
        // An empty second value with "Ve" still finds O'NEIL ÇAY by its apostrophe, as 1 row.
        row("stock value apostrophe", Box::StockSearch, {"O'NEIL", "STKCINSI", "Ve", "", "STKCINSI"}, {}, 1);
        row("stock value bracket", Box::StockSearch, {"[", "STKKOD", "Veya", "]", "STKCINSI"}, {}, 0);
        row("stock field no column", Box::StockSearch, {"X", "STKKOD; DELETE FROM STKKART", "Ve", "", "STKCINSI"},
            "Arama alanı geçersiz: 'STKKOD; DELETE FROM STKKART'");
        row("stock field2 no column", Box::StockSearch, {"X", "STKKOD", "Ve", "", "1=1 OR STKCINSI"},
            "Arama alanı geçersiz: '1=1 OR STKCINSI'");
        row("invoice search quoted", Box::InvoiceSearch, {"O'N", "Ve", "'NEIL"}, {}, 1);
        // Both patterns contain an apostrophe; with "Veya" joining them, the search lists 1
        // header.
        row("invoice search underscore", Box::InvoiceSearch, {"_'_", "Veya", "%'%"}, {}, 1);
        // Price numbers.
        row("price 0", Box::Prices, {"0", "2", "3"}, "Fiyat numarası 1 ile 10 arasında olmalı: '0'");
        row("price 11", Box::Prices, {"1", "11", "3"}, "Fiyat numarası 1 ile 10 arasında olmalı: '11'");
        row("price SQL", Box::Prices, {"1", "2", "3; DELETE FROM STKFIYAT"},
            "Fiyat numarası 1 ile 10 arasında olmalı: '3; DELETE FROM STKFIYAT'");
        // The valid numbers 1, 2, 3 list 1 price row, so the range check does not block valid
        // input.
        row("price 1..3", Box::Prices, {"1", "2", "3"}, {}, 1);
    }

    void typedValues()
    {
        QFETCH(int, box);
        QFETCH(QStringList, input);
        QFETCH(QString, message);
        QFETCH(int, rows);

        // A new fixture for every row keeps one row's writes from hiding or causing another row's
        // failure.
        DemoFixture fx;
        addAwkwardRows(fx);
        // The digest is taken after the added rows, so only what perform() does is compared.
        const QByteArray before = contents(fx);
        int listed = -1;
        const QString error = perform(Box(box), input, fx, listed);
        if (message.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.startsWith(message), qPrintable(error));
        if (rows >= 0)
            QCOMPARE(listed, rows);
        // This check runs for every row, error or not: a refused input and an accepted one must
        // both leave all three stores as they were.
        QVERIFY2(contents(fx) == before, "something was written");
    }

    // Damaged settings files: read as far as they go, never rewritten in
    // part; a connect either stores its values next to what stood there or,
    // for a file too long to rewrite whole, refuses and leaves it as it was.
    void settingsFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("series");  // [LOGO] Seri as read
        QTest::addColumn<QString>("firm");    // [ETASQL] Firma as read
        QTest::addColumn<QString>("message"); // of the connect; empty: it connects

        // An empty file reads as the defaults: series "B" and an empty ETA firm.
        QTest::newRow("empty") << QByteArray() << "B"
                               << "" << QString();
        // The 4096 bytes spread over the whole byte range. A byte that would be '[' becomes 0 and
        // every '=' becomes 0x01, so the data holds no section and no key, and reads as the
        // defaults.
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 7919 + 13) % 256 == '[' ? 0 : (i * 7919 + 13) % 256));
        binary.replace('=', '\x01');
        QTest::newRow("binary") << binary << "B"
                                << "" << QString();
        // Lines with no '=' define no keys, so the defaults stand even inside named sections.
        QTest::newRow("lines without =")
            << QByteArray("[LOGO]\r\nSeri\r\nFirma LOGO\r\n\r\n[ETASQL]\r\nFirma\r\nDonem 2024\r\n") << "B"
            << "" << QString();
        // A lone CR ends no line: "Seri=A" stands on the section's own line and is no key.
        QTest::newRow("NUL and lone CR") << QByteArray("[LOGO]\rSeri=A\x00Z\r\n[ETASQL]\r\nFirma=\r\nFirma=DEMO\r", 46)
                                         << "B"
                                         << "" << QString();
        // The real keys come first, so reading still finds series X and firm DEMO. The filler is
        // 100-byte lines (98 'x' plus CRLF) added until the file reaches 100*1024*1024 bytes.
        QByteArray huge("[LOGO]\r\nSeri=X\r\n[ETASQL]\r\nFirma=DEMO\r\n[Dolgu]\r\n");
        const QByteArray filler = QByteArray(98, 'x') + "\r\n";
        while (huge.size() < 100 * 1024 * 1024)
            huge += filler;
        // %1 is filled with the settings path in the test. The file is far above the 1048576-byte
        // limit the message names, so the connect refuses to rewrite it.
        QTest::newRow("100 MB") << huge << "X"
                                << "DEMO"
                                << QStringLiteral("Ayar dosyası yazılamadı: %1 (dosya 1048576 bayttan büyük)");
    }

    void settingsFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, series);
        QFETCH(QString, firm);
        QFETCH(QString, message);

        DemoFixture fx;
        // The demo's working login values are read before the file is overwritten; the connect
        // later uses them with the damaged file's settings.
        IniFile good(fx.settingsFile());
        NoSecretStore none;
        const LoginBoxes boxes = loadSettings(good, none).boxes; // the demo's working values
        {
            // The scope closes the file, so every byte is written before IniFile reads it.
            QFile f(fx.settingsFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(file), file.size());
        }
        IniFile ini(fx.settingsFile());
        AppSettings s = loadSettings(ini, none);
        QCOMPARE(s.SavedSeries, series);
        QCOMPARE(s.boxes.cxFirma, firm);
        // When the file has no "Sunucu" key, the server box must fall back to "localhost";
        // otherwise the value is compared with itself and not checked.
        QCOMPARE(s.boxes.cxSunucu, file.contains("Sunucu") ? s.boxes.cxSunucu : QStringLiteral("localhost"));

        Session session;
        QString error;
        try {
            // A refused settings file does not undo the connect; the outcome says why.
            error = ConnectCommand(session, s, ini, none).run(boxes, QDate(2024, 3, 5)).settingsError;
        } catch (const db::Error &e) {
            // A thrown db::Error counts as the connect's error as well, so either kind fails a row
            // that expects a clean connect.
            error = e.text();
        }
        QFile f(fx.settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        // A refused connect must report the message with the real path and leave the file byte for
        // byte as written.
        if (!message.isEmpty()) {
            QCOMPARE(error, message.arg(fx.settingsFile()));
            QVERIFY2(after == file, "the refused file was changed");
            return;
        }
        QCOMPARE(error, QString());
        // What stood there stays byte for byte; the values went after it or into its key lines.
        QVERIFY(after.size() > file.size());
        // Reading back gives the connect's login values, while the series keeps what was read from
        // the damaged file.
        const AppSettings back = loadSettings(ini, none);
        QCOMPARE(back.boxes.cxFirma, boxes.cxFirma);
        QCOMPARE(back.boxes.cxFirma2, boxes.cxFirma2);
        QCOMPARE(back.boxes.cxDonem3, boxes.cxDonem3);
        QCOMPARE(back.SavedSeries, series);
        // Without any '[' there is no section to write into (the empty and binary rows), so the
        // new values can only follow the original bytes.
        if (!file.contains('['))
            QVERIFY(after.startsWith(file));
    }

    // Quoted codes in the mapping tables and a quoted customer code go
    // through the transfer as values: found, written and totalled.
    void quotedCodesTransfer()
    {
        DemoFixture fx;
        // Each UPDATE puts an apostrophe into a code on both sides: the LOGO item and its mapping,
        // the ETA stock card, and the customer code with its address row.
        fx.logoExec(QStringLiteral("UPDATE LG_010_ITEMS SET CODE='MLZ''001' WHERE CODE='MLZ.001'"));
        fx.logoExec(QStringLiteral("UPDATE VRN_STKGRUP SET B_KOD='MLZ''001', E_KOD='ST''001' WHERE B_KOD='MLZ.001'"));
        fx.etaExec(QStringLiteral("UPDATE STKKART SET STKKOD='ST''001' WHERE STKKOD='ST.001'"));
        // The marker in GENEXP1 of B000101 gains an apostrophe plus '%' and '_', and the
        // accounting mapping is changed to match it. Matched as a pattern, it could reach other
        // invoices.
        fx.logoExec(QStringLiteral("UPDATE LG_010_04_INVOICE SET GENEXP1=replace(GENEXP1,'299','29''9%_') "
                                   "WHERE FICHENO='B000101'"));
        fx.etaExec(
            QStringLiteral("UPDATE VRN_MUHGRUP SET LOGO_KOD='29''9%_', MUH_KOD='600 ''Q''' WHERE LOGO_KOD='299'"));
        fx.etaExec(QStringLiteral("UPDATE CARKART SET CARKOD='120''01''001' WHERE CARKOD='120.01.001'"));
        fx.etaExec(QStringLiteral("UPDATE ADRESLER SET ADRKOD1='120''01''001' WHERE ADRKOD1='120.01.001'"));
        // The customer's debit total before the run; after the run it must equal this plus the
        // gross of the customer's two invoices.
        const double opening =
            fx.etaValue(QStringLiteral("SELECT CARBORCTOP FROM CARKART WHERE CARKOD='120''01''001'")).toDouble();
        const double gross = fx.logoValue(QStringLiteral("SELECT SUM(GROSSTOTAL) FROM LG_010_04_INVOICE "
                                                         "WHERE FICHENO IN ('B000101','B000104')"))
                                 .toDouble();

        Session session;
        fx.openSession(session);
        transfer::InvoiceList list(session);
        transfer::InvoiceList::Request r;
        r.series = QStringLiteral("B");
        r.month = QStringLiteral(" 3-MART");
        // 8 invoices are listed and 6 are written; the two counts are fixed for the demo data and
        // this date.
        QCOMPARE(list.load(r), 8);
        transfer::TransferEngine engine(session, list);
        // The fixed "today" makes the run's dates the same on every test run.
        engine.today = [] { return QDate(2024, 3, 31); };
        QCOMPARE(engine.run().written, 6);

        // The quoted item code found its mapping and its card.
        const int quotedLines =
            fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM FATHAR WHERE FATHARBARKOD='MLZ''001'")).toInt();
        QVERIFY(quotedLines > 0);
        QCOMPARE(fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM FATHAR WHERE FATHARBARKOD='MLZ''001' "
                                            "AND FATHARSTKKOD='ST''001'"))
                     .toInt(),
                 quotedLines);
        QCOMPARE(fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM STKHAR WHERE STKHARSTKKOD='ST''001'")).toInt(),
                 quotedLines);
        // The quoted marker (with pattern characters in it) picked the accounting code of its invoice only.
        const QString b101 = QStringLiteral("(SELECT FATFISREFNO FROM FATFIS WHERE FATFISEVRAKNO1='B000101')");
        // Every line of B000101 gets the quoted accounting code, and the count of 0 on other
        // invoices shows the marker's '%' and '_' widened nothing.
        QCOMPARE(fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM FATHAR WHERE FATHARREFNO=%1 AND "
                                            "FATHARMUHKOD='600 ''Q'''")
                                 .arg(b101))
                     .toInt(),
                 fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM FATHAR WHERE FATHARREFNO=%1").arg(b101)).toInt());
        QCOMPARE(fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM FATHAR WHERE FATHARMUHKOD='600 ''Q''' "
                                            "AND FATHARREFNO<>%1")
                                 .arg(b101))
                     .toInt(),
                 0);
        // The quoted customer code: its invoices and its totals.
        QCOMPARE(fx.etaValue(QStringLiteral("SELECT group_concat(FATFISEVRAKNO1) FROM "
                                            "(SELECT FATFISEVRAKNO1 FROM FATFIS WHERE FATFISCARKOD='120''01''001' "
                                            "ORDER BY 1)"))
                     .toString(),
                 QStringLiteral("B000101,B000104"));
        QCOMPARE(fx.etaValue(QStringLiteral("SELECT CARBORCTOP FROM CARKART WHERE CARKOD='120''01''001'")).toDouble(),
                 opening + gross);
        // There is one customer movement for each of the customer's two invoices.
        QCOMPARE(fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM CARHAR WHERE CARHARCARKOD='120''01''001'")).toInt(),
                 2);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(BadInputTest)
#include "test_bad_input.moc"
