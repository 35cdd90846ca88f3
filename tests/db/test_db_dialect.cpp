// The embedded engine's reading of the T-SQL texts: every statement text the
// system sends is rewritten, prepared and run on a real database file, and the
// rewriting rules are checked one by one.

#include "connect/connect_command.h"
#include "db/dataset.h"
#include "db/dialect.h"
#include "db/sqlite_functions.h"
#include "db/types.h"
#include "lookup/customer_lookup.h"
#include "lookup/invoice_lookup.h"
#include "lookup/stock_lookup.h"
#include "mapping/accounting_mapping.h"
#include "mapping/stock_mapping.h"
#include "transfer/plan.h"
#include "transfer/statements.h"
#include "transfer/writer.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace tarvel::db;
using tarvel::turkishUpper;
using tarvel::lookup::CustomerLookup;
using tarvel::lookup::InvoiceLookup;
using tarvel::lookup::MovementLookup;
using tarvel::lookup::StockLookup;
using tarvel::mapping::AccountingMapping;
using tarvel::mapping::StockMapping;
namespace sql = tarvel::transfer::sql;

namespace {

// Checks that rewriteForSqlite turns the program's T-SQL texts into SQLite that prepares and runs
// on real database files. A temporary folder holds one fixture file, built once in initTestCase
// from fixtureSchema plus the tables the writer fills. emptyDatabase hands out fresh numbered
// files for creation statements. Database opens each file with registerSqliteFunctions, binds
// parameters by name and reads results into Rows. The data-driven slots pair each text with inputs
// and expected rows, columns or messages, while rewriting and unreadable check the rewritten text
// or the thrown Error without any database.
struct Rows {
    QStringList columns;
    QList<QVariantList> rows;
    // Returns the i-th value of each row, in row order. QList::value gives an invalid QVariant
    // when i is out of range, so a column index of -1 from indexOf yields a list of invalid values
    // instead of a crash.
    QVariantList column(int i) const
    {
        QVariantList r;
        for (const QVariantList &row : rows)
            r << row.value(i);
        return r;
    }
};

// One SQLite file opened the way the backend opens it (functions registered).
class Database {
public:
    // Throws Error naming the file when sqlite3_open fails. The functions are registered before
    // any rewritten text can run on this handle.
    explicit Database(const QString &file)
    {
        if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK)
            throw Error(QStringLiteral("cannot open ") + file);
        registerSqliteFunctions(m_db);
    }
    // Copying is deleted so that exactly one object closes the handle. Every statement that
    // prepare creates is finalized by its caller before the handle closes.
    ~Database() { sqlite3_close_v2(m_db); }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Runs one or more semicolon-separated statements through sqlite3_exec without binding any
    // parameters; it is used for the schema script, BEGIN and ROLLBACK. The SQLite message is
    // copied, freed and rethrown as Error.
    void script(const QString &sql) const
    {
        char *err = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err);
            sqlite3_free(err);
            throw Error(msg);
        }
    }

    // Parameter names of a prepared SQLite text, without the colon.
    QStringList parameters(const QString &sql) const
    {
        // The statement is only prepared, never stepped, so the file is not changed. SQLite
        // numbers parameters from 1, and a name used twice in a text is one parameter, so each
        // name appears once, as in tsqlParameters.
        sqlite3_stmt *st = prepare(sql);
        QStringList names;
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
            names << QString::fromUtf8(sqlite3_bind_parameter_name(st, i)).mid(1);
        sqlite3_finalize(st);
        return names;
    }

    // Runs one SQLite text to its end. Parameters are bound by name; a name
    // missing from values gets fallback.
    Rows query(const QString &sql, const QVariantMap &values = {}, const QVariant &fallback = {}) const
    {
        sqlite3_stmt *st = prepare(sql);
        // Each parameter index is looked up by its name. Int and LongLong bind as 64-bit integers,
        // Double as real, and QString as UTF-8 text that SQLite copies (SQLITE_TRANSIENT, because
        // t is destroyed at the end of the case). Any other type, an invalid QVariant included,
        // binds NULL. For example, statements() passes fallback 1, so every parameter there is the
        // integer 1.
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(st, i)).mid(1);
            const QVariant v = values.value(name, fallback);
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
                sqlite3_bind_int64(st, i, v.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(st, i, v.toDouble());
                break;
            case QMetaType::QString: {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                sqlite3_bind_null(st, i);
            }
        }
        Rows r;
        // Column names come from the prepared statement, so a query that returns no rows still has
        // its columns listed.
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            r.columns << QString::fromUtf8(sqlite3_column_name(st, i));
        int rc;
        // Steps until SQLite stops returning rows. Each value is converted by its storage class:
        // integers become qlonglong, NULL becomes an invalid QVariant, and text or anything else
        // is read through sqlite3_column_text as UTF-8.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < r.columns.size(); ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    row << QVariant(qlonglong(sqlite3_column_int64(st, i)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(st, i));
                    break;
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                default:
                    row << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))));
                }
            }
            r.rows << row;
        }
        // The message is read while the statement still exists, so it describes the failed step.
        // Any end other than SQLITE_DONE, such as a NOT NULL violation, becomes an Error after the
        // statement is finalized.
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw Error(msg);
        return r;
    }

    // A T-SQL text through the rewriter.
    Rows run(const QString &tsql, const QVariantMap &values = {}) const
    {
        // Only the rewritten sql is used and the selectInto and databases results are dropped. A
        // table-copy text, whose sql is empty, therefore fails in prepare.
        return query(rewriteForSqlite(tsql).sql, values);
    }

private:
    // sqlite3_prepare_v2 leaves st null for a text with no statement, such as an empty or blank
    // string, so that case throws as well. Only the first statement of the text is prepared,
    // because the tail is not requested. The error message ends with the full text.
    sqlite3_stmt *prepare(const QString &sql) const
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK || !st)
            throw Error(QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(" in: ") + sql);
        return st;
    }

    // Owned handle, opened in the constructor and closed in the destructor.
    sqlite3 *m_db = nullptr;
};

// :name parameters of a T-SQL text, outside its quoted literals, once each.
QStringList tsqlParameters(const QString &tsql)
{
    // Quoted literals are collapsed to '' first, so a colon inside text is not taken for a
    // parameter; for example, c='1:x' yields no parameter x. Names keep the order of their first
    // appearance, and repeats are dropped.
    QString bare = tsql;
    bare.replace(QRegularExpression(QStringLiteral("'[^']*'")), QStringLiteral("''"));
    QStringList names;
    auto it = QRegularExpression(QStringLiteral(":(\\w+)")).globalMatch(bare);
    while (it.hasNext()) {
        const QString n = it.next().captured(1);
        if (!names.contains(n))
            names << n;
    }
    return names;
}

// Chooses the file a statements row runs on: the shared fixture, or a new empty file for texts
// that create tables the fixture already holds.
enum Where { Fixture, EmptyDatabase };

// Tables the statements use, declared with SQL Server type names as the
// database files of the system are.
const char *const fixtureSchema = R"(
CREATE TABLE LG_010_04_INVOICE (LOGICALREF int, TRCODE smallint, FICHENO varchar(17), DATE_ datetime,
  CLIENTREF int, TOTALDISCOUNTED float, TOTALVAT float, GROSSTOTAL float, NETTOTAL float,
  GENEXP1 varchar(51), SENDCNT smallint, EINVOICETYP int);
