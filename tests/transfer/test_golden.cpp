// Every column of every row a transfer writes, against values worked out by
// hand from the transfer rules (golden_rows.txt beside this file), not taken
// from an earlier run. The fixture is small but covers both customer paths,
// every mapping type, stock, service and discount lines, a decimal quantity
// factor, an invoice without lines, an invoice whose customer is missing and
// counters that already stand. Its values differ from column to column
// wherever the rules allow, so a parameter bound to the wrong column shows.
// The same rows are expected from each of the engine's designs.

#include "fixture.h"

#include <QFile>
#include <QtTest>

using namespace tarvel;
using namespace tarvel::transfer;
using test::Harness;
using test::TransferFixture;

namespace {

// Tables a run writes, in the order the expected file lists them. CARKART and
// HARREFNO are updated in place: all their rows are listed. The others only
// gain rows: rows standing before the run must stay as they were, and the
// file lists the rows after them.
const char *const kTables[] = {"FATFIS", "FATHAR", "STKHAR", "STKFIS", "CARFIS", "CARHAR", "CARKART", "HARREFNO"};

bool updatedInPlace(const QString &table)
{
    return table == QLatin1String("CARKART") || table == QLatin1String("HARREFNO");
}

// A stored value as the expected file writes it: NULL, a whole number, a
// number with a fraction in its shortest exact form, or a text in apostrophes.
QString cellText(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::LongLong)
        return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double) {
        QString t = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')))
            t += QStringLiteral(".0"); // a whole number kept as a floating-point value
        return t;
    }
    QString t = v.toString();
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

struct Row {
    QStringList columns;
    QStringList values;
};

QStringList columnsOf(test::RawDb &db, const QString &table)
{
    QStringList names;
    for (const QVariantList &c : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        names << c.at(1).toString();
    return names;
}

QList<Row> rowsOf(test::RawDb &db, const QString &table)
{
    const QStringList columns = columnsOf(db, table);
    QList<Row> out;
    for (const QVariantList &r : db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table))) {
        Row row{columns, {}};
        for (const QVariant &v : r)
            row.values << cellText(v);
        out << row;
    }
    return out;
}

// The expected file: blocks "[TABLE n]" of "COLUMN = value" lines; lines
// starting with '#' are notes.
struct ExpectedCell {
    QString column;
    QString value;
    int fileLine;
};
struct ExpectedRow {
    int fileLine = 0;
    QList<ExpectedCell> cells;
};
using Expected = QMap<QString, QList<ExpectedRow>>;

Expected readExpected(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw db::Error(QStringLiteral("cannot read %1").arg(path));
    Expected out;
    ExpectedRow *current = nullptr;
    int n = 0;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        ++n;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const auto where = QStringLiteral("%1:%2: ").arg(path).arg(n);
        if (line.startsWith(QLatin1Char('['))) {
            const QStringList head = line.mid(1, line.size() - 2).split(QLatin1Char(' '));
            QList<ExpectedRow> &rows = out[head.value(0)];
            if (!line.endsWith(QLatin1Char(']')) || head.size() != 2 || head.at(1).toInt() != rows.size() + 1)
                throw db::Error(where + QStringLiteral("expected [TABLE n], rows of a table numbered 1, 2, ..."));
            rows.append(ExpectedRow{n, {}});
            current = &rows.last();
            continue;
        }
        const qsizetype eq = line.indexOf(QStringLiteral(" = "));
        if (!current || eq <= 0)
            throw db::Error(where + QStringLiteral("expected COLUMN = value inside a [TABLE n] block"));
        current->cells.append({line.left(eq), line.mid(eq + 3), n});
    }
    return out;
}

