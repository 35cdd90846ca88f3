/*
 * Runs the customer and movement searches. CustomerLookup rewrites and reopens the session's
 * shared qCarKart query for a code or title prefix, and it reports the current row's code and
 * position. MovementLookup keeps its own dataset on the session's target connection and reloads a
 * customer's 100 newest CARHAR rows. Its refresh takes the customer from qCarKart's current row,
 * so it relies on an earlier search having left that query open.
 */
#include "lookup/customer_lookup.h"

#include "base/text.h"

namespace tarvel::lookup {

using db::ParamType;

CustomerLookup::CustomerLookup(Session &session) : m_s(session) {}

QString CustomerLookup::codeSearchQuery()
{
    return QStringLiteral(
        "Select TOP 500 *,ADRESLER.ADRTEL1,ADRESLER.ADRADRES1,ADRESLER.ADRADRES2 From CARKART With (NOLOCK) "
        "Left Join ADRESLER With (NOLOCK) On (CARKART.CARKOD=ADRESLER.ADRKOD1 AND ADRITEMNO=1) "
        "WHERE CARKOD LIKE :pKod Order By CARKOD");
}

QString CustomerLookup::titleSearchQuery()
{
    return QStringLiteral(
        "Select TOP 100 *,ADRESLER.ADRTEL1,ADRESLER.ADRADRES1,ADRESLER.ADRADRES2 From CARKART With (NOLOCK) "
        "Left Join ADRESLER With (NOLOCK) On (CARKART.CARKOD=ADRESLER.ADRKOD1 AND ADRITEMNO=1) "
        "WHERE CARUNVAN LIKE :pUnvan Order By CARUNVAN");
}

QString CustomerLookup::statusText(int position, int count)
{
    return QStringLiteral("Kayıt:[%1/%2]").arg(position).arg(count);
}

bool CustomerLookup::codeSearch(const QString &text)
{
    // A text shorter than minSearchLength leaves qCarKart untouched and returns false. True means
    // the query was reopened.
    if (text.size() < minSearchLength)
        return false;
    db::Dataset &q = m_s.qCarKart;
    q.close();
    // The '%' appended below makes this a prefix search: 'AB' becomes 'AB%'.
    q.setSql(codeSearchQuery());
    // The code keeps the case it was typed in.
    q.setParam(QStringLiteral("pKod"), ParamType::Text, text + QLatin1Char('%'));
    q.open();
    return true;
}

bool CustomerLookup::titleSearch(const QString &text)
{
    if (text.size() < minSearchLength)
        return false;
    // Upper-cased by Turkish rules, so 'istanbul' is searched as 'İSTANBUL%'.
    const QString upper = tarvel::turkishUpper(text);
    db::Dataset &q = m_s.qCarKart;
    q.close();
    q.setSql(titleSearchQuery());
    q.setParam(QStringLiteral("pUnvan"), ParamType::Text, upper + QLatin1Char('%'));
    q.open();
    return true;
}

QString CustomerLookup::currentCustomerCode() const
{
    const db::Dataset &q = m_s.qCarKart;
    // Empty when the query is closed or has no CARKOD column.
    if (!q.isOpen() || !q.hasField(QStringLiteral("CARKOD")))
        return {};
    return q.asText(QStringLiteral("CARKOD"));
}

QString CustomerLookup::currentStatusText() const
{
    const db::Dataset &q = m_s.qCarKart;
    // Empty when the query is closed or has no current row.
    if (!q.isOpen() || q.currentRow() < 0)
        return {};
    return statusText(q.recNo(), q.recordCount());
}

MovementLookup::MovementLookup(Session &session) : m_s(session)
{
    // Movements come from the session's target connection through a dataset of their own, separate
    // from qCarKart.
    m_movements.setConnection(&m_s.target);
}

QString MovementLookup::movementQuery()
{
    return QStringLiteral("select TOP 100 * From CARHAR WHERE CARHARCARKOD=:pKod ORDER BY CARHARTAR DESC");
}

void MovementLookup::load(const QString &customerCode)
{
    m_movements.close();
    m_movements.setSql(movementQuery());
    m_movements.setParam(QStringLiteral("pKod"), ParamType::Text, customerCode);
    m_movements.open();
}

void MovementLookup::refresh()
{
    // A temporary CustomerLookup reads qCarKart's current code. With the query closed that code is
    // empty, and the movements load for an empty code.
    load(CustomerLookup(m_s).currentCustomerCode());
}

} // namespace tarvel::lookup
