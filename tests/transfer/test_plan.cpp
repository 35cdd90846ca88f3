// Planning one invoice without a database: which rows, counters and customer
// update an invoice gives, and what goes into their columns, from the invoice,
// its lines and the lookups' answers. Also the insert texts built from the
// column tables, character for character.

#include "transfer/plan.h"
#include "transfer/statements.h"
#include "transfer/writer.h"

#include <QtTest>

using namespace tarvel;
using namespace tarvel::transfer;
using sql::Table;

namespace {

// Builds invoice ref 7, B0001, with net 100, VAT 18 and gross 118. The tax number and e-invoice
// type vary between tests.
InvoiceHeader invoice(const QString &taxNr = QStringLiteral("1234567890"), qint64 eInvoiceType = 0)
{
    InvoiceHeader h;
    h.ref = 7;
    h.ficheNo = QStringLiteral("B0001");
    h.date = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    h.definition = QStringLiteral("DENİZ");
    h.taxNr = taxNr;
    h.totalDiscounted = 118;
    h.totalVat = 18;
    h.grossTotal = 118;
    h.netTotal = 100;
    h.eInvoiceType = eInvoiceType;
    return h;
}

// Builds one line with amount 1, so price and total are equal. VAT defaults to 10 percent, which
// gives 10 on a total of 100.
InvoiceLine line(const QString &code, double total = 100, double vat = 10)
{
    InvoiceLine l;
    l.code = code;
    l.amount = 1;
    l.price = total;
    l.total = total;
    l.vatRate = vat;
    return l;
}

// Builds lookup answers for a found customer with debit total 500 and balance 400.
// writingOrderAndNumbers shows that 42, 17 and 9 become the FATFIS, STKFIS and CARFIS reference
// numbers.
Answers answers(const QList<LineAnswer> &lines = {})
{
    Answers a;
    a.customer.found = true;
    a.customer.kod = QStringLiteral("120.01");
    a.customer.unvan = QStringLiteral("Deniz Ticaret");
    a.customer.borcTop = 500;
    a.customer.bakiye = 400;
    a.customer.tckNo = QStringLiteral("33333333333");
    a.refNos = RefNos{42, 17, 9};
    a.accountingCode = QStringLiteral("600 01");
    a.operatorName = QStringLiteral("SMMM Ali");
    a.runDate = QDateTime(QDate(2024, 4, 1), QTime(0, 0));
    a.lines = lines;
    return a;
}

// Builds a mapping answer: a stock group of the given type whose card has the same code, named
// "Kalem" with unit "ADET".
LineAnswer mapped(const QString &tip, const QString &kod = QStringLiteral("E1"))
{
    return LineAnswer{StockGroup{tip, kod, 0}, Card{kod, QStringLiteral("Kalem"), QStringLiteral("ADET")}};
}

// "table:column=value" for every listed column of every row of the plan, in writing order.
QStringList described(const Plan &plan, const QStringList &columns)
{
    QStringList out;
    for (const Plan::Step &s : plan.steps) {
        // Update steps are printed as their SQL up to " SET", then their parameters as name=value,
        // for example "UPDATE CARKART pBTop=618,pBak=518,pKod=120.01".
        if (!s.isRow) {
            QStringList params;
            for (const db::Param &p : s.update.params)
                params << p.name + QLatin1Char('=') + p.value.toString();
            out << s.update.sql.left(s.update.sql.indexOf(QLatin1String(" SET"))) + QLatin1Char(' ') +
                       params.join(QLatin1Char(','));
            continue;
        }
        // Column keys start with the table name, so "FATHARSIRANO" prints as SIRANO in a FATHAR
        // row. Keys for other tables are skipped, and a row with no listed columns prints as
        // "TABLE:".
        const QString table = QLatin1String(sql::columnTable(s.row.table).name);
        QStringList cells;
        for (const QString &c : columns)
            if (c.startsWith(table))
                cells << c.mid(table.size()) + QLatin1Char('=') + s.row.value(c).toString();
        out << table + QLatin1Char(':') + cells.join(QLatin1Char(','));
    }
    return out;
}

} // namespace

