/*
 * Turns the lookup answers for one invoice into problem rows, finds likely target customers for an
 * invoice whose customer is missing, and renders problem lists as tab lines, count lines or a CSV
 * file. customerCandidates first matches tax or identity numbers through looseNumberKey, then
 * ranks the remaining customers by titleSimilarity over titleKey. problemsOf and amountProblems
 * build their rows through problemOf. amountsMayNotFit is the cheap pre-test that decides whether
 * amountProblems needs a planned invoice at all. The kind's value indexes KindCounts, so the
 * enum's order also fixes the order of countLines.
 */
#include "preflight.h"

#include "base/savefile.h"
#include "csv.h"
#include "db/types.h"
#include "line_math.h"
#include "plan.h"

#include <algorithm>
#include <cmath>

namespace tarvel::transfer {

QString problemKindName(ProblemKind kind)
{
    switch (kind) {
    case ProblemKind::CustomerNotFound:
        return QStringLiteral("Cari bulunamadı");
    case ProblemKind::NoMappingRow:
        return QStringLiteral("Eşleşme satırı yok");
    case ProblemKind::NoCard:
        return QStringLiteral("ETA kartı yok");
    case ProblemKind::BadMappingType:
        return QStringLiteral("Geçersiz eşleşme tipi");
    case ProblemKind::NoAccountingMarker:
        return QStringLiteral("Muhasebe grubu eşleşmedi");
    case ProblemKind::AlreadyTransferred:
        return QStringLiteral("Zaten aktarılmış");
    case ProblemKind::AmountOutOfRange:
        // AmountOutOfRange breaks out to the shared return below, so any kind value outside the
        // listed cases also gets that last name.
        break;
    }
    return QStringLiteral("Tutar sütuna sığmıyor");
}

bool isMappingProblem(ProblemKind kind)
{
    return kind == ProblemKind::NoMappingRow || kind == ProblemKind::NoCard || kind == ProblemKind::BadMappingType;
}

KindCounts countByKind(const QList<Problem> &problems)
{
    KindCounts counts{};
    // The kind's underlying value is the array index, which holds for the seven listed kinds
    // because each is below ProblemKindCount.
    for (const Problem &p : problems)
        ++counts[size_t(p.kind)];
    return counts;
}

// --- likely customers ------------------------------------------------------

QString looseNumberKey(const QString &number)
{
    QString key;
    for (QChar c : number)
        if (c.isLetterOrNumber())
            key += c.toUpper();
    // Example: "0 123 456 7890" first becomes 01234567890, and dropping the leading zero gives
    // 1234567890. An input of only zeros or punctuation gives an empty key.
    qsizetype zeros = 0;
    while (zeros < key.size() && key.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return key.mid(zeros);
}

QString titleKey(const QString &title)
{
    QString key;
    key.reserve(title.size());
    bool blank = false;
    for (QChar c : title) {
        if (c == QChar(0x0049))      // I
            c = QChar(0x0131);       // ı
        else if (c == QChar(0x0130)) // İ
            c = QLatin1Char('i');
        else
            c = c.toLower();
        if (c.isLetterOrNumber()) {
            // A run of separators becomes at most one blank, and only between words. Leading
            // separators are dropped by the empty-key test, and trailing ones never emit, so " Ak,
            // Ltd. " gives "ak ltd".
            if (blank && !key.isEmpty())
                key += QLatin1Char(' ');
            blank = false;
            key += c;
        } else {
            blank = true; // blanks and punctuation separate words
        }
    }
    return key;
}

double titleSimilarity(const QString &a, const QString &b)
{
    const QString x = titleKey(a), y = titleKey(b);
    const qsizetype n = x.size(), m = y.size();
    // Two empty keys count as equal, and one empty key is unlike anything.
    if (n == 0 && m == 0)
        return 1;
    if (n == 0 || m == 0)
        return 0;
    // Levenshtein distance kept in two rows of m+1 cells. prev[j] starts as j, the cost of
    // building the first j characters of y from nothing.
    QList<qsizetype> prev(m + 1), cur(m + 1);
    for (qsizetype j = 0; j <= m; ++j)
        prev[j] = j;
    for (qsizetype i = 1; i <= n; ++i) {
        cur[0] = i;
        for (qsizetype j = 1; j <= m; ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (x.at(i - 1) == y.at(j - 1) ? 0 : 1)});
        // After the swap, prev holds row i, so after the last pass prev[m] is the whole distance.
        std::swap(prev, cur);
    }
    // Example: "abc" and "abd" differ by one substitution, giving 1 - 1/3 ≈ 0.67.
    return 1.0 - double(prev[m]) / double(std::max(n, m));
}

QList<CustomerCard> customerCandidates(const QString &title, const QStringList &numbers,
                                       const QList<CustomerCard> &customers, int max)
{
    QList<CustomerCard> out;
    if (max <= 0)
        return out;
    // Numbers with an empty key are left out, so a customer whose own numbers give an empty key
    // cannot match through them.
    QStringList keys;
    for (const QString &n : numbers) {
        const QString k = looseNumberKey(n);
        if (!k.isEmpty())
            keys << k;
    }
    // Indexes already output by number, so the title pass cannot list the same customer twice.
    QList<qsizetype> taken;
    if (!keys.isEmpty())
        for (qsizetype i = 0; i < customers.size() && out.size() < max; ++i) {
            const CustomerCard &c = customers.at(i);
            if (keys.contains(looseNumberKey(c.taxNo)) || keys.contains(looseNumberKey(c.identityNo))) {
                out << c;
                taken << i;
            }
        }
    // Without letters or digits in the invoice title, the title pass is skipped rather than
    // matching only customers with empty titles.
    if (out.size() >= max || titleKey(title).isEmpty())
        return out;

    struct Scored {
        double score;
        qsizetype index;
    };
    QList<Scored> scored;
    for (qsizetype i = 0; i < customers.size(); ++i) {
        if (taken.contains(i))
            continue;
        const double s = titleSimilarity(title, customers.at(i).title);
        // At least half the longer key must survive the edits. For 10-character keys, a distance
        // of 5 scores exactly 0.5 and passes, while 6 scores 0.4 and does not.
        if (s >= 0.5)
            scored.append({s, i});
    }
    // Best score first. Equal scores fall back to code order, which makes ties repeatable although
    // std::sort is not stable.
    std::sort(scored.begin(), scored.end(), [&](const Scored &a, const Scored &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return customers.at(a.index).code < customers.at(b.index).code;
    });
    for (const Scored &s : std::as_const(scored)) {
        if (out.size() >= max)
            break;
        out << customers.at(s.index);
    }
    return out;
}

// --- one invoice -----------------------------------------------------------

namespace {

// Shared builder: every row copies the invoice's fiche number, the date part of its date and its
// definition as the customer. line defaults to 0, which the output shows as an empty line column.
Problem problemOf(const InvoiceHeader &inv, ProblemKind kind, const QString &code, const QString &action, int line = 0,
                  const QString &logoCode = {})
{
    Problem p;
    p.ficheNo = inv.ficheNo;
    p.date = inv.date.date();
    p.customer = inv.definition;
    p.kind = kind;
    p.code = code;
    p.line = line;
    p.logoCode = logoCode;
    p.action = action;
    return p;
}

// decimal(28,9): nineteen digits before the point.
bool fitsDecimal(double v)
{
    // Rejects NaN and infinities as well as magnitudes of 1e19 or more, so 9.99e18 passes and
    // -1e19 fails.
    return std::isfinite(v) && std::fabs(v) < 1e19;
}

} // namespace

QList<Problem> problemsOf(const InvoiceHeader &inv, const QList<InvoiceLine> &lines, const InvoiceLookup &a)
{
    QList<Problem> out;
    // A missing customer does not end the list: accounting and line problems are still told, and
    // the candidates are copied onto its row.
    if (!a.customerFound) {
        out << problemOf(inv, ProblemKind::CustomerNotFound, a.customerNumber,
                         QStringLiteral("Fatura atlanır; işaretlenmez, sonraki aktarım yeniden dener"));
        out.last().candidates = a.candidates;
    } else if (a.alreadyTransferred) {
        out << problemOf(inv, ProblemKind::AlreadyTransferred, inv.ficheNo,
                         QStringLiteral("Yazılmaz; LOGO'da aktarıldı olarak işaretlenir"));
        return out;
    }
    if (!a.accountingMatched)
        out << problemOf(inv, ProblemKind::NoAccountingMarker, inv.genexp1,
                         QStringLiteral("Satırlar boş muhasebe koduyla yazılır"));

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &code = lines.at(i).code;
        // value(i) gives a default LineLookup with mappingFound false when the answers hold fewer
        // entries than lines, so such a line is told as NoMappingRow.
        const LineLookup la = a.lines.value(i);
        // Line numbers are 1-based; 0 is kept for invoice-level rows.
        const int no = int(i + 1);
        // The run's own reading of the type: S or empty a stock card, H a service.
        const bool known = cardKind(StockGroup{la.tip, la.eKod, 0, la.mappingFound}) != CardKind::None;
        const QString t = db::trimControls(la.tip);
        // The checks are ordered and exclusive: no mapping row, then an unknown type, then a
        // missing card. Each line therefore yields at most one problem. Only a trimmed type of
        // exactly S picks the action text that names the stock movement.
        if (!la.mappingFound)
            out << problemOf(inv, ProblemKind::NoMappingRow, code,
                             QStringLiteral("Satır boş kart bilgisiyle yazılır; stok hareketi yazılmaz"), no, code);
        else if (!known)
            out << problemOf(inv, ProblemKind::BadMappingType,
                             code + QStringLiteral(" (tip \"") + la.tip + QStringLiteral("\")"),
                             QStringLiteral("Satır boş kart bilgisiyle yazılır; stok hareketi yazılmaz"), no, code);
        else if (!la.cardFound)
            out << problemOf(inv, ProblemKind::NoCard, code + QStringLiteral(" → ") + la.eKod,
                             t == QLatin1String("S")
                                 ? QStringLiteral("Satır ve stok hareketi boş kart bilgisiyle yazılır")
                                 : QStringLiteral("Satır boş kart bilgisiyle yazılır"),
                             no, code);
    }
    return out;
}

