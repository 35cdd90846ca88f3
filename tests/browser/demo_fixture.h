#pragma once
// The demo firm's LOGO and ETA databases as embedded files in a temporary
// folder, with the settings file that points the program at them, and plain
// readers that bypass the data layer (they neither count as statements nor
// go through the code under test).

#include "connect/session.h"

#include <QTemporaryDir>
#include <QVariant>

namespace tarvel::test {

class DemoFixture {
public:
    static constexpr const char *Firm = "010";  // LOGO firm number of the demo
    static constexpr const char *Period = "04"; // LOGO period number of the demo
    static constexpr const char *LogoDatabase = "LOGO";
    static constexpr const char *EtaDatabase = "ETA_DEMO_2024";

    // The hand-written demo invoices, or `invoices` generated ones.
    explicit DemoFixture(int invoices = 0);

    QString folder() const { return m_dir.path(); }
    QString settingsFile() const;
    QString logoFile() const;
    QString etaFile() const;

    // Both connections open on the two files, LOGO firm and period set, as a
    // connect leaves them.
    void openSession(Session &session) const;

    QList<QVariantList> logoRows(const QString &sql) const;
    QVariant logoValue(const QString &sql) const;
    void logoExec(const QString &sql) const;
    QVariant etaValue(const QString &sql) const;
    void etaExec(const QString &sql) const;

    // The unsent (or sent) invoices of a month and series prefix as the list
    // shows them: TRCODE 8 or 9, ordered by invoice number.
    QList<qint64> invoiceRefs(const QString &seriesPrefix, int month, int sendcnt) const;

private:
    QTemporaryDir m_dir;
};

} // namespace tarvel::test