CREATE TABLE LG_010_CLCARD (LOGICALREF int, CODE varchar(17), DEFINITION_ varchar(201), ADDR1 varchar(201),
  ADDR2 varchar(201), CITY varchar(21), COUNTRY varchar(21), TELNRS1 varchar(51), FAXNR varchar(51),
  TAXNR varchar(16), TAXOFFICE varchar(31), TCKNO varchar(16));
CREATE TABLE LG_010_04_STLINE (LOGICALREF int, LINETYPE smallint, STOCKREF int, INVOICEREF int,
  INVOICELNNO smallint, AMOUNT float, PRICE float, TOTAL float, VAT float, DISCPER float, BILLED smallint);
CREATE TABLE LG_010_ITEMS (LOGICALREF int, CODE varchar(25), NAME varchar(51), ACTIVE smallint);
CREATE TABLE LG_010_SRVCARD (LOGICALREF int, CODE varchar(25), DEFINITION_ varchar(51), ACTIVE smallint);
CREATE TABLE VRN_STKGRUP (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, E_KOD nvarchar(50),
  B_KOD nvarchar(50) NOT NULL, ACIKLAMA nvarchar(250), TIP varchar(10), Carp float DEFAULT ((0)));
CREATE TABLE VRN_MUHGRUP (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, LOGO_KOD nvarchar(50),
  MUH_KOD nvarchar(50) NOT NULL);
CREATE TABLE STKFIYTIP (STKFTFIYNO int, STKFTFIYADI nvarchar(40));
CREATE TABLE STKFIYAT (STKFIYSTKKOD nvarchar(40), STKFIYNO int, STKFIYDEPKOD nvarchar(40),
  STKFIYTUTAR decimal(28,9), STKFIYDOVKOD nvarchar(10), STKFIYDOVTUR nvarchar(10), STKFIYISKYUZ1 float,
  STKFIYISKYUZ2 float, STKFIYISKYUZ3 float);
CREATE TABLE STKKART (STKKOD nvarchar(40), STKCINSI nvarchar(80), STKBIRIM nvarchar(10), STKKARTTIP1 int,
  STKBAKIYE decimal(28,9), STKACIK5 nvarchar(80), STKOZKOD1 nvarchar(40), STKOZKOD2 nvarchar(40),
  STKOZKOD3 nvarchar(40), STKOZKOD4 nvarchar(40), STKOZKOD5 nvarchar(40));
CREATE TABLE STKBARKOD (STKBARID int, STKBARSTKKOD nvarchar(40), STKBARITEMNO int, STKBARKOD nvarchar(40));
CREATE TABLE HIZMET (HIZKOD nvarchar(40), HIZADI nvarchar(80), HIZBIRIM nvarchar(10));
CREATE TABLE CARKART (CARKOD nvarchar(40), CARUNVAN nvarchar(80), CARVERDAIRE nvarchar(40),
  CARVERHESNO nvarchar(40), CARBORCTOP decimal(28,9), CARALACAKTOP decimal(28,9), CARBAKIYE decimal(28,9));
CREATE TABLE ADRESLER (ADRKOD1 nvarchar(40), ADRITEMNO int, ADRTEL1 nvarchar(40), ADRTEL2 nvarchar(40),
  ADRADRES1 nvarchar(80), ADRADRES2 nvarchar(80), ADRADRES3 nvarchar(80), ADRPOSTAKOD nvarchar(40),
  ADRULKE nvarchar(40), ADRIL nvarchar(40), ADRILCE nvarchar(40));
CREATE TABLE KIMLIKLER (KIMKOD nvarchar(40), KIMMERNISNO nvarchar(40));
CREATE TABLE HARREFNO (HARREFMODUL varchar(1), HARREFDEGER int);

INSERT INTO LG_010_CLCARD (LOGICALREF, CODE, DEFINITION_, TAXNR, TCKNO) VALUES
  (1, 'C1', 'Şirin Ltd', '1234567890', ''), (2, 'C2', 'Irmak', '', '11111111111');
INSERT INTO LG_010_04_INVOICE (LOGICALREF, TRCODE, FICHENO, DATE_, CLIENTREF, SENDCNT, GENEXP1) VALUES
  (1, 8, 'B0003', '2024-03-05 10:00:00', 1, 0, 'SATIS 299'),
  (2, 9, 'B0001', '2024-03-20 00:00:00.500', 1, 0, NULL),
  (3, 8, 'B0002', '2024-03-31 23:59:59', 2, 0, ''),
  (4, 7, 'B0004', '2024-03-10 00:00:00', 1, 0, ''),
  (5, 8, 'A0001', '2024-03-10 00:00:00', 1, 0, ''),
  (6, 8, 'B0005', '2024-12-01 00:00:00', 1, 0, ''),
  (7, 8, 'B0006', '2024-01-15 00:00:00', 1, 1, ''),
  (8, 8, 'b0007', '2024-03-01 00:00:00', 2, 0, '');
INSERT INTO LG_010_ITEMS VALUES (1, 'M001', 'Vida', 0), (2, 'M002', 'Somun', 0), (3, 'M003', 'Eski', 1);
INSERT INTO LG_010_SRVCARD VALUES (1, 'H001', 'Nakliye', 0), (2, 'H002', 'Montaj', 1);
INSERT INTO LG_010_04_STLINE (LOGICALREF, LINETYPE, STOCKREF, INVOICEREF, INVOICELNNO) VALUES
  (11, 0, 1, 1, 2), (12, 4, 1, 1, 1), (13, 2, 0, 1, 3), (14, 0, 9, 1, 4), (15, 0, 2, 2, 1);
INSERT INTO VRN_STKGRUP (E_KOD, B_KOD, ACIKLAMA, TIP, Carp) VALUES
  ('E1', 'X1', 'first', 'S', 0), ('E2', 'X1', 'second', 'S', 3), ('ST01', 'M001', 'Vida', 'S', 0);
INSERT INTO VRN_MUHGRUP (LOGO_KOD, MUH_KOD) VALUES ('299', '600 01 699');
INSERT INTO STKFIYTIP VALUES (1, 'Perakende'), (2, 'Toptan');
INSERT INTO STKFIYAT VALUES ('ST01', 1, 'D-01', 12.5, 'TL', 'A', 0, 0, 0), ('ST01', 2, 'D-01', 10, 'TL', 'A', 0, 0, 0);
INSERT INTO STKKART (STKKOD, STKCINSI, STKBIRIM, STKOZKOD1) VALUES
  ('ST01', 'VİDA M8', 'ADET', 'G1'), ('ST02', 'SOMUN', 'ADET', 'G2');
INSERT INTO STKBARKOD VALUES (1, 'ST01', 1, '8690000000001'), (2, 'ST02', 1, '8690000000002');
INSERT INTO HIZMET VALUES ('HZ01', 'NAKLİYE', 'SAAT');
INSERT INTO CARKART VALUES ('AB01', 'ŞİRİN LTD', 'MERKEZ', '1234567890', 500, 0, 300),
  ('AB02', 'ABC', 'MERKEZ', '1234567890', 0, 0, 0), ('XY01', 'ırmak a.ş.', 'MERKEZ', '', 0, 0, 0);
INSERT INTO ADRESLER (ADRKOD1, ADRITEMNO, ADRTEL1, ADRADRES1) VALUES ('AB01', 1, '555', 'Adres 1'),
  ('AB01', 2, '556', 'Adres 2');
INSERT INTO KIMLIKLER VALUES ('XY01', '11111111111');
INSERT INTO HARREFNO VALUES ('1', 0), ('2', 0), ('3', 0);
)";

