#pragma once
// What the windows and the engine share for the life of the process: the two
// connections, the login dialog's values that other commands read (LOGO firm
// and period for table names, target firm and period), and the datasets that
// more than one window or the transfer use. Created once by the form set (or
// by the headless command) and handed to everyone by reference.

#include "db/dataset.h"

#include <QObject>
#include <functional>

namespace tarvel {

// LOGO table names: "LG_" + firm + "_" + period + "_" + table and
// "LG_" + firm + "_" + table. Firm and period must be digits only; anything
// else is refused with a clear message (they become part of statement texts).
struct LogoNames {
    QString firm;                                    // cxDonem2, e.g. "010"
    QString period;                                  // cxDonem3, e.g. "04"
    QString periodTable(const QString &table) const; // throws db::Error
    QString firmTable(const QString &table) const;   // throws db::Error
};

// Target database name "ETA_" + firm + "_" + period. Parts must be letters,
// digits or '_' (they become a database name in statement texts); else throws.
QString targetDatabaseName(const QString &firm, const QString &period);

class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject *parent = nullptr);

    db::Connection target; // ADOConnection1: ETA SQL company database
    db::Connection source; // ADOConnection2: LOGO database

    // Login dialog values read by other commands (kept in step with the boxes).
    QString targetFirm;   // cxFirma
    QString targetPeriod; // cxDonem
    LogoNames logo;       // cxDonem2, cxDonem3

    // Shared datasets (object names as the windows know them).
    db::Dataset qCarKart{QStringLiteral("qCarKart")};   // target; customer list and transfer lookup
    db::Dataset qMuhGrup{QStringLiteral("qMuhGrup")};   // target; accounting groups (window and transfer)
    db::Dataset qETASTK{QStringLiteral("qETASTK")};     // target; ETA stock and service codes
    db::Dataset qStokSet1{QStringLiteral("qStokSet1")}; // target; VRN_STKGRUP rows
    db::Dataset qBXSTOK{QStringLiteral("qBXSTOK")};     // source; LOGO item and service codes
    db::Dataset qFiyatTip{QStringLiteral("qFiyatTip")}; // target; price types opened on connect

    // The log page: every command appends whole lines through this.
    std::function<void(const QString &)> log;
    void appendLog(const QString &line) const
    {
        if (log)
            log(line);
    }
};

} // namespace tarvel