bool amountsMayNotFit(const InvoiceHeader &inv, const QList<InvoiceLine> &lines, const QList<double> &factors)
{
    // Header totals are tested first; any one out of range answers true without computing any
    // line.
    for (double v : {inv.grossTotal, inv.netTotal, inv.totalVat, inv.totalDiscounted})
        if (!fitsDecimal(v))
            return true;
    double vatSum = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const InvoiceLine &l = lines.at(i);
        LineInput in;
        in.amount = l.amount;
        in.price = l.price;
        in.total = l.total;
        in.vatRate = l.vatRate;
        in.discount = l.discount;
        // value(i) gives factor 0 for a line with no factor.
        in.factor = factors.value(i);
        const LineValues v = computeLine(in);
        // vatSum runs across lines, so the running sum is tested after each line, both as a double
        // and after toSingle. The sum can leave the range even when every single line fits.
        vatSum += double(v.lineVat);
        for (double x : {in.total,          in.price,       v.quantity,     double(v.q),
                         double(v.p),       v.invoicePrice, v.discountSum,  double(v.discountTotal),
                         v.vatBase,         v.vatAmount,    double(v.cost), double(v.vatPercent),
                         double(v.lineVat), double(v.d[0]), double(v.d[1]), double(v.d[2]),
                         double(v.d[3]),    double(v.d[4]), vatSum,         double(toSingle(vatSum))})
            if (!fitsDecimal(x))
                return true;
    }
    // Reached only when every header total, every line value and every running VAT sum fits.
    return false;
}

