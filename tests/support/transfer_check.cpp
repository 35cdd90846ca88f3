/*
 * Compares an embedded target file and a LOGO file against a snapshot taken when the object is
 * built. The constructor records the highest FATFIS, STKFIS and CARFIS numbers, each customer's
 * two totals and each invoice's SENDCNT. check() reopens both files read-only, so it sees whatever
 * is on disk at that moment, and treats every target row numbered above the snapshot as written by
 * the runs. It rebuilds each LOGO invoice's expected line counts, matches every new header to its
 * rows and every new row back to a header, then checks marks, customer totals and counters,
 * collecting faults as text instead of stopping at the first.
 */
#include "transfer_check.h"

#include "db/types.h"
#include "raw_db.h"

#include <QSet>

namespace tarvel::test {

namespace {

using Db = RawDb::Open;

// COALESCE turns the MAX of an empty table into 0 rather than NULL, so a fresh file gives a base
// of 0.
qint64 highest(RawDb &db, const char *column, const char *table)
{
    return db
        .value(QStringLiteral("SELECT COALESCE(MAX(%1),0) FROM %2").arg(QLatin1String(column), QLatin1String(table)))
        .toLongLong();
}

// The rows above `base` per reference number, each as the document number it
// names (`document`: a column, or '' for lines that name none).
using Rows = QHash<qint64, QStringList>;
// Groups rows by the reference column. With `document` as '' each row adds an empty string, so the
// list's size is the row count and it compares equal to a list of empty QStrings: three FATHAR
// rows numbered 7 give rows[7] = {"", "", ""}.
Rows perRef(RawDb &db, const char *table, const char *column, const char *document, qint64 base)
{
    Rows rows;
    // QString::arg replaces every %1, so the reference column is both selected and filtered on.
    for (const QVariantList &r : db.rows(QStringLiteral("SELECT %1,%2 FROM %3 WHERE %1 > ?")
                                             .arg(QLatin1String(column), QLatin1String(document), QLatin1String(table)),
                                         {base}))
        rows[r.at(0).toLongLong()] << r.at(1).toString();
    return rows;
}

// Relative tolerance of one part in a million, with an absolute floor of 1e-6 for values under 1.
// For 1000 and 1000.0005 the bound is 0.001 and they match; for 0.5 and 0.500002 the bound is 1e-6
// and they do not.
bool close(double a, double b)
{
    return qAbs(a - b) <= 1e-6 * qMax(1.0, qMax(qAbs(a), qAbs(b)));
}

} // namespace

TransferCheck::TransferCheck(const QString &etaFile, const QString &logoFile, const QString &firm,
                             const QString &period)
    : m_eta(etaFile), m_logo(logoFile), m_firm(firm), m_period(period)
{
    // Both files must already exist, since ReadOnly never creates one, and the snapshot must be
    // taken before any run writes.
    RawDb eta(m_eta, Db::ReadOnly), logo(m_logo, Db::ReadOnly);
    m_fat0 = highest(eta, "FATFISREFNO", "FATFIS");
    m_stk0 = highest(eta, "STKFISREFNO", "STKFIS");
    m_car0 = highest(eta, "CARFISREFNO", "CARFIS");
    // Opening totals per customer code; a customer added later has no entry and is compared
    // against 0/0 plus its postings.
    for (const QVariantList &r : eta.rows(QStringLiteral("SELECT CARKOD,CARBORCTOP,CARBAKIYE FROM CARKART")))
        m_totals.insert(r.at(0).toString(), {r.at(1).toDouble(), r.at(2).toDouble()});
    for (const QVariantList &r :
         logo.rows(QStringLiteral("SELECT FICHENO,SENDCNT FROM LG_%1_%2_INVOICE").arg(firm, period)))
        m_marks.insert(r.at(0).toString(), r.at(1).toInt());
}

TransferReport TransferCheck::check(int unmarkedAllowed) const
{
    // Fresh read-only handles on each call let one TransferCheck be checked after every run
    // against the same opening state.
    RawDb eta(m_eta, Db::ReadOnly), logo(m_logo, Db::ReadOnly);
    TransferReport out;
    QStringList &faults = out.faults;

    // LOGO: each invoice's mark, gross total and expected line counts.
    struct Source {
        int mark = 0;
        double gross = 0;
        int lines = 0, stockLines = 0;
    };
    // Keyed by FICHENO; ficheOf maps LOGICALREF to FICHENO so that STLINE rows, which carry only
    // INVOICEREF, can be attributed to an invoice.
    QHash<QString, Source> invoices;
    QHash<qint64, QString> ficheOf;
    for (const QVariantList &r :
         logo.rows(QStringLiteral("SELECT LOGICALREF,FICHENO,SENDCNT,GROSSTOTAL FROM LG_%1_%2_INVOICE")
                       .arg(m_firm, m_period))) {
        ficheOf.insert(r.at(0).toLongLong(), r.at(1).toString());
        // Line counts start at zero and are filled by the STLINE pass below; if a FICHENO repeats,
        // only the last invoice with that number is kept.
        invoices.insert(r.at(1).toString(), {r.at(2).toInt(), r.at(3).toDouble()});
    }
    QHash<QString, QString> tips; // the first mapping of a LOGO code counts
    // ORDER BY rowid makes "first" well defined. A line counts as a stock line only when its
    // code's TIP, after db::trimControls, is exactly "S".
    for (const QVariantList &r : logo.rows(QStringLiteral("SELECT B_KOD,TIP FROM VRN_STKGRUP ORDER BY rowid")))
        if (!tips.contains(r.at(0).toString()))
            tips.insert(r.at(0).toString(), db::trimControls(r.at(1).toString()));
    // %1 is the firm and %2 the card table; the template is filled twice below, once for items and
    // once for services.
    const QString card = QStringLiteral("(SELECT CODE FROM LG_%1_%2 WHERE LOGICALREF=STOCKREF)");
    // LINETYPE 0 reads the item code and 4 the service code. Any other type selects NULL, so it
    // adds to lines but never to stockLines.
    for (const QVariantList &r :
         logo.rows(QStringLiteral("SELECT INVOICEREF,CASE LINETYPE WHEN 0 THEN %1 WHEN 4 THEN %2 "
                                  "END FROM LG_%3_%4_STLINE")
                       .arg(card.arg(m_firm, QStringLiteral("ITEMS")), card.arg(m_firm, QStringLiteral("SRVCARD")),
                            m_firm, m_period))) {
        Source &s = invoices[ficheOf.value(r.at(0).toLongLong())];
        ++s.lines;
        if (r.at(1).isValid() && tips.value(r.at(1).toString()) == QLatin1String("S"))
            ++s.stockLines;
    }
    for (auto it = invoices.cbegin(); it != invoices.cend(); ++it) {
        // An invoice counts as marked by the runs when its SENDCNT is 1 now but was not 1 at
        // construction; one that was 1 before and is not now is a fault.
        if (it->mark == 1 && m_marks.value(it.key()) != 1)
            out.marked << it.key();
        if (m_marks.value(it.key()) == 1 && it->mark != 1)
            faults << it.key() + QStringLiteral(": marked before the runs, not now");
    }

    // Target: the rows the runs wrote (numbers above the opening ones).
    const Rows fathar = perRef(eta, "FATHAR", "FATHARREFNO", "''", m_fat0);
    const Rows stkfis = perRef(eta, "STKFIS", "STKFISREFNO", "STKFISEVRAKNO1", m_stk0);
    const Rows stkhar = perRef(eta, "STKHAR", "STKHARREFNO", "''", m_stk0);
    const Rows carfis = perRef(eta, "CARFIS", "CARFISREFNO", "CARFISEVRAKNO1", m_car0);
    const Rows carhar = perRef(eta, "CARHAR", "CARHARREFNO", "CARHAREVRAKNO", m_car0);
    QSet<qint64> fatRefs, stkRefs, carRefs;
    QSet<QString> written;
    // Gross totals summed per FATFISCARKOD, added later to the opening customer totals.
    QHash<QString, double> posted;
    for (const QVariantList &h :
         eta.rows(QStringLiteral("SELECT FATFISEVRAKNO1,FATFISREFNO,FATFISSTKREFNO,"
                                 "FATFISCARREFNO,FATFISCARKOD FROM FATFIS WHERE FATFISREFNO > ?"),
                  {m_fat0})) {
        const QString no = h.at(0).toString();
        const qint64 fat = h.at(1).toLongLong(), stk = h.at(2).toLongLong(), car = h.at(3).toLongLong();
        if (!invoices.contains(no))
            faults << QStringLiteral("header %1 names no LOGO invoice").arg(no);
        // Reuse of a FICHENO, or of any of the three numbers, is reported once per repeat, and the
        // header is still checked in full.
        if (written.contains(no) || fatRefs.contains(fat) || stkRefs.contains(stk) || carRefs.contains(car))
            faults << no + QStringLiteral(": written twice or numbers shared with another header");
        written.insert(no);
        fatRefs.insert(fat);
        stkRefs.insert(stk);
        carRefs.insert(car);
        // An unknown FICHENO yields a default Source, so it expects no lines, posts 0 and lands in
        // unmarked.
        const Source s = invoices.value(no);
        posted[h.at(4).toString()] += s.gross;
        // Lines name no document; the vouchers and the movement name the invoice.
        const struct {
            const char *table;
            QStringList got;
            QStringList want;
        } parts[] = {{"FATHAR", fathar.value(fat), QStringList(s.lines, QString())},
                     {"STKFIS", stkfis.value(stk), {no}},
                     {"STKHAR", stkhar.value(stk), QStringList(s.stockLines, QString())},
                     {"CARFIS", carfis.value(car), {no}},
                     {"CARHAR", carhar.value(car), {no}}};
        // A count mismatch is reported on its own; only equal counts go on to compare the named
        // documents.
        for (const auto &p : parts)
            if (p.got.size() != p.want.size())
                faults << QStringLiteral("%1: %2 %3 rows, expected %4")
                              .arg(no, QLatin1String(p.table))
                              .arg(p.got.size())
                              .arg(p.want.size());
            else if (p.got != p.want)
                faults << QStringLiteral("%1: %2 rows name %3").arg(no, QLatin1String(p.table), p.got.join(u','));
        if (s.mark != 1)
            out.unmarked << no;
    }
    // Reverse check: every new row must belong to a header seen above. A row whose reference
    // matches no new header, as a half-written invoice leaves, is a fault. STKFIS and STKHAR both
    // answer to the headers' stock numbers, CARFIS and CARHAR to their account numbers.
    const struct {
        const char *table;
        const Rows &rows;
        const QSet<qint64> &owners;
    } owned[] = {{"FATHAR", fathar, fatRefs},
                 {"STKFIS", stkfis, stkRefs},
                 {"STKHAR", stkhar, stkRefs},
                 {"CARFIS", carfis, carRefs},
                 {"CARHAR", carhar, carRefs}};
    for (const auto &o : owned)
        for (auto it = o.rows.cbegin(); it != o.rows.cend(); ++it)
            if (!o.owners.contains(it.key()))
                faults << QStringLiteral("%1 rows numbered %2 belong to no header")
                              .arg(QLatin1String(o.table))
                              .arg(it.key());

    // Sorting keeps the fault text and the returned lists stable, since QHash iteration order is
    // not.
    out.marked.sort();
    out.unmarked.sort();
    for (const QString &no : std::as_const(out.marked))
        if (!written.contains(no))
            faults << no + QStringLiteral(": marked but no header");
    // With unmarkedAllowed 1, one written but unmarked invoice passes, while two are a fault
    // listing both.
    if (out.unmarked.size() > unmarkedAllowed)
        faults << QStringLiteral("written but not marked: ") + out.unmarked.join(u',');

    // Every current customer row is checked, including those with no postings, whose totals must
    // then equal the opening ones. Opening 500/300 plus a posted gross of 357.2 expects
    // 857.2/657.2.
    for (const QVariantList &r : eta.rows(QStringLiteral("SELECT CARKOD,CARBORCTOP,CARBAKIYE FROM CARKART"))) {
        const QString kod = r.at(0).toString();
        const double add = posted.value(kod);
        const QPair<double, double> opening = m_totals.value(kod);
        if (!close(r.at(1).toDouble(), opening.first + add) || !close(r.at(2).toDouble(), opening.second + add))
            faults << QStringLiteral("%1: customer totals %2/%3, expected %4/%5")
                          .arg(kod, r.at(1).toString(), r.at(2).toString())
                          .arg(opening.first + add)
                          .arg(opening.second + add);
    }
    // Each HARREFMODUL value is paired with the voucher column whose current maximum its
    // HARREFDEGER must equal.
    const struct {
        const char *module, *column, *table;
    } counters[] = {{"1", "STKFISREFNO", "STKFIS"}, {"2", "CARFISREFNO", "CARFIS"}, {"3", "FATFISREFNO", "FATFIS"}};
    for (const auto &c : counters) {
        const QVariant v = eta.value(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL=?"),
                                     {QLatin1String(c.module)});
        // A counter read back as no valid value is left unchecked; otherwise it must equal the
        // current highest number, which is queried again for the message.
        if (v.isValid() && v.toLongLong() != highest(eta, c.column, c.table))
            faults << QStringLiteral("counter %1 is %2, highest %3 is %4")
                          .arg(QLatin1String(c.module), v.toString(), QLatin1String(c.column))
                          .arg(highest(eta, c.column, c.table));
    }
    return out;
}

} // namespace tarvel::test
