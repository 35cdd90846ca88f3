/*
 * Answers the per-invoice lookups of a transfer run from batched statements. startRun clears every
 * cache, reads the accounting groups and the highest reference numbers from the target, and
 * records which listed, unmarked fiche numbers already have headers there. prepare then loads, for
 * one chunk of invoices, the lines, customers, mapping rows, cards and accounting codes with
 * IN-list statements; customers, groups and cards stay cached across chunks, while lines and
 * accounting codes are replaced per chunk. The getters only read these caches, and written
 * advances the reference numbers and records the new header and customer totals for later invoices
 * of the same run.
 */
#include "lookups.h"

#include "plan.h"
#include "statements.h"

#include "db/dataset.h"

namespace tarvel::transfer {

using db::variantDateTime;
using db::variantDouble;
using db::variantInt;
using db::variantText;

namespace {

// Accounting-group markers tested by one statement.
constexpr int kGroupsPerStatement = 200;
// Values of one IN list.
constexpr int kInList = 500;

db::Params textMarkers(const QStringList &values, qsizetype from, qsizetype n, const char *prefix = "p")
{
    db::Params params;
    params.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        params.append(
            db::Param{QLatin1String(prefix) + QString::number(i + 1), db::ParamType::Text, values.at(from + i)});
    return params;
}

// SQL Server compares texts without their trailing blanks; answers are kept
// under the number as compared.
QString numberKey(const QString &s)
{
    // Only trailing spaces are removed: "1234567890  " and "1234567890" share a key, while leading
    // blanks and tabs stay.
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// Runs a statement over a list of values in slices of kInList.
template <typename F>
void inSlices(const QStringList &values, const std::function<QString(int)> &text, db::Connection &c, F &&onRow)
{
    // 1200 values run as statements of 500, 500 and 200 markers; an empty list runs no statement,
    // and text(n) builds the statement for the slice's size.
    for (qsizetype from = 0; from < values.size(); from += kInList) {
        const int n = int(qMin<qsizetype>(kInList, values.size() - from));
        const db::Snapshot s = c.selectAll(text(n), textMarkers(values, from, n));
        for (const QVariantList &row : s.rows)
            onRow(s, row);
    }
}

} // namespace

Lookups::Lookups(db::Connection &target, db::Connection &source, const LogoNames &logo)
    : m_target(target), m_source(source), m_logo(logo)
{
}

QString Lookups::headerKey(const QString &ficheNo, const QString &carKod, const QDateTime &date)
{
    // The unit-separator character keeps parts from running together, so "A" + "BC" and "AB" + "C"
    // give different keys.
    return ficheNo + QChar(0x1f) + carKod + QChar(0x1f) + date.toString(Qt::ISODateWithMs);
}

void Lookups::startRun(const QList<InvoiceHeader> &listed)
{
    m_accountingGroups.clear();
    m_headers.clear();
    m_lines.clear();
    m_accountingCodes.clear();
    m_identityNos.clear();
    m_byTaxNo.clear();
    m_byIdentity.clear();
    m_askedTaxNos.clear();
    m_askedIdentities.clear();
    m_totals.clear();
    m_groups.clear();
    m_stockCards.clear();
    m_serviceCards.clear();

    // Both columns are looked up by name, and a missing one throws before any group is kept;
    // MUH_KOD is trimmed, LOGO_KOD kept as read because it becomes a search pattern.
    const db::Snapshot groups = m_target.selectAll(sql::accountingGroupsAtStart());
    const int logoKod = groups.columnIndex(QStringLiteral("LOGO_KOD"));
    const int muhKod = groups.columnIndex(QStringLiteral("MUH_KOD"));
    if (logoKod < 0 || muhKod < 0)
        throw db::Error(QStringLiteral("VRN_MUHGRUP: LOGO_KOD veya MUH_KOD sütunu yok."));
    for (const QVariantList &r : groups.rows)
        m_accountingGroups.append({variantText(r.at(logoKod)), db::trimControls(variantText(r.at(muhKod)))});

    const db::Snapshot max = m_target.selectAll(sql::maxRefNos());
    // With no result row, value(0) gives an empty list and each value() an invalid variant, so the
    // reads do not throw.
    const QVariantList top = max.rows.value(0);
    m_last.fatFis = qint32(variantInt(top.value(0)));
    m_last.stkFis = qint32(variantInt(top.value(1)));
    m_last.carFis = qint32(variantInt(top.value(2)));

    // Only unmarked invoices are checked, each fiche number once; a header counts only when
    // number, customer code and date all match.
    QStringList numbers;
    QSet<QString> seen;
    for (const InvoiceHeader &inv : listed)
        if (inv.sendCnt == 0 && !seen.contains(inv.ficheNo)) {
            seen.insert(inv.ficheNo);
            numbers << inv.ficheNo;
        }
    inSlices(numbers, sql::headersWithNumbers, m_target, [this](const db::Snapshot &, const QVariantList &r) {
        m_headers.insert(headerKey(variantText(r.at(0)), variantText(r.at(1)), variantDateTime(r.at(2))));
    });
}

void Lookups::prepareFrom(const QList<InvoiceHeader> &listed, int first)
{
    QList<const InvoiceHeader *> chunk;
    // The window covers kChunk listed positions from `first`, so marked invoices inside it make
    // the chunk smaller rather than pulling later ones in.
    for (qsizetype k = first; k < qMin<qsizetype>(listed.size(), first + kChunk); ++k)
        if (listed.at(k).sendCnt == 0)
            chunk.append(&listed.at(k));
    prepare(chunk);
}

void Lookups::prepare(const QList<const InvoiceHeader *> &chunk)
{
    // Lines and accounting codes are cleared even for an empty chunk, so invoices outside the last
    // prepared chunk get empty answers.
    m_lines.clear();
    m_accountingCodes.clear();
    if (chunk.isEmpty())
        return;

    // Lines.
    db::Params refs;
    for (qsizetype i = 0; i < chunk.size(); ++i)
        refs.append(
            db::Param{QStringLiteral("pID") + QString::number(i + 1), db::ParamType::Integer, chunk.at(i)->ref});
    {
        const db::Snapshot s = m_source.selectAll(sql::linesOfInvoices(m_logo, int(chunk.size())), refs);
        for (const QVariantList &r : s.rows) {
            InvoiceLine line;
            line.amount = variantDouble(r.at(1));
            line.price = variantDouble(r.at(2));
            line.total = variantDouble(r.at(3));
            line.vatRate = variantDouble(r.at(4));
            line.discount = variantDouble(r.at(5));
            line.code = variantText(r.at(6));
            // Lines are grouped by invoice reference in the order the rows arrive.
            m_lines[variantInt(r.at(0))].append(line);
        }
    }

    // Customers: tax numbers of ten characters, else the LOGO card's identity number.
    QStringList taxNos;
    QStringList clientRefs;
    for (const InvoiceHeader *inv : chunk) {
        // Exactly ten characters choose the tax-number path; the trimmed number guards against
        // asking twice, but the text is queried as listed.
        if (inv->taxNr.size() == 10) {
            const QString key = numberKey(inv->taxNr);
            if (!m_askedTaxNos.contains(key)) {
                m_askedTaxNos.insert(key);
                taxNos << inv->taxNr;
            }
        } else if (!m_identityNos.contains(inv->clientRef)) {
            // An empty placeholder goes in first, so each client reference is asked once per run
            // even when its card returns no row.
            m_identityNos.insert(inv->clientRef, QString());
            clientRefs << QString::number(inv->clientRef);
        }
    }
    if (!clientRefs.isEmpty()) {
        for (qsizetype from = 0; from < clientRefs.size(); from += kInList) {
            const int n = int(qMin<qsizetype>(kInList, clientRefs.size() - from));
            db::Params p;
            for (int i = 0; i < n; ++i)
                p.append(db::Param{QStringLiteral("p") + QString::number(i + 1), db::ParamType::Integer,
                                   clientRefs.at(from + i).toLongLong()});
            const db::Snapshot s = m_source.selectAll(sql::identityNos(m_logo, n), p);
            for (const QVariantList &r : s.rows)
                m_identityNos.insert(variantInt(r.at(0)), variantText(r.at(1)));
        }
    }
    QStringList identities;
    for (const InvoiceHeader *inv : chunk) {
        if (inv->taxNr.size() == 10)
            continue;
        const QString tck = m_identityNos.value(inv->clientRef);
        // A card without an identity number names nobody: searching with the
        // empty text would match any customer whose identity row is empty.
        if (db::trimControls(tck).isEmpty())
            continue;
        const QString key = numberKey(tck);
        if (!m_askedIdentities.contains(key)) {
            m_askedIdentities.insert(key);
            identities << tck;
        }
    }
    // Tax-number and identity customers are read into separate caches; an empty key list runs no
    // statement.
    readCustomers(taxNos, true);
    readCustomers(identities, false);

    // Mapping rows of codes new to the run, then the cards they name.
    QStringList codes;
    QSet<QString> inChunk;
    for (const InvoiceHeader *inv : chunk)
        for (const InvoiceLine &l : m_lines.value(inv->ref))
            if (!m_groups.contains(l.code) && !inChunk.contains(l.code)) {
                inChunk.insert(l.code);
                codes << l.code;
            }
    readGroups(codes);
    QStringList stock, service;
    QSet<QString> stockSeen, serviceSeen;
    // cardKind sends each mapping to the stock or service card list, or to none; each target code
    // is asked once per run.
    for (const QString &code : std::as_const(codes)) {
        const StockGroup g = m_groups.value(code);
        switch (cardKind(g)) {
        case CardKind::Stock:
            if (!m_stockCards.contains(g.eKod) && !stockSeen.contains(g.eKod)) {
                stockSeen.insert(g.eKod);
                stock << g.eKod;
            }
            break;
        case CardKind::Service:
            if (!m_serviceCards.contains(g.eKod) && !serviceSeen.contains(g.eKod)) {
                serviceSeen.insert(g.eKod);
                service << g.eKod;
            }
            break;
        case CardKind::None:
            break;
        }
    }
    readCards(stock, false);
    readCards(service, true);

    // Accounting codes: every marker tested against every invoice of the
    // chunk; the last group whose marker matches wins.
    const auto pattern = [](const QString &marker) { return QLatin1Char('%') + marker + QLatin1Char('%'); };
    // 450 groups run as statements of 200, 200 and 50 markers, each also binding r1..rn for the
    // chunk's invoices; a result row holds the reference and then one flag per marker.
    for (int start = 0; start < m_accountingGroups.size(); start += kGroupsPerStatement) {
        const int g = int(qMin<qsizetype>(kGroupsPerStatement, m_accountingGroups.size() - start));
        db::Params p;
        for (int i = 0; i < g; ++i)
            p.append(db::Param{QStringLiteral("p") + QString::number(i + 1), db::ParamType::Text,
                               pattern(m_accountingGroups.at(start + i).first)});
        for (qsizetype i = 0; i < chunk.size(); ++i)
            p.append(db::Param{QStringLiteral("r") + QString::number(i + 1), db::ParamType::Integer, chunk.at(i)->ref});
        const db::Snapshot s = m_source.selectAll(sql::accountingGroupMatches(m_logo, g, int(chunk.size())), p);
        for (const QVariantList &r : s.rows) {
            const qint64 ref = variantInt(r.at(0));
            // The code found by earlier slices is the starting value, so a later matching group
            // overrides it across slices too.
            QString code = m_accountingCodes.value(ref);
            for (int i = 0; i < g; ++i)
                if (variantInt(r.at(i + 1)) != 0)
                    code = m_accountingGroups.at(start + i).second;
            m_accountingCodes.insert(ref, code);
        }
    }
}

void Lookups::readCustomers(const QStringList &keys, bool byTaxNo)
{
    QHash<QString, Customer> &into = byTaxNo ? m_byTaxNo : m_byIdentity;
    inSlices(keys, byTaxNo ? sql::customersByTaxNo : sql::customersByIdentity, m_target,
             [&into](const db::Snapshot &, const QVariantList &r) {
                 const QString key = numberKey(variantText(r.at(0)));
                 // Rows are keyed by the number without trailing spaces, and only the first row of
                 // a key is kept.
                 if (into.contains(key))
                     return; // the first customer of a number, as TOP 1 takes it
                 Customer c;
                 c.found = true;
                 c.kod = variantText(r.at(1));
                 c.unvan = variantText(r.at(2));
                 c.adr1 = variantText(r.at(3));
                 c.adr2 = variantText(r.at(4));
                 c.adr3 = variantText(r.at(5));
                 c.postaKod = variantText(r.at(6));
                 c.ulke = variantText(r.at(7));
                 c.il = variantText(r.at(8));
                 c.ilce = variantText(r.at(9));
                 c.verDaire = variantText(r.at(10));
                 c.verHesNo = variantText(r.at(11));
                 c.borcTop = variantDouble(r.at(12));
                 c.bakiye = variantDouble(r.at(13));
                 into.insert(key, c);
             });
}

void Lookups::readGroups(const QStringList &codes)
{
    // Placeholders go in first, so a code with no row stays cached as not found and is not asked
    // again; rows for codes not asked are ignored.
    for (const QString &c : codes)
        m_groups.insert(c, StockGroup());
    QSet<QString> filled;
    inSlices(codes, sql::stockGroups, m_source, [&](const db::Snapshot &, const QVariantList &r) {
        const QString code = variantText(r.at(0));
        if (filled.contains(code) || !m_groups.contains(code))
            return; // the first row of a code, as TOP (1) takes it
        filled.insert(code);
        m_groups.insert(code, StockGroup{variantText(r.at(1)), variantText(r.at(2)), variantDouble(r.at(3)), true});
    });
}

void Lookups::readCards(const QStringList &codes, bool service)
{
    QHash<QString, Card> &into = service ? m_serviceCards : m_stockCards;
    // As with the groups, placeholders keep codes without a card from being asked again, and only
    // the first row of a code fills it.
    for (const QString &c : codes)
        into.insert(c, Card());
    QSet<QString> filled;
    inSlices(codes, service ? sql::serviceCards : sql::stockCards, m_target,
             [&](const db::Snapshot &, const QVariantList &r) {
                 const QString code = variantText(r.at(0));
                 if (filled.contains(code) || !into.contains(code))
                     return;
                 filled.insert(code);
                 into.insert(code, Card{code, variantText(r.at(1)), variantText(r.at(2)), true});
             });
}

QList<InvoiceLine> Lookups::lines(qint64 invoiceRef) const
{
    return m_lines.value(invoiceRef);
}

Customer Lookups::customer(const InvoiceHeader &inv) const
{
    Customer c;
    // The same ten-character rule as in prepare; on the identity path tckNo is set even when no
    // customer was found.
    if (inv.taxNr.size() == 10) {
        c = m_byTaxNo.value(numberKey(inv.taxNr));
    } else {
        const QString tck = m_identityNos.value(inv.clientRef);
        if (!db::trimControls(tck).isEmpty())
            c = m_byIdentity.value(numberKey(tck));
        c.tckNo = tck;
    }
    // Totals written earlier in this run replace the balances read when the chunk was prepared.
    if (c.found) {
        const auto it = m_totals.constFind(c.kod);
        if (it != m_totals.constEnd()) {
            c.borcTop = it->first;
            c.bakiye = it->second;
        }
    }
    return c;
}

StockGroup Lookups::stockGroup(const QString &code) const
{
    return m_groups.value(code);
}

Card Lookups::card(const QString &code, bool service) const
{
    return (service ? m_serviceCards : m_stockCards).value(code);
}

QList<LineAnswer> Lookups::lineAnswers(const QList<InvoiceLine> &lines) const
{
    QList<LineAnswer> out;
    out.reserve(lines.size());
    for (const InvoiceLine &l : lines) {
        LineAnswer la;
        la.group = stockGroup(l.code);
        const CardKind kind = cardKind(la.group);
        if (kind != CardKind::None)
            la.card = card(la.group.eKod, kind == CardKind::Service);
        out.append(la);
    }
    return out;
}

QString Lookups::accountingCode(qint64 invoiceRef) const
{
    return m_accountingCodes.value(invoiceRef);
}

RefNos Lookups::nextRefNos() const
{
    // The numbers advance only through written, so calling this again without writing returns the
    // same numbers.
    return RefNos{m_last.fatFis + 1, m_last.stkFis + 1, m_last.carFis + 1};
}

bool Lookups::alreadyTransferred(const InvoiceHeader &inv, const QString &carKod) const
{
    return m_headers.contains(headerKey(inv.ficheNo, carKod, inv.date));
}

void Lookups::written(const InvoiceHeader &inv, const Customer &cust, double newBorcTop, double newBakiye)
{
    // written must follow each successful write; without it the next invoice would reuse these
    // numbers and alreadyTransferred would not see this header.
    m_last = nextRefNos();
    m_headers.insert(headerKey(inv.ficheNo, cust.kod, inv.date));
    m_totals.insert(cust.kod, {newBorcTop, newBakiye});
}

} // namespace tarvel::transfer
