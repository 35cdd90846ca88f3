#pragma once
// The report of one transfer run: a CSV file (csv.h) of fixed-width records,
// so that it is one valid table however far the run got.
//
//   Aktarım Raporu
//   Başlangıç;<date time>      header block: key in the first column,
//   Hazırlayan;<name>          value in the second
//   ...
//   (empty record)
//   Fiş No;Tarih;...           column titles, then one record per invoice,
//   B0001;05.03.2024;...       written and flushed as soon as the invoice
//   ...                        is committed
//   (empty record)
//   Bitiş;<date time>          end block, appended when the run ends: the
//   Durum;Tamamlandı           end time, how it ended and the counts
//   ...
//
// A report whose end block is missing belongs to a run that never ended (the
// program was killed, the machine went down); its invoice records are still
// true up to the last committed invoice.
//
// Writing never throws and never stops a run: a failure is logged once and
// the report stops writing.

#include "run_observer.h"

#include <QFile>
#include <QStringList>
#include <functional>

namespace tarvel::transfer {

class RunReport : public RunObserver {
public:
    // log: where a failure to write is told (the log page).
    RunReport(const QString &fileName, std::function<void(const QString &)> log);
    ~RunReport() override;

    // <folder of the settings file>/Raporlar/Aktarim_yyyyMMdd_HHmmss.csv
    static QString defaultFileName(const QString &settingsFile, const QDateTime &at);
    static QString folderFor(const QString &settingsFile);
    // The newest report in the folder of that settings file; empty when none.
    static QString latestIn(const QString &settingsFile);

    static QStringList columnTitles();

    QString fileName() const { return m_fileName; }
    // The month and series the list was loaded with (the run does not know them).
    void setSelection(const QString &month, const QString &series);
    // True once the run started and as long as nothing failed to be written.
    bool ok() const { return m_started && !m_failed; }

    void runStarted(const RunStart &start) override;
    void invoiceFinished(const InvoiceRecord &record) override;
    void runEnded(const RunEnd &end) override;

private:
    void write(const QList<QStringList> &records);
    void fail(const QString &reason);
    QStringList padded(QStringList fields) const;

    QString m_fileName;
    QString m_month;
    QString m_series;
    std::function<void(const QString &)> m_log;
    QFile m_file;
    bool m_started = false;
    bool m_failed = false;
    int m_counts[5] = {};
};

} // namespace tarvel::transfer
