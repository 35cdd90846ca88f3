/*
 * Fixed texts of the browser window. They are the caption with the version, the month labels, the
 * field-name lists of the invoice grid and the line grid, a Turkish clock text and the about text.
 * Each call builds a new string or list, so callers may change what they get.
 */
#include "browser_texts.h"
#include "base/version.h"

#include <QLocale>

namespace tarvel::browser {

QString mainCaption()
{
    // The version comes from version(), so the caption follows the build with no change here.
    return QStringLiteral("ETASQL -  Tarvel ") + QLatin1String(tarvel::version());
}

QStringList monthTexts()
{
    // The one-digit months begin with a blank, so that all twelve labels line up in a list: "
    // 1-OCAK" sits under "10-EKİM".
    return {QStringLiteral(" 1-OCAK"),   QStringLiteral(" 2-ŞUBAT"),   QStringLiteral(" 3-MART"),
            QStringLiteral(" 4-NİSAN"),  QStringLiteral(" 5-MAYIS"),   QStringLiteral(" 6-HAZİRAN"),
            QStringLiteral(" 7-TEMMUZ"), QStringLiteral(" 8-AĞUSTOS"), QStringLiteral(" 9-EYLÜL"),
            QStringLiteral("10-EKİM"),   QStringLiteral("11-KASIM"),   QStringLiteral("12-ARALIK")};
}

QStringList invoiceGridFields()
{
    // The list order is the order callers receive, and the names are upper-case column names, used
    // as they stand.
    return QStringList{
        "LOGICALREF",      "TRCODE",   "FICHENO",    "DATE_",    "CODE",    "DEFINITION_", "ADDR1",
        "ADDR2",           "CITY",     "COUNTRY",    "TELNRS1",  "FAXNR",   "TAXNR",       "TAXOFFICE",
        "TOTALDISCOUNTED", "TOTALVAT", "GROSSTOTAL", "NETTOTAL", "GENEXP1", "SENDCNT",     "EINVOICETYP"};
}

QStringList lineGridFields()
{
    // Each call builds this long list anew; a caller that needs it often can keep its own copy.
    return QStringList{"LOGICALREF",
                       "LINETYPE",
                       "TRCODE",
                       "CODE",
                       "NAME",
                       "STOCKREF",
                       "STFICHEREF",
                       "STFICHELNNO",
                       "INVOICELNNO",
                       "CLIENTREF",
                       "CENTERREF",
                       "ACCOUNTREF",
                       "VATACCREF",
                       "AMOUNT",
                       "PRICE",
                       "TOTAL",
                       "PRCURR",
                       "PRPRICE",
                       "UOMREF",
                       "USREF",
                       "UINFO1",
                       "UINFO2",
                       "VATINC",
                       "VAT",
                       "VATAMNT",
                       "VATMATRAH",
                       "BILLEDITEM",
                       "BILLED",
                       "CPSTFLAG",
                       "RETCOSTTYPE",
                       "SOURCELINK",
                       "RETCOST",
                       "RETCOSTCURR",
                       "OUTCOST",
                       "OUTCOSTCURR",
                       "RETAMOUNT",
                       "FAREGREF",
                       "FAATTRIB",
                       "CANCELLED",
                       "LINENET",
                       "DISTADDEXP",
                       "ALTPROMFLAG",
                       "GUID",
                       "SPECODE2",
                       "OFFERREF",
                       "OFFTRANSREF",
                       "VATEXCEPTREASON",
                       "PLNDEFSERILOTNO",
                       "PLNUNRSRVAMOUNT",
                       "PORDCLSPLNUNRSRVAMNT",
                       "LPRODRSRVSTAT",
                       "FALINKTYPE",
                       "DEDUCTCODE",
                       "UPDTHISLINE",
                       "VATEXCEPTCODE",
                       "PORDERFICHENO",
                       "QPRODFCREF",
                       "RELTRANSFCREF",
                       "ATAXEXCEPTREASON",
                       "ATAXEXCEPTCODE",
                       "PRODORDERTYP",
                       "SUBCONTORDERREF",
                       "QPRODFCTYP",
                       "PRDORDSLPLNRESERVE",
                       "GTIPCODE"};
}

QString clockText(const QDateTime &now)
{
    // The locale is built once, on the first call, and reused after that.
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    // The locale's long time format names the time zone ("HH:mm:ss t"); the
    // workstation clock shows hours, minutes and seconds only.
    QString timeFormat = tr.timeFormat(QLocale::LongFormat);
    // This removes every 't' in the format, and trimmed() then drops the blank that is left.
    // "HH:mm:ss t" becomes "HH:mm:ss".
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    // The date uses the locale's long format, which spells out the day and the month in Turkish.
    return tr.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ') + tr.toString(now.time(), timeFormat);
}

QString aboutText()
{
    // QChar(13), a carriage return, separates the three lines of the about text.
    return mainCaption() + QChar(13) + QStringLiteral("LOGO faturalarını ETA SQL şirketine aktarır.") + QChar(13) +
           QStringLiteral("Tarvel geliştirme ekibi");
}

} // namespace tarvel::browser
