/*
 * Builds the SQL for the VRN_MUHGRUP mapping table and runs it on the source connection: creation
 * with a single starting row, and a SELECT INTO copy into the target company database. The
 * constructor binds qMuhGrup to that table by its Id column, so rows edited in the dataset are
 * written back there. reloadRows and loadRows run the same query and differ only in whether a
 * db::Error escapes.
 */
#include "mapping/accounting_mapping.h"

namespace tarvel::mapping {

AccountingMapping::AccountingMapping(Session &session) : m_s(session)
{
    m_s.qMuhGrup.setUpdateTable(QStringLiteral("VRN_MUHGRUP"), QStringLiteral("Id"), true);
}

QString AccountingMapping::createStatement()
{
    return QStringLiteral(
        " CREATE TABLE [dbo].[VRN_MUHGRUP](  [Id] [int] IDENTITY(1,1) NOT NULL, [LOGO_KOD] [nvarchar](50) NULL,      "
        "[MUH_KOD] [nvarchar](50) NOT NULL ) ON [PRIMARY]                         ");
}

QString AccountingMapping::startRowStatement()
{
    return QStringLiteral("INSERT INTO VRN_MUHGRUP (LOGO_KOD,MUH_KOD) VALUES ('299','600 01 699');");
}

QString AccountingMapping::rowsQuery()
{
    return QStringLiteral("SELECT * FROM VRN_MUHGRUP");
}

QString AccountingMapping::missingTableMessage()
{
    return QStringLiteral("VRN_MUHGRUP Tablosu bulunamadı. ");
}

QString AccountingMapping::copyStatement() const
{
    // SELECT INTO creates the table in the target database, so the copy fails when that database
    // already has a VRN_MUHGRUP.
    return QStringLiteral(" SELECT * INTO [") + targetDatabaseName(m_s.targetFirm, m_s.targetPeriod) +
           QStringLiteral("].dbo.VRN_MUHGRUP FROM [dbo].[VRN_MUHGRUP] ");
}

void AccountingMapping::reloadRows()
{
    m_s.qMuhGrup.setSql(rowsQuery());
    m_s.qMuhGrup.open();
}

bool AccountingMapping::loadRows()
{
    try {
        reloadRows();
        return true;
    } catch (const db::Error &) {
        return false;
    }
}

void AccountingMapping::createWithStartRow()
{
    // The insert needs the table created by the statement before it, so the order cannot change.
    m_s.source.execute(createStatement());
    m_s.source.execute(startRowStatement());
    reloadRows();
}

void AccountingMapping::copyToTarget()
{
    const QString sql = copyStatement();
    m_s.source.execute(sql);
}

} // namespace tarvel::mapping