// Differences of one row, each as "TABLE row n, column C: expected E, got G".
QStringList compareRow(const QString &table, int number, const ExpectedRow &want, const Row &got)
{
    QStringList problems;
    const QString where = QStringLiteral("%1 row %2").arg(table).arg(number);
    QStringList listed;
    for (const ExpectedCell &cell : want.cells) {
        listed << cell.column;
        const qsizetype at = got.columns.indexOf(cell.column);
        if (at < 0)
            problems << QStringLiteral("%1: the table has no column %2 (file line %3)")
                            .arg(where, cell.column)
                            .arg(cell.fileLine);
        else if (got.values.at(at) != cell.value)
            problems << QStringLiteral("%1, column %2: expected %3, got %4 (file line %5)")
                            .arg(where, cell.column, cell.value, got.values.at(at))
                            .arg(cell.fileLine);
    }
    for (const QString &column : got.columns)
        if (listed.count(column) != 1)
            problems << QStringLiteral("%1: column %2 listed %3 times in the block at file line %4, once wanted")
                            .arg(where, column)
                            .arg(listed.count(column))
                            .arg(want.fileLine);
    return problems;
}

// The source and target rows of the run. Values are chosen to differ from
// column to column (and between the two customers' columns) so that a value
// in the wrong column shows; the expected file explains the results.
void buildFixture(TransferFixture &fx)
{
    test::RawDb &eta = fx.eta();

    // --- target company database ---
    // Earlier vouchers and counters: the next numbers are 42, 231 and 1158;
    // the counters stand at other values (module '3' is advanced, '1' and '2' are set).
    eta.exec(QStringLiteral("INSERT INTO FATFIS (FATFISTAR,FATFISREFNO,FATFISEVRAKNO1,FATFISCARKOD) "
                            "VALUES ('2024-02-27 00:00:00',41,'A0041','120.01.007')"));
    eta.exec(QStringLiteral("INSERT INTO STKFIS (STKFISTAR,STKFISREFNO,STKFISEVRAKNO1) "
                            "VALUES ('2024-02-27 00:00:00',230,'A0041')"));
    eta.exec(QStringLiteral("INSERT INTO CARFIS (CARFISTAR,CARFISREFNO,CARFISEVRAKNO1) "
                            "VALUES ('2024-02-27 00:00:00',1157,'A0041')"));
    eta.exec(QStringLiteral("UPDATE HARREFNO SET HARREFDEGER=CASE HARREFMODUL WHEN '1' THEN 228 "
                            "WHEN '2' THEN 1150 ELSE 39 END"));

    const auto customer = [&](const QVariantList &card, const QVariantList &address, const QVariant &identity) {
        eta.exec(QStringLiteral("INSERT INTO CARKART (CARKOD,CARUNVAN,CARVERDAIRE,CARVERHESNO,CARBORCTOP,"
                                "CARALACAKTOP,CARBAKIYE) VALUES (?,?,?,?,?,?,?)"),
                 card);
        if (!address.isEmpty())
            eta.exec(QStringLiteral("INSERT INTO ADRESLER (ADRKOD1,ADRITEMNO,ADRADRES1,ADRADRES2,ADRADRES3,"
                                    "ADRPOSTAKOD,ADRULKE,ADRIL,ADRILCE,ADRTEL1) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                     address);
        if (identity.isValid())
            eta.exec(QStringLiteral("INSERT INTO KIMLIKLER (KIMKOD,KIMMERNISNO) VALUES (?,?)"), {card.at(0), identity});
    };
    // Found by its tax number; its second address comes first and must not be taken.
    customer({"120.01.007", "Deniz Tekstil Ltd.", "Kadıköy VD", "4560012378", 1500.25, 769.75, 730.5},
             {"120.01.007", 2, "Tuzla Depo", "Ambar 1", "Kapı 4", "34944", "TÜRKİYE", "KOCAELİ", "GEBZE", "0262"},
             QVariant());
    eta.exec(QStringLiteral("INSERT INTO ADRESLER (ADRKOD1,ADRITEMNO,ADRADRES1,ADRADRES2,ADRADRES3,ADRPOSTAKOD,"
                            "ADRULKE,ADRIL,ADRILCE,ADRTEL1) VALUES ('120.01.007',1,'Moda Cad. 12','Kat 3','Daire 7',"
                            "'34710','TÜRKİYE','İSTANBUL','KADIKÖY','0216 555 01 02')"));
    // Found by the identity number of its LOGO card.
    customer({"120.02.015", "Ayşe Yıldız", "Çankaya VD", "1112223334", 2200.4, 2286, -85.6},
             {"120.02.015", 1, "Atatürk Bulvarı 45", "Blok B", "No 9", "06420", "TÜRKİYE", "ANKARA", "ÇANKAYA",
              "0312 444 55 66"},
             QStringLiteral("28155463312"));
    // An identity row with an empty number: must not be taken for a LOGO card without one.
    customer({"120.09.999", "Kimliksiz Müşteri", QVariant(), QVariant(), 10.5, 0, 10.5}, {}, QStringLiteral(""));

    fx.stockCard(QStringLiteral("STK-VIDA-M8"), QStringLiteral("Vida M8 Galvaniz"), QStringLiteral("ADET"));
    fx.stockCard(QStringLiteral("STK-SOMUN"), QStringLiteral("Somun M8"), QStringLiteral("KUTU"));
    fx.stockCard(QStringLiteral("STK-BOYA"), QStringLiteral("Boya Beyaz 2,5 L"), QStringLiteral("LT"));
    fx.stockCard(QStringLiteral("STK-X"), QStringLiteral("Bilinmeyen tipin kartı"), QStringLiteral("KG"));
    fx.serviceCard(QStringLiteral("HZM-NAKLIYE"), QStringLiteral("Nakliye Hizmeti"), QStringLiteral("SEFER"));
    // Both markers occur in "Sevk 299 toptan"; the row read last wins.
    fx.accountingGroup(QStringLiteral("29"), QStringLiteral("600.01.029"));
    fx.accountingGroup(QStringLiteral("ABC"), QStringLiteral("600.09.000"));
    fx.accountingGroup(QStringLiteral("299"), QStringLiteral(" 600.01.299\t"));

    // --- LOGO ---
    const qint64 vida = fx.item(QStringLiteral("L-VIDA"), QStringLiteral("Vida"));
    const qint64 somun = fx.item(QStringLiteral("L-SOMUN"), QStringLiteral("Somun"));
    const qint64 boya = fx.item(QStringLiteral("L-BOYA"), QStringLiteral("Boya"));
    const qint64 unknown = fx.item(QStringLiteral("L-UNKNOWN"), QStringLiteral("Tipi bilinmeyen"));
    const qint64 nakliye = fx.service(QStringLiteral("L-NAKLIYE"), QStringLiteral("Nakliye"));
    fx.logoGroup(QStringLiteral("L-VIDA"), QStringLiteral("STK-VIDA-M8"), QStringLiteral("S"), 0);
    fx.logoGroup(QStringLiteral("L-SOMUN"), QStringLiteral("STK-SOMUN"), QStringLiteral(" S "), 0.4);
    fx.logoGroup(QStringLiteral("L-NAKLIYE"), QStringLiteral("HZM-NAKLIYE"), QStringLiteral("H"), 0);
    fx.logoGroup(QStringLiteral("L-BOYA"), QStringLiteral("STK-BOYA"), QString(), 0);
    fx.logoGroup(QStringLiteral("L-UNKNOWN"), QStringLiteral("STK-X"), QStringLiteral("X"), 0);

    const qint64 deniz =
        fx.client(QStringLiteral("C-DENIZ"), QStringLiteral("DENİZ TEKSTİL"), QStringLiteral("4560012378"));
    const qint64 ayse = fx.client(QStringLiteral("C-AYSE"), QStringLiteral("AYŞE YILDIZ"),
                                  QStringLiteral("11122233344"), QStringLiteral("28155463312"));
    const qint64 nobody = fx.client(QStringLiteral("C-YOK"), QStringLiteral("KİMLİKSİZ ALICI"), QStringLiteral(""));

    // Every line is BILLED 1, which must not act as a discount percentage.
    const auto line = [&](qint64 inv, int no, int type, qint64 stock, double a, double price, double total, double vat,
                          double discount) { fx.line(inv, no, type, stock, a, price, total, vat, discount, 1); };
    const qint64 b1 = fx.invoice(QStringLiteral("B0001"), QStringLiteral("2024-03-05 00:00:00"), deniz, 303.57, 261.4,
                                 42.17, 255.35, QStringLiteral("Sevk 299 toptan"));
    line(b1, 1, 0, vida, 4.1, 12.3, 50.43, 18, 0);
    line(b1, 3, 4, nakliye, 2, 37.5, 75, 8.5, 0);
    line(b1, 2, 0, somun, 7, 14.29, 100, 18, 10);
    line(b1, 4, 2, 0, 0, 0, 15.75, 0, 0); // discount line: no card
    const qint64 b2 = fx.invoice(QStringLiteral("B0002"), QStringLiteral("2024-03-08 00:00:00"), nobody, 80, 70, 10, 70,
                                 QStringLiteral("Sevk 299"));
    line(b2, 1, 0, vida, 1, 70, 70, 18, 0);
    const qint64 b3 = fx.invoice(QStringLiteral("B0003"), QStringLiteral("2024-03-12 00:00:00"), ayse, 142.19, 120.5,
                                 21.69, 118.75, QVariant(), 0, 4);
    line(b3, 1, 0, boya, 2, 45.25, 90.5, 18, 0);
    line(b3, 2, 0, unknown, 5, 7, 35, 17.6, 0);
    line(b3, 3, 0, vida, 1.5, 12.3, 18.45, 18, 0);
    fx.invoice(QStringLiteral("B0004"), QStringLiteral("2024-03-20 00:00:00"), deniz, 47.2, 40, 7.2, 39.9,
               QStringLiteral("ABC 29"));
}

} // namespace

class GoldenTest : public QObject {
    Q_OBJECT

private slots:
    void everyWrittenColumn_data()
    {
        QTest::addColumn<bool>("cacheLookups");
        QTest::addColumn<bool>("batchWrites");
        QTest::newRow("lookups once per run") << true << false;
        QTest::newRow("every lookup as it stands") << false << false;
        QTest::newRow("rows of an invoice in one statement") << true << true;
    }

    void everyWrittenColumn()
    {
        QFETCH(bool, cacheLookups);
        QFETCH(bool, batchWrites);
        const Expected expected = readExpected(QStringLiteral(GOLDEN_ROWS_FILE));

        TransferFixture fx;
        buildFixture(fx);
        QMap<QString, QList<Row>> before;
        for (const char *t : kTables)
            before.insert(QLatin1String(t), rowsOf(fx.eta(), QLatin1String(t)));

        Harness h(fx, cacheLookups);
        h.engine.options.batchWrites = batchWrites;
        QCOMPARE(h.load(), 4);
        const RunResult r = h.run();
        QCOMPARE(r.seen, 4);
        QCOMPARE(r.written, 3);
        const QMap<QString, int> marks = fx.marks();
        QCOMPARE(marks, (QMap<QString, int>{{"B0001", 1}, {"B0002", 0}, {"B0003", 1}, {"B0004", 1}}));

        QStringList problems;
        for (const char *t : kTables) {
            const QString table = QLatin1String(t);
            const QList<Row> rows = rowsOf(fx.eta(), table);
            const QList<Row> &old = before.value(table);
            const qsizetype skip = updatedInPlace(table) ? 0 : old.size();
            for (qsizetype k = 0; k < skip; ++k)
                if (k >= rows.size() || rows.at(k).values != old.at(k).values)
                    problems << QStringLiteral("%1: the row %2 standing before the run was changed or removed")
                                    .arg(table)
                                    .arg(k + 1);
            const QList<ExpectedRow> want = expected.value(table);
            const qsizetype have = qMax<qsizetype>(0, rows.size() - skip);
            if (have != want.size())
                problems << QStringLiteral("%1: %2 rows %3, %4 expected")
                                .arg(table)
                                .arg(have)
                                .arg(updatedInPlace(table) ? QStringLiteral("after the run")
                                                           : QStringLiteral("written"))
                                .arg(want.size());
            for (qsizetype k = 0; k < qMin(have, want.size()); ++k)
                problems << compareRow(table, int(k + 1), want.at(k), rows.at(skip + k));
        }
        if (!problems.isEmpty()) {
            const qsizetype shown = qMin<qsizetype>(problems.size(), 60);
            QFAIL(qPrintable(QStringLiteral("%1 difference(s) from the expected rows:\n").arg(problems.size()) +
                             problems.mid(0, shown).join(QLatin1Char('\n'))));
        }
    }
};

QTEST_GUILESS_MAIN(GoldenTest)
#include "test_golden.moc"
