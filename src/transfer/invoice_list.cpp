/*
 * Loads one month's LOGO invoice list into qBilFat and keeps qBilKal holding the lines of the
 * invoice under the cursor. load checks the count and month, refills the session's three mapping
 * datasets, opens the list, then switches on the list-loaded state and loads the first invoice's
 * lines. The m_moving flag silences qBilFatAfterScroll while the list opens and while moveNext
 * steps, so each move reloads lines at most once and only after the state allows it. rowsFrom
 * copies rows into InvoiceHeader values, and setMark writes SENDCNT back for the current row.
 */
#include "invoice_list.h"

#include "statements.h"

#include <QScopedValueRollback>

namespace tarvel::transfer {

InvoiceList::InvoiceList(Session &session, QObject *parent) : QObject(parent), m_session(session)
{
    qBilFat.setConnection(&session.source);
    qBilKal.setConnection(&session.source);
}

int InvoiceList::parseCount(const QString &text)
{
    // Only decimal digits are accepted after trimControls, and more than nine digits is refused
    // before conversion, so "", "12a", "0" and "100001" all throw while "250" returns 250.
    const QString t = trimControls(text);
    bool ok = !t.isEmpty();
    for (QChar c : t)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const qint64 n = ok && t.size() <= 9 ? t.toLongLong() : 0;
    if (n < 1 || n > 100000)
        throw db::Error(
            QStringLiteral("Fatura adedi geçersiz: \"%1\". 1 ile 100000 arasında bir tam sayı girin.").arg(text));
    return int(n);
}

QString InvoiceList::monthNumber(const QString &text)
{
    // " 1-OCAK" -> "1", "12-ARALIK" -> "12", "3" -> "3".
    const QString t = trimControls(text.left(2));
    // A non-digit left among the first two characters gives 0, which the range check refuses, and
    // "13-..." fails the range; the value returned has no leading zero, so "01" gives "1".
    bool ok = !t.isEmpty();
    for (QChar c : t)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const int m = ok ? t.toInt() : 0;
    if (m < 1 || m > 12)
        throw db::Error(
            QStringLiteral("Ay seçimi geçersiz: \"%1\". Ay metni 1 ile 12 arasında bir ay numarasıyla başlamalıdır.")
                .arg(text));
    return QString::number(m);
}

void InvoiceList::setListLoaded(bool loaded)
{
    // The signal fires only on a real change, so a second load does not emit it again.
    if (m_listLoaded == loaded)
        return;
    m_listLoaded = loaded;
    emit listLoadedChanged(loaded);
}

int InvoiceList::load(const Request &request)
{
    // Both checks throw before any dataset opens, so a refused request leaves the session's
    // datasets and the list-loaded state as they were.
    const int count = parseCount(request.count);
    const QString month = monthNumber(request.month);
    const LogoNames &logo = m_session.logo;
    const QString listSql = sql::invoiceList(logo, count); // refuses a bad firm or period first

    // The three mapping datasets are reopened on each load in this order; a failure in any of them
    // throws out of load before the list is touched.
    db::Dataset &eta = m_session.qETASTK;
    eta.setConnection(&m_session.target);
    eta.setSql(sql::etaStockList());
    eta.open();
    m_session.appendLog(QStringLiteral("ETA SQL Stok Kartı Sorgulandı."));

    db::Dataset &groups = m_session.qStokSet1;
    groups.setConnection(&m_session.target);
    groups.setSql(sql::stockGroupRows());
    groups.open();
    m_session.appendLog(QStringLiteral("Stok Grubu Sorgulandı."));

    db::Dataset &logoStock = m_session.qBXSTOK;
    logoStock.setConnection(&m_session.source);
    logoStock.setSql(sql::logoStockList(logo));
    logoStock.open();
    m_session.appendLog(QStringLiteral("LOGO Stok Kartı Sorgulandı. "));

    // The checkbox is bound as the integer 1 or 0, and the series text gets a trailing '%'.
    const int flag = request.transferred ? 1 : 0;
    qBilFat.setSql(listSql);
    qBilFat.setInt(QStringLiteral("pTrans"), flag);
    qBilFat.setText(QStringLiteral("pSeri"), request.series + QLatin1Char('%'));
    qBilFat.setText(QStringLiteral("pAY"), month);
    {
        // Opening places the first row; its lines are loaded below, once the
        // list-loaded state is on.
        const QScopedValueRollback<bool> guard(m_moving, true);
        qBilFat.open();
    }
    const int rows = qBilFat.recordCount();
    m_session.appendLog(QString::number(rows) + QStringLiteral(" ADET Aktarılacak Fatura Bulundu."));

    // The state goes on before the lines load because qBilFatAfterScroll returns early while
    // m_listLoaded is false; the other order would leave qBilKal showing the previous invoice's
    // lines.
    setListLoaded(true);
    qBilFatAfterScroll();
    return rows;
}

void InvoiceList::qBilFatAfterScroll()
{
    if (m_moving || !m_listLoaded)
        return;
    // On an empty or closed list qBilKal is still reopened with pID 0, so it never keeps the lines
    // of an invoice from an earlier list.
    const qint64 ref = qBilFat.isOpen() && qBilFat.recordCount() > 0 ? qBilFat.asInt(QStringLiteral("LOGICALREF")) : 0;
    loadLines(ref);
}

void InvoiceList::loadLines(qint64 invoiceRef)
{
    // The statement and pID are set on every call, so reopening replaces whatever qBilKal held
    // before.
    qBilKal.setSql(sql::invoiceLines(m_session.logo));
    qBilKal.setInt(QStringLiteral("pID"), invoiceRef);
    qBilKal.open();
}

bool InvoiceList::linesBelongTo(qint64 invoiceRef) const
{
    if (!qBilKal.isOpen())
        return false;
    // The pID parameter is matched case-insensitively; false comes back when it is missing or
    // unset, for example before any lines were loaded.
    for (const db::Param &p : qBilKal.params())
        if (p.name.compare(QLatin1String("pID"), Qt::CaseInsensitive) == 0)
            return p.value.isValid() && p.value.toLongLong() == invoiceRef;
    return false;
}

bool InvoiceList::moveNext()
{
    // The row is remembered to see whether next() actually moved, and the guard keeps any scroll
    // hook fired by next() from loading lines, so the reload happens once here.
    const int before = qBilFat.currentRow();
    {
        const QScopedValueRollback<bool> guard(m_moving, true);
        qBilFat.next();
    }
    if (qBilFat.eof())
        return false;
    if (qBilFat.currentRow() != before)
        qBilFatAfterScroll();
    return true;
}

QList<InvoiceHeader> InvoiceList::rowsFromCursor() const
{
    // A closed list passes -1, which rowsFrom answers with an empty list.
    return rowsFrom(qBilFat.isOpen() ? qBilFat.currentRow() : -1);
}

QList<InvoiceHeader> InvoiceList::rowsFrom(int first) const
{
    QList<InvoiceHeader> out;
    if (!qBilFat.isOpen() || first < 0)
        return out;
    // Each column is resolved by name before any row is copied, so a missing column throws and no
    // partial list is returned.
    const auto col = [this](const char *name) {
        const int i = qBilFat.fieldIndex(QLatin1String(name));
        if (i < 0)
            throw db::Error(QStringLiteral("qBilFat: Field '%1' not found").arg(QLatin1String(name)));
        return i;
    };
    const int ref = col("LOGICALREF"), fiche = col("FICHENO"), date = col("DATE_"), def = col("DEFINITION_"),
              tax = col("TAXNR"), disc = col("TOTALDISCOUNTED"), vat = col("TOTALVAT"), gross = col("GROSSTOTAL"),
              net = col("NETTOTAL"), einv = col("EINVOICETYP"), client = col("CLIENTREF"), sent = col("SENDCNT"),
              code = col("CODE"), exp = col("GENEXP1");
    const int rows = qBilFat.recordCount();
    // A first row at or past the end reserves nothing and returns an empty list.
    out.reserve(qMax(0, rows - first));
    for (int r = first; r < rows; ++r) {
        InvoiceHeader h;
        h.ref = db::variantInt(qBilFat.cell(r, ref));
        h.ficheNo = db::variantText(qBilFat.cell(r, fiche));
        h.date = db::variantDateTime(qBilFat.cell(r, date));
        h.definition = db::variantText(qBilFat.cell(r, def));
        h.taxNr = db::variantText(qBilFat.cell(r, tax));
        h.totalDiscounted = db::variantDouble(qBilFat.cell(r, disc));
        h.totalVat = db::variantDouble(qBilFat.cell(r, vat));
        h.grossTotal = db::variantDouble(qBilFat.cell(r, gross));
        h.netTotal = db::variantDouble(qBilFat.cell(r, net));
        h.eInvoiceType = db::variantInt(qBilFat.cell(r, einv));
        h.clientRef = db::variantInt(qBilFat.cell(r, client));
        h.clientCode = db::variantText(qBilFat.cell(r, code));
        h.genexp1 = db::variantText(qBilFat.cell(r, exp));
        h.sendCnt = db::variantInt(qBilFat.cell(r, sent));
        out.append(h);
    }
    return out;
}

void InvoiceList::setMark(int value)
{
    // Only an open, empty list returns early; a closed one goes on to edit(), which raises the
    // data layer's error.
    if (qBilFat.isOpen() && qBilFat.recordCount() == 0)
        return;
    // The update table is set on each call to the period's INVOICE table keyed by LOGICALREF, so
    // post() writes that single row.
    qBilFat.setUpdateTable(m_session.logo.periodTable(QStringLiteral("INVOICE")), QStringLiteral("LOGICALREF"));
    try {
        qBilFat.edit();
        qBilFat.setValue(QStringLiteral("SENDCNT"), db::ParamType::Integer, value);
        qBilFat.post();
    } catch (...) {
        // The pending edit is discarded before the error is rethrown, so the row keeps its old
        // SENDCNT.
        qBilFat.cancel();
        throw;
    }
}

} // namespace tarvel::transfer