QList<Problem> amountProblems(const InvoiceHeader &inv, const Plan &plan)
{
    QList<Problem> out;
    QList<int> told; // line numbers already told, 0 for the header rows
    for (const Plan::Step &s : plan.steps) {
        // Only row steps carry column parameters.
        if (!s.isRow)
            continue;
        const sql::ColumnTable &table = sql::columnTable(s.row.table);
        int line = 0;
        // Line rows take their number from their sequence column. Every other table stays at 0, so
        // all header rows together give at most one problem.
        if (s.row.table == sql::Table::FatHar)
            line = s.row.value(QStringLiteral("FATHARSIRANO")).toInt();
        else if (s.row.table == sql::Table::StkHar)
            line = s.row.value(QStringLiteral("STKHARSIRANO")).toInt();
        // A line already told is skipped, so a FatHar row and a StkHar row with the same number
        // count as one line.
        if (told.contains(line))
            continue;
        for (const sql::ColumnItem &c : table) {
            if (!c.isParameter())
                continue;
            // The parameter name is the column item's text after its first character.
            const db::Param *p = s.row.param(QString::fromLatin1(c.item + 1));
            // Only Double and Single parameters are checked as amounts; absent parameters and
            // other types are passed over.
            if (!p || (p->type != db::ParamType::Double && p->type != db::ParamType::Single))
                continue;
            const double v = p->value.toDouble();
            if (fitsDecimal(v))
                continue;
            out << problemOf(inv, ProblemKind::AmountOutOfRange,
                             QLatin1String(c.column) + QStringLiteral(" = ") + QString::number(v, 'g', 17),
                             QStringLiteral("Veritabanı değeri reddeder; aktarım bu faturada hata ile durur"), line);
            told << line;
            // Stops at the first column that does not fit, so the row names only that column.
            break;
        }
    }
    return out;
}

