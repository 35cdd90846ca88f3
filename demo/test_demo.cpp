// Runs tarvel-demo into a temporary folder and checks what it wrote: the
// tables, the demo invoices as the invoice and line lists see them, the
// customers the transfer must and must not find, both copies of the mapping
// tables, the settings file, and the generated volumes.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// Outcome of one program run; code stays -1 when the run timed out or crashed, so a check for 0, 1
// or 2 fails in both cases.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

// Runs the program at the path given by TARVEL_DEMO_PROGRAM and waits up to 300000 ms, five
// minutes; a run still going then is killed and reported as "did not finish".
Result runDemo(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TARVEL_DEMO_PROGRAM), args);
    Result r;
    if (!p.waitForFinished(300000)) {
        p.kill();
        r.err = QStringLiteral("did not finish");
        return r;
    }
    // A crash counts as code -1 rather than whatever exit code the platform reports.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Read-only view of one database file, other files attachable by name.
class Db {
public:
    // Opens read-only so no check can change the files under test; a file that cannot be opened
    // aborts the whole run through qFatal.
    explicit Db(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Db() { sqlite3_close(m_db); }
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // The path is bound as a parameter and the schema name pasted in; afterwards queries reach the
    // other file as name.table, for instance eta.CARKART.
    void attach(const QString &path, const QString &name)
    {
        rows(QStringLiteral("ATTACH DATABASE ?1 AS ") + name, {path});
    }

    // All rows, each value as text; NULL reads "<null>".
    QList<QStringList> rows(const QString &sql, const QVariantList &params = {}, QStringList *columns = nullptr)
    {
        // A query that fails to prepare records the error, warns and returns no rows, so the
        // calling comparison fails on an empty result rather than here.
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            qWarning("%s\n  in: %s", qPrintable(m_error), qPrintable(sql));
            return {};
        }
        // Int and LongLong values bind as integers and everything else as text; callers pass a
        // month or a reference as int so it compares equal to an integer expression or column.
        for (int k = 0; k < params.size(); ++k) {
            const QVariant &v = params[k];
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, k + 1, v.toLongLong());
            else {
                const QByteArray b = v.toString().toUtf8();
                sqlite3_bind_text(st, k + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
        }
        // Column names come from the prepared statement, so they are filled even when the query
        // returns no rows.
        if (columns) {
            columns->clear();
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                columns->append(QString::fromUtf8(sqlite3_column_name(st, c)));
        }
        QList<QStringList> out;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // Every value goes through the engine's text conversion, so a real holding 3810
                // reads "3810.0" while an integer reads without a decimal point; expected values
                // in the checks follow that form.
                const unsigned char *t = sqlite3_column_text(st, c);
                row.append(t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QStringLiteral("<null>"));
            }
            out.append(row);
        }
        // An error while stepping only warns; the rows read before it are still returned.
        if (rc != SQLITE_DONE)
            qWarning("%s", sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return out;
    }

    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        QStringList out;
        for (const auto &r : rows(sql, params))
            out.append(r.value(0));
        return out;
    }

    // An empty QString means no row at all, distinct from "<null>" for a row holding NULL.
    QString value(const QString &sql, const QVariantList &params = {})
    {
        const auto r = rows(sql, params);
        return r.isEmpty() ? QString() : r.first().value(0);
    }

    // Reads the first value as a number; no row or a non-numeric text gives 0.
    qint64 count(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toLongLong(); }

    // Hashes every row in rowid order with values joined by the 0x1F separator, so ("a","bc") and
    // ("ab","c") hash differently; equal digests mean the same values in the same insertion order.
    QByteArray digest(const QString &table)
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const auto &r : rows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid")))
            h.addData(r.join(QChar(0x1F)).toUtf8());
        return h.result();
    }

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

// The invoice list of the main window, in plain SQLite (MONTH() and TOP spelt out).
QString invoiceListSql(const QString &firm, const QString &period)
{
    // Table names are built from firm and period: "010" and "04" give LG_010_04_INVOICE and
    // LG_010_CLCARD.
    const QString inv = QStringLiteral("LG_%1_%2_INVOICE").arg(firm, period);
    const QString cl = QStringLiteral("LG_%1_CLCARD").arg(firm);
    // Parameters are ?1 SENDCNT, ?2 series prefix and ?3 month number; an empty series makes the
    // pattern '%' and matches every series. LOGICALREF and EINVOICETYP are qualified because both
    // joined tables have them, which keeps the result at 22 columns.
    return QStringLiteral(
               "SELECT %1.LOGICALREF,TRCODE,FICHENO,DATE_,CODE,DEFINITION_,CLIENTREF,ADDR1,ADDR2,CITY,COUNTRY,"
               "TELNRS1,FAXNR,TAXNR,TAXOFFICE,TOTALDISCOUNTED,TOTALVAT,GROSSTOTAL,NETTOTAL,GENEXP1,SENDCNT,"
               "%1.EINVOICETYP FROM %1 JOIN %2 ON %1.CLIENTREF=%2.LOGICALREF "
               "WHERE SENDCNT=?1 AND FICHENO LIKE ?2 || '%' "
               "AND CAST(strftime('%m', DATE_) AS INTEGER)=?3 AND TRCODE IN (8,9) "
               "ORDER BY FICHENO LIMIT 100")
        .arg(inv, cl);
}

// The line list of the main window, in plain SQLite.
const char *const lineListSql =
    "SELECT *,CASE WHEN LINETYPE=0 THEN (SELECT LG_010_ITEMS.CODE FROM LG_010_ITEMS WHERE LOGICALREF=STOCKREF)"
    "  WHEN LINETYPE=4 THEN (SELECT LG_010_SRVCARD.CODE FROM LG_010_SRVCARD WHERE LOGICALREF=STOCKREF) END AS CODE,"
    "  CASE WHEN LINETYPE=0 THEN (SELECT LG_010_ITEMS.NAME FROM LG_010_ITEMS WHERE LOGICALREF=STOCKREF)"
    "  WHEN LINETYPE=4 THEN (SELECT LG_010_SRVCARD.DEFINITION_ FROM LG_010_SRVCARD WHERE LOGICALREF=STOCKREF) END AS "
    "NAME"
    " FROM LG_010_04_STLINE WHERE INVOICEREF=?1 ORDER BY INVOICELNNO";

