/*
 * Runs the FATFIS header queries and the FATHAR line query on the session's target connection. The
 * header dataset starts with the newest-100 query, is switched to the parameterised search by
 * search(), and each move of its cursor reloads the line dataset for the current header's
 * FATFISREFNO. Line-load failures during such a move come out as the linesError signal rather than
 * as an exception.
 */
#include "lookup/invoice_lookup.h"

#include "base/text.h"

namespace tarvel::lookup {

using db::ParamType;

InvoiceLookup::InvoiceLookup(Session &session, QObject *parent) : QObject(parent), m_s(session)
{
    m_headers.setConnection(&m_s.target);
    m_lines.setConnection(&m_s.target);
    // Only the header list is fetched in batches of 200; the line dataset gets no batch size here.
    m_headers.setFetchOnDemand(headerFetchBatch);
    m_headers.setSql(defaultListQuery());
    // Each header cursor move reloads the lines, so the lines dataset always belongs to the
    // current header when printing.
    connect(&m_headers, &db::Dataset::afterScroll, this, &InvoiceLookup::headerScrolled);
}

QString InvoiceLookup::defaultListQuery()
{
    return QStringLiteral("SELECT TOP 100 * FROM FATFIS order by FATFISREFNO DESC");
}

QString InvoiceLookup::searchQuery(const QString &joinText)
{
    // Example: "Veya" gives "... LIKE :pKod  OR  FATFISCARUNVAN LIKE :pUnvan ..."; any other text,
    // including "veya", gives AND.
    const QString join = joinText == QLatin1String("Veya") ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
    return QStringLiteral("Select * From FATFIS With (NOLOCK)    WHERE FATFISCARKOD  LIKE :pKod ") + join +
           QStringLiteral(" FATFISCARUNVAN LIKE :pUnvan  Order By FATFISTAR,FATFISREFNO");
}

QString InvoiceLookup::linesQuery()
{
    return QStringLiteral("SELECT * FROM FATHAR where FATHARREFNO=:pRef");
}

void InvoiceLookup::list()
{
    // Parameters stay as the last search set them.
    m_headers.close();
    // Closing before opening makes the present SQL run again, so a reopened window shows current
    // rows.
    m_headers.open();
}

void InvoiceLookup::search(const QString &code, const QString &joinText, const QString &title)
{
    m_headers.setSql(searchQuery(joinText));
    const QChar pct = QLatin1Char('%');
    // Example: code "c01" binds "%C01%", which matches C01 anywhere in FATFISCARKOD.
    m_headers.setParam(QStringLiteral("pKod"), ParamType::Text, pct + tarvel::turkishUpper(code) + pct);
    m_headers.setParam(QStringLiteral("pUnvan"), ParamType::Text, pct + tarvel::turkishUpper(title) + pct);
    m_headers.open();
}

void InvoiceLookup::loadLines(qint64 headerRefNo)
{
    m_lines.setSql(linesQuery());
    m_lines.setParam(QStringLiteral("pRef"), ParamType::Integer, headerRefNo);
    m_lines.open();
}

QString InvoiceLookup::printTitle() const
{
    // With no open header set the title is just "_".
    if (!m_headers.isOpen())
        return QStringLiteral("_");
    return m_headers.asText(QStringLiteral("FATFISCARKOD")) + QLatin1Char('_') +
           m_headers.asText(QStringLiteral("FATFISEVRAKNO1"));
}

void InvoiceLookup::headerScrolled()
{
    try {
        // Caught here because this runs from afterScroll during a cursor move; the message is
        // handed to the window instead.
        loadLines(m_headers.asInt(QStringLiteral("FATFISREFNO")));
    } catch (const db::Error &e) {
        emit linesError(e.text());
    }
}

} // namespace tarvel::lookup
