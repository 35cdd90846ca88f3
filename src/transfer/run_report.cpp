/*
 * Writes one run's CSV report as the run's observer. runStarted creates the folder, truncates the
 * file, writes the BOM and the header block. invoiceFinished appends one record per invoice, and
 * runEnded appends the end block and closes the file. Each batch of records passes through write,
 * which pads every record to the column count and flushes at once. A run that never ended
 * therefore still leaves each record written so far. m_counts, indexed by the outcome's value,
 * feeds the end block. After the first write failure, fail closes the file and logs once, and
 * later writes return quietly.
 */
#include "run_report.h"

#include "csv.h"

#include <QDir>
#include <QFileInfo>

namespace tarvel::transfer {

QString outcomeText(InvoiceOutcome outcome)
{
    switch (outcome) {
    case InvoiceOutcome::Written:
        return QStringLiteral("Yazıldı");
    case InvoiceOutcome::CustomerNotFound:
        return QStringLiteral("Cari bulunamadı");
    case InvoiceOutcome::AlreadyTransferred:
        return QStringLiteral("Zaten aktarılmış");
    case InvoiceOutcome::Failed:
        return QStringLiteral("Hata");
    case InvoiceOutcome::NotReached:
        // NotReached and any unlisted value share the last return.
        break;
    }
    return QStringLiteral("Ulaşılmadı");
}

RunReport::RunReport(const QString &fileName, std::function<void(const QString &)> log)
    : m_fileName(fileName), m_log(std::move(log))
{
}

RunReport::~RunReport() = default;

void RunReport::setSelection(const QString &month, const QString &series)
{
    m_month = month;
    m_series = series;
}

QString RunReport::folderFor(const QString &settingsFile)
{
    // The settings file's own folder plus Raporlar. Only its path is used, so the file need not
    // exist.
    return QFileInfo(settingsFile).absoluteDir().filePath(QStringLiteral("Raporlar"));
}

QString RunReport::defaultFileName(const QString &settingsFile, const QDateTime &at)
{
    // yyyyMMdd_HHmmss makes names sort by time as plain text, which latestIn relies on.
    return QDir(folderFor(settingsFile))
        .filePath(QStringLiteral("Aktarim_") + at.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".csv"));
}

QString RunReport::latestIn(const QString &settingsFile)
{
    // The names sort by their time; the last one is the newest run.
    const QDir dir(folderFor(settingsFile));
    // QDir::Name sorts by name, so the last entry is the newest as long as names follow
    // defaultFileName's pattern.
    const QStringList names = dir.entryList({QStringLiteral("Aktarim_*.csv")}, QDir::Files, QDir::Name);
    return names.isEmpty() ? QString() : dir.filePath(names.last());
}

QStringList RunReport::columnTitles()
{
    return {QStringLiteral("Fiş No"),
            QStringLiteral("Tarih"),
            QStringLiteral("LOGO Cari Kodu"),
            QStringLiteral("Cari Ünvanı"),
            QStringLiteral("ETA Cari Kodu"),
            QStringLiteral("Sonuç"),
            QStringLiteral("Açıklama"),
            QStringLiteral("FATFIS Ref. No"),
            QStringLiteral("STKFIS Ref. No"),
            QStringLiteral("CARFIS Ref. No"),
            QStringLiteral("Genel Toplam"),
            QStringLiteral("Net Toplam"),
            QStringLiteral("KDV"),
            QStringLiteral("İndirimli Toplam")};
}

QStringList RunReport::padded(QStringList fields) const
{
    // Every record gets as many fields as there are column titles, 14, so header and end rows form
    // one table with the invoice rows. Longer records pass unchanged.
    const qsizetype width = columnTitles().size();
    while (fields.size() < width)
        fields.append(QString());
    return fields;
}

void RunReport::fail(const QString &reason)
{
    // Only the first failure is logged; the closed file makes every later write a no-op.
    if (m_failed)
        return;
    m_failed = true;
    m_file.close();
    if (m_log)
        m_log(QStringLiteral("Aktarım raporu yazılamadı (%1): %2").arg(QDir::toNativeSeparators(m_fileName), reason));
}