// These tables are declared in initTestCase from the writer's own column lists through
// declaredTable rather than written into fixtureSchema, so the fixture always has the columns the
// writer's inserts name.
const sql::Table writtenTables[] = {sql::Table::FatFis, sql::Table::StkFis, sql::Table::FatHar,
                                    sql::Table::StkHar, sql::Table::CarFis, sql::Table::CarHar};

// The LOGO firm and period of the fixture's table names.
const tarvel::LogoNames logo{QStringLiteral("010"), QStringLiteral("04")};

// Every column is declared nvarchar(80) except those whose name contains REFNO, which get int and
// so compare as numbers. For example, T with columns A_REFNO and B gives "CREATE TABLE T (A_REFNO
// int, B nvarchar(80));". The ending newline lets the pieces be appended to one script.
QString declaredTable(const QString &name, const QStringList &columns)
{
    QStringList defs;
    for (const QString &c : columns)
        defs << c + (c.contains(QLatin1String("REFNO")) ? QLatin1String(" int") : QLatin1String(" nvarchar(80)"));
    return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) +
           QStringLiteral(");\n");
}

} // namespace

// Each pair X_data/X is a Qt data-driven test. m_dir lives as long as the object, so the fixture
// and every empty file stay on disk for the whole run.
class TestDialect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void statements_data();
    void statements();
    void invoiceList_data();
    void invoiceList();
    void firstRowOnly_data();
    void firstRowOnly();
    void searches_data();
    void searches();
    void invoiceLines();
    void logoCardLists();
    void priceColumnNames();
    void creationTexts();
    void tableCopies_data();
    void tableCopies();
    void otherDatabase();
    void rewriting_data();
    void rewriting();
    void unreadable_data();
    void unreadable();

private:
    QString emptyDatabase();

    QTemporaryDir m_dir;
    QString m_fixture;
    // Counter that gives each emptyDatabase call its own file name, so a creation text never meets
    // a table made by an earlier row.
    int m_empties = 0;
};

void TestDialect::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fixture = m_dir.filePath(QStringLiteral("fixture.sqlite"));
    // The handle is local to this function, so the fixture is closed before the tests open their
    // own connections to it.
    Database db(m_fixture);
    QString schema = QString::fromUtf8(fixtureSchema);
    for (sql::Table t : writtenTables)
        schema += declaredTable(QLatin1String(sql::columnTable(t).name), sql::columnTable(t).columnNames());
    // FATHAR gets two lines of invoice 42 and one of invoice 43 for the line search. CARHAR gets
    // three AB01 movements whose reference numbers are out of date order (03-10 is 3, 03-02 is 2,
    // 02-28 is 1), so newest first reads 3, 2, 1; the AB02 row must be filtered out.
    schema += QStringLiteral("INSERT INTO FATHAR (FATHARREFNO, FATHARSIRANO) VALUES (42, '1'), (42, '2'), (43, '1');\n"
                             "INSERT INTO CARHAR (CARHARCARKOD, CARHARTAR, CARHARREFNO) VALUES "
                             "('AB01', '2024-03-02 00:00:00', 2), ('AB01', '2024-03-10 00:00:00', 3), "
                             "('AB01', '2024-02-28 00:00:00', 1), ('AB02', '2024-03-11 00:00:00', 4);\n");
    // The whole schema runs as one sqlite3_exec script and stops at the first statement that
    // fails.
    db.script(schema);
}

QString TestDialect::emptyDatabase()
{
    // Pre-increment numbers the files from 1 (empty1.sqlite, empty2.sqlite, ...). The file only
    // comes into being when Database opens it.
    return m_dir.filePath(QStringLiteral("empty%1.sqlite").arg(++m_empties));
}

namespace {

// The statements the writer sends for one invoice of two stock lines and a
// service line: row by row (each planned step) and batched (multi-row line
// inserts, the counters in one update). Each is named by its place and its
// first words.
QList<std::pair<QString, QString>> writerStatements()
{
    using namespace tarvel::transfer;
    InvoiceHeader inv;
    inv.ref = 1;
    inv.ficheNo = QStringLiteral("B0003");
    inv.date = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    inv.taxNr = QStringLiteral("1234567890");
    const QList<InvoiceLine> lines{{QStringLiteral("M001"), 2, 10, 20, 18, 0},
                                   {QStringLiteral("H001"), 1, 5, 5, 18, 0},
                                   {QStringLiteral("M002"), 3, 4, 12, 18, 10}};
    Answers answers;
    answers.customer.found = true;
    answers.customer.kod = QStringLiteral("AB01");
    answers.refNos = RefNos{1, 1, 1};
    answers.lines = {{StockGroup{QStringLiteral("S"), QStringLiteral("ST01"), 0},
                      Card{QStringLiteral("ST01"), QStringLiteral("VİDA M8"), QStringLiteral("ADET")}},
                     {StockGroup{QStringLiteral("H"), QStringLiteral("HZ01"), 0},
                      Card{QStringLiteral("HZ01"), QStringLiteral("NAKLİYE"), QStringLiteral("SAAT")}},
                     {StockGroup{QStringLiteral("S"), QStringLiteral("ST02"), 0},
                      Card{QStringLiteral("ST02"), QStringLiteral("SOMUN"), QStringLiteral("ADET")}}};
    answers.runDate = QDateTime(QDate(2024, 3, 6), QTime(9, 0));
    // planInvoice turns the header, lines and answers into steps. Each step is either a row
    // insert, whose text comes from its table, or an update that carries its own sql.
    const Plan plan = planInvoice(inv, lines, answers);

    QList<std::pair<QString, QString>> out;
    QStringList seen;
    // Texts already seen are skipped, so a statement shared by several steps, or by both forms,
    // becomes one data row. The name joins the form, the 1-based place and the first three words
    // of the text, split on blanks and opening brackets; for example, "INSERT INTO T (a" becomes
    // "row by row 1: INSERT INTO T".
    const auto add = [&](const char *how, qsizetype i, const QString &text) {
        if (!seen.contains(text)) {
            seen << text;
            out.append(
                {QStringLiteral("%1 %2: %3")
                     .arg(QLatin1String(how))
                     .arg(i + 1)
                     .arg(text.section(QRegularExpression(QStringLiteral("[\\s(]+")), 0, 2, QString::SectionSkipEmpty)
                              .simplified()),
                 text});
        }
    };
    // The number is the index in plan.steps, so gaps show where duplicates were dropped.
    for (qsizetype i = 0; i < plan.steps.size(); ++i) {
        const Plan::Step &step = plan.steps.at(i);
        add("row by row", i, step.isRow ? sql::insertText(step.row.table) : step.update.sql);
    }
    // The batched form of the same plan is added after the row-by-row texts, so only texts that
    // differ from those appear as new rows.
    const QList<Statement> batch = Writer::batch(plan);
    for (qsizetype i = 0; i < batch.size(); ++i)
        add("batched", i, batch.at(i).sql);
    return out;
}

} // namespace