// The transfer's customer lookup (with the identity join), in plain SQLite.
const char *const customerSql = "SELECT *,ADRESLER.ADRTEL1,ADRESLER.ADRADRES1,ADRESLER.ADRADRES2 FROM CARKART"
                                " LEFT JOIN ADRESLER ON (CARKART.CARKOD=ADRESLER.ADRKOD1 AND ADRITEMNO=1)"
                                " LEFT JOIN KIMLIKLER ON CARKART.CARKOD=KIMLIKLER.KIMKOD WHERE ";

// Sections and keys of a settings file, values exactly as stored.
QMap<QString, QMap<QString, QString>> parseIni(const QString &text)
{
    // Splits only on CR LF. A line starting with [ opens a section named without its first and
    // last characters; a key needs '=' past the first character and keeps its value untouched,
    // blanks included, and a repeated key keeps the later value.
    QMap<QString, QMap<QString, QString>> out;
    QString section;
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('[')))
            section = line.mid(1, line.size() - 2);
        else if (const int eq = line.indexOf(QLatin1Char('=')); eq > 0)
            out[section][line.left(eq)] = line.mid(eq + 1);
    }
    return out;
}

// Bytes below 0x80 pass through as ASCII; higher bytes are looked up in the table, and any byte
// not in it becomes U+FFFD so an unexpected byte shows up in the comparisons.
QString fromWindows1254(const QByteArray &bytes)
{
    static const QMap<uchar, QChar> turkish = {
        {0xF0, QChar(0x011F)}, {0xD0, QChar(0x011E)}, {0xFD, QChar(0x0131)}, {0xDD, QChar(0x0130)},
        {0xFE, QChar(0x015F)}, {0xDE, QChar(0x015E)}, {0xE7, QChar(0x00E7)}, {0xC7, QChar(0x00C7)},
        {0xF6, QChar(0x00F6)}, {0xD6, QChar(0x00D6)}, {0xFC, QChar(0x00FC)}, {0xDC, QChar(0x00DC)},
    };
    QString s;
    for (const char c : bytes) {
        const uchar b = uchar(c);
        s.append(b < 0x80 ? QChar(b) : turkish.value(b, QChar(0xFFFD)));
    }
    return s;
}

} // namespace

