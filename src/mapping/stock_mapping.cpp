/*
 * Holds the SQL and the load steps for the VRN_STKGRUP stock mapping table, and works entirely
 * through the shared Session's connections and datasets. The constructor points qStokSet1's edits
 * at that table, keyed by Id. Each load method sets a dataset's SQL and opens it. createAndFill
 * creates the table on the source connection, inserts one row for each remaining row of qBXSTOK,
 * and then reloads qStokSet1. qBXSTOK is set up by loadLogoList, so it must be open and positioned
 * before createAndFill runs.
 */
#include "mapping/stock_mapping.h"

namespace tarvel::mapping {

using db::Param;
using db::ParamType;

StockMapping::StockMapping(Session &session) : m_s(session)
{
    // Grid edits go straight to the ETA copy; the table has no key but its identity.
    m_s.qStokSet1.setUpdateTable(QStringLiteral("VRN_STKGRUP"), QStringLiteral("Id"), true);
}

QString StockMapping::createStatement()
{
    return QStringLiteral(
        " CREATE TABLE [dbo].[VRN_STKGRUP](  [Id] [int] IDENTITY(1,1) NOT NULL, [E_KOD] [nvarchar](50) NULL,      "
        "[B_KOD] [nvarchar](50) NOT NULL, [ACIKLAMA] [nvarchar](250) NULL,  [TIP] [VARCHAR] (10) NULL, "
        "[Carp] [float] NULL DEFAULT ((0))      ) ON [PRIMARY]                         ");
}

QString StockMapping::insertStatement()
{
    // Every inserted row gets TIP 'S' and trimmed codes and description. Carp is left to the
    // column default declared in createStatement.
    return QStringLiteral(
        "INSERT INTO VRN_STKGRUP (B_KOD,E_KOD,ACIKLAMA,TIP) VALUES (RTRIM(:bKod),RTRIM(:eKod),RTRIM(:bAcik),'S');");
}

QString StockMapping::etaListQuery()
{
    return QStringLiteral(
        "SELECT STKKOD,STKCINSI FROM STKKART UNION SELECT HIZKOD AS STKKOD,HIZADI AS STKCINSI FROM HIZMET   ");
}

QString StockMapping::mappingRowsQuery()
{
    return QStringLiteral("SELECT * FROM VRN_STKGRUP");
}

QString StockMapping::missingTableMessage()
{
    return QStringLiteral("VRN_STKGRUP Tablosu bulunamadı. ");
}

QString StockMapping::refreshDoneMessage()
{
    return QStringLiteral("Hizmet Kartları ekleme işlemi tamamlandı.");
}

QString StockMapping::etaListLogLine()
{
    return QStringLiteral("ETA SQL Stok Kartı Sorgulandı.");
}

QString StockMapping::logoListQuery() const
{
    return QStringLiteral("SELECT CODE,NAME FROM ") + m_s.logo.firmTable(QStringLiteral("ITEMS")) +
           QStringLiteral(" where ACTIVE=0UNION SELECT CODE,DEFINITION_ AS NAME  FROM ") +
           m_s.logo.firmTable(QStringLiteral("SRVCARD")) + QStringLiteral(" where ACTIVE=0");
}

QString StockMapping::copyStatement() const
{
    // The target database name comes from the session's targetFirm and targetPeriod. SELECT INTO
    // creates the table there, so the statement fails when that database already has a
    // VRN_STKGRUP.
    return QStringLiteral(" SELECT * INTO [") + targetDatabaseName(m_s.targetFirm, m_s.targetPeriod) +
           QStringLiteral("].dbo.VRN_STKGRUP FROM [dbo].[VRN_STKGRUP] ");
}

void StockMapping::loadEtaList()
{
    m_s.qETASTK.setSql(etaListQuery());
    m_s.qETASTK.open();
}

void StockMapping::reloadMappingRows()
{
    m_s.qStokSet1.setSql(mappingRowsQuery());
    m_s.qStokSet1.open();
}

bool StockMapping::loadMappingRows()
{
    // Only db::Error becomes false; any other exception passes through to the caller.
    try {
        reloadMappingRows();
        return true;
    } catch (const db::Error &) {
        return false;
    }
}

void StockMapping::loadLogoList()
{
    const QString sql = logoListQuery();
    m_s.qBXSTOK.setSql(sql);
    m_s.qBXSTOK.open();
}

int StockMapping::createAndFill()
{
    db::Connection &src = m_s.source;
    src.execute(createStatement());

    // One statement a row as the fill is defined; on the embedded engine the
    // rows are committed in groups (a commit per row costs a disk write each).
    // When an insert fails, the rows before it are committed all the same.
    const bool grouped = fillGroupRows > 0 && src.engine() == db::Engine::Sqlite && !src.inTransaction();
    const QString sql = insertStatement();
    db::Dataset &list = m_s.qBXSTOK;
    int inserted = 0;
    try {
        while (list.isOpen() && !list.eof()) {
            // A group is opened lazily before its first row, so an empty list never begins a
            // transaction.
            if (grouped && !src.inTransaction())
                src.begin();
            src.execute(sql, {Param{QStringLiteral("bKod"), ParamType::Text, list.asText(QStringLiteral("CODE"))},
                              Param{QStringLiteral("eKod"), ParamType::Text, QString()},
                              Param{QStringLiteral("bAcik"), ParamType::Text, list.asText(QStringLiteral("NAME"))}});
            ++inserted;
            // With fillGroupRows at 1000, a 2500-row list commits after rows 1000 and 2000, and
            // the last 500 rows are committed by the commit after the loop.
            if (grouped && inserted % fillGroupRows == 0)
                src.commit();
            list.next();
        }
        if (grouped && src.inTransaction())
            src.commit();
    } catch (...) {
        // On failure the open group is committed so its earlier rows stay. That group is rolled
        // back only if the commit itself fails, and the original exception is rethrown either way.
        if (grouped && src.inTransaction()) {
            try {
                src.commit();
            } catch (const db::Error &) {
                src.rollback();
            }
        }
        throw;
    }
    // This reload is reached only after a complete fill. A throwing insert skips it, so qStokSet1
    // keeps the rows it had.
    reloadMappingRows();
    return inserted;
}

void StockMapping::copyToTarget()
{
    const QString sql = copyStatement();
    m_s.source.execute(sql);
}

void StockMapping::refresh()
{
    // The loads run in the order qETASTK, qStokSet1, qBXSTOK, and an exception from any one of
    // them stops the later ones.
    loadEtaList();
    reloadMappingRows();
    loadLogoList();
}

} // namespace tarvel::mapping