// --- output ----------------------------------------------------------------

QStringList problemColumnTitles()
{
    // Eight titles in the order problemFields returns its fields; the two lists must change
    // together.
    return {QStringLiteral("Fiş No"),      QStringLiteral("Tarih"),
            QStringLiteral("Cari"),        QStringLiteral("Sorun"),
            QStringLiteral("Kod / Değer"), QStringLiteral("Satır"),
            QStringLiteral("Aktarımda"),   QStringLiteral("Önerilen ETA Carileri")};
}

QString candidatesText(const QList<CustomerCard> &candidates)
{
    QStringList parts;
    for (const CustomerCard &c : candidates)
        parts << c.code + QLatin1Char(' ') + c.title;
    return parts.join(QStringLiteral(" | "));
}

QStringList problemFields(const Problem &p)
{
    // A line of 0 and an empty candidate list both give empty fields.
    return {p.ficheNo,  csv::date(p.date),
            p.customer, problemKindName(p.kind),
            p.code,     p.line ? QString::number(p.line) : QString(),
            p.action,   candidatesText(p.candidates)};
}

QString problemLine(const Problem &p)
{
    QStringList fields = problemFields(p);
    // Tabs and newlines inside a field become blanks, so each problem stays one tab-separated
    // line.
    for (QString &f : fields)
        f.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Trailing empty fields are dropped, so a row without candidates ends after its action.
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields.join(QLatin1Char('\t'));
}

QStringList countLines(const KindCounts &counts)
{
    QStringList out;
    int total = 0;
    // Only kinds with a nonzero count get a line. The total line always closes the list, or a
    // no-problems line when the total is 0.
    for (int k = 0; k < ProblemKindCount; ++k) {
        total += counts[size_t(k)];
        if (counts[size_t(k)])
            out << problemKindName(ProblemKind(k)) + QStringLiteral(": ") + QString::number(counts[size_t(k)]);
    }
    out << (total ? QStringLiteral("Toplam sorun: ") + QString::number(total) : QStringLiteral("Sorun bulunamadı."));
    return out;
}

void writeProblemsCsv(const QList<Problem> &problems, const QString &fileName)
{
    QString text = csv::record(problemColumnTitles());
    for (const Problem &p : problems)
        text += csv::record(problemFields(p));
    // UTF-8 with the BOM in front. saveWhole reports a failure as a non-empty message, which
    // becomes a db::Error naming the file.
    const QString failed = saveWhole(fileName, csv::bom() + text.toUtf8());
    if (!failed.isEmpty())
        throw db::Error(QStringLiteral("'%1' yazılamadı: %2").arg(fileName, failed));
}

} // namespace tarvel::transfer
