/*
 * Turns one invoice, its lines and the lookup answers into a Plan without touching a database: an
 * ordered list of row inserts and statements that the writer sends as they stand. RowBuilder
 * starts each row from a cached template of its table's parameters, all NULL text, and fills
 * parameters by name with the type they will be bound with. headerRow, stockVoucherRow and
 * setLineCommon fill the shared parts of rows. planInvoice appends the header, invoice counter,
 * stock voucher and stock counter, then a FATHAR row per line plus a STKHAR row for lines mapped
 * "S". It ends with the account voucher, account movement, account counter and customer-totals
 * update. Line amounts come from computeLine.
 */
#include "plan.h"

#include "line_math.h"

#include <QHash>

namespace tarvel::transfer {

using db::ParamType;
using sql::Table;

namespace {

// Fills the parameter columns of one row by parameter name.
class RowBuilder {
public:
    // The row starts as a copy of its table's blank parameters, so any parameter column the
    // builder never sets stays a NULL text.
    explicit RowBuilder(Table t) : m_row{t, templateOf(t)} {}

    // The name must be a parameter of the row's table, which is asserted. Only the type and value
    // are replaced; the name comes from the template. Setting the same name twice keeps the last
    // value.
    RowBuilder &set(const QString &name, ParamType type, const QVariant &value)
    {
        const int i = indexOf(m_row.table, name);
        Q_ASSERT(i >= 0);
        db::Param &p = m_row.values[i];
        p.type = type;
        p.value = value;
        return *this;
    }
    RowBuilder &integer(const QString &name, qint64 v) { return set(name, ParamType::Integer, v); }
    RowBuilder &dbl(const QString &name, double v) { return set(name, ParamType::Double, v); }
    // The value is stored as the double of the float, so the variant already carries the
    // float-rounded number: 0.1 is stored as 0.10000000149011612 with the type Single.
    RowBuilder &single(const QString &name, float v) { return set(name, ParamType::Single, double(v)); }
    RowBuilder &text(const QString &name, const QString &v) { return set(name, ParamType::Text, v); }
    RowBuilder &dateTime(const QString &name, const QDateTime &v) { return set(name, ParamType::DateTime, v); }

    // Moves the row out, so the builder must not be used afterwards.
    PlannedRow take() { return std::move(m_row); }

private:
    struct TableParams {
        db::Params blank; // every parameter a NULL text, as a fresh statement has them
        QHash<QString, int> index;
    };
    static const TableParams &paramsOf(Table t)
    {
        // Built once, on first use, for every table numbered 0 through CarHar. A table's entry is
        // then found by its enum value, so this relies on the Table values running contiguously
        // from 0 up to CarHar.
        static const auto all = [] {
            QList<TableParams> tables;
            for (int k = 0; k <= int(Table::CarHar); ++k) {
                TableParams tp;
                const QStringList names = sql::columnTable(Table(k)).parameterNames();
                for (const QString &n : names) {
                    // The index is the parameter's position in blank, which follows
                    // parameterNames(). That is why a PlannedRow's values come in column order.
                    tp.index.insert(n, int(tp.blank.size()));
                    tp.blank.append(db::Param{n, ParamType::Text, QVariant()});
                }
                tables.append(tp);
            }
            return tables;
        }();
        return all.at(int(t));
    }
    static db::Params templateOf(Table t) { return paramsOf(t).blank; }
    static int indexOf(Table t, const QString &name) { return paramsOf(t).index.value(name, -1); }