// Every statement text the program sends, taken from the functions that
// build it; IN lists and multi-row inserts with one and with several items.
void TestDialect::statements_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<int>("where");

    // Rows default to the fixture. Where is stored as int, so the data column needs no metatype
    // for the enum.
    const auto row = [](const QString &name, const QString &tsql, Where where = Fixture) {
        QTest::newRow(qPrintable(name)) << tsql << int(where);
    };

    // connecting
    row(QStringLiteral("price types"), tarvel::priceTypeSql);

    // the invoice list of the main window and the mapping lists its load refills
    row(QStringLiteral("invoice list"), sql::invoiceList(logo, 100));
    row(QStringLiteral("invoice lines"), sql::invoiceLines(logo));
    row(QStringLiteral("target stock and service cards"), sql::etaStockList());
    row(QStringLiteral("stock mapping rows"), sql::stockGroupRows());
    row(QStringLiteral("LOGO item and service cards"), sql::logoStockList(logo));
    row(QStringLiteral("transfer mark"), sql::markSent(logo));

    // the reads of a run
    row(QStringLiteral("accounting groups at the start"), sql::accountingGroupsAtStart());
    row(QStringLiteral("highest reference numbers"), sql::maxRefNos());
    // Each IN-list builder is called with 1 and with 3 items. accountingGroupMatches takes two
    // counts, equal here, and the next row uses them unequal.
    for (int n : {1, 3}) {
        const QString of = QStringLiteral(", %1 in the list").arg(n);
        row(QStringLiteral("lines of invoices") + of, sql::linesOfInvoices(logo, n));
        row(QStringLiteral("headers with numbers") + of, sql::headersWithNumbers(n));
        row(QStringLiteral("customers by tax number") + of, sql::customersByTaxNo(n));
        row(QStringLiteral("customers by identity number") + of, sql::customersByIdentity(n));
        row(QStringLiteral("identity numbers of cards") + of, sql::identityNos(logo, n));
        row(QStringLiteral("stock mapping of codes") + of, sql::stockGroups(n));
        row(QStringLiteral("stock cards") + of, sql::stockCards(n));
        row(QStringLiteral("service cards") + of, sql::serviceCards(n));
        row(QStringLiteral("accounting groups matched") + of, sql::accountingGroupMatches(logo, n, n));
    }
    row(QStringLiteral("accounting groups matched, 2 groups 3 invoices"), sql::accountingGroupMatches(logo, 2, 3));

    // the writes of a run
    for (const auto &[name, text] : writerStatements())
        row(name, text);

    // mapping editors
    row(QStringLiteral("create stock mapping"), StockMapping::createStatement(), EmptyDatabase);
    row(QStringLiteral("fill stock mapping"), StockMapping::insertStatement());
    row(QStringLiteral("stock mapping window: target cards"), StockMapping::etaListQuery());
    row(QStringLiteral("stock mapping window: rows"), StockMapping::mappingRowsQuery());
    {
        // logoListQuery needs an instance, built here from a Session that carries the fixture's
        // logo names.
        tarvel::Session session;
        session.logo = logo;
        row(QStringLiteral("stock mapping window: LOGO cards"), StockMapping(session).logoListQuery());
    }
    row(QStringLiteral("create accounting groups"), AccountingMapping::createStatement(), EmptyDatabase);
    row(QStringLiteral("starting accounting group"), AccountingMapping::startRowStatement());
    row(QStringLiteral("accounting groups window: rows"), AccountingMapping::rowsQuery());

    // browsers
    row(QStringLiteral("customers by code"), CustomerLookup::codeSearchQuery());
    row(QStringLiteral("customers by title"), CustomerLookup::titleSearchQuery());
    row(QStringLiteral("account movements"), MovementLookup::movementQuery());
    // Every join choice is tried with the first field pair and with the last field pair, not with
    // every combination. The invoice search varies only by join.
    for (const QString &join : StockLookup::joinItems()) {
        row(QStringLiteral("stock search, first fields, ") + join,
            StockLookup::searchQuery(StockLookup::field1Items().constFirst(), join,
                                     StockLookup::field2Items().constFirst()));
        row(QStringLiteral("stock search, last fields, ") + join,
            StockLookup::searchQuery(StockLookup::field1Items().constLast(), join,
                                     StockLookup::field2Items().constLast()));
        row(QStringLiteral("invoice search, ") + join, InvoiceLookup::searchQuery(join));
    }
    // Only the first and the last price numbers are tried.
    for (const QString &n : {StockLookup::priceNumberItems().constFirst(), StockLookup::priceNumberItems().constLast()})
        row(QStringLiteral("prices, number ") + n, StockLookup::priceQuery(n));
    row(QStringLiteral("barcodes"), StockLookup::barcodeListQuery());
    // Both forms of the barcode renumbering are checked: by identity (true) and by stock code
    // (false).
    row(QStringLiteral("barcode renumbering by identity"), StockLookup::barcodeUpdate(true));
    row(QStringLiteral("barcode renumbering by stock code"), StockLookup::barcodeUpdate(false));
    row(QStringLiteral("newest invoices"), InvoiceLookup::defaultListQuery());
    row(QStringLiteral("lines of an invoice"), InvoiceLookup::linesQuery());

    // grid edits written back by the datasets: the stock list's STKACIK5, the
    // two mapping grids (identity keys), the transfer mark through the list
    const QString stkGrup = QStringLiteral("VRN_STKGRUP"), muhGrup = QStringLiteral("VRN_MUHGRUP");
    const QString id = QStringLiteral("Id");
    row(QStringLiteral("stock list: edit"),
        Dataset::updateText(QStringLiteral("STKKART"), {QStringLiteral("STKACIK5")}, QStringLiteral("STKKOD")));
    const QStringList stkGrupFields{QStringLiteral("E_KOD"), QStringLiteral("B_KOD"), QStringLiteral("ACIKLAMA"),
                                    QStringLiteral("TIP"), QStringLiteral("Carp")};
    const QStringList muhGrupFields{QStringLiteral("LOGO_KOD"), QStringLiteral("MUH_KOD")};
    row(QStringLiteral("stock mapping grid: edit"), Dataset::updateText(stkGrup, stkGrupFields, id));
    row(QStringLiteral("stock mapping grid: new row"), Dataset::insertText(stkGrup, stkGrupFields));
    row(QStringLiteral("stock mapping grid: delete"), Dataset::deleteText(stkGrup, id));
    row(QStringLiteral("accounting groups grid: edit"), Dataset::updateText(muhGrup, muhGrupFields, id));
    row(QStringLiteral("accounting groups grid: new row"), Dataset::insertText(muhGrup, muhGrupFields));
    row(QStringLiteral("accounting groups grid: delete"), Dataset::deleteText(muhGrup, id));
    row(QStringLiteral("grid: identity of the new row"), Dataset::identityQuery());
    row(QStringLiteral("invoice list: transfer mark"),
        Dataset::updateText(logo.periodTable(QStringLiteral("INVOICE")), {QStringLiteral("SENDCNT")},
                            QStringLiteral("LOGICALREF")));
}

// Every text prepares and runs on the embedded engine with its parameters
// bound by their own names.
void TestDialect::statements()
{
    QFETCH(QString, tsql);
    QFETCH(int, where);

    // Every listed text must be a plain statement, neither a table copy nor one that names another
    // database, since either would need more than one prepared statement on one file.
    const SqliteStatement st = rewriteForSqlite(tsql);
    QVERIFY(!st.selectInto);
    QVERIFY(st.databases.isEmpty());

    Database db(where == Fixture ? m_fixture : emptyDatabase());
    // The parameters SQLite sees after rewriting must be exactly the :names of the T-SQL text, so
    // nothing is dropped, invented or renamed. Sorting makes their order irrelevant.
    QStringList expected = tsqlParameters(tsql);
    QStringList actual;
    // A text that does not prepare fails the row with SQLite's message followed by the text.
    try {
        actual = db.parameters(st.sql);
    } catch (const Error &e) {
        QFAIL(qPrintable(e.text()));
    }
    expected.sort();
    actual.sort();
    QCOMPARE(actual, expected);

    // The text runs with every parameter bound to 1 inside a transaction that is always rolled
    // back, so inserts, updates and deletes leave the shared fixture as it was for later rows. On
    // error the rollback comes before QFAIL, because QFAIL returns from the slot.
    db.script(QStringLiteral("BEGIN"));
    try {
        db.query(st.sql, {}, 1);
    } catch (const Error &e) {
        db.script(QStringLiteral("ROLLBACK"));
        QFAIL(qPrintable(e.text() + QStringLiteral("\n") + st.sql));
    }
    db.script(QStringLiteral("ROLLBACK"));
}