class PlanTest : public QObject {
    Q_OBJECT

private slots:
    // The mapping type of a line decides its card, its code type and whether
    // it gets a stock movement line.
    void lineByMappingType_data()
    {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QStringList>("lineRows");
        QTest::addColumn<int>("notes");
        // Type S gives KODTIP 1 and an extra STKHAR row. The STKHAR row takes 17 from the stock
        // voucher, and the FATHAR row takes 42 from the invoice.
        QTest::newRow("stock") << "S"
                               << QStringList{"FATHAR:KODTIP=1,STKKOD=E1,STKCINS=Kalem,REFNO=42",
                                              "STKHAR:STKKOD=E1,STKCINS=Kalem,REFNO=17"}
                               << 0;
        // Trailing spaces on the type are ignored.
        QTest::newRow("stock, padded") << "S  "
                                       << QStringList{"FATHAR:KODTIP=1,STKKOD=E1,STKCINS=Kalem,REFNO=42",
                                                      "STKHAR:STKKOD=E1,STKCINS=Kalem,REFNO=17"}
                                       << 0;
        // Type H gives KODTIP 2 and no stock movement row.
        QTest::newRow("service") << "H" << QStringList{"FATHAR:KODTIP=2,STKKOD=E1,STKCINS=Kalem,REFNO=42"} << 0;
        // An empty type gives KODTIP 1 but, unlike S, no STKHAR row.
        QTest::newRow("no type") << "" << QStringList{"FATHAR:KODTIP=1,STKKOD=E1,STKCINS=Kalem,REFNO=42"} << 0;
        // An unknown type still writes the line with KODTIP 1, but with an empty card code and
        // name, and adds one note.
        QTest::newRow("unknown type") << "X" << QStringList{"FATHAR:KODTIP=1,STKKOD=,STKCINS=,REFNO=42"} << 1;
    }
    void lineByMappingType()
    {
        QFETCH(QString, tip);
        QFETCH(QStringList, lineRows);
        QFETCH(int, notes);
        const Plan plan = planInvoice(invoice(), {line(QStringLiteral("L1"))}, answers({mapped(tip)}));
        QStringList rows = described(plan, {"FATHARKODTIP", "FATHARSTKKOD", "FATHARSTKCINS", "FATHARREFNO",
                                            "STKHARSTKKOD", "STKHARSTKCINS", "STKHARREFNO"});
        // Keeps only the line rows and drops the header, the posting and the update entries.
        rows = rows.filter(QRegularExpression(QStringLiteral("^(FATHAR|STKHAR):")));
        QCOMPARE(rows, lineRows);
        QCOMPARE(plan.notes.size(), notes);
        if (notes)
            QCOMPARE(plan.notes.first(), QStringLiteral("B0001: L1 LOGO kodunun stok grubu tipi geçersiz (\"X\"); "
                                                        "satır kart bilgisi olmadan yazıldı."));
    }

    // Header, voucher, lines, posting, counters and customer in writing order,
    // with the numbers and totals they take.
    void writingOrderAndNumbers()
    {
        // Two lines, the first mapped as stock and the second as service.
        const Plan plan = planInvoice(invoice(), {line(QStringLiteral("L1")), line(QStringLiteral("L2"))},
                                      answers({mapped(QStringLiteral("S")), mapped(QStringLiteral("H"))}));
        // Only the stock line is followed by a STKHAR row. KDVTUTAR 20 is the sum of the two
        // lines' VAT (10 + 10), not the header's 18. The customer update adds the gross 118 to
        // each figure: 500 + 118 = 618 and 400 + 118 = 518. The first counter update carries no
        // parameters.
        QCOMPARE(described(plan, {"FATFISREFNO", "FATFISSTKREFNO", "FATFISCARREFNO", "STKFISREFNO", "FATHARSIRANO",
                                  "STKHARSIRANO", "CARFISREFNO", "CARHARREFNO", "CARHARKDVTUTAR"}),
                 (QStringList{"FATFIS:REFNO=42,STKREFNO=17,CARREFNO=9", "UPDATE HARREFNO  ", "STKFIS:REFNO=17",
                              "UPDATE HARREFNO  pREFNO=17", "FATHAR:SIRANO=1", "STKHAR:SIRANO=1", "FATHAR:SIRANO=2",
                              "CARFIS:REFNO=9", "CARHAR:REFNO=9,KDVTUTAR=20", "UPDATE HARREFNO  pREFNO=9",
                              "UPDATE CARKART pBTop=618,pBak=518,pKod=120.01"}));
        QCOMPARE(plan.lineCount, 2);
        // lastLineVat is the VAT rate of the last line, 10.
        QCOMPARE(plan.lastLineVat, 10.0f);
    }