    PlannedRow m_row;
};

Plan::Step rowStep(PlannedRow row)
{
    Plan::Step s;
    s.isRow = true;
    s.row = std::move(row);
    return s;
}

// row.table is set to FatFis even though this step holds no row. Plan::rows skips steps whose
// isRow is false, so the value never counts as a row.
Plan::Step updateStep(const QString &sql, db::Params params = {})
{
    Plan::Step s;
    s.isRow = false;
    s.row.table = Table::FatFis;
    s.update = PlannedUpdate{sql, std::move(params)};
    return s;
}

db::Param intParam(const QString &name, qint64 v)
{
    return db::Param{name, ParamType::Integer, v};
}

// The same three reference numbers go to every table's rows. The FATevFLAG parameter is 1 only for
// e-invoice type 4. pKimNo carries the customer's identity number only when the invoice's tax
// number has 11 characters. pMalTop, pAraTop, pFatTut and pFatOTut take the gross total, while
// pBrutTop and pKdvMat take the net total. The operator fills the preparer, control and approval
// codes, each with date 0.
PlannedRow headerRow(const InvoiceHeader &inv, const Answers &a)
{
    const Customer &c = a.customer;
    const QString &op = a.operatorName;
    RowBuilder b(Table::FatFis);
    b.dateTime(QStringLiteral("pTar"), inv.date)
        .integer(QStringLiteral("pRefNo"), a.refNos.fatFis)
        .integer(QStringLiteral("pStkRefNo"), a.refNos.stkFis)
        .integer(QStringLiteral("pCarRefNo"), a.refNos.carFis)
        .integer(QStringLiteral("pFATevFLAG"), inv.eInvoiceType == 4 ? 1 : 0)
        .text(QStringLiteral("pCarKod"), c.kod)
        .text(QStringLiteral("pCarUnv"), c.unvan)
        .text(QStringLiteral("pAdr1"), c.adr1)
        .text(QStringLiteral("pAdr2"), c.adr2)
        .text(QStringLiteral("pAdr3"), c.adr3)
        .text(QStringLiteral("pPostaKod"), c.postaKod)
        .text(QStringLiteral("pUlke"), c.ulke)
        .text(QStringLiteral("pSehir"), c.il)
        .text(QStringLiteral("pIlce"), c.ilce)
        .text(QStringLiteral("pVD"), c.verDaire)
        .text(QStringLiteral("pVN"), c.verHesNo)
        .text(QStringLiteral("pSaat"), QString())
        .text(QStringLiteral("pEvrakNo1"), inv.ficheNo)
        .text(QStringLiteral("pEvrakNo2"), QString())
        .text(QStringLiteral("pEvrakNo3"), QString())
        .text(QStringLiteral("pHazKod"), op)
        .integer(QStringLiteral("pHazTar"), 0)
        .text(QStringLiteral("pHazNot"), QString())
        .text(QStringLiteral("pKontKod"), op)
        .integer(QStringLiteral("pKontTar"), 0)
        .text(QStringLiteral("pKontNot"), QString())
        .text(QStringLiteral("pOnayKod"), op)
        .integer(QStringLiteral("pOnayTar"), 0)
        .text(QStringLiteral("pOnayNot"), QString())
        .dbl(QStringLiteral("pMalTop"), inv.grossTotal)
        .dbl(QStringLiteral("pBrutTop"), inv.netTotal)
        .dbl(QStringLiteral("pKdvMat"), inv.netTotal)
        .dbl(QStringLiteral("pKdvTop"), inv.totalVat)
        .dbl(QStringLiteral("pAraTop"), inv.grossTotal)
        .dbl(QStringLiteral("pFatTut"), inv.grossTotal)
        .dateTime(QStringLiteral("pDovTar"), a.runDate)
        .dbl(QStringLiteral("pFatOTut"), inv.grossTotal)
        .text(QStringLiteral("pKimNo"), inv.taxNr.size() == 11 ? c.tckNo : QString())
        .integer(QStringLiteral("pEFATFLAG"), 5);
    return b.take();
}

// Uses the fixed depot "D-01" and the document number in all three number fields. Unlike the
// header, its currency date is the invoice date rather than the run date.
PlannedRow stockVoucherRow(const InvoiceHeader &inv, const Answers &a)
{
    RowBuilder b(Table::StkFis);
    b.dateTime(QStringLiteral("pTar"), inv.date)
        .integer(QStringLiteral("pRefNo"), a.refNos.stkFis)
        .text(QStringLiteral("pCarKod"), a.customer.kod)
        .text(QStringLiteral("pDepo"), QStringLiteral("D-01"))
        .text(QStringLiteral("pEvrakNo1"), inv.ficheNo)
        .text(QStringLiteral("pEvrakNo2"), inv.ficheNo)
        .text(QStringLiteral("pEvrakNo3"), inv.ficheNo)
        .dateTime(QStringLiteral("pDovTar"), inv.date)
        .dbl(QStringLiteral("pBrutTop"), inv.netTotal)
        .integer(QStringLiteral("pIndTop"), 0)
        .dbl(QStringLiteral("pKdvMat"), inv.netTotal)
        .dbl(QStringLiteral("pKdvTop"), inv.totalVat)
        .dbl(QStringLiteral("pGenTop"), inv.grossTotal)
        .dbl(QStringLiteral("pOTop"), inv.totalDiscounted);
    return b.take();
}

// The parameters an invoice line's FATHAR and STKHAR rows share.
void setLineCommon(RowBuilder &b, const InvoiceHeader &inv, qint32 refNo, const QString &carKod, int lineNo,
                   const Card &c, const InvoiceLine &line, const LineValues &v)
{
    // Function-local statics are built once. Entry k of rate pairs with entry k of amount.
    static const QString rate[5] = {QStringLiteral("pInd1"), QStringLiteral("pInd2"), QStringLiteral("pInd3"),
                                    QStringLiteral("pInd4"), QStringLiteral("pInd5")};
    static const QString amount[5] = {QStringLiteral("pIndTut1"), QStringLiteral("pIndTut2"),
                                      QStringLiteral("pIndTut3"), QStringLiteral("pIndTut4"),
                                      QStringLiteral("pIndTut5")};
    b.dateTime(QStringLiteral("pTar"), inv.date)
        .integer(QStringLiteral("pRefNo"), refNo)
        .text(QStringLiteral("pCarKod"), carKod)
        .integer(QStringLiteral("pHarSira"), lineNo)
        .text(QStringLiteral("pStkKod"), c.kod)
        .text(QStringLiteral("pStkCins"), c.cins)
        .text(QStringLiteral("pStkBirim"), c.birim)
        .text(QStringLiteral("pDepo"), QStringLiteral("D-01"))
        .text(QStringLiteral("pBarkod"), line.code)
        .dbl(QStringLiteral("pTutar"), line.total)
        .integer(QStringLiteral("pKdv"), v.vatPercent);
    // All five rates are written as integer 0. The five amounts are bound as single values from
    // v.d only when the line has a discount, and as integer 0 otherwise, so the bound type depends
    // on the discount.
    for (int k = 0; k < 5; ++k) {
        b.integer(rate[k], 0);
        if (v.hasDiscount)
            b.single(amount[k], v.d[k]);
        else
            b.integer(amount[k], 0);
    }
    // pTutar, pTopTutar and pNetTutar all take the line total unchanged.
    b.single(QStringLiteral("pTopInd"), v.discountTotal)
        .dbl(QStringLiteral("pKdvMatrah"), v.vatBase)
        .dbl(QStringLiteral("pKdvTut"), v.vatAmount)
        .dbl(QStringLiteral("pTopTutar"), line.total)
        .dbl(QStringLiteral("pNetTutar"), line.total)
        .single(QStringLiteral("pNetFiyat"), v.p)
        .single(QStringLiteral("pMaliyet"), v.cost)
        .integer(QStringLiteral("pOtvOran"), 0)
        .integer(QStringLiteral("pOtvTut"), 0);
}

} // namespace

CardKind cardKind(const StockGroup &group)
{
    // Matching is exact and case-sensitive after trimControls, so "s" or any other letter gives
    // None.
    const QString t = db::trimControls(group.tip);
    if (t == QLatin1String("S") || t.isEmpty())
        return CardKind::Stock;
    if (t == QLatin1String("H"))
        return CardKind::Service;
    return CardKind::None;
}

Plan planInvoice(const InvoiceHeader &inv, const QList<InvoiceLine> &lines, const Answers &a)
{
    // Precondition: the answers hold exactly one entry per line, in the same order.
    Q_ASSERT(a.lines.size() == lines.size());
    const Customer &cust = a.customer;
    Plan plan;
    plan.refNos = a.refNos;
    plan.lineCount = int(lines.size());
    // Eight steps are fixed: header, invoice counter, stock voucher, stock counter, account
    // voucher, account movement, account counter and customer update. Each line adds at most two
    // rows, so 3 lines reserve 14 steps.
    plan.steps.reserve(8 + 2 * lines.size());

    plan.steps.append(rowStep(headerRow(inv, a)));
    // This invoice counter step takes no parameters, unlike the stock and account counters, which
    // get their reference number.
    plan.steps.append(updateStep(sql::invoiceCounterStep()));
    plan.steps.append(rowStep(stockVoucherRow(inv, a)));
    plan.steps.append(updateStep(sql::stockVoucherCounter(), {intParam(QStringLiteral("pREFNO"), a.refNos.stkFis)}));

    const bool withholding = inv.eInvoiceType == 4;
    double vatSum = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const InvoiceLine &line = lines.at(i);
        const LineAnswer &ans = a.lines.at(i);
        // Line numbers start at 1.
        const int lineNo = int(i + 1);
        const CardKind kind = cardKind(ans.group);
        if (kind == CardKind::None)
            plan.notes << inv.ficheNo + QStringLiteral(": ") + line.code +
                              QStringLiteral(" LOGO kodunun stok grubu tipi geçersiz (\"") + ans.group.tip +
                              QStringLiteral("\"); satır kart bilgisi olmadan yazıldı.");
        // A None mapping still writes its line, but with an empty card and KodTipi 1. The note
        // records the mapping's untrimmed type text.
        const Card card = kind == CardKind::None ? Card() : ans.card;

        LineInput in;
        in.amount = line.amount;
        in.price = line.price;
        in.total = line.total;
        in.vatRate = line.vatRate;
        in.discount = line.discount;
        in.factor = ans.group.carp;
        const LineValues v = computeLine(in);

        RowBuilder fh(Table::FatHar);
        setLineCommon(fh, inv, a.refNos.fatFis, cust.kod, lineNo, card, line, v);
        fh.integer(QStringLiteral("pKodTipi"), kind == CardKind::Service ? 2 : 1)
            .dbl(QStringLiteral("pMiktar"), v.quantity);
        // The price is bound either as the single v.p or as the double v.invoicePrice, as
        // computeLine decided.
        if (v.priceIsSingle)
            fh.single(QStringLiteral("pFiyat"), v.p);
        else
            fh.dbl(QStringLiteral("pFiyat"), v.invoicePrice);
        fh.dbl(QStringLiteral("pOtvMatrah"), line.total)
            .text(QStringLiteral("pTEVKOD"), withholding ? QStringLiteral("624") : QString())
            .integer(QStringLiteral("pTEVORAN"), withholding ? 20 : 0)
            .text(QStringLiteral("pMUHKOD"), a.accountingCode);
        plan.steps.append(rowStep(fh.take()));

        // Stock movement lines for lines mapped as stock cards only ("S", not empty).
        if (db::trimControls(ans.group.tip) == QLatin1String("S")) {
            RowBuilder sh(Table::StkHar);
            setLineCommon(sh, inv, a.refNos.stkFis, cust.kod, lineNo, card, line, v);
            // The stock row binds quantity and price as singles, and its OTV base is 0 rather than
            // the line total.
            sh.single(QStringLiteral("pMiktar"), v.q)
                .single(QStringLiteral("pFiyat"), v.p)
                .integer(QStringLiteral("pOtvMatrah"), 0);
            plan.steps.append(rowStep(sh.take()));
        }
        // Overwritten on every line, so this keeps the last line's VAT; it stays 0 without lines.
        // vatSum adds the same float values as doubles.
        plan.lastLineVat = v.lineVat;
        vatSum += double(v.lineVat);
    }

