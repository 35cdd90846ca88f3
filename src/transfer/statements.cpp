#include "statements.h"

#include <QHash>

namespace tarvel::transfer::sql {

namespace {

struct ColumnItem {
    const char *column;
    const char *item; // ":name" parameter or SQL literal
};

const ColumnItem kFatfisColumns[] = {
    {"FATFISTAR", ":pTar"},
    {"FATFISREFNO", ":pRefNo"},
    {"FATFISTIPI", "3"},
    {"FATFISGCFLAG", "2"},
    {"FATFISKAYONC", "1"},
    {"FATFISIPTALFLAG", "0"},
    {"FATFISKAYNAK", "3"},
    {"FATFISSTKREFNO", ":pStkRefNo"},
    {"FATFISCARREFNO", ":pCarRefNo"},
    {"FATFISMUHREFNO", "0"},
    {"FATFISKASREFNO", "0"},
    {"FATFISBANREFNO", "0"},
    {"FATFISKAPFLAG", "0"},
    {"FATFISBASFLAG", "0"},
    {"FATFISOZELFIS", "0"},
    {"FATFISDEPOFLAG", "0"},
    {"FATFISIADEFLAG", "0"},
    {"FATFISKDVDAHILFLAG", "0"},
    {"FATFISTEVKIFATFLAG", ":pFATevFLAG"},
    {"FATFISANADEPO", "'D-01'"},
    {"FATFISPARTIKOD", "''"},
    {"FATFISODEMEKOD", "''"},
    {"FATFISSATKOD", "''"},
    {"FATFISMASMER", "''"},
    {"FATFISCARKOD", ":pCarKod"},
    {"FATFISCARUNVAN", ":pCarUnv"},
    {"FATFISADRESNO", "1"},
    {"FATFISADRES1", ":pAdr1"},
    {"FATFISADRES2", ":pAdr2"},
    {"FATFISADRES3", ":pAdr3"},
    {"FATFISPOSTAKOD", ":pPostaKod"},
    {"FATFISULKE", ":pUlke"},
    {"FATFISIL", ":pSehir"},
    {"FATFISILCE", ":pIlce"},
    {"FATFISVERDAIRE", ":pVD"},
    {"FATFISVERHESNO", ":pVN"},
    {"FATFISSAAT", ":pSaat"},
    {"FATFISEVRAKNO1", ":pEvrakNo1"},
    {"FATFISEVRAKNO2", ":pEvrakNo2"},
    {"FATFISEVRAKNO3", ":pEvrakNo3"},
    {"FATFISOZKOD1", "''"},
    {"FATFISOZKOD2", "''"},
    {"FATFISOZKOD3", "''"},
    {"FATFISACIKLAMA1", "''"},
    {"FATFISACIKLAMA2", "''"},
    {"FATFISACIKLAMA3", "''"},
    {"FATFISHAZKOD", ":pHazKod"},
    {"FATFISHAZTAR", ":pHazTar"},
    {"FATFISHAZNOT", ":pHazNot"},
    {"FATFISKONTKOD", ":pKontKod"},
    {"FATFISKONTTAR", ":pKontTar"},
    {"FATFISKONTNOT", ":pKontNot"},
    {"FATFISONAYKOD", ":pOnayKod"},
    {"FATFISONAYTAR", ":pOnayTar"},
    {"FATFISONAYNOT", ":pOnayNot"},
    {"FATFISKDVORANI", "18"},
    {"FATFISMALTOP", ":pMalTop"},
    {"FATFISKALINDYTOP", "0"},
    {"FATFISKALINDTTOP", "0"},
    {"FATFISSATINDTOP", "0"},
    {"FATFISGENINDTOP", "0"},
    {"FATFISSATMASTOP", "0"},
    {"FATFISGENMASTOP", "0"},
    {"FATFISBRUTTOPLAM", ":pBrutTop"},
    {"FATFISKDVMATRAHI", ":pKdvMat"},
    {"FATFISKDVTUTARI", ":pKdvTop"},
    {"FATFISARATOPLAM", ":pAraTop"},
    {"FATFISKDVALTIINDTOP", "0"},
    {"FATFISKDVALTIEKTOP", "0"},
    {"FATFISGENTOPLAM", ":pFatTut"},
    {"FATFISTEVTUTAR", "0"},
    {"FATFISDOVTAR", ":pDovTar"},
    {"FATFISDOVKOD", "''"},
    {"FATFISDOVTUR", "''"},
    {"FATFISDOVKUR", "0"},
    {"FATFISGENDOVTOP", "0"},
    {"FATFISTEVNO", "0"},
    {"FATFISTEVORAN", "0"},
    {"FATFISSEVNO", "1"},
    {"FATFISISYKOD", "'MERKEZ'"},
    {"FATFISOTVFLAG", "0"},
    {"FATFISOTVKDVBLOKAJ", "0"},
    {"FATFISTOPOTV", "0"},
    {"FATFISTOPOTUT", ":pFatOTut"},
    {"FATFISTCKIMLIKNO", ":pKimNo"},
    {"FATFISEFATFLAG", ":pEFATFLAG"},
};

const ColumnItem kFatharColumns[] = {
    {"FATHARTAR", ":pTar"},
    {"FATHARREFNO", ":pRefNo"},
    {"FATHARTIPI", "3"},
    {"FATHARGCFLAG", "2"},
    {"FATHARKAYONC", "1"},
    {"FATHARIPTALFLAG", "0"},
    {"FATHARKAYNAK", "3"},
    {"FATHARIADE", "0"},
    {"FATHARCARKOD", ":pCarKod"},
    {"FATHARSIRANO", ":pHarSira"},
    {"FATHARKODTIP", ":pKodTipi"},
    {"FATHARSTKKOD", ":pStkKod"},
    {"FATHARSTKCINS", ":pStkCins"},
    {"FATHARSTKBRM", ":pStkBirim"},
    {"FATHARDEPOKOD", ":pDepo"},
    {"FATHARBARKOD", ":pBarkod"},
    {"FATHAROZDESKOD", "''"},
    {"FATHARBENZERKOD", "''"},
    {"FATHARMIKTAR", ":pMiktar"},
    {"FATHARMIKTAR2", "0"},
    {"FATHARMIKTAR3", "0"},
    {"FATHARMIKTAR4", "0"},
    {"FATHARMIKTAR5", "0"},
    {"FATHARFIYTIP", "''"},
    {"FATHARFIYAT", ":pFiyat"},
    {"FATHARTUTAR", ":pTutar"},
    {"FATHARDOVKOD", "''"},
    {"FATHARDOVTUR", "''"},
    {"FATHARDOVTUTAR", "0"},
    {"FATHAROZKOD", "''"},
    {"FATHARACIKLAMA", "''"},
    {"FATHARKDVYUZ", ":pKdv"},
    {"FATHARISKYUZ1", ":pInd1"},
    {"FATHARISKYUZ2", ":pInd2"},
    {"FATHARISKYUZ3", ":pInd3"},
    {"FATHARISKYUZ4", ":pInd4"},
    {"FATHARISKYUZ5", ":pInd5"},
    {"FATHARISKYTUT1", ":pIndTut1"},
    {"FATHARISKYTUT2", ":pIndTut2"},
    {"FATHARISKYTUT3", ":pIndTut3"},
    {"FATHARISKYTUT4", ":pIndTut4"},
    {"FATHARISKYTUT5", ":pIndTut5"},
    {"FATHARISKGTUT1", "0"},
    {"FATHARISKGTUT2", "0"},
    {"FATHARISKGTUT3", "0"},
    {"FATHARISKGTUT4", "0"},
    {"FATHARISKGTUT5", "0"},
    {"FATHARDIGERIND", "0"},
    {"FATHARTOPLAMIND", ":pTopInd"},
    {"FATHARKDVMATRAH", ":pKdvMatrah"},
    {"FATHARKDVTUTAR", ":pKdvTut"},
    {"FATHARTOPLAMTUT", ":pTopTutar"},
    {"FATHARVADETAR", "'1900-01-01'"},
    {"FATHARACIKLAMA1", "''"},
    {"FATHARACIKLAMA2", "''"},
    {"FATHARACIKLAMA3", "''"},
    {"FATHARPARTINO", "''"},
    {"FATHARMASMER", "''"},
    {"FATHARSERINO1", "''"},
    {"FATHARSERINO2", "''"},
    {"FATHARRB1", "0"},
    {"FATHARRB2", "0"},
    {"FATHARRB3", "0"},
    {"FATHARRB4", "0"},
    {"FATHARRB5", "0"},
    {"FATHARSATKOD", "''"},
    {"FATHARODEMEKOD", "''"},
    {"FATHARTOPLAMMAS", "0"},
    {"FATHARNETTUTAR", ":pNetTutar"},
    {"FATHARNETFIYAT", ":pNetFiyat"},
    {"FATHARMALIYET", ":pMaliyet"},
    {"FATHAROTVMATRAH", ":pOtvMatrah"},
    {"FATHAROTVORAN", ":pOtvOran"},
    {"FATHAROTVFIYAT", "0"},
    {"FATHARTOPOTV", "0"},
    {"FATHAROTVTUTAR", ":pOtvTut"},
    {"FATHARMUHKOD", ":pMUHKOD"},
    {"FATHARMUHYANIND", "0"},
    {"FATHARMUHYANMAS", "0"},
    {"FATHARDOVFIYAT", "0"},
    {"FATHAREBTEN", "0"},
    {"FATHAREBTBOY", "0"},
    {"FATHAREBTYUK", "0"},
    {"FATHAREBTHCM", "0"},
    {"FATHAREBTAGR", "0"},
    {"FATHAREKCHAR1", ":pTEVKOD"},
    {"FATHAREKCHAR2", "''"},
    {"FATHAREKINT1", "0"},
    {"FATHAREKINT2", "0"},
    {"FATHAREKTUT1", "0"},
    {"FATHAREKTUT2", "0"},
    {"FATHAREKMIK1", "0"},
    {"FATHAREKMIK2", "0"},
    {"FATHAREKDOVTUT1", "0"},
    {"FATHAREKDOVTUT2", "0"},
    {"FATHAREKORAN1", ":pTEVORAN"},
    {"FATHAREKORAN2", "0"},
    {"FATHARDOVKUR", "0"},
    {"FATHAREFATFLAG", "0"},
    {"FATHAROTVVERKOD", "''"},
    {"FATHAREKVERGI", "''"},
    {"FATHARDISTIP", "0"},
    {"FATHARDISKOD", "''"},
};

const ColumnItem kStkharColumns[] = {
    {"STKHARTAR", ":pTar"},
    {"STKHARREFNO", ":pRefNo"},
    {"STKHARTIPI", "3"},
    {"STKHARGCFLAG", "2"},
    {"STKHARKAYONC", "2"},
    {"STKHARDEPO", "0"},
    {"STKHAROZELFIS", "0"},
    {"STKHARIADE", "0"},
    {"STKHARKAYNAK", "3"},
    {"STKHARCARKOD", ":pCarKod"},
    {"STKHARREFNO2", "0"},
    {"STKHARANADEPO", ":pDepo"},
    {"STKHARKARDEPO", "''"},
    {"STKHARSTKKOD", ":pStkKod"},
    {"STKHARSTKCINS", ":pStkCins"},
    {"STKHARSTKBRM", ":pStkBirim"},
    {"STKHARBARKOD", ":pBarkod"},
    {"STKHAROZDESKOD", "''"},
    {"STKHARBENZERKOD", "''"},
    {"STKHARMIKTAR", ":pMiktar"},
    {"STKHARMIKTAR2", "0"},
    {"STKHARMIKTAR3", "0"},
    {"STKHARMIKTAR4", "0"},
    {"STKHARMIKTAR5", "0"},
    {"STKHARFIYAT", ":pFiyat"},
    {"STKHARTUTAR", ":pTutar"},
    {"STKHARDOVKOD", "''"},
    {"STKHARDOVTUR", "''"},
    {"STKHARDOVTUTAR", "0"},
    {"STKHAROZKOD", "''"},
    {"STKHARACIKLAMA", "''"},
    {"STKHARKDVYUZ", ":pKdv"},
    {"STKHARISKYUZ1", ":pInd1"},
    {"STKHARISKYUZ2", ":pInd2"},
    {"STKHARISKYUZ3", ":pInd3"},
    {"STKHARISKYUZ4", ":pInd4"},
    {"STKHARISKYUZ5", ":pInd5"},
    {"STKHARISKYTUT1", ":pIndTut1"},
    {"STKHARISKYTUT2", ":pIndTut2"},
    {"STKHARISKYTUT3", ":pIndTut3"},
    {"STKHARISKYTUT4", ":pIndTut4"},
    {"STKHARISKYTUT5", ":pIndTut5"},
    {"STKHARISKGTUT1", "0"},
    {"STKHARISKGTUT2", "0"},
    {"STKHARISKGTUT3", "0"},
    {"STKHARISKGTUT4", "0"},
    {"STKHARISKGTUT5", "0"},
    {"STKHARDIGERIND", "0"},
    {"STKHARTOPLAMIND", ":pTopInd"},
    {"STKHARKDVMATRAH", ":pKdvMatrah"},
    {"STKHARKDVTUTAR", ":pKdvTut"},
    {"STKHARTOPLAMTUT", ":pTopTutar"},
    {"STKHARVADETAR", "'1900-01-01'"},
    {"STKHARACIKLAMA1", "''"},
    {"STKHARACIKLAMA2", "''"},
    {"STKHARACIKLAMA3", "''"},
    {"STKHARPARTINO", "''"},
    {"STKHARMASMER", "''"},
    {"STKHARSERINO1", "''"},
    {"STKHARSERINO2", "''"},
    {"STKHARRB1", "0"},
    {"STKHARRB2", "0"},
    {"STKHARRB3", "0"},
    {"STKHARRB4", "0"},
    {"STKHARRB5", "0"},
    {"STKHARFIYTIP", "''"},
    {"STKHARSIRANO", ":pHarSira"},
    {"STKHARTOPLAMMAS", "0"},
    {"STKHARNETTUTAR", ":pNetTutar"},
    {"STKHARNETFIYAT", ":pNetFiyat"},
    {"STKHARMALIYET", ":pMaliyet"},
    {"STKHAROTVMATRAH", ":pOtvMatrah"},
    {"STKHAROTVORAN", ":pOtvOran"},
    {"STKHAROTVFIYAT", "0"},
    {"STKHARTOPOTV", "0"},
    {"STKHAROTVTUTAR", ":pOtvTut"},
};

const char kStkfisInsert[] =
    "INSERT INTO STKFIS ([STKFISTAR],[STKFISREFNO],[STKFISTIPI],[STKFISGCFLAG],[STKFISKAYONC],[STKFISDEPO],"
    "[STKFISOZELFIS],[STKFISIADE],[STKFISKAYNAK],[STKFISCARKOD],[STKFISREFNO2],[STKFISANADEPO],[STKFISKARDEPO],"
    "[STKFISOZKOD1],[STKFISOZKOD2],[STKFISOZKOD3],[STKFISACIKLAMA1],[STKFISACIKLAMA2],[STKFISACIKLAMA3],"
    "[STKFISEVRAKNO1],[STKFISEVRAKNO2],[STKFISEVRAKNO3],[STKFISDOVTAR],[STKFISPARTIKOD],[STKFISMASMER],"
    "[STKFISTOPBTUT],[STKFISTOPISK],[STKFISTOPNTUT],[STKFISTOPKDV],[STKFISTOPKTUT],[STKFISSEVNO],"
    "[STKFISISYKOD],[STKFISOTVFLAG],[STKFISTOPOTV],[STKFISTOPOTUT],[STKFISDOVKOD],[STKFISDOVTUR],"
    "[STKFISDOVKUR],[STKFISDOVTOP],[STKFISTRNTAR],[STKFISTRNREFNO],[STKFISTRNTIPI],[STKFISDISTIP],"
    "[STKFISDISKOD],[STKFISMUHREFNO]) VALUES(:pTar,:pRefNo,3,2,2,0,0,0,3,:pCarKod,0,:pDepo,'','',"
    "'','','','','',:pEvrakNo1,:pEvrakNo2,:pEvrakNo3,:pDovTar,'','',:pBrutTop,:pIndTop,:pKdvMat,"
    ":pKdvTop,:pGenTop,1,'MERKEZ',0,0,:pOTop,'','',0,0,'1900-01-01',0,0,0,'',0);";

const char kCarfisInsert[] =
    "INSERT INTO CARFIS([CARFISTAR],[CARFISREFNO],[CARFISTIPI],[CARFISKAYONC],[CARFISOZELFIS],[CARFISKAYNAK],"
    "[CARFISKARREFNO] ,[CARFISMUHREFNO],[CARFISCARKOD],[CARFISCARUNVAN],[CARFISCARKARSIKOD],[CARFISCARKARSIUNVAN],"
    "[CARFISOZKOD1],[CARFISOZKOD2],[CARFISOZKOD3] ,[CARFISACIKLAMA1],[CARFISACIKLAMA2],[CARFISACIKLAMA3],"
    "[CARFISEVRAKNO1],[CARFISEVRAKNO2],[CARFISEVRAKNO3],[CARFISDOVTAR],[CARFISBORCTOP],[CARFISALACAKTOP],"
    "[CARFISDOVBORCTOP],[CARFISDOVALACAKTOP],[CARFISHAZKOD],[CARFISHAZTAR],[CARFISHAZNOT],[CARFISKONTKOD],"
    "[CARFISKONTTAR],[CARFISKONTNOT],[CARFISONAYKOD],[CARFISONAYTAR],[CARFISONAYNOT],[CARFISMASMER],"
    "[CARFISTOPREFNO],[CARFISSEVNO],[CARFISISYKOD]) VALUES (:pTar,:pRefNo,4,2,0,3,0,0,:pCarKod,:pCarUnv,"
    "'','','','','','','','',:pEvrakNo1,:pEvrakNo2,:pEvrakNo3,:pDovTar,:pBorc,:pAlacak,0,0,'','1900-01-01',"
    "'','','1900-01-01','','','1900-01-01','','',0,1,:pIsyeri);";

const char kCarharInsert[] =
    "INSERT INTO CARHAR([CARHARTAR],[CARHARREFNO],[CARHARTIPI],[CARHARKAYONC],[CARHAROZELFIS],[CARHARKAYNAK],"
    "[CARHARKARREFNO],[CARHARMUHREFNO],[CARHARCARKOD],[CARHARCARUNVAN],[CARHARCARKARSIKOD],[CARHARCARKARSIUNVAN],"
    "[CARHARSIRANO],[CARHARISTIPNO],[CARHARISTIPKOD],[CARHAREVRAKNO],[CARHARACIKLAMA],[CARHARGCFLAG],"
    "[CARHARTUTAR],[CARHARDOVKOD],[CARHARDOVTUR],[CARHARDOVTUTAR],[CARHARVADETAR],[CARHARVALORTAR],"
    "[CARHAROZKOD],[CARHARCSKENDI],[CARHARODENDI],[CARHARACIKLAMA1],[CARHARACIKLAMA2],[CARHARACIKLAMA3],"
    "[CARHARMUHKOD],[CARHARMASMER],[CARHARIADEFLAG],[CARHARKDVVADESI],[CARHARKDVTUTAR],[CARHARTOPREFNO],"
    "[CARHAREKCHAR1],[CARHAREKCHAR2],[CARHAREKINT1],[CARHAREKINT2],[CARHAREKDATE1],[CARHAREKDATE2],"
    "[CARHAREKTUT1],[CARHAREKTUT2],[CARHAREKMIK1],[CARHAREKMIK2],[CARHAREKDOVTUT1],[CARHAREKDOVTUT2],"
    "[CARHAREKORAN1],[CARHAREKORAN2],[CARHARDOVKOD2],[CARHARDOVTUR2],[CARHARDOVTUTAR2],[CARHARDOVKUR],"
    "[CARHARDOVKUR2],[CARHARODENEN],[CARHARKALAN],[CARHARODEREFNO],[CARHARODESIRANO],[CARHARDISTIP] ,"
    "[CARHARDISKOD]) VALUES (:pTar,:pRefNo,4,2,0,3,0,0,:pCarKod,:pCarUnv,'','',1,1,'FATURA',:pEvrakNo1,"
    ":pAcik,1,:pTutar,'','',0,'1900-01-01','1900-01-01','',0,2,'','','','','',0,'1900-01-01',:pKdvTut,"
    "0,'','',0,0,'1900-01-01','1900-01-01',0,0,0,0,0,0,0,0,'','',0,0,0,0,:pKalan,0,0,0,'');";

template <std::size_t N> QString buildInsert(const char *head, const char *valuesWord, const ColumnItem (&cols)[N])
{
    QStringList names, items;
    for (const ColumnItem &c : cols) {
        names << QLatin1Char('[') + QLatin1String(c.column) + QLatin1Char(']');
        items << QLatin1String(c.item);
    }
    return QLatin1String(head) + names.join(QLatin1Char(',')) + QLatin1String(valuesWord) +
           items.join(QLatin1Char(',')) + QStringLiteral(");");
}

template <std::size_t N> QString buildInsertRows(const char *head, const ColumnItem (&cols)[N], int rows)
{
    QStringList names;
    for (const ColumnItem &c : cols)
        names << QLatin1Char('[') + QLatin1String(c.column) + QLatin1Char(']');
    QStringList tuples;
    for (int r = 1; r <= rows; ++r) {
        const QString suffix = QLatin1Char('_') + QString::number(r);
        QStringList items;
        for (const ColumnItem &c : cols)
            items << (c.item[0] == ':' ? QLatin1String(c.item) + suffix : QString(QLatin1String(c.item)));
        tuples << QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return QLatin1String(head) + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES ") +
           tuples.join(QLatin1Char(',')) + QLatin1Char(';');
}

template <std::size_t N> QStringList columnNames(const ColumnItem (&cols)[N])
{
    QStringList names;
    for (const ColumnItem &c : cols)
        names << QLatin1String(c.column);
    return names;
}

const char kCustomerSelect[] =
    "Select TOP 1 *,ADRESLER.ADRTEL1,ADRESLER.ADRADRES1,ADRESLER.ADRADRES2 From CARKART With (NOLOCK) "
    "Left Join ADRESLER With (NOLOCK) On (CARKART.CARKOD=ADRESLER.ADRKOD1 AND ADRITEMNO=1) "
    "LEFT JOIN KIMLIKLER ON CARKART.CARKOD=KIMLIKLER.KIMKOD WHERE ";

} // namespace

QString invoiceList(const LogoNames &logo, int count)
{
    const QString inv = logo.periodTable(QStringLiteral("INVOICE"));
    const QString cl = logo.firmTable(QStringLiteral("CLCARD"));
    // The series goes in as :pSeri (series + "%"): what the operator types is
    // matched as a pattern, never read as SQL.
    return QStringLiteral("SELECT  TOP (") + QString::number(count) + QStringLiteral(") ") + inv +
           QStringLiteral(".LOGICALREF,TRCODE,FICHENO,DATE_,CODE,DEFINITION_,CLIENTREF,ADDR1,ADDR2,CITY,"
                          "COUNTRY,TELNRS1,FAXNR,TAXNR,TAXOFFICE,TOTALDISCOUNTED,TOTALVAT,GROSSTOTAL,NETTOTAL,"
                          "GENEXP1,SENDCNT,") +
           inv + QStringLiteral(".EINVOICETYP FROM ") + inv + QStringLiteral(" JOIN ") + cl + QStringLiteral(" ON ") +
           inv + QStringLiteral(".CLIENTREF=") + cl +
           QStringLiteral(".LOGICALREF WHERE SENDCNT=:pTrans  AND FICHENO LIKE :pSeri AND "
                          "MONTH(DATE_)=:pAY AND  TRCODE IN(8,9) ORDER BY FICHENO  ");
}

QString invoiceLines(const LogoNames &logo)
{
    const QString items = logo.firmTable(QStringLiteral("ITEMS"));
    const QString srv = logo.firmTable(QStringLiteral("SRVCARD"));
    const QString lines = logo.periodTable(QStringLiteral("STLINE"));
    return QStringLiteral("SELECT *,CASE WHEN LINETYPE=0 THEN (SELECT ") + items + QStringLiteral(".CODE FROM ") +
           items + QStringLiteral("             WHERE LOGICALREF=STOCKREF)  WHEN LINETYPE=4 THEN (SELECT ") + srv +
           QStringLiteral(".CODE FROM ") + srv +
           QStringLiteral("  WHERE LOGICALREF=STOCKREF) END AS CODE,  CASE WHEN LINETYPE=0 THEN (SELECT ") + items +
           QStringLiteral(".NAME FROM ") + items +
           QStringLiteral("             WHERE LOGICALREF=STOCKREF)  WHEN LINETYPE=4 THEN (SELECT ") + srv +
           QStringLiteral(".DEFINITION_ FROM ") + srv +
           QStringLiteral("  WHERE LOGICALREF=STOCKREF) END AS NAME  FROM ") + lines +
           QStringLiteral("  Where INVOICEREF=:pID Order By INVOICELNNO");
}

QString etaStockList()
{
    return QStringLiteral(
        "SELECT STKKOD,STKCINSI FROM STKKART  UNION  SELECT HIZKOD AS STKKOD,HIZADI AS STKCINSI FROM HIZMET   ");
}

QString stockGroupRows()
{
    return QStringLiteral("SELECT * FROM VRN_STKGRUP");
}

QString logoStockList(const LogoNames &logo)
{
    return QStringLiteral("SELECT CODE,NAME FROM ") + logo.firmTable(QStringLiteral("ITEMS")) +
           QStringLiteral(" where ACTIVE=0UNION SELECT CODE,DEFINITION_ AS NAME  FROM ") +
           logo.firmTable(QStringLiteral("SRVCARD")) + QStringLiteral(" where ACTIVE=0");
}

QString maxFatFis()
{
    return QStringLiteral("SELECT MAX(FATFISREFNO) AS HARREFDEGER From FATFIS ");
}
QString maxStkFis()
{
    return QStringLiteral("SELECT MAX(STKFISREFNO) AS HARREFDEGER From STKFIS ");
}
QString maxCarFis()
{
    return QStringLiteral("SELECT MAX(CARFISREFNO) AS HARREFDEGER From CARFIS ");
}
QString maxRefNosAndHeader()
{
    return QStringLiteral("SELECT (SELECT MAX(FATFISREFNO) FROM FATFIS) AS FATFIS,"
                          "(SELECT MAX(STKFISREFNO) FROM STKFIS) AS STKFIS,"
                          "(SELECT MAX(CARFISREFNO) FROM CARFIS) AS CARFIS,"
                          "(SELECT COUNT(*) FROM FATFIS WHERE FATFISEVRAKNO1=:pEvrakNo1 AND "
                          "FATFISCARKOD=:pCarKod AND FATFISTAR=:pTar) AS ADET");
}

QString customerByTaxNo()
{
    return QLatin1String(kCustomerSelect) + QStringLiteral("CARVERHESNO=:pVDNO ");
}
QString customerByIdentity()
{
    return QLatin1String(kCustomerSelect) + QStringLiteral("KIMLIKLER.KIMMERNISNO=:pkmNO  ");
}

QString identityNo(const LogoNames &logo)
{
    return QStringLiteral("SELECT TCKNO FROM ") + logo.firmTable(QStringLiteral("CLCARD")) +
           QStringLiteral(" WHERE LOGICALREF=:pREF");
}

QString headerExists()
{
    return QStringLiteral("SELECT COUNT(*) AS ADET FROM FATFIS WHERE FATFISEVRAKNO1=:pEvrakNo1 AND "
                          "FATFISCARKOD=:pCarKod AND FATFISTAR=:pTar");
}

QString fatFisInsert()
{
    // The insert texts are built once: the transfer asks for them for every
    // invoice and line.
    static const QString text = buildInsert("INSERT INTO FATFIS(", ") VALUES(", kFatfisColumns);
    return text;
}
QString fatHarInsert()
{
    static const QString text = buildInsert("INSERT INTO FATHAR (", ") VALUES (", kFatharColumns);
    return text;
}
QString stkHarInsert()
{
    static const QString text = buildInsert("INSERT INTO STKHAR (", ") VALUES (", kStkharColumns);
    return text;
}
// Texts for each row count asked for are built once and kept.
QString fatHarInsertRows(int n)
{
    thread_local QHash<int, QString> texts;
    auto it = texts.constFind(n);
    if (it == texts.constEnd())
        it = texts.insert(n, buildInsertRows("INSERT INTO FATHAR (", kFatharColumns, n));
    return *it;
}
QString stkHarInsertRows(int n)
{
    thread_local QHash<int, QString> texts;
    auto it = texts.constFind(n);
    if (it == texts.constEnd())
        it = texts.insert(n, buildInsertRows("INSERT INTO STKHAR (", kStkharColumns, n));
    return *it;
}
QString stkFisInsert()
{
    static const QString text = QLatin1String(kStkfisInsert);
    return text;
}
QString carFisInsert()
{
    static const QString text = QLatin1String(kCarfisInsert);
    return text;
}
QString carHarInsert()
{
    static const QString text = QString::fromUtf8(kCarharInsert);
    return text;
}

QStringList fatFisColumns()
{
    return columnNames(kFatfisColumns);
}
QStringList fatHarColumns()
{
    return columnNames(kFatharColumns);
}
QStringList stkHarColumns()
{
    return columnNames(kStkharColumns);
}

QString invoiceCounterStep()
{
    return QStringLiteral("UPDATE HARREFNO  SET HARREFDEGER=HARREFDEGER+1 Where HARREFMODUL='3'");
}
QString stockVoucherCounter()
{
    return QStringLiteral("UPDATE HARREFNO  SET HARREFDEGER=:pREFNO Where HARREFMODUL='1'");
}
QString accountVoucherCounter()
{
    return QStringLiteral("UPDATE HARREFNO  SET HARREFDEGER=:pREFNO Where HARREFMODUL='2'");
}
QString voucherCounters()
{
    return QStringLiteral("UPDATE HARREFNO SET HARREFDEGER=CASE HARREFMODUL WHEN '3' THEN HARREFDEGER+1 "
                          "WHEN '1' THEN :pStkRefNo ELSE :pCarRefNo END WHERE HARREFMODUL IN ('1','2','3')");
}
QString customerTotals()
{
    return QStringLiteral("UPDATE CARKART SET CARBORCTOP=:pBTop,CARBAKIYE=:pBak WHERE CARKOD=:pKod ");
}

QString stockGroupForLine()
{
    return QStringLiteral("SELECT TOP (1) * FROM VRN_STKGRUP WHERE B_KOD=:pKod ");
}
QString stockGroupForStock()
{
    return QStringLiteral("SELECT TOP(1) * FROM VRN_STKGRUP WHERE B_KOD=:pKod ");
}
QString stockCardForLine()
{
    return QStringLiteral("SELECT TOP (1) * FROM STKKART WHERE STKKOD=:pKod ");
}
QString stockCardForStock()
{
    return QStringLiteral("SELECT TOP(1) * FROM STKKART WHERE STKKOD=:pKod ");
}
QString serviceCardForLine()
{
    return QStringLiteral(
        "SELECT TOP (1) HIZKOD AS STKKOD,HIZADI AS STKCINSI,HIZBIRIM AS STKBIRIM FROM HIZMET WHERE HIZKOD=:pKod ");
}
QString accountingGroupsAtStart()
{
    return QStringLiteral("SELECT * FROM VRN_MUHGRUP");
}
QString accountingGroupsForLine()
{
    return QStringLiteral("SELECT * FROM VRN_MUHGRUP ");
}

QString accountingGroupTest(const LogoNames &logo)
{
    // The marker travels inside the bound pattern: its %, _ and [ keep their
    // pattern meaning, an apostrophe is an ordinary character.
    return QStringLiteral("SELECT * FROM ") + logo.periodTable(QStringLiteral("INVOICE")) +
           QStringLiteral(" WHERE GENEXP1 LIKE :pKod and LOGICALREF=:pREF ");
}

QString accountingGroupTests(const LogoNames &logo, int count)
{
    QStringList cols;
    for (int i = 1; i <= count; ++i)
        cols << QStringLiteral("CASE WHEN GENEXP1 LIKE :p%1 THEN 1 ELSE 0 END AS m%1").arg(i);
    return QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
           logo.periodTable(QStringLiteral("INVOICE")) + QStringLiteral(" WHERE LOGICALREF=:pREF");
}

} // namespace tarvel::transfer::sql