void TestDialect::invoiceList_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QStringList>("invoices");
    QTest::addColumn<QString>("error");

    // Expected March numbers in FICHENO order. The list leaves out B0004 (TRCODE 7) and A0001
    // (outside B%), and keeps lower-case b0007, so the series must match without regard to case.
    const QStringList march = {QStringLiteral("B0001"), QStringLiteral("B0002"), QStringLiteral("B0003"),
                               QStringLiteral("b0007")};
    QTest::newRow("march, series matched without case") << "100" << 0 << "3" << march << QString();
    QTest::newRow("month with a leading zero") << "100" << 0 << "03" << march << QString();
    // A count of 2 keeps the first two of the same order: B0001 and B0002.
    QTest::newRow("first two by number") << "2" << 0 << "3" << march.mid(0, 2) << QString();
    QTest::newRow("december") << "100" << 0 << "12" << QStringList{QStringLiteral("B0005")} << QString();
    // January holds only B0006, which has SENDCNT 1, so it shows only when pTrans is 1.
    QTest::newRow("january, sent ones") << "100" << 1 << "1" << QStringList{QStringLiteral("B0006")} << QString();
    QTest::newRow("no match") << "100" << 0 << "7" << QStringList() << QString();
    // A month that is not a number must fail with the conversion message rather than match
    // nothing.
    QTest::newRow("month box not a number")
        << "100" << 0 << "Ay" << QStringList()
        << QStringLiteral("Conversion failed when converting the nvarchar value 'Ay' to data type int.");
}

// The month arrives as text and is compared with MONTH() the way SQL Server
// converts it; TOP (n) keeps the first n by invoice number.
void TestDialect::invoiceList()
{
    QFETCH(QString, count);
    QFETCH(int, sent);
    QFETCH(QString, month);
    QFETCH(QStringList, invoices);
    QFETCH(QString, error);

    Database db(m_fixture);
    const QVariantMap values{{QStringLiteral("pTrans"), sent},
                             {QStringLiteral("pSeri"), QStringLiteral("B%")},
                             {QStringLiteral("pAY"), month}};
    try {
        const Rows r = db.run(sql::invoiceList(logo, count.toInt()), values);
        // If this row expects an error, reaching this line fails it. QVERIFY2 returns from the
        // slot, so the catch below is not reached.
        QVERIFY2(error.isEmpty(), "the list should have failed");
        // FICHENO is located by name among the 22 columns, so its position in the list can change
        // without breaking the test.
        QCOMPARE(r.columns.size(), 22);
        QStringList numbers;
        for (const QVariant &v : r.column(r.columns.indexOf(QLatin1String("FICHENO"))))
            numbers << v.toString();
        QCOMPARE(numbers, invoices);
    } catch (const Error &e) {
        // For rows that expect no error, error is empty and this compare fails while showing the
        // engine's message.
        QCOMPARE(e.text(), error);
    }
}

void TestDialect::firstRowOnly_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("expected");

    // Two VRN_STKGRUP rows have B_KOD X1. The expected E1 is the row inserted first, and both
    // spellings of TOP must limit the result to that one row.
    QTest::newRow("mapping, TOP (1)") << "SELECT TOP (1) * FROM VRN_STKGRUP WHERE B_KOD=:pKod "
                                      << "pKod"
                                      << "X1"
                                      << "E_KOD" << QVariant(QStringLiteral("E1"));
    QTest::newRow("mapping, TOP(1)") << "SELECT TOP(1) * FROM VRN_STKGRUP WHERE B_KOD=:pKod "
                                     << "pKod"
                                     << "X1"
                                     << "E_KOD" << QVariant(QStringLiteral("E1"));
    // An invalid expected value means the lookup must return no row.
    QTest::newRow("mapping, none") << "SELECT TOP (1) * FROM VRN_STKGRUP WHERE B_KOD=:pKod "
                                   << "pKod"
                                   << "NONE"
                                   << "E_KOD" << QVariant();
    // The aliases give the service card the stock card's column names, so STKBIRIM reads HIZBIRIM.
    QTest::newRow("service card renamed")
        << "SELECT TOP (1) HIZKOD AS STKKOD,HIZADI AS STKCINSI,HIZBIRIM AS STKBIRIM FROM HIZMET WHERE HIZKOD=:pKod "
        << "pKod"
        << "HZ01"
        << "STKBIRIM" << QVariant(QStringLiteral("SAAT"));
    // AB01 and AB02 share CARVERHESNO 1234567890. TOP 1 must return one row, and ADRTEL1 555 is
    // AB01's first address, so that row is AB01. The NOLOCK hints must also be accepted.
    QTest::newRow("customer of two with one tax number")
        << QStringLiteral(
               "Select TOP 1 *,ADRESLER.ADRTEL1,ADRESLER.ADRADRES1,ADRESLER.ADRADRES2 From CARKART "
               "With (NOLOCK) Left Join ADRESLER With (NOLOCK) On (CARKART.CARKOD=ADRESLER.ADRKOD1 "
               "AND ADRITEMNO=1) LEFT JOIN KIMLIKLER ON CARKART.CARKOD=KIMLIKLER.KIMKOD WHERE CARVERHESNO=:pVDNO ")
        << "pVDNO"
        << "1234567890"
        << "ADRTEL1" << QVariant(QStringLiteral("555"));
    // The identity number reaches CARKART only through KIMLIKLER, which links it to XY01.
    QTest::newRow("customer by identity number")
        << QStringLiteral("Select TOP 1 *,ADRESLER.ADRTEL1,ADRESLER.ADRADRES1,ADRESLER.ADRADRES2 From CARKART "
                          "With (NOLOCK) Left Join ADRESLER With (NOLOCK) On (CARKART.CARKOD=ADRESLER.ADRKOD1 "
                          "AND ADRITEMNO=1) LEFT JOIN KIMLIKLER ON CARKART.CARKOD=KIMLIKLER.KIMKOD WHERE "
                          "KIMLIKLER.KIMMERNISNO=:pkmNO "
                          " ")
        << "pkmNO"
        << "11111111111"
        << "CARKOD" << QVariant(QStringLiteral("XY01"));
}

// TOP 1 / TOP (1) / TOP(1) lookups return at most the first row.
void TestDialect::firstRowOnly()
{
    QFETCH(QString, tsql);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, column);
    QFETCH(QVariant, expected);

    Database db(m_fixture);
    const Rows r = db.run(tsql, {{name, value}});
    // The expected row count is one when expected is valid and zero otherwise.
    QCOMPARE(r.rows.size(), expected.isValid() ? 1 : 0);
    if (expected.isValid())
        QCOMPARE(r.rows[0].value(r.columns.indexOf(column)), expected);
}

