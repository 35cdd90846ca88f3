/*
 * Runs a transfer over the invoice list's rows, either as run() or as begin(), work() and then
 * finish() or abandon(). begin() takes the rows as values and claims the running flag. work()
 * prepares lookups chunk by chunk and passes each unsent invoice to processInvoice, which plans
 * the invoice and writes it in one target transaction. The observer, when set, hears the start,
 * each invoice's outcome and the end. finish() and abandon() clear the rows and release the
 * running flag.
 */
#include "engine.h"

#include "plan.h"

namespace tarvel::transfer {

TransferEngine::TransferEngine(Session &session, InvoiceList &list, QObject *parent)
    : QObject(parent), m_session(session), m_list(list), m_lookups(session.target, session.source, session.logo),
      m_writer(session.target, session.source, session.logo)
{
}

TransferEngine::~TransferEngine() = default;

bool batchWritesSetting(const QString &mode)
{
    // Example: " TOPLU" gives true once the controls are trimmed; "tek" or an empty value gives
    // false.
    return db::trimControls(mode).compare(QLatin1String("toplu"), Qt::CaseInsensitive) == 0;
}

QString TransferEngine::summaryLogLine(int seen, int written)
{
    return QStringLiteral("Toplam:") + QString::number(seen) + QStringLiteral(" Kayıt: ") + QString::number(written);
}

QString TransferEngine::summaryMessage(int seen, int written)
{
    // QChar(13), a carriage return, puts the closing words on their own line in the box.
    return QStringLiteral("Toplam:") + QString::number(seen) + QStringLiteral(" fatura    /   Kayıt Yapılan: ") +
           QString::number(written) + QStringLiteral(" fatura ") + QChar(13) + QStringLiteral("İşlem Tamamlandı!");
}

QString TransferEngine::batchModeLogLine()
{
    return QStringLiteral("Aktarım modu: toplu yazma (her fatura tek seferde gönderilir).");
}

QDateTime TransferEngine::runDate() const
{
    // The today hook replaces the clock, and the time part is always midnight.
    const QDate d = today ? today() : QDate::currentDate();
    return d.startOfDay();
}

RunResult TransferEngine::run()
{
    // begin() stays outside the try: when it refuses or fails it has already restored its own
    // state, and abandon() would wrongly clear the running flag of another run.
    begin();
    RunResult r;
    try {
        r = work();
    } catch (...) {
        abandon();
        throw;
    }
    return finish(r);
}

void TransferEngine::begin()
{
    // The exchange sets the flag and reads it in one step, so a second caller sees true and throws
    // without changing the first run.
    if (m_running.exchange(true))
        throw db::Error(QStringLiteral("Aktarım zaten sürüyor."));
    m_stopRequested = false;
    try {
        m_listed = m_list.rowsFromCursor();
    } catch (...) {
        // Cleared again so that a failed list read does not block every later run.
        m_running = false;
        throw;
    }
    m_at = 0;
    m_failure.clear();
    if (observer) {
        RunStart start;
        start.start = QDateTime::currentDateTime();
        start.operatorName = operatorName;
        start.sourceDatabase = m_session.source.params().database;
        start.targetDatabase = m_session.target.params().database;
        start.batched = options.batchWrites;
        start.dryRun = options.dryRun;
        start.listed = int(m_listed.size());
        observer->runStarted(start);
    }
}

void TransferEngine::abandon()
{
    if (observer) {
        // The invoice that failed was told by processInvoice; an error
        // between invoices leaves the one the run was at not reached.
        tellRest(m_failure.isEmpty() ? m_at : m_at + 1, QStringLiteral("Aktarım hata ile bitti"));
        observer->runEnded({QDateTime::currentDateTime(), m_ctx.InvoicesSeen, m_ctx.InvoicesWritten, false,
                            m_failure.isEmpty() ? QStringLiteral("Aktarım hata ile bitti") : m_failure});
    }
    m_listed.clear();
    m_running = false;
}

RunResult TransferEngine::work()
{
    // Only the two counters are reset per run; reference numbers and line values carry over.
    m_ctx.InvoicesWritten = 0;
    m_ctx.InvoicesSeen = 0;
    if (options.batchWrites)
        m_session.appendLog(batchModeLogLine());

    // A missing accounting-group table fails here, before any invoice.
    m_lookups.startRun(m_listed);

    RunResult result;
    const int total = int(m_listed.size());
    for (int i = 0; i < total; ++i) {
        if (yield)
            yield();
        m_at = i;
        // The stop is checked after yield and before the invoice, so invoice i and all after it
        // are reported as not reached.
        if (m_stopRequested) {
            result.stopped = true;
            tellRest(i, QStringLiteral("Aktarım durduruldu"));
            break;
        }
        // Lookups are fetched for a chunk at indexes 0, kChunk, 2*kChunk and so on.
        if (i % Lookups::kChunk == 0)
            m_lookups.prepareFrom(m_listed, i);
        // A non-zero send count means the source already marks the invoice as sent; it counts as
        // neither seen nor written.
        if (m_listed.at(i).sendCnt == 0)
            processInvoice(m_listed.at(i));
        else
            tell(m_listed.at(i), InvoiceOutcome::AlreadyTransferred, QStringLiteral("LOGO'da aktarıldı işaretli"));
        // Progress counts every listed invoice, including skipped ones.
        if (progress)
            progress(i + 1, total);
    }
    result.seen = m_ctx.InvoicesSeen;
    result.written = m_ctx.InvoicesWritten;
    return result;
}

RunResult TransferEngine::finish(RunResult result)
{
    m_listed.clear();
    // The list's rows are no longer loaded after a run.
    m_list.setListLoaded(false);
    if (result.stopped)
        m_session.appendLog(QStringLiteral("Aktarım kullanıcı isteğiyle durduruldu."));
    if (options.dryRun)
        m_session.appendLog(QStringLiteral("Deneme aktarımı: hiçbir değişiklik kaydedilmedi."));
    result.message = summaryMessage(result.seen, result.written);
    m_session.appendLog(summaryLogLine(result.seen, result.written));
    if (showSummary)
        showSummary(result.message);
    m_session.appendLog(QStringLiteral("İşlem Tamamlandı."));
    if (observer)
        observer->runEnded({QDateTime::currentDateTime(), result.seen, result.written, result.stopped, {}});
    // Cleared last, so running() stays true while the end lines and the summary are written.
    m_running = false;
    return result;
}

void TransferEngine::tell(const InvoiceHeader &inv, InvoiceOutcome outcome, const QString &message,
                          const QString &etaCustomer)
{
    if (!observer)
        return;
    InvoiceRecord r;
    r.ficheNo = inv.ficheNo;
    r.date = inv.date;
    r.logoCustomerCode = inv.clientCode;
    r.customerTitle = inv.definition;
    r.etaCustomerCode = etaCustomer;
    r.outcome = outcome;
    r.message = message;
    // The reference numbers come from m_ctx, which processInvoice set just before reporting a
    // write.
    if (outcome == InvoiceOutcome::Written) {
        r.fatFisRefNo = m_ctx.FatFisRefNo;
        r.stkFisRefNo = m_ctx.StkFisRefNo;
        r.carFisRefNo = m_ctx.CarFisRefNo;
    }
    r.grossTotal = inv.grossTotal;
    r.netTotal = inv.netTotal;
    r.totalVat = inv.totalVat;
    r.totalDiscounted = inv.totalDiscounted;
    observer->invoiceFinished(r);
}

void TransferEngine::tellRest(int from, const QString &why)
{
    for (int k = from; observer && k < m_listed.size(); ++k)
        tell(m_listed.at(k), InvoiceOutcome::NotReached, why);
}

void TransferEngine::processInvoice(const InvoiceHeader &inv)
{
    // The snapshot is restored on any exception, so a failed invoice leaves the counters and
    // reference numbers as they were before it.
    const TransferContext saved = m_ctx;
    try {
        const Customer cust = m_lookups.customer(inv);
        // Counted before the customer check, so invoices with no customer or already in the target
        // are seen but not written.
        ++m_ctx.InvoicesSeen;
        if (!cust.found) {
            m_session.appendLog(inv.definition + QLatin1Char(' ') + inv.taxNr +
                                QStringLiteral(" Vergi No Bulunamadı. "));
            tell(inv, InvoiceOutcome::CustomerNotFound);
            return;
        }
        if (m_lookups.alreadyTransferred(inv, cust.kod)) {
            // Written by an earlier run whose mark did not reach LOGO: mark it now, write nothing.
            m_session.appendLog(inv.ficheNo + QStringLiteral(" zaten aktarılmış, yeniden yazılmadı."));
            if (!options.dryRun)
                m_writer.mark(inv.ref);
            tell(inv, InvoiceOutcome::AlreadyTransferred, QStringLiteral("Hedefte zaten var"), cust.kod);
            return;
        }
        // Counted before planning; an exception later takes it back through the snapshot.
        ++m_ctx.InvoicesWritten;

        Answers a;
        a.customer = cust;
        a.refNos = m_lookups.nextRefNos();
        a.accountingCode = m_lookups.accountingCode(inv.ref);
        a.operatorName = operatorName;
        a.runDate = runDate();
        const QList<InvoiceLine> lines = m_lookups.lines(inv.ref);
        a.lines = m_lookups.lineAnswers(lines);
        const Plan plan = planInvoice(inv, lines, a);
        m_ctx.FatFisRefNo = plan.refNos.fatFis;
        m_ctx.StkFisRefNo = plan.refNos.stkFis;
        m_ctx.CarFisRefNo = plan.refNos.carFis;

        // Leaving scope without commit() rolls the target rows back, as dry runs and exceptions
        // do.
        db::Transaction tx(m_session.target);
        m_writer.write(plan, options.batchWrites);
        for (const QString &note : plan.notes)
            m_session.appendLog(note);
        m_ctx.InvoiceLineNo = plan.lineCount;
        // An invoice with no lines keeps the previous invoice's VAT amount.
        if (plan.lineCount > 0)
            m_ctx.LineVatAmount = plan.lastLineVat;

        if (options.dryRun) {
            tell(inv, InvoiceOutcome::Written, QStringLiteral("Deneme: geri alındı"), cust.kod);
            return; // rolled back with tx
        }

        if (options.batchWrites) {
            // The mark follows the target commit on its own: an invoice
            // written but not marked (the link lost in between) is found
            // standing by the next run and only marked then.
            tx.commit();
            // The lookups receive the new debit total and balance only after the target commit.
            m_lookups.written(inv, cust, plan.newBorcTop, plan.newBakiye);
            m_writer.mark(inv.ref);
            tell(inv, InvoiceOutcome::Written, {}, cust.kod);
            return;
        }
        // The mark is written inside a source transaction and committed only
        // after the target rows: a failing mark undoes the invoice, and a
        // target commit that fails takes the mark back with it.
        db::Transaction markTx(m_session.source);
        m_writer.mark(inv.ref);
        tx.commit();
        m_lookups.written(inv, cust, plan.newBorcTop, plan.newBakiye);
        markTx.commit();
        tell(inv, InvoiceOutcome::Written, {}, cust.kod);
    } catch (const db::Error &e) {
        m_ctx = saved;
        // The text is kept so that abandon() can report it in the run's end.
        m_failure = e.text();
        tell(inv, InvoiceOutcome::Failed, e.text());
        throw;
    } catch (...) {
        // Other exceptions leave m_failure empty, so abandon() reports this invoice as not
        // reached.
        m_ctx = saved;
        throw;
    }
}

} // namespace tarvel::transfer