    // Header values that depend on the invoice: identity number on the
    // 11-character path only, withholding flag and codes for e-invoice type 4.
    void headerValues_data()
    {
        QTest::addColumn<QString>("taxNr");
        QTest::addColumn<int>("eInvoiceType");
        QTest::addColumn<QStringList>("expected");
        // A ten-character tax number leaves TCKIMLIKNO empty. In every row, DOVTAR is the run date
        // from the answers rather than the invoice date.
        QTest::newRow("tax number") << "1234567890" << 0
                                    << QStringList{"FATFIS:TCKIMLIKNO=,TEVKIFATFLAG=0,DOVTAR=2024-04-01T00:00:00.000",
                                                   "FATHAR:EKCHAR1=,EKORAN1=0,MUHKOD=600 01"};
        // Eleven characters take the identity number from the customer answer, not the invoice's
        // own number.
        QTest::newRow("identity number") << "22222222222" << 0
                                         << QStringList{"FATFIS:TCKIMLIKNO=33333333333,TEVKIFATFLAG=0,"
                                                        "DOVTAR=2024-04-01T00:00:00.000",
                                                        "FATHAR:EKCHAR1=,EKORAN1=0,MUHKOD=600 01"};
        // Nine characters also leave the identity number empty, so only length 11 fills it.
        QTest::newRow("nine characters") << "123456789" << 0
                                         << QStringList{
                                                "FATFIS:TCKIMLIKNO=,TEVKIFATFLAG=0,DOVTAR=2024-04-01T00:00:00.000",
                                                "FATHAR:EKCHAR1=,EKORAN1=0,MUHKOD=600 01"};
        // E-invoice type 4 sets TEVKIFATFLAG to 1 and gives the line EKCHAR1 624 and EKORAN1 20.
        // MUHKOD comes from accountingCode in every row.
        QTest::newRow("withholding") << "1234567890" << 4
                                     << QStringList{"FATFIS:TCKIMLIKNO=,TEVKIFATFLAG=1,DOVTAR=2024-04-01T00:00:00.000",
                                                    "FATHAR:EKCHAR1=624,EKORAN1=20,MUHKOD=600 01"};
    }
    void headerValues()
    {
        QFETCH(QString, taxNr);
        QFETCH(int, eInvoiceType);
        QFETCH(QStringList, expected);
        // One service line, so no STKHAR row appears among the rows described.
        const Plan plan = planInvoice(invoice(taxNr, eInvoiceType), {line(QStringLiteral("L1"))},
                                      answers({mapped(QStringLiteral("H"))}));
        const QStringList rows = described(plan, {"FATFISTCKIMLIKNO", "FATFISTEVKIFATFLAG", "FATFISDOVTAR",
                                                  "FATHAREKCHAR1", "FATHAREKORAN1", "FATHARMUHKOD"});
        const QStringList got = rows.filter(QRegularExpression(QStringLiteral("^(FATFIS|FATHAR):")));
        QCOMPARE(got, expected);
    }

    // Without lines: no line rows, no VAT on the posting.
    void invoiceWithoutLines()
    {
        const Plan plan = planInvoice(invoice(), {}, answers());
        QCOMPARE(plan.rows(Table::FatHar).size(), 0);
        QCOMPARE(plan.rows(Table::StkHar).size(), 0);
        // The CARHAR posting is still planned without lines, which first() relies on. Its VAT is
        // 0.
        QCOMPARE(plan.rows(Table::CarHar).first()->value(QStringLiteral("CARHARKDVTUTAR")).toDouble(), 0.0);
        // The VAT parameter keeps the Single type even when its value is zero.
        QCOMPARE(plan.rows(Table::CarHar).first()->param(QStringLiteral("pKdvTut"))->type, db::ParamType::Single);
        QCOMPARE(plan.lineCount, 0);
    }