void TestDialect::searches_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariantList>("expected");

    // The patterns as the browsers bind them: code as typed, title upper-cased.
    const auto code = [](const char *typed) {
        return QVariantMap{{QStringLiteral("pKod"), QString::fromUtf8(typed) + QLatin1Char('%')}};
    };
    const auto title = [](const char *typed) {
        return QVariantMap{{QStringLiteral("pUnvan"), turkishUpper(QString::fromUtf8(typed)) + QLatin1Char('%')}};
    };
    // "ab" matches AB01 and AB02 only if LIKE ignores case.
    QTest::newRow("code as typed, any case") << CustomerLookup::codeSearchQuery() << code("ab") << "CARKOD"
                                             << QVariantList{QStringLiteral("AB01"), QStringLiteral("AB02")};
    // turkishUpper turns the typed text into a capital with dotted İ, which must match ŞİRİN LTD,
    // that is AB01.
    QTest::newRow("title with dotted i") << CustomerLookup::titleSearchQuery() << title("şir") << "CARKOD"
                                         << QVariantList{QStringLiteral("AB01")};
    QTest::newRow("title with dotless i")
        << CustomerLookup::titleSearchQuery() << title("ırm") << "CARKOD" << QVariantList{QStringLiteral("XY01")};
    // A dotted i upper-cases to İ, which must not match ırmak, whose capital is the dotless I.
    QTest::newRow("title, dotted capital is not dotless")
        << CustomerLookup::titleSearchQuery() << title("irm") << "CARKOD" << QVariantList{};
    // AB01's three movements are expected newest first; AB02's movement is excluded by pKod.
    QTest::newRow("movements, newest first")
        << MovementLookup::movementQuery() << QVariantMap{{QStringLiteral("pKod"), QStringLiteral("AB01")}}
        << "CARHARREFNO" << QVariantList{3, 2, 1};
    // pRef is bound as the text 42 and must match the two int rows of invoice 42 but not invoice
    // 43.
    QTest::newRow("invoice lines by text number")
        << InvoiceLookup::linesQuery() << QVariantMap{{QStringLiteral("pRef"), QStringLiteral("42")}} << "FATHARREFNO"
        << QVariantList{42, 42};
}

// The browsers' searches: LIKE folds case by Turkish rules, TOP limits,
// an int column compared with a number written as text.
void TestDialect::searches()
{
    QFETCH(QString, tsql);
    QFETCH(QVariantMap, values);
    QFETCH(QString, column);
    QFETCH(QVariantList, expected);

    Database db(m_fixture);
    const Rows r = db.run(tsql, values);
    // Checking for the column first makes a missing column fail here instead of comparing a list
    // of invalid values.
    QVERIFY(r.columns.contains(column));
    QCOMPARE(r.column(int(r.columns.indexOf(column))), expected);
}

// The derived CODE and NAME of the line list, in line-number order.
void TestDialect::invoiceLines()
{
    Database db(m_fixture);
    const Rows r = db.run(sql::invoiceLines(logo), {{QStringLiteral("pID"), 1}});
    const int code = int(r.columns.lastIndexOf(QLatin1String("CODE")));
    const int name = int(r.columns.lastIndexOf(QLatin1String("NAME")));
    QCOMPARE(r.column(code), (QVariantList{QStringLiteral("H001"), QStringLiteral("M001"), QVariant(), QVariant()}));
    QCOMPARE(r.column(name), (QVariantList{QStringLiteral("Nakliye"), QStringLiteral("Vida"), QVariant(), QVariant()}));
}

// "ACTIVE=0UNION": the number glued to the keyword still ends the first part.
void TestDialect::logoCardLists()
{
    Database db(m_fixture);
    // M003 and H002 have ACTIVE 1 and must be missing, so the filter before the glued UNION still
    // applies to its part.
    const Rows r = db.run(sql::logoStockList(logo));
    QCOMPARE(r.columns, (QStringList{QStringLiteral("CODE"), QStringLiteral("NAME")}));
    auto codes = [](const Rows &rows) {
        QStringList r;
        for (const QVariant &v : rows.column(0))
            r << v.toString();
        // Sorting makes the comparison ignore the order in which the union returns rows.
        r.sort();
        return r;
    };
    QCOMPARE(codes(r), (QStringList{QStringLiteral("H001"), QStringLiteral("M001"), QStringLiteral("M002")}));

    // Both target-card lists must return the STKKART codes together with the HIZMET code.
    for (const QString &tsql : {sql::etaStockList(), StockMapping::etaListQuery()})
        QCOMPARE(codes(db.run(tsql)),
                 (QStringList{QStringLiteral("HZ01"), QStringLiteral("ST01"), QStringLiteral("ST02")}));
}

// Text literals used as aliases name the result columns.
void TestDialect::priceColumnNames()
{
    Database db(m_fixture);
    // Price number 2 of ST01 is the single row whose type name STKFIYTIP gives as Toptan.
    const Rows r =
        db.run(StockLookup::priceQuery(QStringLiteral("2")), {{QStringLiteral("STKKOD"), QStringLiteral("ST01")}});
    // The first six columns are named by text aliases, with Turkish letters kept.
    QCOMPARE(r.columns.mid(0, 6),
             (QStringList{QStringLiteral("Fiyat No"), QStringLiteral("Fiyat Adı"), QStringLiteral("Depo Kodu"),
                          QStringLiteral("Fiyat"), QStringLiteral("Döviz Kodu"), QStringLiteral("Döviz Türü")}));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0].value(1), QVariant(QStringLiteral("Toptan")));
}

// The two mapping tables are created from their exact texts: the identity
// column numbers the rows from 1, declared types keep their SQL Server names,
// the default of Carp holds.
void TestDialect::creationTexts()
{
    // The exact rewritten text is compared, spacing included, so any change to a creation text or
    // to the rewriter shows here.
    const SqliteStatement stk = rewriteForSqlite(StockMapping::createStatement());
    QCOMPARE(stk.sql,
             QStringLiteral("CREATE TABLE \"VRN_STKGRUP\"(  \"Id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                            "\"E_KOD\" nvarchar(50) NULL,      \"B_KOD\" nvarchar(50) NOT NULL, \"ACIKLAMA\" "
                            "nvarchar(250) NULL,  \"TIP\" VARCHAR (10) NULL, \"Carp\" float NULL DEFAULT ((0)) "
                            "     )"));
    const SqliteStatement muh = rewriteForSqlite(AccountingMapping::createStatement());
    QCOMPARE(muh.sql,
             QStringLiteral("CREATE TABLE \"VRN_MUHGRUP\"(  \"Id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                            "\"LOGO_KOD\" nvarchar(50) NULL,      \"MUH_KOD\" nvarchar(50) NOT NULL )"));

    // Both tables are created on a fresh file, so their identity values start at 1.
    Database db(emptyDatabase());
    db.query(stk.sql);
    db.query(muh.sql);
    // notnull is quoted because it is an SQLite keyword. Columns 0, 1 and 4 of the result are the
    // name, the declared type and the primary-key position.
    const Rows info = db.query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                              "pragma_table_info('VRN_STKGRUP')"));
    QCOMPARE(info.column(0), (QVariantList{QStringLiteral("Id"), QStringLiteral("E_KOD"), QStringLiteral("B_KOD"),
                                           QStringLiteral("ACIKLAMA"), QStringLiteral("TIP"), QStringLiteral("Carp")}));
    QCOMPARE(info.column(1),
             (QVariantList{QStringLiteral("INTEGER"), QStringLiteral("nvarchar(50)"), QStringLiteral("nvarchar(50)"),
                           QStringLiteral("nvarchar(250)"), QStringLiteral("VARCHAR (10)"), QStringLiteral("float")}));
    // Only Id is part of the primary key.
    QCOMPARE(info.column(4), (QVariantList{1, 0, 0, 0, 0, 0}));

    const QString fill = StockMapping::insertStatement();
    // The bound values come back trimmed: M001 with trailing blanks and Vida with one are read as
    // M001 and Vida. The null QString for eKod binds as empty text. TIP is expected as S and Carp
    // as 0.0 with only these three names bound.
    db.run(fill, {{QStringLiteral("bKod"), QStringLiteral("M001  ")},
                  {QStringLiteral("eKod"), QString()},
                  {QStringLiteral("bAcik"), QStringLiteral("Vida ")}});
    db.run(fill, {{QStringLiteral("bKod"), QStringLiteral("H001")},
                  {QStringLiteral("eKod"), QString()},
                  {QStringLiteral("bAcik"), QStringLiteral("Nakliye")}});
    const Rows rows = db.run(StockMapping::mappingRowsQuery());
    QCOMPARE(rows.rows, (QList<QVariantList>{{1, QStringLiteral(""), QStringLiteral("M001"), QStringLiteral("Vida"),
                                              QStringLiteral("S"), 0.0},
                                             {2, QStringLiteral(""), QStringLiteral("H001"), QStringLiteral("Nakliye"),
                                              QStringLiteral("S"), 0.0}}));
    // Without bKod the fallback is an invalid QVariant, bound as NULL, so B_KOD NOT NULL must
    // reject the row.
    QVERIFY_THROWS_EXCEPTION(Error, db.run(fill, {{QStringLiteral("eKod"), QStringLiteral("x")}}));

    // The start row text must create the single pair 299 / 600 01 699, with Id 1 on the fresh
    // table.
    db.run(AccountingMapping::startRowStatement());
    QCOMPARE(db.run(AccountingMapping::rowsQuery()).rows,
             (QList<QVariantList>{{1, QStringLiteral("299"), QStringLiteral("600 01 699")}}));
}

