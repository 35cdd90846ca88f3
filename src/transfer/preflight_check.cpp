#include "preflight_check.h"

#include "connect/session.h"
#include "invoice_list.h"
#include "statements.h"

namespace tarvel::transfer {

using db::Param;
using db::ParamType;

namespace {

// Markers tested by one statement, as the run tests them.
constexpr int kMarkersPerStatement = 200;

QString customersForCandidates()
{
    return QStringLiteral(
        "SELECT CARKART.CARKOD,CARKART.CARUNVAN,CARKART.CARVERHESNO,KIMLIKLER.KIMMERNISNO "
        "FROM CARKART LEFT JOIN KIMLIKLER ON CARKART.CARKOD=KIMLIKLER.KIMKOD ORDER BY CARKART.CARKOD");
}

Param text(const QString &name, const QString &v)
{
    return Param{name, ParamType::Text, v};
}

Param integer(const QString &name, qint64 v)
{
    return Param{name, ParamType::Integer, v};
}

} // namespace

PreflightCheck::PreflightCheck(Session &session, const InvoiceList &list) : m_session(session), m_list(list) {}

PreflightCheck::~PreflightCheck() = default;

QList<Problem> PreflightCheck::run()
{
    m_checked = 0;
    m_lines.clear();
    m_byTaxNr.clear();
    m_byClient.clear();
    m_customers.reset();
    m_markers.clear();

    QList<Problem> problems;
    const db::Dataset &list = m_list.qBilFat;
    if (!list.isOpen())
        return problems;

    const db::Snapshot groups = m_session.target.selectAll(sql::accountingGroupsAtStart());
    const int markerColumn = groups.columnIndex(QStringLiteral("LOGO_KOD"));
    for (const QVariantList &r : groups.rows)
        m_markers << db::variantText(r.value(markerColumn));

    const auto column = [&list](const char *name) { return list.fieldIndex(QLatin1String(name)); };
    const int cRef = column("LOGICALREF"), cNo = column("FICHENO"), cDate = column("DATE_"),
              cTitle = column("DEFINITION_"), cTax = column("TAXNR"), cClient = column("CLIENTREF"),
              cExp = column("GENEXP1"), cSent = column("SENDCNT"), cGross = column("GROSSTOTAL"),
              cNet = column("NETTOTAL"), cVat = column("TOTALVAT"), cDisc = column("TOTALDISCOUNTED");
    const QString linesSql = sql::invoiceLines(m_session.logo);

    const int total = list.recordCount();
    for (int row = 0; row < total; ++row) {
        const auto cell = [&](int c) { return list.cell(row, c); };
        if (db::variantInt(cell(cSent)) == 0) {
            ++m_checked;
            const qint64 ref = db::variantInt(cell(cRef));
            CheckInvoice inv;
            inv.ficheNo = db::variantText(cell(cNo));
            inv.date = db::variantDateTime(cell(cDate));
            inv.title = db::variantText(cell(cTitle));
            inv.taxNr = db::variantText(cell(cTax));
            inv.genexp1 = db::variantText(cell(cExp));
            inv.grossTotal = db::variantDouble(cell(cGross));
            inv.netTotal = db::variantDouble(cell(cNet));
            inv.totalVat = db::variantDouble(cell(cVat));
            inv.totalDiscounted = db::variantDouble(cell(cDisc));

            const db::Snapshot lines = m_session.source.selectAll(linesSql, {integer(QStringLiteral("pID"), ref)});
            const auto lc = [&lines](const char *name) { return lines.columnIndex(QLatin1String(name)); };
            const int lCode = lc("CODE"), lAmount = lc("AMOUNT"), lPrice = lc("PRICE"), lTotal = lc("TOTAL"),
                      lVat = lc("VAT"), lDisc = lc("DISCPER");
            InvoiceLookup a;
            int no = 0;
            for (const QVariantList &r : lines.rows) {
                CheckLine l;
                l.no = ++no;
                l.code = db::variantText(r.value(lCode));
                l.amount = db::variantDouble(r.value(lAmount));
                l.price = db::variantDouble(r.value(lPrice));
                l.total = db::variantDouble(r.value(lTotal));
                l.vatRate = db::variantDouble(r.value(lVat));
                l.discount = db::variantDouble(r.value(lDisc));
                inv.lines << l;
                a.lines << line(l.code);
            }

            Customer &c = customer(inv.taxNr, db::variantInt(cell(cClient)));
            a.customerFound = c.found;
            a.customerNumber = c.number;
            if (!c.found)
                a.candidates = candidates(inv, c);
            else
                a.alreadyTransferred = headerStands(inv.ficheNo, c.code, inv.date);
            a.accountingMatched = accountingMatched(ref);
            problems << problemsOf(inv, a);
        }
        if (progress)
            progress(row + 1, total);
    }
    return problems;
}

PreflightCheck::Customer &PreflightCheck::customer(const QString &taxNr, qint64 clientRef)
{
    // The run's two paths: a ten-character TAXNR is a tax number, anything
    // else sends it to the LOGO card's identity number.
    const bool taxPath = taxNr.size() == 10;
    if (taxPath) {
        const auto it = m_byTaxNr.find(taxNr);
        if (it != m_byTaxNr.end())
            return *it;
    } else {
        const auto it = m_byClient.find(clientRef);
        if (it != m_byClient.end())
            return *it;
    }
    Customer c;
    db::Snapshot found;
    if (taxPath) {
        c.number = taxNr;
        found = m_session.target.selectAll(sql::customerByTaxNo(), {text(QStringLiteral("pVDNO"), taxNr)});
    } else {
        c.tckNo = db::variantText(m_session.source.selectValue(sql::identityNo(m_session.logo),
                                                               {integer(QStringLiteral("pREF"), clientRef)}));
        c.number = c.tckNo;
        // A card without an identity number names nobody, as in the run.
        if (!db::trimControls(c.tckNo).isEmpty())
            found = m_session.target.selectAll(sql::customerByIdentity(), {text(QStringLiteral("pkmNO"), c.tckNo)});
    }
    c.found = !found.rows.isEmpty();
    if (c.found)
        c.code = db::variantText(found.rows.first().value(found.columnIndex(QStringLiteral("CARKOD"))));
    return taxPath ? *m_byTaxNr.insert(taxNr, c) : *m_byClient.insert(clientRef, c);
}

LineLookup PreflightCheck::line(const QString &code)
{
    const auto it = m_lines.constFind(code);
    if (it != m_lines.constEnd())
        return *it;
    LineLookup a;
    const db::Snapshot g = m_session.source.selectAll(sql::stockGroupForLine(), {text(QStringLiteral("pKod"), code)});
    a.mappingFound = !g.rows.isEmpty();
    if (a.mappingFound) {
        const QVariantList &r = g.rows.first();
        a.tip = db::variantText(r.value(g.columnIndex(QStringLiteral("TIP"))));
        a.eKod = db::variantText(r.value(g.columnIndex(QStringLiteral("E_KOD"))));
        a.carp = db::variantDouble(r.value(g.columnIndex(QStringLiteral("CARP"))));
    }
    const QString t = db::trimControls(a.tip);
    if (t.isEmpty() || t == QLatin1String("S") || t == QLatin1String("H")) {
        const QString cardSql = t == QLatin1String("H") ? sql::serviceCardForLine() : sql::stockCardForLine();
        a.cardFound = !m_session.target.selectAll(cardSql, {text(QStringLiteral("pKod"), a.eKod)}).rows.isEmpty();
    }
    m_lines.insert(code, a);
    return a;
}

bool PreflightCheck::accountingMatched(qint64 invoiceRef)
{
    for (qsizetype start = 0; start < m_markers.size(); start += kMarkersPerStatement) {
        const int n = int(qMin<qsizetype>(kMarkersPerStatement, m_markers.size() - start));
        db::Params params;
        for (int i = 0; i < n; ++i)
            params << text(QStringLiteral("p%1").arg(i + 1),
                           QLatin1Char('%') + m_markers.at(start + i) + QLatin1Char('%'));
        params << integer(QStringLiteral("pREF"), invoiceRef);
        const db::Snapshot s = m_session.source.selectAll(sql::accountingGroupTests(m_session.logo, n), params);
        if (!s.rows.isEmpty())
            for (const QVariant &v : s.rows.first())
                if (db::variantInt(v) != 0)
                    return true;
    }
    return false;
}

bool PreflightCheck::headerStands(const QString &ficheNo, const QString &carKod, const QDateTime &date)
{
    const QVariant n = m_session.target.selectValue(
        sql::headerExists(), {text(QStringLiteral("pEvrakNo1"), ficheNo), text(QStringLiteral("pCarKod"), carKod),
                              Param{QStringLiteral("pTar"), ParamType::DateTime, date}});
    return db::variantInt(n) > 0;
}

const QList<CustomerCard> &PreflightCheck::candidates(const CheckInvoice &inv, Customer &c)
{
    if (c.candidates)
        return *c.candidates;
    if (!m_customers) {
        QList<CustomerCard> all;
        const db::Snapshot s = m_session.target.selectAll(customersForCandidates());
        for (const QVariantList &r : s.rows)
            all.append({db::variantText(r.value(0)), db::variantText(r.value(1)), db::variantText(r.value(2)),
                        db::variantText(r.value(3))});
        m_customers = std::move(all);
    }
    c.candidates = customerCandidates(inv.title, {inv.taxNr, c.tckNo}, *m_customers);
    return *c.candidates;
}

} // namespace tarvel::transfer