    // Account voucher and movement start alike.
    const auto accountHead = [&](RowBuilder &b) {
        b.dateTime(QStringLiteral("pTar"), inv.date)
            .integer(QStringLiteral("pRefNo"), a.refNos.carFis)
            .text(QStringLiteral("pCarKod"), cust.kod)
            .text(QStringLiteral("pCarUnv"), cust.unvan)
            .text(QStringLiteral("pEvrakNo1"), inv.ficheNo);
    };
    RowBuilder cf(Table::CarFis);
    accountHead(cf);
    // The account voucher debits the discounted total, with 0 as credit.
    cf.text(QStringLiteral("pEvrakNo2"), inv.ficheNo)
        .text(QStringLiteral("pEvrakNo3"), inv.ficheNo)
        .dateTime(QStringLiteral("pDovTar"), inv.date)
        .dbl(QStringLiteral("pBorc"), inv.totalDiscounted)
        .integer(QStringLiteral("pAlacak"), 0)
        .text(QStringLiteral("pIsyeri"), QStringLiteral("MERKEZ"));
    plan.steps.append(rowStep(cf.take()));

    RowBuilder ch(Table::CarHar);
    accountHead(ch);
    ch.text(QStringLiteral("pAcik"), inv.ficheNo + QStringLiteral(" NO LU FATURA SAT.FAT İLE"))
        .dbl(QStringLiteral("pTutar"), inv.totalDiscounted)
        // The VAT of the whole invoice: the sum of its lines' single-precision
        // amounts (0 without lines), passed as a single value.
        .single(QStringLiteral("pKdvTut"), toSingle(vatSum))
        .dbl(QStringLiteral("pKalan"), inv.totalDiscounted);
    plan.steps.append(rowStep(ch.take()));
    plan.steps.append(updateStep(sql::accountVoucherCounter(), {intParam(QStringLiteral("pREFNO"), a.refNos.carFis)}));