void TestDialect::tableCopies_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("source");

    tarvel::Session session;
    session.targetFirm = QStringLiteral("FIRMA1");
    session.targetPeriod = QStringLiteral("2024");
    // The target database is expected as ETA_FIRMA1_2024, built from the session's target firm and
    // period, and the table keeps its own name.
    QTest::newRow("stock mapping") << StockMapping(session).copyStatement() << "ETA_FIRMA1_2024"
                                   << "VRN_STKGRUP"
                                   << "VRN_STKGRUP";
    QTest::newRow("accounting groups") << AccountingMapping(session).copyStatement() << "ETA_FIRMA1_2024"
                                       << "VRN_MUHGRUP"
                                       << "VRN_MUHGRUP";
    // Brackets, dbo and a trailing semicolon must all be read; the name "X y" keeps its blank.
    QTest::newRow("brackets everywhere") << "select * into [ETA_A_1].[dbo].[X y] from dbo.S;"
                                         << "ETA_A_1"
                                         << "X y"
                                         << "S";
    // A copy inside the current database gives an empty target database and no entry in databases.
    QTest::newRow("same database") << "SELECT * INTO T2 FROM T1"
                                   << ""
                                   << "T2"
                                   << "T1";
}

// SELECT * INTO DB.dbo.T FROM [dbo].[S] is left to the backend's table copy.
void TestDialect::tableCopies()
{
    QFETCH(QString, tsql);
    QFETCH(QString, database);
    QFETCH(QString, table);
    QFETCH(QString, source);

    const SqliteStatement st = rewriteForSqlite(tsql);
    // A table copy yields no SQLite text at all. The caller gets the target database, the target
    // table and the source table, and a named target database also appears in databases.
    QVERIFY(st.sql.isEmpty());
    QVERIFY(st.selectInto);
    QCOMPARE(st.selectInto->targetDatabase, database);
    QCOMPARE(st.selectInto->targetTable, table);
    QCOMPARE(st.selectInto->sourceTable, source);
    QCOMPARE(st.databases, database.isEmpty() ? QStringList() : QStringList{database});
}

// DB.dbo.T names a table of another database of the same folder.
void TestDialect::otherDatabase()
{
    const SqliteStatement st =
        rewriteForSqlite(QStringLiteral("SELECT COUNT(*) FROM ETA_F_1.dbo.CARKART c JOIN [ETA_F_1].[dbo].[ADRESLER] a "
                                        "ON c.CARKOD=a.ADRKOD1 WHERE a.ADRITEMNO=:n"));
    // The plain and the bracketed three-part names refer to one database, which must be listed
    // once.
    QCOMPARE(st.databases, QStringList{QStringLiteral("ETA_F_1")});
    Database db(emptyDatabase());
    // The fixture is attached under the listed name. With n=2 the count is 1, because only AB01
    // has an address with ADRITEMNO 2.
    db.query(QStringLiteral("ATTACH DATABASE '%1' AS ETA_F_1").arg(m_fixture));
    QCOMPARE(db.query(st.sql, {{QStringLiteral("n"), 2}}).rows, (QList<QVariantList>{{1}}));
}