// initTestCase makes the default demo once into data/ with a settings file beside it, and most
// slots only read those files. Slots run in declaration order, and every slot that reads data/
// comes before existingFilesNeedForce, which regenerates it; the slots after that run the program
// into their own subfolders of the temporary folder.
class TestDemoGenerate : public QObject {
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_tmp;
    QString m_data;
    QString m_ini;
    // The default LOGO and ETA database names, each stored as NAME.sqlite in the data folder.
    QString logoPath() const { return m_data + QStringLiteral("/LOGO.sqlite"); }
    QString etaPath() const { return m_data + QStringLiteral("/ETA_DEMO_2024.sqlite"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_data = m_tmp.filePath(QStringLiteral("data"));
        m_ini = m_tmp.filePath(QStringLiteral("tarvel.INI"));
        const Result r = runDemo({QStringLiteral("--dir"), m_data, QStringLiteral("--settings"), m_ini});
        // The default run must succeed, report the demo's 18 invoices, and print exactly one line.
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("18 invoices")), qPrintable(r.out));
        QCOMPARE(r.out.count(QLatin1Char('\n')), 1);
    }

    // Each row names the file (LOGO or ETA), a table, its exact column count and a few columns
    // that must be among them.
    void tables_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("some");
        const QString logo = QStringLiteral("LOGO");
        const QString eta = QStringLiteral("ETA");
        QTest::newRow("INVOICE") << logo << "LG_010_04_INVOICE" << 20
                                 << QStringList{"FICHENO", "GENEXP1", "SENDCNT", "EINVOICETYP", "CLIENTREF"};
        QTest::newRow("STLINE") << logo << "LG_010_04_STLINE" << 133
                                << QStringList{"STOCKREF", "DISCPER", "BILLED", "GTIPCODE", "FAPROFITACCREF"};
        QTest::newRow("CLCARD") << logo << "LG_010_CLCARD" << 17 << QStringList{"TAXNR", "TCKNO", "DEFINITION_"};
        QTest::newRow("ITEMS") << logo << "LG_010_ITEMS" << 8 << QStringList{"CODE", "NAME", "ACTIVE"};
        QTest::newRow("SRVCARD") << logo << "LG_010_SRVCARD" << 8 << QStringList{"CODE", "DEFINITION_", "ACTIVE"};
        QTest::newRow("LOGO VRN_STKGRUP") << logo << "VRN_STKGRUP" << 6 << QStringList{"Id", "B_KOD", "Carp"};
        QTest::newRow("LOGO VRN_MUHGRUP") << logo << "VRN_MUHGRUP" << 3 << QStringList{"LOGO_KOD", "MUH_KOD"};
        QTest::newRow("FATFIS") << eta << "FATFIS" << 90
                                << QStringList{"FATFISTCKIMLIKNO", "FATFISEFATFLAG", "FATFISIRSNO", "FATFISVADETAR"};
        QTest::newRow("FATHAR") << eta << "FATHAR" << 105
                                << QStringList{"FATHARDISKOD", "FATHAREKDATE2", "FATHARKODTIP", "FATHARMUHKOD"};
        QTest::newRow("STKFIS") << eta << "STKFIS" << 45 << QStringList{"STKFISTOPOTUT", "STKFISMUHREFNO"};
        QTest::newRow("STKHAR") << eta << "STKHAR" << 76 << QStringList{"STKHARSIRANO", "STKHAROTVTUTAR"};
        QTest::newRow("CARFIS") << eta << "CARFIS" << 39 << QStringList{"CARFISISYKOD", "CARFISBORCTOP"};
        QTest::newRow("CARHAR") << eta << "CARHAR" << 61
                                << QStringList{"CARHARKALAN", "CARHARISTIPKOD", "CARHARCSKENDI", "CARHARACIKLAMA3"};
        QTest::newRow("CARKART") << eta << "CARKART" << 14
                                 << QStringList{"CARKOD", "CARVERHESNO", "CARBORCTOP", "CARALACAKTOP", "CARBAKIYE"};
        QTest::newRow("ADRESLER") << eta << "ADRESLER" << 13 << QStringList{"ADRKOD1", "ADRITEMNO", "ADRTEL2"};
        QTest::newRow("KIMLIKLER") << eta << "KIMLIKLER" << 7 << QStringList{"KIMKOD", "KIMMERNISNO"};
        QTest::newRow("HARREFNO") << eta << "HARREFNO" << 2 << QStringList{"HARREFMODUL", "HARREFDEGER"};
        QTest::newRow("STKKART") << eta << "STKKART" << 12 << QStringList{"STKACIK5", "STKOZKOD5", "STKKARTTIP1"};
        QTest::newRow("HIZMET") << eta << "HIZMET" << 5 << QStringList{"HIZKOD", "HIZADI", "HIZBIRIM"};
        QTest::newRow("STKFIYTIP") << eta << "STKFIYTIP" << 2 << QStringList{"STKFTFIYNO", "STKFTFIYADI"};
        QTest::newRow("STKFIYAT") << eta << "STKFIYAT" << 9 << QStringList{"STKFIYDOVTUR", "STKFIYISKYUZ3"};
        QTest::newRow("STKBARKOD") << eta << "STKBARKOD" << 5
                                   << QStringList{"STKBARSTKKOD", "STKBARITEMNO", "STKBARKOD"};
        QTest::newRow("ETA VRN_STKGRUP") << eta << "VRN_STKGRUP" << 6 << QStringList{"E_KOD", "TIP", "ACIKLAMA"};
        QTest::newRow("ETA VRN_MUHGRUP") << eta << "VRN_MUHGRUP" << 3 << QStringList{"Id", "MUH_KOD"};
    }

    void tables()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(int, columns);
        QFETCH(QStringList, some);
        Db db(file == QLatin1String("LOGO") ? logoPath() : etaPath());
        const QStringList names = db.column(QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {table});
        QCOMPARE(names.size(), columns);
        for (const QString &c : some)
            QVERIFY2(names.contains(c), qPrintable(c));
        // Money columns of the target are decimal(28,9).
        if (table == QLatin1String("CARKART"))
            QCOMPARE(db.value(QStringLiteral("SELECT type FROM pragma_table_info('CARKART') WHERE name='CARBAKIYE'")),
                     QStringLiteral("decimal(28,9)"));
    }

    void invoiceList_data()
    {
        // Expected invoice numbers are comma-joined in FICHENO order; an empty text means the list
        // must be empty, as for May, a month the demo invoices do not reach.
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("expected");
        QTest::newRow("March B, not sent") << 0 << 3 << "B"
                                           << "B000101,B000102,B000103,B000104,B000107,B000108,B000109,B000110";
        QTest::newRow("March B, sent") << 1 << 3 << "B"
                                       << "B000105";
        QTest::newRow("March A") << 0 << 3 << "A"
                                 << "A000003";
        QTest::newRow("March, every series")
            << 0 << 3 << ""
            << "A000003,B000101,B000102,B000103,B000104,B000107,B000108,B000109,B000110";
        QTest::newRow("January B") << 0 << 1 << "B"
                                   << "B000001";
        QTest::newRow("April B") << 0 << 4 << "B"
                                 << "B000201,B000202";
        QTest::newRow("May B") << 0 << 5 << "B"
                               << "";
    }

    void invoiceList()
    {
        QFETCH(int, sent);
        QFETCH(int, month);
        QFETCH(QString, series);
        QFETCH(QString, expected);
        Db db(logoPath());
        QStringList columns;
        QStringList numbers;
        // Parameters go in the order ?1 SENDCNT, ?2 series, ?3 month; the month is an int so it
        // matches the integer cast of the date. Column 2 of each row is FICHENO.
        for (const auto &r : db.rows(invoiceListSql("010", "04"), {sent, series, month}, &columns))
            numbers.append(r.value(2));
        QCOMPARE(columns.size(), 22); // the client columns come from the join without clashes
        QCOMPARE(numbers.join(QLatin1Char(',')), expected);
    }

    void demoInvoices()
    {
        Db db(logoPath());
        const QString inv = QStringLiteral("SELECT %1 FROM LG_010_04_INVOICE WHERE FICHENO=?1");
        // Single fields of chosen demo invoices; GENEXP1 of B000109 must be NULL, not an empty
        // text.
        QCOMPARE(db.value(inv.arg("EINVOICETYP"), {"B000102"}), QStringLiteral("4"));
        QCOMPARE(db.value(inv.arg("TRCODE"), {"B000106"}), QStringLiteral("1"));
        QCOMPARE(db.value(inv.arg("GENEXP1"), {"B000109"}), QStringLiteral("<null>"));
        // The accounting-group marker "299" as the transfer looks for it.
        QStringList with299;
        // Walks every invoice in FICHENO order and keeps those whose GENEXP1 contains 299
        // anywhere, since LIKE '%299%' also matches it inside a longer text.
        for (const QString &no : db.column(QStringLiteral("SELECT FICHENO FROM LG_010_04_INVOICE ORDER BY FICHENO")))
            if (db.count(QStringLiteral("SELECT count(*) FROM LG_010_04_INVOICE WHERE GENEXP1 LIKE '%299%' "
                                        "AND LOGICALREF=(SELECT LOGICALREF FROM LG_010_04_INVOICE WHERE FICHENO=?1)"),
                         {no}) > 0)
                with299.append(no);
        QCOMPARE(with299.join(QLatin1Char(',')), QStringLiteral("B000002,B000101,B000107,B000202"));
        QCOMPARE(db.value(inv.arg("GENEXP1"), {"B000110"}), QStringLiteral("İHR 2024/15"));
        // Several months and both series, sales codes 8 and 9.
        QCOMPARE(db.column(QStringLiteral("SELECT DISTINCT substr(DATE_,1,7) FROM LG_010_04_INVOICE ORDER BY 1")),
                 (QStringList{"2024-01", "2024-02", "2024-03", "2024-04"}));
        QCOMPARE(db.column(QStringLiteral("SELECT DISTINCT substr(FICHENO,1,1) FROM LG_010_04_INVOICE ORDER BY 1")),
                 (QStringList{"A", "B"}));
        // Two distinct codes among 8 and 9 means both sales codes occur.
        QCOMPARE(db.count(QStringLiteral("SELECT count(DISTINCT TRCODE) FROM LG_010_04_INVOICE WHERE TRCODE IN (8,9)")),
                 2);
        // Every line type, discount percentages on item lines.
        QCOMPARE(db.column(QStringLiteral("SELECT DISTINCT LINETYPE FROM LG_010_04_STLINE ORDER BY 1")),
                 (QStringList{"0", "1", "2", "3", "4"}));
        QVERIFY(db.count(QStringLiteral("SELECT count(*) FROM LG_010_04_STLINE WHERE LINETYPE=0 AND DISCPER>0")) >= 2);
        // Invoice numbers fit the target's 15-character document number.
        QCOMPARE(db.count(QStringLiteral("SELECT max(length(FICHENO)) FROM LG_010_04_INVOICE")), 7);
    }

    // For each demo invoice: LINETYPE, card code and card name of its lines, comma-joined in
    // line-number order. Line types 1, 2 and 3 have no card, so the list's CASE yields NULL and
    // they read "<null>"; an invoice without lines expects three empty texts.
    void invoiceLines_data()
    {
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("types");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("names");
        QTest::newRow("item, box item, service, invoice discount")
            << "B000101"
            << "0,0,4,2"
            << "MLZ.001,MLZ.002,HZM.001,<null>"
            << "SİYAH ÇAY 1 KG,TOZ ŞEKER 1 KG KOLİ 12 AD,NAKLİYE BEDELİ,<null>";
        QTest::newRow("promotion, unused item, stored out of order")
            << "B000104"
            << "0,1,0,0"
            << "MLZ.004,<null>,MLZ.007,MLZ.008"
            << "BEYAZ PEYNİR 3 KG TENEKE,<null>,ESKİ AMBALAJ ÜRÜNÜ,İÇME SUYU 19 LT";
        QTest::newRow("expense line") << "B000107"
                                      << "0,3"
                                      << "MLZ.008,<null>"
                                      << "İÇME SUYU 19 LT,<null>";
        QTest::newRow("service first") << "B000102"
                                       << "4,0"
                                       << "HZM.002,MLZ.006"
                                       << "MONTAJ HİZMETİ,KAĞIT HAVLU 6 RULO";
        QTest::newRow("no lines") << "B000109"
                                  << ""
                                  << ""
                                  << "";
    }

    void invoiceLines()
    {
        QFETCH(QString, invoice);
        QFETCH(QString, types);
        QFETCH(QString, codes);
        QFETCH(QString, names);
        Db db(logoPath());
        // The invoice's LOGICALREF, read as text and bound below as an int to match INVOICEREF.
        const QString ref =
            db.value(QStringLiteral("SELECT LOGICALREF FROM LG_010_04_INVOICE WHERE FICHENO=?1"), {invoice});
        QStringList columns;
        const auto rows = db.rows(QString::fromLatin1(lineListSql), {ref.toInt()}, &columns);
        // The list adds CODE and NAME to SELECT *, so each must occur once, which holds only while
        // STLINE itself has no column of either name.
        if (!rows.isEmpty()) {
            QCOMPARE(columns.count(QStringLiteral("CODE")), 1);
            QCOMPARE(columns.count(QStringLiteral("NAME")), 1);
        }
        QStringList t, c, n, lineNos;
        for (const auto &r : rows) {
            t.append(r.value(columns.indexOf(QStringLiteral("LINETYPE"))));
            c.append(r.value(columns.indexOf(QStringLiteral("CODE"))));
            n.append(r.value(columns.indexOf(QStringLiteral("NAME"))));
            lineNos.append(r.value(columns.indexOf(QStringLiteral("INVOICELNNO"))));
        }
        QCOMPARE(t.join(QLatin1Char(',')), types);
        QCOMPARE(c.join(QLatin1Char(',')), codes);
        QCOMPARE(n.join(QLatin1Char(',')), names);
        // Line numbers must run 1, 2, 3 in list order, with no gap.
        for (int k = 0; k < lineNos.size(); ++k)
            QCOMPARE(lineNos[k].toInt(), k + 1);
        // B000104's lines were stored out of order: taken by LOGICALREF, their line numbers differ
        // from the list's, so it is the list's ORDER BY INVOICELNNO that puts them in sequence.
        if (invoice == QLatin1String("B000104")) {
            const QStringList byRef = db.column(
                QStringLiteral("SELECT INVOICELNNO FROM LG_010_04_STLINE WHERE INVOICEREF=?1 ORDER BY LOGICALREF"),
                {ref.toInt()});
            QVERIFY(byRef != lineNos);
        }
    }

    // Lists every invoice whose totals break one of five rules by more than 0.005: GROSSTOTAL is
    // the sum of TOTAL over item (0) and service (4) lines; TOTALDISCOUNTED is GROSSTOTAL less
    // their DISTDISC; TOTALVAT is the VAT of all lines; NETTOTAL is TOTALDISCOUNTED plus
    // TOTALEXPENSES plus TOTALVAT; TOTALDISCOUNTS is GROSSTOTAL less TOTALDISCOUNTED.
    void invoiceTotalsAddUp()
    {
        Db db(logoPath());
        const QString sql =
            QStringLiteral("SELECT FICHENO FROM LG_010_04_INVOICE i WHERE "
                           " abs(GROSSTOTAL - (SELECT coalesce(sum(TOTAL),0) FROM LG_010_04_STLINE WHERE "
                           "INVOICEREF=i.LOGICALREF AND LINETYPE IN (0,4))) > 0.005"
                           " OR abs(TOTALDISCOUNTED - GROSSTOTAL + (SELECT coalesce(sum(DISTDISC),0) FROM "
                           "LG_010_04_STLINE WHERE INVOICEREF=i.LOGICALREF AND LINETYPE IN (0,4))) > 0.005"
                           " OR abs(TOTALVAT - (SELECT coalesce(sum(VATAMNT),0) FROM LG_010_04_STLINE WHERE "
                           "INVOICEREF=i.LOGICALREF)) > 0.005"
                           " OR abs(NETTOTAL - TOTALDISCOUNTED - TOTALEXPENSES - TOTALVAT) > 0.005"
                           " OR abs(TOTALDISCOUNTS - GROSSTOTAL + TOTALDISCOUNTED) > 0.005");
        // No invoice may break a rule. For B000101 below, 3810.0 gross less 428.0 of discounts
        // gives 3382.0, and 3382.0 plus 289.37 VAT gives the net 3671.37, so its expenses are 0.
        QCOMPARE(db.column(sql), QStringList());
        // B000101: 10 % off the tea, then 5 % off the whole invoice.
        QCOMPARE(db.rows(QStringLiteral("SELECT GROSSTOTAL, TOTALDISCOUNTED, TOTALVAT, NETTOTAL FROM LG_010_04_INVOICE "
                                        "WHERE FICHENO='B000101'"))
                     .value(0),
                 (QStringList{"3810.0", "3382.0", "289.37", "3671.37"}));
    }

    // invoice picks a LOGO client through its CLIENTREF; taxNrLength is the length its TAXNR must
    // have; etaCustomer is the CARKOD the lookup must find.
    void customers_data()
    {
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<int>("taxNrLength");
        QTest::addColumn<QString>("etaCustomer"); // empty: none must match
        QTest::newRow("10-digit tax number") << "B000101" << 10 << "120.01.001";
        QTest::newRow("11-digit identity number") << "B000102" << 11 << "120.01.002";
        QTest::newRow("tax number nobody has") << "B000103" << 10 << "";
        QTest::newRow("empty tax number, identity number") << "B000107" << 0 << "120.01.005";
        QTest::newRow("identity number nobody has") << "B000108" << 11 << "";
    }

    void customers()
    {
        QFETCH(QString, invoice);
        QFETCH(int, taxNrLength);
        QFETCH(QString, etaCustomer);
        Db db(logoPath());
        db.attach(etaPath(), QStringLiteral("eta"));
        const auto card = db.rows(QStringLiteral("SELECT TAXNR, TCKNO FROM LG_010_CLCARD c JOIN LG_010_04_INVOICE i "
                                                 "ON i.CLIENTREF=c.LOGICALREF WHERE FICHENO=?1"),
                                  {invoice})
                              .value(0);
        // An empty TAXNR has length 0, the case in which only the identity number can find the
        // customer.
        QCOMPARE(card.value(0).size(), taxNrLength);
        QStringList columns;
        // Only a tax number of exactly 10 characters is looked up by CARVERHESNO; 11 characters
        // and an empty one go through KIMMERNISNO with the card's TCKNO.
        const QList<QStringList> found =
            taxNrLength == 10
                ? db.rows(QString::fromLatin1(customerSql) + QStringLiteral("CARVERHESNO=?1 LIMIT 1"), {card.value(0)},
                          &columns)
                : db.rows(QString::fromLatin1(customerSql) + QStringLiteral("KIMLIKLER.KIMMERNISNO=?1 LIMIT 1"),
                          {card.value(1)}, &columns);
        if (etaCustomer.isEmpty()) {
            QCOMPARE(found.size(), 0);
            return;
        }
        QCOMPARE(found.size(), 1);
        // CARKOD is located by name because SELECT * makes column positions depend on all three
        // tables.
        QCOMPARE(found[0].value(columns.indexOf(QStringLiteral("CARKOD"))), etaCustomer);
        // "SELECT *" over the three tables repeats only the three address columns listed again.
        QStringList repeated;
        for (const QString &c : columns)
            if (columns.count(c) > 1 && !repeated.contains(c))
                repeated.append(c);
        repeated.sort();
        QCOMPARE(repeated, (QStringList{"ADRADRES1", "ADRADRES2", "ADRTEL1"}));
        // The address comes from the joined ADRESLER row with ADRITEMNO 1.
        QVERIFY(!found[0].value(columns.indexOf(QStringLiteral("ADRADRES1"))).isEmpty());
    }

    // Checks the ETA reference data: opening totals, addresses, the last-number table, price
    // types, prices and barcodes.
    void targetReferenceData()
    {
        Db db(etaPath());
        // The customer with two addresses and opening totals.
        QCOMPARE(
            db.rows(QStringLiteral("SELECT CARBORCTOP, CARBAKIYE FROM CARKART WHERE CARKOD='120.01.001'")).value(0),
            (QStringList{"500", "300"}));
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM ADRESLER WHERE ADRKOD1='120.01.001'")), 2);
        // HARREFNO keeps one number per module: module 3 must equal the highest FATFIS number, 1
        // the highest STKFIS and 2 the highest CARFIS.
        QCOMPARE(db.column(QStringLiteral("SELECT HARREFMODUL FROM HARREFNO ORDER BY 1")),
                 (QStringList{"1", "2", "3"}));
        QCOMPARE(db.value(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='3'")),
                 db.value(QStringLiteral("SELECT max(FATFISREFNO) FROM FATFIS")));
        QCOMPARE(db.value(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='1'")),
                 db.value(QStringLiteral("SELECT max(STKFISREFNO) FROM STKFIS")));
        QCOMPARE(db.value(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='2'")),
                 db.value(QStringLiteral("SELECT max(CARFISREFNO) FROM CARFIS")));
        // Every FATHAR line must belong to an existing FATFIS invoice.
        QCOMPARE(db.count(QStringLiteral(
                     "SELECT count(*) FROM FATHAR WHERE FATHARREFNO NOT IN (SELECT FATFISREFNO FROM FATFIS)")),
                 0);
        QCOMPARE(db.column(QStringLiteral("SELECT STKFTFIYNO FROM STKFIYTIP ORDER BY STKFTFIYNO")),
                 (QStringList{"1", "2", "3", "4"}));
        // Three prices for every stock card; the price list's join names the price type.
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM STKKART WHERE (SELECT count(*) FROM STKFIYAT "
                                         "WHERE STKFIYSTKKOD=STKKOD AND STKFIYNO IN (1,2,3)) <> 3")),
                 0);
        QCOMPARE(db.value(QStringLiteral("SELECT STKFTFIYADI FROM STKFIYAT LEFT JOIN STKFIYTIP ON STKFIYAT.STKFIYNO="
                                         "STKFIYTIP.STKFTFIYNO WHERE STKFIYSTKKOD=?1 AND STKFIYNO='2'"),
                          {"ST.004"}),
                 QStringLiteral("TOPTAN"));
        // Barcodes: EAN-13 with a valid check digit; one card has none.
        for (const QString &code : db.column(QStringLiteral("SELECT STKBARKOD FROM STKBARKOD"))) {
            QCOMPARE(code.size(), 13);
            // Weights alternate 1, 3, 1, 3 from the left over all 13 digits, check digit included,
            // and the sum must be a multiple of 10: if the first twelve weigh 87, the check digit
            // must be 3 to reach 90.
            int sum = 0;
            for (int k = 0; k < 13; ++k)
                sum += code[k].digitValue() * (k % 2 ? 3 : 1);
            QVERIFY2(sum % 10 == 0, qPrintable(code));
        }
        // ST.010 is the card without a barcode; ST.002 has two.
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM STKBARKOD WHERE STKBARSTKKOD='ST.010'")), 0);
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM STKBARKOD WHERE STKBARSTKKOD='ST.002'")), 2);
    }

    // Checks that both copies of the mapping tables hold the same rows, which codes VRN_STKGRUP
    // covers, that its targets exist, and how both tables are declared.
    void mappingTables()
    {
        Db db(logoPath());
        db.attach(etaPath(), QStringLiteral("eta"));
        // Compared row by row in Id order, so the copies must match in Id as well as content.
        for (const QString &t : {QStringLiteral("VRN_STKGRUP"), QStringLiteral("VRN_MUHGRUP")})
            QCOMPARE(db.rows(QStringLiteral("SELECT * FROM main.%1 ORDER BY Id").arg(t)),
                     db.rows(QStringLiteral("SELECT * FROM eta.%1 ORDER BY Id").arg(t)));
        // Every active LOGO item and service code, in the LOGO list's order; the
        // unused cards are left out.
        const QStringList active = db.column(QStringLiteral(
            "SELECT CODE FROM LG_010_ITEMS where ACTIVE=0 UNION SELECT CODE FROM LG_010_SRVCARD where ACTIVE=0"));
        // ACTIVE=0 selects the active cards here; MLZ.007 and HZM.003 are the unused ones and must
        // be missing.
        QCOMPARE(db.column(QStringLiteral("SELECT B_KOD FROM VRN_STKGRUP ORDER BY Id")), active);
        QVERIFY(!active.contains(QStringLiteral("MLZ.007")));
        QVERIFY(!active.contains(QStringLiteral("HZM.003")));
        // Each row points at an existing ETA card of its kind.
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM VRN_STKGRUP WHERE NOT ("
                                         " (TIP='S' AND E_KOD IN (SELECT STKKOD FROM eta.STKKART)) OR"
                                         " (TIP='H' AND E_KOD IN (SELECT HIZKOD FROM eta.HIZMET)))")),
                 0);
        // Two rows point at services with TIP H; by the check above every other row is an S row
        // pointing at a stock card.
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM VRN_STKGRUP WHERE TIP='H'")), 2);
        // Carp is a float column, so values read with a decimal point: 12.0 for MLZ.002, whose
        // name lists a box of 12, and 3.0 for MLZ.004.
        QCOMPARE(db.value(QStringLiteral("SELECT Carp FROM VRN_STKGRUP WHERE B_KOD='MLZ.002'")),
                 QStringLiteral("12.0"));
        QCOMPARE(db.value(QStringLiteral("SELECT Carp FROM VRN_STKGRUP WHERE B_KOD='MLZ.004'")), QStringLiteral("3.0"));
        // The declaration check after this expects Id INTEGER PRIMARY KEY, which Inserter treats
        // as an identity it leaves to the engine, NOT NULL only on B_KOD, and 0 as Carp's default.
        QCOMPARE(db.rows(QStringLiteral("SELECT LOGO_KOD, MUH_KOD FROM eta.VRN_MUHGRUP ORDER BY Id")),
                 (QList<QStringList>{{"299", "600 01 699"}, {"İHR", "601 01 001"}}));
        // Declared as the program declares them.
        QCOMPARE(db.rows(QStringLiteral(
                     "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('VRN_STKGRUP')")),
                 (QList<QStringList>{{"Id", "INTEGER", "0", "<null>", "1"},
                                     {"E_KOD", "nvarchar(50)", "0", "<null>", "0"},
                                     {"B_KOD", "nvarchar(50)", "1", "<null>", "0"},
                                     {"ACIKLAMA", "nvarchar(250)", "0", "<null>", "0"},
                                     {"TIP", "VARCHAR(10)", "0", "<null>", "0"},
                                     {"Carp", "float", "0", "0", "0"}}));
    }

    // Checks the raw bytes before decoding: the key must be there in single-byte form and the
    // two-byte sequence checked for must not occur anywhere.
    void settingsFile()
    {
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Windows-1254: one byte per Turkish letter, no UTF-8 sequences.
        QVERIFY(bytes.contains("Geli\xFEtirici="));
        QVERIFY(!bytes.contains("\xC5\x9F"));
        // Every line ends in CR LF.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QVERIFY(bytes.endsWith("\r\n"));
        const auto ini = parseIni(fromWindows1254(bytes));
        // QMap keeps keys sorted and case-sensitive, so LOGO comes before Login because O sorts
        // before o.
        QCOMPARE(ini.keys(), (QStringList{"ETA", "ETASQL", "LOGO", "Login", "MSSQL"}));
        // Values are compared exactly as stored, the leading blank of " 3-MART" included.
        QCOMPARE(ini["ETA"]["AY"], QStringLiteral(" 3-MART"));
        QCOMPARE(ini["ETA"]["SMMM"], QStringLiteral("SMMM."));
        // The data folder sits beside the settings file, so Sunucu holds the relative sqlite:data.
        QCOMPARE(ini["MSSQL"]["Sunucu"], QStringLiteral("sqlite:data"));
        QCOMPARE(ini["MSSQL"]["User"], QStringLiteral("sa"));
        QCOMPARE(ini["MSSQL"]["Password"], QString());
        QCOMPARE(ini["MSSQL"]["Firma"], QStringLiteral("VRN_KARGO"));
        QCOMPARE(ini["ETASQL"]["Kullanici"], QStringLiteral("ETA"));
        // ETASQL's Firma and Donem come from the ETA database name: ETA_DEMO_2024 gives DEMO and
        // 2024.
        QCOMPARE(ini["ETASQL"]["Firma"], QStringLiteral("DEMO"));
        QCOMPARE(ini["ETASQL"]["Donem"], QStringLiteral("2024"));
        QCOMPARE(ini["LOGO"]["Sunucu"], QStringLiteral("sqlite:data"));
        QCOMPARE(ini["LOGO"]["Kullanici"], QStringLiteral("sa"));
        QCOMPARE(ini["LOGO"]["Firma"], QStringLiteral("LOGO"));
        // LOGO's Donem holds the firm number and DonemYil the period number.
        QCOMPARE(ini["LOGO"]["Donem"], QStringLiteral("010"));
        QCOMPARE(ini["LOGO"]["DonemYil"], QStringLiteral("04"));
        QCOMPARE(ini["LOGO"]["Seri"], QStringLiteral("B"));
        QVERIFY(ini["Login"].contains(QStringLiteral("Geliştirici")));
    }

    // A second run without --force must exit 2 with a message naming --force and leave the invoice
    // table unchanged; a settings file alone must also refuse, before any database is made; and a
    // forced run must succeed and, from the same default seed, write the same invoice rows again.
    void existingFilesNeedForce()
    {
        const QByteArray before = Db(logoPath()).digest(QStringLiteral("LG_010_04_INVOICE"));
        Result r = runDemo({QStringLiteral("--dir"), m_data});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("already exists")) && r.err.contains(QStringLiteral("--force")),
                 qPrintable(r.err));
        QCOMPARE(Db(logoPath()).digest(QStringLiteral("LG_010_04_INVOICE")), before);

        // A settings file alone is enough to refuse, before any database is made.
        const QString fresh = m_tmp.filePath(QStringLiteral("fresh"));
        QVERIFY(QDir().mkpath(fresh));
        QFile ini(fresh + QStringLiteral("/x.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[ETA]\r\n");
        ini.close();
        // The fresh folder has no databases, so the existing x.INI alone causes the refusal.
        r = runDemo({QStringLiteral("--dir"), fresh, QStringLiteral("--settings"), ini.fileName()});
        QCOMPARE(r.code, 2);
        QVERIFY(!QFile::exists(fresh + QStringLiteral("/LOGO.sqlite")));

        r = runDemo({QStringLiteral("--dir"), m_data, QStringLiteral("--force")});
        QCOMPARE(r.code, 0);
        QCOMPARE(Db(logoPath()).digest(QStringLiteral("LG_010_04_INVOICE")), before);
    }

    // Each row: the arguments added after --dir and a text the error output must contain.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("firm with a letter") << QStringList{"--firm", "01a"} << "digits";
        QTest::newRow("period with a blank") << QStringList{"--period", "0 4"} << "digits";
        QTest::newRow("target name") << QStringList{"--eta-db", "DEMO2024"} << "ETA_";
        QTest::newRow("LOGO name") << QStringList{"--logo-db", "LOGO;x"} << "LOGO database name";
        QTest::newRow("same name") << QStringList{"--logo-db", "ETA_A_1", "--eta-db", "ETA_A_1"} << "different";
        QTest::newRow("share above 1") << QStringList{"--invoices", "5", "--stock-share", "1.5"} << "stock-share";
        QTest::newRow("no month") << QStringList{"--invoices", "5", "--months", "0"} << "months";
        QTest::newRow("negative count") << QStringList{"--invoices", "-3"} << "invoices";
        QTest::newRow("series digit") << QStringList{"--invoices", "5", "--series", "B1"} << "series";
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString dir = m_tmp.filePath(QStringLiteral("bad"));
        // Every case runs into the same bad folder and must exit 1.
        const Result r = runDemo(QStringList{QStringLiteral("--dir"), dir} + args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // No file may be left there; a folder that was never made lists no files and passes.
        QVERIFY(QDir(dir).entryList(QDir::Files).isEmpty());
    }

    // 60 invoices of 4 lines must give 240 lines, 4 per invoice; with --months 1 they all fall in
    // March, the month always included, and with the default series B one query for unsent March B
    // invoices returns all 60.
    void generatedVolumes()
    {
        const QString dir = m_tmp.filePath(QStringLiteral("gen"));
        const Result r =
            runDemo({"--dir",        dir,  "--invoices",     "60", "--lines",       "4",  "--months",        "1",
                     "--customers",  "30", "--mappings",     "25", "--groups",      "6",  "--eta-customers", "80",
                     "--eta-stocks", "70", "--eta-invoices", "12", "--stock-share", "0.5"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        Db db(dir + QStringLiteral("/LOGO.sqlite"));
        db.attach(dir + QStringLiteral("/ETA_DEMO_2024.sqlite"), QStringLiteral("eta"));

        // All in one month and one series: one list holds them all.
        QCOMPARE(db.rows(invoiceListSql("010", "04"), {0, "B", 3}).size(), 60);
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM LG_010_04_INVOICE")), 60);
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM LG_010_04_STLINE")), 240);
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM (SELECT INVOICEREF FROM LG_010_04_STLINE "
                                         "GROUP BY INVOICEREF HAVING count(*) <> 4)")),
                 0);
        // A stock share of 0.5 must still yield both item (0) and service (4) lines.
        QVERIFY(db.count(QStringLiteral("SELECT count(*) FROM LG_010_04_STLINE WHERE LINETYPE=0")) > 0);
        QVERIFY(db.count(QStringLiteral("SELECT count(*) FROM LG_010_04_STLINE WHERE LINETYPE=4")) > 0);
        QVERIFY(db.count(QStringLiteral("SELECT count(*) FROM LG_010_04_INVOICE WHERE GENEXP1 LIKE '%299%'")) > 0);
        QVERIFY(db.count(QStringLiteral("SELECT count(*) FROM LG_010_04_INVOICE WHERE GENEXP1 LIKE '%G00005%'")) > 0);

        // --mappings 25 and --groups 6 set the row counts of the mapping tables, and the first
        // group is still 299.
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM main.VRN_STKGRUP")), 25);
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM eta.VRN_STKGRUP")), 25);
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM eta.VRN_MUHGRUP")), 6);
        QCOMPARE(db.value(QStringLiteral("SELECT LOGO_KOD FROM eta.VRN_MUHGRUP WHERE Id=1")), QStringLiteral("299"));
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM VRN_STKGRUP WHERE TIP='S' "
                                         "AND E_KOD NOT IN (SELECT STKKOD FROM eta.STKKART)")),
                 0);
        // The counts given on the command line are met exactly here; HARREFNO module 3 reads 12,
        // the number of ETA invoices.
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM LG_010_CLCARD")), 30);
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM eta.CARKART")), 80);
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM eta.STKKART")), 70);
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM eta.FATFIS")), 12);
        QCOMPARE(db.count(QStringLiteral("SELECT HARREFDEGER FROM eta.HARREFNO WHERE HARREFMODUL='3'")), 12);

        // Generated customers of every kind: found by tax number, by identity number, not found.
        const QString byTax = QStringLiteral("length(TAXNR)=10 AND TAXNR IN (SELECT CARVERHESNO FROM eta.CARKART)");
        const QString byId = QStringLiteral("length(TAXNR)<>10 AND TCKNO IN (SELECT KIMMERNISNO FROM eta.KIMLIKLER)");
        const QString where = QStringLiteral("SELECT count(*) FROM LG_010_CLCARD WHERE CODE LIKE '120.S%' AND ");
        QVERIFY(db.count(where + byTax) > 0);
        QVERIFY(db.count(where + byId) > 0);
        QVERIFY(db.count(where + QStringLiteral("NOT (") + byTax + QStringLiteral(") AND NOT (") + byId +
                         QStringLiteral(")")) > 0);
    }

    // Two runs with seed 5 must write identical rows, in the same order, into four tables, and a
    // run with seed 6 different ones; the four digests of each run are concatenated into one.
    void sameSeedSameData()
    {
        QByteArray digests[3];
        const char *seeds[3] = {"5", "5", "6"};
        for (int k = 0; k < 3; ++k) {
            const QString dir = m_tmp.filePath(QStringLiteral("seed%1").arg(k));
            const Result r = runDemo(
                {"--dir", dir, "--invoices", "20", "--customers", "15", "--eta-invoices", "5", "--seed", seeds[k]});
            QVERIFY2(r.code == 0, qPrintable(r.err));
            Db logo(dir + QStringLiteral("/LOGO.sqlite"));
            Db eta(dir + QStringLiteral("/ETA_DEMO_2024.sqlite"));
            digests[k] = logo.digest(QStringLiteral("LG_010_04_STLINE")) +
                         logo.digest(QStringLiteral("LG_010_04_INVOICE")) + eta.digest(QStringLiteral("FATHAR")) +
                         eta.digest(QStringLiteral("CARKART"));
        }
        QCOMPARE(digests[0], digests[1]);
        QVERIFY(digests[0] != digests[2]);
    }

    // Firm 123, period 07 and year 2025 must show in the table names, the invoice dates and the
    // settings file; the unsent March B list still holds 8 invoices, as with the defaults.
    void otherFirmAndPeriod()
    {
        const QString dir = m_tmp.filePath(QStringLiteral("firm123"));
        const QString ini = m_tmp.filePath(QStringLiteral("conf/other.INI"));
        const Result r = runDemo({"--dir", dir, "--firm", "123", "--period", "07", "--year", "2025", "--logo-db",
                                  "LOGODB", "--eta-db", "ETA_F1_2025", "--settings", ini});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        Db db(dir + QStringLiteral("/LOGODB.sqlite"));
        QCOMPARE(
            db.column(
                QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'LG%' ORDER BY 1")),
            (QStringList{"LG_123_07_INVOICE", "LG_123_07_STLINE", "LG_123_CLCARD", "LG_123_ITEMS", "LG_123_SRVCARD"}));
        QCOMPARE(db.rows(invoiceListSql("123", "07"), {0, "B", 3}).size(), 8);
        // The earliest invoice date takes its year from --year.
        QCOMPARE(db.value(QStringLiteral("SELECT min(DATE_) FROM LG_123_07_INVOICE")),
                 QStringLiteral("2025-01-08 00:00:00"));
        QVERIFY(QFile::exists(dir + QStringLiteral("/ETA_F1_2025.sqlite")));

        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const auto values = parseIni(fromWindows1254(f.readAll()));
        // The data folder is not below the settings file's folder: absolute.
        QCOMPARE(values["LOGO"]["Sunucu"], QStringLiteral("sqlite:") + QDir(dir).absolutePath());
        QCOMPARE(values["MSSQL"]["Sunucu"], values["LOGO"]["Sunucu"]);
        QCOMPARE(values["LOGO"]["Firma"], QStringLiteral("LOGODB"));
        QCOMPARE(values["LOGO"]["Donem"], QStringLiteral("123"));
        QCOMPARE(values["LOGO"]["DonemYil"], QStringLiteral("07"));
        // ETA_F1_2025 gives Firma F1 and Donem 2025.
        QCOMPARE(values["ETASQL"]["Firma"], QStringLiteral("F1"));
        QCOMPARE(values["ETASQL"]["Donem"], QStringLiteral("2025"));
    }

    // The T-SQL schema must match the copies under TARVEL_SCHEMA_DIR/sqlserver byte for byte and
    // contain no AUTOINCREMENT; logo.sql must declare LOGICALREF as an identity primary key
    // exactly five times, one per LG table, and eta.sql must declare STKBARID the same way.
    void sqlServerSchemaUpToDate()
    {
        const QString dir = m_tmp.filePath(QStringLiteral("tsql"));
        const Result r = runDemo({QStringLiteral("--sqlserver-schema"), dir});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        for (const QString &name : {QStringLiteral("logo.sql"), QStringLiteral("eta.sql")}) {
            QFile produced(dir + QLatin1Char('/') + name);
            QFile stored(QStringLiteral(TARVEL_SCHEMA_DIR "/sqlserver/") + name);
            QVERIFY(produced.open(QIODevice::ReadOnly));
            QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(stored.fileName()));
            const QByteArray text = produced.readAll();
            QVERIFY2(text == stored.readAll(),
                     qPrintable(name + QStringLiteral(
                                           " is out of date: run tarvel-demo --sqlserver-schema schema/sqlserver")));
            QVERIFY(!text.contains("AUTOINCREMENT"));
        }
        QFile logo(dir + QStringLiteral("/logo.sql"));
        QVERIFY(logo.open(QIODevice::ReadOnly));
        static const QRegularExpression identity(
            QStringLiteral("^ +LOGICALREF +int IDENTITY\\(1,1\\) NOT NULL PRIMARY KEY,$"),
            QRegularExpression::MultilineOption);
        // MultilineOption lets ^ and $ match at every line, so each matching column declaration
        // counts once.
        QCOMPARE(QString::fromUtf8(logo.readAll()).count(identity), 5);
        QFile eta(dir + QStringLiteral("/eta.sql"));
        QVERIFY(eta.open(QIODevice::ReadOnly));
        QVERIFY(eta.readAll().contains("STKBARID     int IDENTITY(1,1) NOT NULL PRIMARY KEY"));
    }
};

// Builds a main that runs the test class without a GUI application.
QTEST_GUILESS_MAIN(TestDemoGenerate)
#include "test_demo.moc"