    // The batch holds the same rows and values: lines as multi-row inserts,
    // the three counters in one update, the customer last.
    void batchCarriesThePlan()
    {
        // Two stock lines, so both FATHAR and STKHAR have two rows each to merge.
        const Plan plan = planInvoice(invoice(), {line(QStringLiteral("L1")), line(QStringLiteral("L2"))},
                                      answers({mapped(QStringLiteral("S")), mapped(QStringLiteral("S"))}));
        const QList<db::Statement> b = Writer::batch(plan);
        QStringList heads;
        for (const db::Statement &s : b)
            heads << s.sql.left(18);
        QCOMPARE(heads,
                 (QStringList{"INSERT INTO FATFIS", "INSERT INTO STKFIS", "INSERT INTO FATHAR", "INSERT INTO STKHAR",
                              "INSERT INTO CARFIS", "INSERT INTO CARHAR", "UPDATE HARREFNO SE", "UPDATE CARKART SET"}));
        // The FATHAR statement uses the two-row insert text from fatHarInsertRows.
        QCOMPARE(b.at(2).sql, sql::fatHarInsertRows(2));
        const auto fatHar = plan.rows(Table::FatHar);
        // Its parameters are both rows' parameters back to back, so there are twice the count of
        // one row.
        QCOMPARE(b.at(2).params.size(), 2 * fatHar.first()->values.size());
        // Each parameter of the second row appears after all of the first row's, under the same
        // name with "_2" added, and with the same type and value.
        for (qsizetype i = 0; i < fatHar.first()->values.size(); ++i) {
            const db::Param &one = fatHar.at(1)->values.at(i);
            const db::Param &inBatch = b.at(2).params.at(fatHar.first()->values.size() + i);
            QCOMPARE(inBatch.name, one.name + QStringLiteral("_2"));
            QCOMPARE(inBatch.type, one.type);
            QCOMPARE(inBatch.value, one.value);
        }
        // Statement 6 is the counter update. Its first two parameters are the stock voucher number
        // 17 and the account voucher number 9.
        QCOMPARE(b.at(6).params.at(0).value.toInt(), 17);
        QCOMPARE(b.at(6).params.at(1).value.toInt(), 9);
    }