void TestDialect::rewriting_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("sqlite");

    // TOP in its three spellings, with a parameter, in sub-selects and unions
    QTest::newRow("TOP (n)") << "SELECT TOP (5) a FROM t ORDER BY a"
                             << "SELECT  a FROM t ORDER BY a LIMIT 5";
    QTest::newRow("TOP n") << "select top 5 * from t"
                           << "select  * from t LIMIT 5";
    QTest::newRow("TOP(n) and parameter") << "SELECT TOP(:n) a FROM t"
                                          << "SELECT  a FROM t LIMIT :n";
    // A TOP expression keeps its parentheses inside LIMIT.
    QTest::newRow("TOP expression") << "SELECT TOP (2*3) a FROM t"
                                    << "SELECT  a FROM t LIMIT (2*3)";
    QTest::newRow("DISTINCT TOP") << "SELECT DISTINCT TOP 3 a FROM t;"
                                  << "SELECT DISTINCT  a FROM t LIMIT 3;";
    // Each sub-select gets its own LIMIT, placed before its closing bracket.
    QTest::newRow("sub-select")
        << "SELECT a FROM (SELECT TOP 2 b AS a FROM t ORDER BY b) x WHERE a IN (SELECT TOP 1 c FROM u)"
        << "SELECT a FROM (SELECT  b AS a FROM t ORDER BY b LIMIT 2) x WHERE a IN (SELECT  c FROM u LIMIT 1)";
    // A limited part of a union is wrapped in SELECT * FROM (...), so its LIMIT stays with that
    // part instead of applying to the whole compound.
    QTest::newRow("first part of a union") << "SELECT TOP 1 a FROM t UNION SELECT b FROM u"
                                           << "SELECT * FROM (SELECT  a FROM t LIMIT 1) UNION SELECT b FROM u";
    // An ORDER BY after the last part stays outside the wrap, so it still orders the whole union.
    QTest::newRow("last part of a union, ORDER BY of the union")
        << "SELECT a FROM t UNION ALL SELECT TOP 1 b FROM u ORDER BY 1"
        << "SELECT a FROM t UNION ALL SELECT * FROM (SELECT  b FROM u LIMIT 1) ORDER BY 1";
    // The outer brackets of each union part are dropped, and both parts become sub-selects; only
    // the one with TOP gets a LIMIT.
    QTest::newRow("parenthesised union parts")
        << "(SELECT TOP 1 a FROM t) UNION (SELECT b FROM u)"
        << "SELECT * FROM (SELECT  a FROM t LIMIT 1) UNION SELECT * FROM (SELECT b FROM u)";
    // The hint is removed too, and the LIMIT follows where it stood.
    QTest::newRow("TOP hint of a table") << "SELECT TOP 1 * FROM t WITH (NOLOCK)"
                                         << "SELECT  * FROM t  LIMIT 1";
    // A bracketed TOP is a name and is only quoted.
    QTest::newRow("column named TOP is no clause") << "SELECT [TOP] FROM t"
                                                   << "SELECT \"TOP\" FROM t";
    // table hints
    QTest::newRow("With (NOLOCK)") << "From A With (NOLOCK) Left Join B With (NOLOCK) On x"
                                   << "From A  Left Join B  On x";
    QTest::newRow("WITH(NOLOCK)") << "FROM A WITH(NOLOCK) JOIN B with ( nolock ) ON x"
                                  << "FROM A  JOIN B  ON x";
    // A hint list of several entries goes as a whole.
    QTest::newRow("two hints") << "FROM A WITH (NOLOCK, ROWLOCK)"
                               << "FROM A ";
    // WITH followed by a name opens a common table expression and is left alone.
    QTest::newRow("common table expression kept") << "WITH x AS (SELECT 1 AS n) SELECT n FROM x"
                                                  << "WITH x AS (SELECT 1 AS n) SELECT n FROM x";
    // names
    QTest::newRow("brackets") << "SELECT [a b], [c]]d], [e\"f] FROM [t]"
                              << "SELECT \"a b\", \"c]d\", \"e\"\"f\" FROM \"t\"";
    // dbo. is dropped from every position. Bracketed parts are still quoted.
    QTest::newRow("dbo dropped") << "SELECT dbo.T.a FROM [dbo].[T], dbo.U"
                                 << "SELECT T.a FROM \"T\", U";
    // DB.dbo.T and DB..V keep the database as a quoted prefix, the form used for an attached
    // database.
    QTest::newRow("three-part names") << "SELECT * FROM DB1.dbo.T JOIN [DB2].[dbo].[U] ON 1=1 JOIN DB1..V ON 1=1"
                                      << "SELECT * FROM \"DB1\".T JOIN \"DB2\".\"U\" ON 1=1 JOIN \"DB1\".V ON 1=1";
    QTest::newRow("other schema kept") << "SELECT x.a FROM T x"
                                       << "SELECT x.a FROM T x";
    // literals, comments, numbers, aliases
    QTest::newRow("quotes and comments untouched")
        << "SELECT '[dbo].x TOP 5 WITH (NOLOCK)', \"q\" -- TOP 5 [x]\nFROM t /* WITH (NOLOCK) /* [y] */ */"
        << "SELECT '[dbo].x TOP 5 WITH (NOLOCK)', \"q\" -- TOP 5 [x]\nFROM t /* WITH (NOLOCK) /* [y] */ */";
    // A blank is put between a number and letters glued to it (0UNION, 2e, 7ORDER), while 1.5E3
    // and 0x1F each stay one number.
    QTest::newRow("number glued to a keyword") << "WHERE ACTIVE=0UNION SELECT 1.5E3, 0x1F, 2e, 7ORDER"
                                               << "WHERE ACTIVE=0 UNION SELECT 1.5E3, 0x1F, 2 e, 7 ORDER";
    // A text literal after AS becomes a double-quoted name, with N dropped and '' made single. A
    // literal not after AS stays a literal.
    QTest::newRow("text alias") << "SELECT a AS 'Fiyat Adı', b AS N'x''y', 'lit' FROM t"
                                << "SELECT a AS \"Fiyat Adı\", b AS \"x'y\", 'lit' FROM t";
    QTest::newRow("unicode text") << "SELECT N'şü'"
                                  << "SELECT 'şü'";
    // All three identity forms, in either case, become last_insert_rowid().
    QTest::newRow("identity") << "SELECT @@IDENTITY, SCOPE_IDENTITY(), @@identity"
                              << "SELECT last_insert_rowid(), last_insert_rowid(), last_insert_rowid()";
    // Parameter names and a colon inside a literal are left untouched.
    QTest::newRow("parameters kept") << "WHERE a=:p1 AND b=:pX AND c='1:x'"
                                     << "WHERE a=:p1 AND b=:pX AND c='1:x'";
    // MONTH compared with a text parameter
    QTest::newRow("MONTH = parameter") << "WHERE MONTH(DATE_)=:pAY AND 1=1"
                                       << "WHERE MONTH(DATE_)=tarvel_int(:pAY) AND 1=1";
    QTest::newRow("parameter = MONTH") << "WHERE :p <> month (d)"
                                       << "WHERE tarvel_int(:p) <> month (d)";
    QTest::newRow("MONTH = text") << "WHERE YEAR(d)>='2024'"
                                  << "WHERE YEAR(d)>=tarvel_int('2024')";
    QTest::newRow("MONTH against a column") << "WHERE MONTH(d)=m"
                                            << "WHERE MONTH(d)=m";
    // Empty and blank texts pass through unchanged, whitespace included.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks only") << "  \n "
                                 << "  \n ";
}

void TestDialect::rewriting()
{
    QFETCH(QString, tsql);
    QFETCH(QString, sqlite);
    // Only the text is compared; the selectInto and databases results are checked in tableCopies
    // and otherDatabase.
    QCOMPARE(rewriteForSqlite(tsql).sql, sqlite);
}

void TestDialect::unreadable_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("message");
    // Unclosed literals fail with the T-SQL wording, which quotes the text as written: a doubled
    // quote is kept and the N prefix is not.
    QTest::newRow("quote") << "SELECT * FROM t WHERE a LIKE 'AB"
                           << "Unclosed quotation mark after the character string 'AB'.";
    QTest::newRow("doubled quote at the end") << "SELECT 'it''"
                                              << "Unclosed quotation mark after the character string 'it'''.";
    QTest::newRow("national text") << "SELECT N'abc"
                                   << "Unclosed quotation mark after the character string 'abc'.";
    // Rows without a message only need some non-empty error text.
    QTest::newRow("bracket") << "SELECT [a FROM t" << QString();
    QTest::newRow("double quote") << "SELECT \"a FROM t" << QString();
    QTest::newRow("comment") << "SELECT 1 /* open /* nested */" << QString();
    QTest::newRow("NUL") << QStringLiteral("SELECT 1") + QChar(0) + QStringLiteral("2") << QString();
    // TOP with PERCENT has no LIMIT form, so it must be refused rather than read as TOP 10.
    QTest::newRow("TOP PERCENT") << "SELECT TOP 10 PERCENT * FROM t" << QString();
    // A copy whose source lies in another database is refused, unlike tableCopies, where the
    // source is in the current one.
    QTest::newRow("copy from another database") << "SELECT * INTO A.dbo.T FROM B.dbo.S" << QString();
}

// Texts the engine cannot take fail with a clear message instead of running
// as something else.
void TestDialect::unreadable()
{
    QFETCH(QString, tsql);
    QFETCH(QString, message);
    try {
        // A rewrite that returns normally fails the row. When a message is given it must match
        // exactly; otherwise any non-empty message passes.
        rewriteForSqlite(tsql);
        QFAIL("no error");
    } catch (const Error &e) {
        QVERIFY(!e.text().isEmpty());
        if (!message.isEmpty())
            QCOMPARE(e.text(), message);
    }
}

QTEST_GUILESS_MAIN(TestDialect)
#include "test_db_dialect.moc"
