#include "engine.h"

#include "line_math.h"
#include "statements.h"

#include <QScopedValueRollback>

namespace tarvel::transfer {

using db::Dataset;

// Accounting-group markers tested by one statement; keeps far below the
// parameter limits of both engines.
static constexpr int kGroupsPerStatement = 200;

struct TransferEngine::Invoice {
    qint64 ref = 0;
    QString ficheNo;
    QDateTime date;
    QString definition;
    QString taxNr;
    double totalDiscounted = 0;
    double totalVat = 0;
    double grossTotal = 0;
    double netTotal = 0;
    qint64 eInvoiceType = 0;
    qint64 clientRef = 0;
};

struct TransferEngine::Customer {
    bool found = false;
    QString kod, unvan, adr1, adr2, adr3, postaKod, ulke, il, ilce, verDaire, verHesNo;
    double borcTop = 0;
    double bakiye = 0;
    QString tckNo; // identity row, identity-number path only
};

TransferEngine::TransferEngine(Session &session, InvoiceList &list, QObject *parent)
    : QObject(parent), m_session(session), m_list(list)
{
    for (Dataset *d : {&ADOQuery1, &ADOQuery3, &ADOQuery4, &ADOQuery5, &ADOQuery6, &qStkKart})
        d->setConnection(&session.target);
    ADOQuery7.setConnection(&session.source);
    qStkGrup.setConnection(&session.source);
}

TransferEngine::~TransferEngine() = default;

QString TransferEngine::summaryLogLine(int seen, int written)
{
    return QStringLiteral("Toplam:") + QString::number(seen) + QStringLiteral(" Kayıt: ") + QString::number(written);
}

QString TransferEngine::summaryMessage(int seen, int written)
{
    return QStringLiteral("Toplam:") + QString::number(seen) + QStringLiteral(" fatura    /   Kayıt Yapılan: ") +
           QString::number(written) + QStringLiteral(" fatura ") + QChar(13) + QStringLiteral("İşlem Tamamlandı!");
}

QDateTime TransferEngine::runDate() const
{
    const QDate d = today ? today() : QDate::currentDate();
    return d.startOfDay();
}

RunResult TransferEngine::run()
{
    if (m_running)
        throw db::Error(QStringLiteral("Aktarım zaten sürüyor."));
    const QScopedValueRollback<bool> running(m_running, true);
    m_ctx.InvoicesWritten = 0;
    m_ctx.InvoicesSeen = 0;
    m_stopRequested = false;
    m_groups.clear();
    m_stockCards.clear();
    m_serviceCards.clear();
    m_accountingGroups.clear();

    // A missing accounting-group table fails here, before any invoice.
    Dataset &groups = m_session.qMuhGrup;
    groups.setConnection(&m_session.target);
    groups.setSql(sql::accountingGroupsAtStart());
    groups.open();
    if (options.cacheLookups) {
        for (groups.first(); !groups.eof(); groups.next())
            m_accountingGroups.append(
                {groups.asText(QStringLiteral("LOGO_KOD")), trimControls(groups.asText(QStringLiteral("MUH_KOD")))});
        groups.first();
    }

    Dataset &list = m_list.qBilFat;
    const int total = list.isOpen() && list.currentRow() >= 0 ? list.recordCount() - list.currentRow() : 0;
    if (observer) {
        RunStart start;
        start.start = QDateTime::currentDateTime();
        start.operatorName = operatorName;
        start.sourceDatabase = m_session.source.params().database;
        start.targetDatabase = m_session.target.params().database;
        start.batched = options.batchWrites;
        start.dryRun = options.dryRun;
        start.listed = total;
        observer->runStarted(start);
    }
    int done = 0;
    RunResult result;
    try {
        while (list.isOpen() && !list.eof()) {
            if (yield)
                yield();
            if (m_stopRequested) {
                result.stopped = true;
                tellRest(QStringLiteral("Aktarım durduruldu"));
                break;
            }
            if (list.asInt(QStringLiteral("SENDCNT")) == 0)
                processInvoice();
            else
                tell(InvoiceOutcome::AlreadyTransferred, QStringLiteral("LOGO'da aktarıldı işaretli"));
            ++done;
            if (progress)
                progress(done, total);
            m_list.moveNext();
        }
    } catch (const db::Error &e) {
        if (observer) {
            tell(InvoiceOutcome::Failed, e.text());
            if (!list.eof() && list.currentRow() + 1 < list.recordCount()) {
                list.next();
                tellRest(QStringLiteral("Aktarım hata ile bitti"));
            }
            observer->runEnded(
                {QDateTime::currentDateTime(), m_ctx.InvoicesSeen, m_ctx.InvoicesWritten, false, e.text()});
        }
        throw;
    }

    m_list.setListLoaded(false);
    if (result.stopped)
        m_session.appendLog(QStringLiteral("Aktarım kullanıcı isteğiyle durduruldu."));
    if (options.dryRun)
        m_session.appendLog(QStringLiteral("Deneme aktarımı: hiçbir değişiklik kaydedilmedi."));
    result.seen = m_ctx.InvoicesSeen;
    result.written = m_ctx.InvoicesWritten;
    result.message = summaryMessage(result.seen, result.written);
    m_session.appendLog(summaryLogLine(result.seen, result.written));
    if (showSummary)
        showSummary(result.message);
    m_session.appendLog(QStringLiteral("İşlem Tamamlandı."));
    if (observer)
        observer->runEnded({QDateTime::currentDateTime(), result.seen, result.written, result.stopped, {}});
    return result;
}

void TransferEngine::tell(InvoiceOutcome outcome, const QString &message, const QString &etaCustomer)
{
    if (!observer)
        return;
    const Dataset &row = m_list.qBilFat;
    InvoiceRecord r;
    r.ficheNo = row.asText(QStringLiteral("FICHENO"));
    r.date = row.asDateTime(QStringLiteral("DATE_"));
    r.logoCustomerCode = row.asText(QStringLiteral("CODE"));
    r.customerTitle = row.asText(QStringLiteral("DEFINITION_"));
    r.etaCustomerCode = etaCustomer;
    r.outcome = outcome;
    r.message = message;
    if (outcome == InvoiceOutcome::Written) {
        r.fatFisRefNo = m_ctx.FatFisRefNo;
        r.stkFisRefNo = m_ctx.StkFisRefNo;
        r.carFisRefNo = m_ctx.CarFisRefNo;
    }
    r.grossTotal = row.asDouble(QStringLiteral("GROSSTOTAL"));
    r.netTotal = row.asDouble(QStringLiteral("NETTOTAL"));
    r.totalVat = row.asDouble(QStringLiteral("TOTALVAT"));
    r.totalDiscounted = row.asDouble(QStringLiteral("TOTALDISCOUNTED"));
    observer->invoiceFinished(r);
}

void TransferEngine::tellRest(const QString &why)
{
    if (!observer)
        return;
    // Walks the list's rows without moving the lines along: the run is over.
    Dataset &list = m_list.qBilFat;
    for (; !list.eof(); list.next())
        tell(InvoiceOutcome::NotReached, why);
}

void TransferEngine::processInvoice()
{
    const Dataset &row = m_list.qBilFat;
    Invoice inv;
    inv.ref = row.asInt(QStringLiteral("LOGICALREF"));
    inv.ficheNo = row.asText(QStringLiteral("FICHENO"));
    inv.date = row.asDateTime(QStringLiteral("DATE_"));
    inv.definition = row.asText(QStringLiteral("DEFINITION_"));
    inv.taxNr = row.asText(QStringLiteral("TAXNR"));
    inv.totalDiscounted = row.asDouble(QStringLiteral("TOTALDISCOUNTED"));
    inv.totalVat = row.asDouble(QStringLiteral("TOTALVAT"));
    inv.grossTotal = row.asDouble(QStringLiteral("GROSSTOTAL"));
    inv.netTotal = row.asDouble(QStringLiteral("NETTOTAL"));
    inv.eInvoiceType = row.asInt(QStringLiteral("EINVOICETYP"));
    inv.clientRef = row.asInt(QStringLiteral("CLIENTREF"));

    const TransferContext saved = m_ctx;
    try {
        // The lines walked are always this invoice's, from its first line.
        if (!m_list.linesBelongTo(inv.ref))
            m_list.loadLines(inv.ref);

        db::Transaction tx(m_session.target);
        m_haveAccountingCode = false;
        m_accountingCode.clear();

        Customer cust;
        bool write = false;
        FatFisInsert(inv, cust, write);
        if (!write) {
            // nothing was written; the transaction only read
            if (!cust.found)
                tell(InvoiceOutcome::CustomerNotFound);
            else
                tell(InvoiceOutcome::AlreadyTransferred, QStringLiteral("Hedefte zaten var"), cust.kod);
            return;
        }

        StokFisInsert(inv, cust);

        Dataset &lines = m_list.qBilKal;
        m_ctx.InvoiceLineNo = 0;
        double vatSum = 0;
        m_pendingFatHar.clear();
        m_pendingStkHar.clear();
        for (lines.first(); !lines.eof(); lines.next()) {
            ++m_ctx.InvoiceLineNo;
            FatHarInsert(inv, cust, vatSum);
        }
        insertLineRows(m_pendingFatHar, sql::fatHarInsertRows, m_fatHarRowNames);
        insertLineRows(m_pendingStkHar, sql::stkHarInsertRows, m_stkHarRowNames);

        CarInsert(inv, cust, vatSum);

        if (options.dryRun) {
            tell(InvoiceOutcome::Written, QStringLiteral("Deneme: geri alındı"), cust.kod);
            return; // rolled back with tx
        }

        // The mark is written inside a source transaction and committed only
        // after the target rows: a failing mark undoes the invoice, and a
        // target commit that fails takes the mark back with it.
        db::Transaction markTx(m_session.source);
        m_list.setMark(1);
        try {
            tx.commit();
        } catch (...) {
            try {
                m_list.setMark(0); // keeps the list's row in step with the rolled-back mark
            } catch (...) {
            }
            throw;
        }
        markTx.commit();
        tell(InvoiceOutcome::Written, {}, cust.kod);
    } catch (...) {
        m_ctx = saved;
        throw;
    }
}

qint32 TransferEngine::nextRefNo(const QString &text)
{
    ADOQuery1.setSql(text);
    ADOQuery1.open();
    const qint64 max = ADOQuery1.isEmpty() ? 0 : ADOQuery1.asInt(QStringLiteral("HARREFDEGER"));
    ADOQuery1.close();
    return qint32(max + 1);
}

void TransferEngine::resolveCustomer(const Invoice &inv, Customer &cust)
{
    Dataset &q = m_session.qCarKart;
    q.setConnection(&m_session.target);
    bool run = true;
    if (inv.taxNr.size() == 10) {
        q.setSql(sql::customerByTaxNo());
        q.setText(QStringLiteral("pVDNO"), inv.taxNr);
    } else {
        ADOQuery7.setSql(sql::identityNo(m_session.logo));
        ADOQuery7.setInt(QStringLiteral("pREF"), inv.clientRef);
        ADOQuery7.open();
        cust.tckNo = ADOQuery7.isEmpty() ? QString() : ADOQuery7.asText(QStringLiteral("TCKNO"));
        ADOQuery7.close();
        q.setSql(sql::customerByIdentity());
        q.setText(QStringLiteral("pkmNO"), cust.tckNo);
        // A card without an identity number names nobody: searching with the
        // empty text would match any customer whose identity row is empty.
        run = !trimControls(cust.tckNo).isEmpty();
    }
    if (run)
        q.open();
    cust.found = q.isOpen() && !q.isEmpty();
    if (!cust.found)
        return;
    cust.kod = q.asText(QStringLiteral("CARKOD"));
    cust.unvan = q.asText(QStringLiteral("CARUNVAN"));
    cust.adr1 = q.asText(QStringLiteral("ADRADRES1"));
    cust.adr2 = q.asText(QStringLiteral("ADRADRES2"));
    cust.adr3 = q.asText(QStringLiteral("ADRADRES3"));
    cust.postaKod = q.asText(QStringLiteral("ADRPOSTAKOD"));
    cust.ulke = q.asText(QStringLiteral("ADRULKE"));
    cust.il = q.asText(QStringLiteral("ADRIL"));
    cust.ilce = q.asText(QStringLiteral("ADRILCE"));
    cust.verDaire = q.asText(QStringLiteral("CARVERDAIRE"));
    cust.verHesNo = q.asText(QStringLiteral("CARVERHESNO"));
    cust.borcTop = q.asDouble(QStringLiteral("CARBORCTOP"));
    cust.bakiye = q.asDouble(QStringLiteral("CARBAKIYE"));
}

bool TransferEngine::headerStands(const Invoice &inv, const Customer &cust)
{
    ADOQuery1.setSql(sql::headerExists());
    ADOQuery1.setText(QStringLiteral("pEvrakNo1"), inv.ficheNo);
    ADOQuery1.setText(QStringLiteral("pCarKod"), cust.kod);
    ADOQuery1.setDateTime(QStringLiteral("pTar"), inv.date);
    ADOQuery1.open();
    const bool stands = !ADOQuery1.isEmpty() && ADOQuery1.asInt(QStringLiteral("ADET")) > 0;
    ADOQuery1.close();
    return stands;
}

void TransferEngine::FatFisInsert(const Invoice &inv, Customer &cust, bool &write)
{
    write = false;
    if (!options.cacheLookups) {
        m_stkRefNo = nextRefNo(sql::maxStkFis());
        m_carRefNo = nextRefNo(sql::maxCarFis());
        m_ctx.FatFisRefNo = nextRefNo(sql::maxFatFis());
    }

    resolveCustomer(inv, cust);
    ++m_ctx.InvoicesSeen;

    if (!cust.found) {
        m_session.appendLog(inv.definition + QLatin1Char(' ') + inv.taxNr + QStringLiteral(" Vergi No Bulunamadı. "));
        return;
    }
    bool stands = false;
    if (options.cacheLookups) {
        // The three numbers and the already-written check in one statement;
        // the later steps of the invoice reuse the numbers, as nothing else
        // writes those tables meanwhile.
        ADOQuery1.setSql(sql::maxRefNosAndHeader());
        ADOQuery1.setText(QStringLiteral("pEvrakNo1"), inv.ficheNo);
        ADOQuery1.setText(QStringLiteral("pCarKod"), cust.kod);
        ADOQuery1.setDateTime(QStringLiteral("pTar"), inv.date);
        ADOQuery1.open();
        m_stkRefNo = qint32(ADOQuery1.asInt(QStringLiteral("STKFIS")) + 1);
        m_carRefNo = qint32(ADOQuery1.asInt(QStringLiteral("CARFIS")) + 1);
        m_ctx.FatFisRefNo = qint32(ADOQuery1.asInt(QStringLiteral("FATFIS")) + 1);
        stands = ADOQuery1.asInt(QStringLiteral("ADET")) > 0;
        ADOQuery1.close();
    } else {
        stands = headerStands(inv, cust);
    }
    if (stands) {
        // Written by an earlier run whose mark did not reach LOGO: mark it now, write nothing.
        m_session.appendLog(inv.ficheNo + QStringLiteral(" zaten aktarılmış, yeniden yazılmadı."));
        if (!options.dryRun)
            m_list.setMark(1);
        return;
    }

    ++m_ctx.InvoicesWritten;
    Dataset &q = ADOQuery3;
    q.setSql(sql::fatFisInsert());
    q.setDateTime(QStringLiteral("pTar"), inv.date);
    q.setInt(QStringLiteral("pRefNo"), m_ctx.FatFisRefNo);
    q.setInt(QStringLiteral("pStkRefNo"), m_stkRefNo);
    q.setInt(QStringLiteral("pCarRefNo"), m_carRefNo);
    q.setInt(QStringLiteral("pFATevFLAG"), inv.eInvoiceType == 4 ? 1 : 0);
    q.setText(QStringLiteral("pCarKod"), cust.kod);
    q.setText(QStringLiteral("pCarUnv"), cust.unvan);
    q.setText(QStringLiteral("pAdr1"), cust.adr1);
    q.setText(QStringLiteral("pAdr2"), cust.adr2);
    q.setText(QStringLiteral("pAdr3"), cust.adr3);
    q.setText(QStringLiteral("pPostaKod"), cust.postaKod);
    q.setText(QStringLiteral("pUlke"), cust.ulke);
    q.setText(QStringLiteral("pSehir"), cust.il);
    q.setText(QStringLiteral("pIlce"), cust.ilce);
    q.setText(QStringLiteral("pVD"), cust.verDaire);
    q.setText(QStringLiteral("pVN"), cust.verHesNo);
    q.setText(QStringLiteral("pSaat"), QString());
    q.setText(QStringLiteral("pEvrakNo1"), inv.ficheNo);
    q.setText(QStringLiteral("pEvrakNo2"), QString());
    q.setText(QStringLiteral("pEvrakNo3"), QString());
    q.setText(QStringLiteral("pHazKod"), operatorName);
    q.setInt(QStringLiteral("pHazTar"), 0);
    q.setText(QStringLiteral("pHazNot"), QString());
    q.setText(QStringLiteral("pKontKod"), operatorName);
    q.setInt(QStringLiteral("pKontTar"), 0);
    q.setText(QStringLiteral("pKontNot"), QString());
    q.setText(QStringLiteral("pOnayKod"), operatorName);
    q.setInt(QStringLiteral("pOnayTar"), 0);
    q.setText(QStringLiteral("pOnayNot"), QString());
    q.setDouble(QStringLiteral("pMalTop"), inv.grossTotal);
    q.setDouble(QStringLiteral("pBrutTop"), inv.netTotal);
    q.setDouble(QStringLiteral("pKdvMat"), inv.netTotal);
    q.setDouble(QStringLiteral("pKdvTop"), inv.totalVat);
    q.setDouble(QStringLiteral("pAraTop"), inv.grossTotal);
    q.setDouble(QStringLiteral("pFatTut"), inv.grossTotal);
    q.setDateTime(QStringLiteral("pDovTar"), runDate());
    q.setDouble(QStringLiteral("pFatOTut"), inv.grossTotal);
    q.setText(QStringLiteral("pKimNo"), inv.taxNr.size() == 11 ? cust.tckNo : QString());
    q.setInt(QStringLiteral("pEFATFLAG"), 5);
    q.execSQL();

    if (!options.batchWrites) { // else with the other two counters, in CarInsert
        ADOQuery1.setSql(sql::invoiceCounterStep());
        ADOQuery1.execSQL();
    }
    write = true;
}

void TransferEngine::StokFisInsert(const Invoice &inv, const Customer &cust)
{
    m_ctx.StkFisRefNo = options.cacheLookups ? m_stkRefNo : nextRefNo(sql::maxStkFis());

    Dataset &q = ADOQuery5;
    q.setSql(sql::stkFisInsert());
    q.setDateTime(QStringLiteral("pTar"), inv.date);
    q.setInt(QStringLiteral("pRefNo"), m_ctx.StkFisRefNo);
    q.setText(QStringLiteral("pCarKod"), cust.kod);
    q.setText(QStringLiteral("pDepo"), QStringLiteral("D-01"));
    q.setText(QStringLiteral("pEvrakNo1"), inv.ficheNo);
    q.setText(QStringLiteral("pEvrakNo2"), inv.ficheNo);
    q.setText(QStringLiteral("pEvrakNo3"), inv.ficheNo);
    q.setDateTime(QStringLiteral("pDovTar"), inv.date);
    q.setDouble(QStringLiteral("pBrutTop"), inv.netTotal);
    q.setInt(QStringLiteral("pIndTop"), 0);
    q.setDouble(QStringLiteral("pKdvMat"), inv.netTotal);
    q.setDouble(QStringLiteral("pKdvTop"), inv.totalVat);
    q.setDouble(QStringLiteral("pGenTop"), inv.grossTotal);
    q.setDouble(QStringLiteral("pOTop"), inv.totalDiscounted);
    q.execSQL();

    if (!options.batchWrites) { // else with the other two counters, in CarInsert
        ADOQuery1.setSql(sql::stockVoucherCounter());
        ADOQuery1.setInt(QStringLiteral("pREFNO"), m_ctx.StkFisRefNo);
        ADOQuery1.execSQL();
    }
}

TransferEngine::StockGroup TransferEngine::stockGroup(const QString &code, bool stockForm)
{
    if (options.cacheLookups) {
        const auto it = m_groups.constFind(code);
        if (it != m_groups.constEnd())
            return *it;
    }
    qStkGrup.setSql(stockForm ? sql::stockGroupForStock() : sql::stockGroupForLine());
    qStkGrup.setText(QStringLiteral("pKod"), code);
    qStkGrup.open();
    StockGroup g;
    if (!qStkGrup.isEmpty()) {
        g.tip = qStkGrup.asText(QStringLiteral("TIP"));
        g.eKod = qStkGrup.asText(QStringLiteral("E_KOD"));
        g.carp = qStkGrup.asDouble(QStringLiteral("CARP"));
    }
    qStkGrup.close();
    if (options.cacheLookups)
        m_groups.insert(code, g);
    return g;
}

TransferEngine::Card TransferEngine::card(const QString &code, bool service, bool stockForm)
{
    QHash<QString, Card> &cache = service ? m_serviceCards : m_stockCards;
    if (options.cacheLookups) {
        const auto it = cache.constFind(code);
        if (it != cache.constEnd())
            return *it;
    }
    qStkKart.setSql(service ? sql::serviceCardForLine()
                            : (stockForm ? sql::stockCardForStock() : sql::stockCardForLine()));
    qStkKart.setText(QStringLiteral("pKod"), code);
    qStkKart.open();
    Card c;
    if (!qStkKart.isEmpty()) {
        c.kod = qStkKart.asText(QStringLiteral("STKKOD"));
        c.cins = qStkKart.asText(QStringLiteral("STKCINSI"));
        c.birim = qStkKart.asText(QStringLiteral("STKBIRIM"));
    }
    qStkKart.close();
    if (options.cacheLookups)
        cache.insert(code, c);
    return c;
}

QString TransferEngine::accountingCode(const Invoice &inv)
{
    const auto pattern = [](const QString &marker) { return QLatin1Char('%') + marker + QLatin1Char('%'); };

    if (options.cacheLookups) {
        // The code depends on the invoice alone: decide it once, testing every
        // marker in one statement, the last matching row winning as in the walk.
        if (m_haveAccountingCode)
            return m_accountingCode;
        QString code;
        for (int start = 0; start < m_accountingGroups.size(); start += kGroupsPerStatement) {
            const int n = int(qMin<qsizetype>(kGroupsPerStatement, m_accountingGroups.size() - start));
            ADOQuery7.setSql(sql::accountingGroupTests(m_session.logo, n));
            for (int i = 0; i < n; ++i)
                ADOQuery7.setText(QStringLiteral("p%1").arg(i + 1), pattern(m_accountingGroups.at(start + i).first));
            ADOQuery7.setInt(QStringLiteral("pREF"), inv.ref);
            ADOQuery7.open();
            if (!ADOQuery7.isEmpty())
                for (int i = 0; i < n; ++i)
                    if (ADOQuery7.asInt(QStringLiteral("m%1").arg(i + 1)) != 0)
                        code = m_accountingGroups.at(start + i).second;
            ADOQuery7.close();
        }
        m_haveAccountingCode = true;
        m_accountingCode = code;
        return code;
    }

    Dataset &groups = m_session.qMuhGrup;
    groups.setSql(sql::accountingGroupsForLine());
    groups.open();
    QString code;
    for (groups.first(); !groups.eof(); groups.next()) {
        ADOQuery7.setSql(sql::accountingGroupTest(m_session.logo));
        ADOQuery7.setText(QStringLiteral("pKod"), pattern(groups.asText(QStringLiteral("LOGO_KOD"))));
        ADOQuery7.setInt(QStringLiteral("pREF"), inv.ref);
        ADOQuery7.open();
        if (!ADOQuery7.isEmpty())
            code = trimControls(groups.asText(QStringLiteral("MUH_KOD")));
        ADOQuery7.close();
    }
    return code;
}

namespace {

void setDiscounts(Dataset &q, const LineValues &v)
{
    static const QString rate[5] = {QStringLiteral("pInd1"), QStringLiteral("pInd2"), QStringLiteral("pInd3"),
                                    QStringLiteral("pInd4"), QStringLiteral("pInd5")};
    static const QString amount[5] = {QStringLiteral("pIndTut1"), QStringLiteral("pIndTut2"),
                                      QStringLiteral("pIndTut3"), QStringLiteral("pIndTut4"),
                                      QStringLiteral("pIndTut5")};
    for (int k = 0; k < 5; ++k) {
        q.setInt(rate[k], 0);
        if (v.hasDiscount)
            q.setSingle(amount[k], v.d[k]);
        else
            q.setInt(amount[k], 0);
    }
}

} // namespace

void TransferEngine::FatHarInsert(const Invoice &inv, const Customer &cust, double &vatSum)
{
    const Dataset &line = m_list.qBilKal;
    const QString code = line.asText(QStringLiteral("CODE"));

    const StockGroup group = stockGroup(code, false);
    const QString t = trimControls(group.tip);
    Card c;
    int codeType = 1;
    if (t == QLatin1String("S") || t.isEmpty()) {
        c = card(group.eKod, false, false);
    } else if (t == QLatin1String("H")) {
        c = card(group.eKod, true, false);
        codeType = 2;
    } else {
        m_session.appendLog(inv.ficheNo + QStringLiteral(": ") + code +
                            QStringLiteral(" LOGO kodunun stok grubu tipi geçersiz (\"") + group.tip +
                            QStringLiteral("\"); satır kart bilgisi olmadan yazıldı."));
    }

    LineInput in;
    in.amount = line.asDouble(QStringLiteral("AMOUNT"));
    in.price = line.asDouble(QStringLiteral("PRICE"));
    in.total = line.asDouble(QStringLiteral("TOTAL"));
    in.vatRate = line.asDouble(QStringLiteral("VAT"));
    in.discount = line.asDouble(QStringLiteral("DISCPER"));
    in.factor = group.carp;
    const LineValues v = computeLine(in);
    const bool withholding = inv.eInvoiceType == 4;

    const QString accounting = accountingCode(inv);

    Dataset &q = ADOQuery6;
    q.setSql(sql::fatHarInsert());
    setLineRowCommon(q, inv, m_ctx.FatFisRefNo, cust.kod, c, code, in, v);
    q.setInt(QStringLiteral("pKodTipi"), codeType);
    q.setDouble(QStringLiteral("pMiktar"), v.quantity);
    if (v.priceIsSingle)
        q.setSingle(QStringLiteral("pFiyat"), v.p);
    else
        q.setDouble(QStringLiteral("pFiyat"), v.invoicePrice);
    q.setDouble(QStringLiteral("pOtvMatrah"), in.total);
    q.setText(QStringLiteral("pTEVKOD"), withholding ? QStringLiteral("624") : QString());
    q.setInt(QStringLiteral("pTEVORAN"), withholding ? 20 : 0);
    q.setText(QStringLiteral("pMUHKOD"), accounting);
    writeLineRow(q, m_pendingFatHar);

    if (t == QLatin1String("S")) {
        Card sc = c;
        if (!options.cacheLookups) {
            const StockGroup again = stockGroup(code, true);
            sc = card(again.eKod, false, true);
        }
        q.setSql(sql::stkHarInsert());
        setLineRowCommon(q, inv, m_ctx.StkFisRefNo, cust.kod, sc, code, in, v);
        q.setSingle(QStringLiteral("pMiktar"), v.q);
        q.setSingle(QStringLiteral("pFiyat"), v.p);
        q.setInt(QStringLiteral("pOtvMatrah"), 0);
        writeLineRow(q, m_pendingStkHar);
    }

    m_ctx.LineVatAmount = v.lineVat;
    vatSum += double(v.lineVat);
}

void TransferEngine::setLineRowCommon(Dataset &q, const Invoice &inv, qint32 refNo, const QString &carKod,
                                      const Card &c, const QString &barcode, const LineInput &in, const LineValues &v)
{
    q.setDateTime(QStringLiteral("pTar"), inv.date);
    q.setInt(QStringLiteral("pRefNo"), refNo);
    q.setText(QStringLiteral("pCarKod"), carKod);
    q.setInt(QStringLiteral("pHarSira"), m_ctx.InvoiceLineNo);
    q.setText(QStringLiteral("pStkKod"), c.kod);
    q.setText(QStringLiteral("pStkCins"), c.cins);
    q.setText(QStringLiteral("pStkBirim"), c.birim);
    q.setText(QStringLiteral("pDepo"), QStringLiteral("D-01"));
    q.setText(QStringLiteral("pBarkod"), barcode);
    q.setDouble(QStringLiteral("pTutar"), in.total);
    q.setInt(QStringLiteral("pKdv"), v.vatPercent);
    setDiscounts(q, v);
    q.setSingle(QStringLiteral("pTopInd"), v.discountTotal);
    q.setDouble(QStringLiteral("pKdvMatrah"), v.vatBase);
    q.setDouble(QStringLiteral("pKdvTut"), v.vatAmount);
    q.setDouble(QStringLiteral("pTopTutar"), in.total);
    q.setDouble(QStringLiteral("pNetTutar"), in.total);
    q.setSingle(QStringLiteral("pNetFiyat"), v.p);
    q.setSingle(QStringLiteral("pMaliyet"), v.cost);
    q.setInt(QStringLiteral("pOtvOran"), 0);
    q.setInt(QStringLiteral("pOtvTut"), 0);
}

void TransferEngine::writeLineRow(Dataset &q, QList<db::Params> &pending)
{
    if (options.batchWrites)
        pending.append(q.params()); // written with the invoice's other lines
    else
        q.execSQL();
}

void TransferEngine::insertLineRows(QList<db::Params> &rows, QString (*text)(int), QList<QStringList> &names)
{
    // The rows of one invoice in as few statements as SQL Server's 2,100
    // parameters allow; each table's rows keep the order of the lines. The
    // statement goes straight to the connection: copying hundreds of
    // parameters into a dataset by name cost more than the insert.
    qsizetype done = 0;
    while (done < rows.size()) {
        const qsizetype perRow = qMax<qsizetype>(1, rows.at(done).size());
        const int n = int(qMin<qsizetype>(rows.size() - done, qMax<qsizetype>(1, 2000 / perRow)));
        db::Params all;
        all.reserve(n * perRow);
        for (int r = 0; r < n; ++r) {
            const db::Params &row = rows.at(done + r);
            if (names.size() <= r)
                names.resize(r + 1);
            QStringList &rowNames = names[r]; // ":x" of the one-row text is ":x_<r+1>" here
            if (rowNames.size() != row.size()) {
                rowNames.clear();
                for (const db::Param &p : row)
                    rowNames << p.name + QLatin1Char('_') + QString::number(r + 1);
            }
            for (qsizetype k = 0; k < row.size(); ++k)
                all.append(db::Param{rowNames.at(k), row.at(k).type, row.at(k).value});
        }
        ADOQuery6.close();
        m_session.target.execute(text(n), all);
        done += n;
    }
    rows.clear();
}

void TransferEngine::CarInsert(const Invoice &inv, const Customer &cust, double vatSum)
{
    m_ctx.CarFisRefNo = options.cacheLookups ? m_carRefNo : nextRefNo(sql::maxCarFis());

    Dataset &q = ADOQuery4;
    q.setSql(sql::carFisInsert());
    q.setDateTime(QStringLiteral("pTar"), inv.date);
    q.setInt(QStringLiteral("pRefNo"), m_ctx.CarFisRefNo);
    q.setText(QStringLiteral("pCarKod"), cust.kod);
    q.setText(QStringLiteral("pCarUnv"), cust.unvan);
    q.setText(QStringLiteral("pEvrakNo1"), inv.ficheNo);
    q.setText(QStringLiteral("pEvrakNo2"), inv.ficheNo);
    q.setText(QStringLiteral("pEvrakNo3"), inv.ficheNo);
    q.setDateTime(QStringLiteral("pDovTar"), inv.date);
    q.setDouble(QStringLiteral("pBorc"), inv.totalDiscounted);
    q.setInt(QStringLiteral("pAlacak"), 0);
    q.setText(QStringLiteral("pIsyeri"), QStringLiteral("MERKEZ"));
    q.execSQL();

    q.setSql(sql::carHarInsert());
    q.setDateTime(QStringLiteral("pTar"), inv.date);
    q.setInt(QStringLiteral("pRefNo"), m_ctx.CarFisRefNo);
    q.setText(QStringLiteral("pCarKod"), cust.kod);
    q.setText(QStringLiteral("pCarUnv"), cust.unvan);
    q.setText(QStringLiteral("pEvrakNo1"), inv.ficheNo);
    q.setText(QStringLiteral("pAcik"), inv.ficheNo + QStringLiteral(" NO LU FATURA SAT.FAT İLE"));
    q.setDouble(QStringLiteral("pTutar"), inv.totalDiscounted);
    // The VAT of the whole invoice: the sum of its lines' single-precision
    // amounts (0 without lines), passed as a single value.
    q.setSingle(QStringLiteral("pKdvTut"), toSingle(vatSum));
    q.setDouble(QStringLiteral("pKalan"), inv.totalDiscounted);
    q.execSQL();

    if (options.batchWrites) {
        // The invoice's three counters in one statement, to the values the
        // three separate updates leave.
        ADOQuery1.setSql(sql::voucherCounters());
        ADOQuery1.setInt(QStringLiteral("pStkRefNo"), m_ctx.StkFisRefNo);
        ADOQuery1.setInt(QStringLiteral("pCarRefNo"), m_ctx.CarFisRefNo);
    } else {
        ADOQuery1.setSql(sql::accountVoucherCounter());
        ADOQuery1.setInt(QStringLiteral("pREFNO"), m_ctx.CarFisRefNo);
    }
    ADOQuery1.execSQL();

    q.setSql(sql::customerTotals());
    q.setDouble(QStringLiteral("pBTop"), cust.borcTop + inv.grossTotal);
    q.setDouble(QStringLiteral("pBak"), cust.bakiye + inv.grossTotal);
    q.setText(QStringLiteral("pKod"), cust.kod);
    q.execSQL();
}

} // namespace tarvel::transfer