    // The inserts built from column tables are the given texts, character for character.
    void insertTexts_data()
    {
        // The table travels as an int and is turned back into Table when the insert text is built.
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("text");
        // Fixed column values are written inline as literals; only the :p names are bound.
        QTest::newRow("STKFIS")
            << int(Table::StkFis)
            << QStringLiteral(
                   "INSERT INTO STKFIS "
                   "([STKFISTAR],[STKFISREFNO],[STKFISTIPI],[STKFISGCFLAG],[STKFISKAYONC],[STKFISDEPO],"
                   "[STKFISOZELFIS],[STKFISIADE],[STKFISKAYNAK],[STKFISCARKOD],[STKFISREFNO2],[STKFISANADEPO],["
                   "STKFISKARDEPO],"
                   "[STKFISOZKOD1],[STKFISOZKOD2],[STKFISOZKOD3],[STKFISACIKLAMA1],[STKFISACIKLAMA2],[STKFISACIKLAMA3],"
                   "[STKFISEVRAKNO1],[STKFISEVRAKNO2],[STKFISEVRAKNO3],[STKFISDOVTAR],[STKFISPARTIKOD],[STKFISMASMER],"
                   "[STKFISTOPBTUT],[STKFISTOPISK],[STKFISTOPNTUT],[STKFISTOPKDV],[STKFISTOPKTUT],[STKFISSEVNO],"
                   "[STKFISISYKOD],[STKFISOTVFLAG],[STKFISTOPOTV],[STKFISTOPOTUT],[STKFISDOVKOD],[STKFISDOVTUR],"
                   "[STKFISDOVKUR],[STKFISDOVTOP],[STKFISTRNTAR],[STKFISTRNREFNO],[STKFISTRNTIPI],[STKFISDISTIP],"
                   "[STKFISDISKOD],[STKFISMUHREFNO]) VALUES(:pTar,:pRefNo,3,2,2,0,0,0,3,:pCarKod,0,:pDepo,'','',"
                   "'','','','','',:pEvrakNo1,:pEvrakNo2,:pEvrakNo3,:pDovTar,'','',:pBrutTop,:pIndTop,:pKdvMat,"
                   ":pKdvTop,:pGenTop,1,'MERKEZ',0,0,:pOTop,'','',0,0,'1900-01-01',0,0,0,'',0);");
        // The spaces before some commas are part of the expected text and must stay.
        QTest::newRow("CARFIS")
            << int(Table::CarFis)
            << QStringLiteral(
                   "INSERT INTO "
                   "CARFIS([CARFISTAR],[CARFISREFNO],[CARFISTIPI],[CARFISKAYONC],[CARFISOZELFIS],[CARFISKAYNAK],"
                   "[CARFISKARREFNO] ,[CARFISMUHREFNO],[CARFISCARKOD],[CARFISCARUNVAN],[CARFISCARKARSIKOD],"
                   "[CARFISCARKARSIUNVAN],[CARFISOZKOD1],[CARFISOZKOD2],[CARFISOZKOD3] "
                   ",[CARFISACIKLAMA1],[CARFISACIKLAMA2],"
                   "[CARFISACIKLAMA3],[CARFISEVRAKNO1],[CARFISEVRAKNO2],[CARFISEVRAKNO3],[CARFISDOVTAR],[CARFISBORCTOP]"
                   ","
                   "[CARFISALACAKTOP],[CARFISDOVBORCTOP],[CARFISDOVALACAKTOP],[CARFISHAZKOD],[CARFISHAZTAR],["
                   "CARFISHAZNOT],"
                   "[CARFISKONTKOD],[CARFISKONTTAR],[CARFISKONTNOT],[CARFISONAYKOD],[CARFISONAYTAR],[CARFISONAYNOT],"
                   "[CARFISMASMER],[CARFISTOPREFNO],[CARFISSEVNO],[CARFISISYKOD]) VALUES "
                   "(:pTar,:pRefNo,4,2,0,3,0,0,:pCarKod,"
                   ":pCarUnv,'','','','','','','','',:pEvrakNo1,:pEvrakNo2,:pEvrakNo3,:pDovTar,:pBorc,:pAlacak,0,0,'',"
                   "'1900-01-01','','','1900-01-01','','','1900-01-01','','',0,1,:pIsyeri);");
        QTest::newRow("CARHAR")
            << int(Table::CarHar)
            << QStringLiteral(
                   "INSERT INTO "
                   "CARHAR([CARHARTAR],[CARHARREFNO],[CARHARTIPI],[CARHARKAYONC],[CARHAROZELFIS],[CARHARKAYNAK],"
                   "[CARHARKARREFNO],[CARHARMUHREFNO],[CARHARCARKOD],[CARHARCARUNVAN],[CARHARCARKARSIKOD],"
                   "[CARHARCARKARSIUNVAN],[CARHARSIRANO],[CARHARISTIPNO],[CARHARISTIPKOD],[CARHAREVRAKNO],["
                   "CARHARACIKLAMA],"
                   "[CARHARGCFLAG],[CARHARTUTAR],[CARHARDOVKOD],[CARHARDOVTUR],[CARHARDOVTUTAR],[CARHARVADETAR],"
                   "[CARHARVALORTAR],[CARHAROZKOD],[CARHARCSKENDI],[CARHARODENDI],[CARHARACIKLAMA1],[CARHARACIKLAMA2],"
                   "[CARHARACIKLAMA3],[CARHARMUHKOD],[CARHARMASMER],[CARHARIADEFLAG],[CARHARKDVVADESI],[CARHARKDVTUTAR]"
                   ","
                   "[CARHARTOPREFNO],[CARHAREKCHAR1],[CARHAREKCHAR2],[CARHAREKINT1],[CARHAREKINT2],[CARHAREKDATE1],"
                   "[CARHAREKDATE2],[CARHAREKTUT1],[CARHAREKTUT2],[CARHAREKMIK1],[CARHAREKMIK2],[CARHAREKDOVTUT1],"
                   "[CARHAREKDOVTUT2],[CARHAREKORAN1],[CARHAREKORAN2],[CARHARDOVKOD2],[CARHARDOVTUR2],[CARHARDOVTUTAR2]"
                   ","
                   "[CARHARDOVKUR],[CARHARDOVKUR2],[CARHARODENEN],[CARHARKALAN],[CARHARODEREFNO],[CARHARODESIRANO],"
                   "[CARHARDISTIP] ,[CARHARDISKOD]) VALUES "
                   "(:pTar,:pRefNo,4,2,0,3,0,0,:pCarKod,:pCarUnv,'','',1,1,'FATURA',"
                   ":pEvrakNo1,:pAcik,1,:pTutar,'','',0,'1900-01-01','1900-01-01','',0,2,'','','','','',0,'1900-01-01',"
                   ":pKdvTut,0,'','',0,0,'1900-01-01','1900-01-01',0,0,0,0,0,0,0,0,'','',0,0,0,0,:pKalan,0,0,0,'');");
    }
    void insertTexts()
    {
        QFETCH(int, table);
        QFETCH(QString, text);
        // A space, quote or bracket that differs anywhere fails the comparison.
        QCOMPARE(sql::insertText(Table(table)), text);
    }

    // Every parameter of a row is set: a NULL would mean a column the plan forgot.
    void everyParameterIsSet()
    {
        // One stock line, so FATFIS, STKFIS, FATHAR, STKHAR, CARFIS and CARHAR rows are all
        // checked.
        const Plan plan = planInvoice(invoice(), {line(QStringLiteral("L1"))}, answers({mapped(QStringLiteral("S"))}));
        for (const Plan::Step &s : plan.steps)
            if (s.isRow)
                for (const db::Param &p : s.row.values)
                    QVERIFY2(p.value.isValid(),
                             qPrintable(QLatin1String(sql::columnTable(s.row.table).name) + QLatin1Char(' ') + p.name));
    }
};

QTEST_GUILESS_MAIN(PlanTest)
#include "test_plan.moc"