void RunReport::write(const QList<QStringList> &records)
{
    // Nothing is written before runStarted opens the file, or after a failure or runEnded closes
    // it.
    if (!m_file.isOpen())
        return;
    QString text;
    for (const QStringList &r : records)
        text += csv::record(padded(r));
    const QByteArray bytes = text.toUtf8();
    // A short write or a failed flush stops the report. Flushing on every call hands each record
    // to the system at once.
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        fail(m_file.errorString());
}

void RunReport::runStarted(const RunStart &s)
{
    m_started = true;
    // Starting resets the failure flag and the counts, so one RunReport can serve a later run.
    m_failed = false;
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    const QFileInfo info(m_fileName);
    // Creates the folder and any missing parents.
    if (!QDir().mkpath(info.absolutePath())) {
        fail(QStringLiteral("klasör oluşturulamadı"));
        return;
    }
    m_file.setFileName(m_fileName);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(m_file.errorString());
        return;
    }
    // Compared with 3, the length of a UTF-8 BOM.
    if (m_file.write(csv::bom()) != 3) {
        fail(m_file.errorString());
        return;
    }
    QString mode = s.batched ? QStringLiteral("toplu") : QStringLiteral("satır satır");
    if (s.dryRun)
        mode += QStringLiteral(" (deneme: hiçbir şey kaydedilmedi)");
    // The empty record {} becomes a row of empty fields, separating the header block from the
    // column titles.
    write({{QStringLiteral("Aktarım Raporu")},
           {QStringLiteral("Başlangıç"), csv::dateTime(s.start)},
           {QStringLiteral("Hazırlayan"), s.operatorName},
           {QStringLiteral("Ay"), m_month.trimmed()},
           {QStringLiteral("Seri"), m_series},
           {QStringLiteral("LOGO Veritabanı"), s.sourceDatabase},
           {QStringLiteral("ETA Veritabanı"), s.targetDatabase},
           {QStringLiteral("Yazma Biçimi"), mode},
           {QStringLiteral("Listelenen Fatura"), QString::number(s.listed)},
           {},
           columnTitles()});
}

void RunReport::invoiceFinished(const InvoiceRecord &r)
{
    // The outcome's value indexes m_counts, whose five slots match the five outcomes.
    ++m_counts[int(r.outcome)];
    const bool written = r.outcome == InvoiceOutcome::Written;
    // Reference numbers are shown only for written invoices. Other outcomes leave those cells
    // empty even though the record holds 0.
    const auto ref = [written](qint32 n) { return written ? QString::number(n) : QString(); };
    write({{r.ficheNo, csv::date(r.date.date()), r.logoCustomerCode, r.customerTitle, r.etaCustomerCode,
            outcomeText(r.outcome), r.message, ref(r.fatFisRefNo), ref(r.stkFisRefNo), ref(r.carFisRefNo),
            csv::number(r.grossTotal), csv::number(r.netTotal), csv::number(r.totalVat),
            csv::number(r.totalDiscounted)}});
}

void RunReport::runEnded(const RunEnd &e)
{
    // An error wins over a stop: a run that has both reads as ended with an error.
    QString state = QStringLiteral("Tamamlandı");
    if (!e.error.isEmpty())
        state = QStringLiteral("Hata ile bitti: ") + e.error;
    else if (e.stopped)
        state = QStringLiteral("Kullanıcı durdurdu");
    const auto count = [this](InvoiceOutcome o) { return QString::number(m_counts[int(o)]); };
    write({{},
           {QStringLiteral("Bitiş"), csv::dateTime(e.end)},
           {QStringLiteral("Durum"), state},
           {QStringLiteral("İşlenen"), QString::number(e.seen)},
           {QStringLiteral("Yazılan"), count(InvoiceOutcome::Written)},
           {QStringLiteral("Cari Bulunamayan"), count(InvoiceOutcome::CustomerNotFound)},
           {QStringLiteral("Zaten Aktarılmış"), count(InvoiceOutcome::AlreadyTransferred)},
           {QStringLiteral("Hatalı"), count(InvoiceOutcome::Failed)},
           {QStringLiteral("Ulaşılmayan"), count(InvoiceOutcome::NotReached)}});
    // After closing, invoiceFinished and runEnded write nothing until the next runStarted.
    m_file.close();
}

} // namespace tarvel::transfer