    // The customer totals grow by the gross total, while the voucher rows carry the discounted
    // total. Example: borcTop 1000 and bakiye 250 with a gross total of 118 give 1118 and 368.
    plan.newBorcTop = cust.borcTop + inv.grossTotal;
    plan.newBakiye = cust.bakiye + inv.grossTotal;
    plan.steps.append(
        updateStep(sql::customerTotals(), {db::Param{QStringLiteral("pBTop"), ParamType::Double, plan.newBorcTop},
                                           db::Param{QStringLiteral("pBak"), ParamType::Double, plan.newBakiye},
                                           db::Param{QStringLiteral("pKod"), ParamType::Text, cust.kod}}));
    return plan;
}

// An unknown column gives an invalid variant. A literal column gives its SQL text. A parameter
// column gives its parameter's value, where item + 1 skips the marker character before the name;
// the result is invalid if the row lacks that parameter.
QVariant PlannedRow::value(const QString &column) const
{
    const sql::ColumnTable &t = sql::columnTable(table);
    const int i = t.indexOf(column);
    if (i < 0)
        return {};
    const sql::ColumnItem &c = t.items[i];
    if (!c.isParameter())
        return QString::fromLatin1(c.item);
    const db::Param *p = param(QString::fromLatin1(c.item + 1));
    return p ? p->value : QVariant();
}

const db::Param *PlannedRow::param(const QString &name) const
{
    // Linear search that returns the first parameter with the name, or null.
    for (const db::Param &p : values)
        if (p.name == name)
            return &p;
    return nullptr;
}

// The pointers point into steps, so they stay valid only while the plan is neither changed nor
// destroyed.
QList<const PlannedRow *> Plan::rows(sql::Table t) const
{
    QList<const PlannedRow *> out;
    for (const Step &s : steps)
        if (s.isRow && s.row.table == t)
            out << &s.row;
    return out;
}

} // namespace tarvel::transfer
