#pragma once
// What a transfer left in the embedded target and LOGO files, at any moment
// (after a run, a failed run, a lost connection): only whole invoices, and
// the LOGO marks agree with the target. Measured against the state taken
// before the first run, with the same rules as scripts/check-transfer.py:
// - every invoice the runs marked has exactly one header, with its stock
//   voucher, account voucher and movement, one line per LOGO line and one
//   stock movement line per line mapped to a stock card;
// - no written row belongs to no header (a half-written invoice);
// - a header stands for an unmarked invoice only as allowed (a mark that did
//   not reach LOGO; the next run marks it without writing it again);
// - customer totals are the opening ones plus the posted invoices' GROSSTOTAL;
// - the HARREFNO counters equal the highest voucher numbers.

#include <QHash>
#include <QStringList>

namespace tarvel::test {

struct TransferReport {
    QStringList marked;   // FICHENOs marked since the opening
    QStringList unmarked; // FICHENOs written whole but not marked
    QStringList faults;   // empty when everything holds
    QString text() const { return faults.join(QStringLiteral("; ")); }
};

class TransferCheck {
public:
    // Takes the opening state of the two files (LOGO firm and period as "010", "04").
    TransferCheck(const QString &etaFile, const QString &logoFile, const QString &firm, const QString &period);
    // `unmarkedAllowed`: how many written but unmarked invoices are not a fault.
    TransferReport check(int unmarkedAllowed = 0) const;

private:
    QString m_eta, m_logo, m_firm, m_period;
    qint64 m_fat0 = 0, m_stk0 = 0, m_car0 = 0;      // highest voucher numbers before the runs
    QHash<QString, QPair<double, double>> m_totals; // CARKOD: CARBORCTOP, CARBAKIYE before the runs
    QHash<QString, int> m_marks;                    // FICHENO: SENDCNT before the runs
};

} // namespace tarvel::test
