/*
 * Builds the SQL texts the invoice transfer runs: reads of invoices, lines, customers and stock
 * cards, writes into six target tables, and counter updates. Reads whose table names depend on the
 * firm and period ask LogoNames for them. Reads over many keys put an IN list of numbered markers
 * from markers() into the text. Each insert is generated from a constant column table, whose
 * entries pair a column with either a ":name" parameter or an SQL literal. One-row texts are built
 * once per process, and multi-row texts once per thread and row count.
 */
#include "statements.h"

#include <QHash>

namespace tarvel::transfer::sql {

namespace {

// Each entry's position fixes both its place in the column list and in the VALUES list, so the two
// can never drift apart. Entries starting with ':' are bound by name per invoice. All other
// entries are pasted into the text verbatim, so quoted literals such as "'MERKEZ'" carry their own
// quotes.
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

// Every parameter of kStkharColumns also appears here under the same name, for example :pMiktar,
// :pFiyat and :pKdvMatrah. This table adds :pKodTipi, :pMUHKOD, :pTEVKOD and :pTEVORAN. Column
// order differs between the two, which does not matter because values are bound by name.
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

// Line rows of the second voucher. The parameter names are those of FATHAR, so a value stored
// under :pStkKod or :pHarSira binds into either insert.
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

// Header of the second voucher. It shares :pTar, :pRefNo, :pCarKod, :pEvrakNo1..3, :pDovTar,
// :pBrutTop, :pKdvMat and :pKdvTop with FATFIS. Its totals also take :pIndTop, :pGenTop and
// :pOTop, which FATFIS does not have.
const ColumnItem kStkfisColumns[] = {
    {"STKFISTAR", ":pTar"},
    {"STKFISREFNO", ":pRefNo"},
    {"STKFISTIPI", "3"},
    {"STKFISGCFLAG", "2"},
    {"STKFISKAYONC", "2"},
    {"STKFISDEPO", "0"},
    {"STKFISOZELFIS", "0"},
    {"STKFISIADE", "0"},
    {"STKFISKAYNAK", "3"},
    {"STKFISCARKOD", ":pCarKod"},
    {"STKFISREFNO2", "0"},
    {"STKFISANADEPO", ":pDepo"},
    {"STKFISKARDEPO", "''"},
    {"STKFISOZKOD1", "''"},
    {"STKFISOZKOD2", "''"},
    {"STKFISOZKOD3", "''"},
    {"STKFISACIKLAMA1", "''"},
    {"STKFISACIKLAMA2", "''"},
    {"STKFISACIKLAMA3", "''"},
    {"STKFISEVRAKNO1", ":pEvrakNo1"},
    {"STKFISEVRAKNO2", ":pEvrakNo2"},
    {"STKFISEVRAKNO3", ":pEvrakNo3"},
    {"STKFISDOVTAR", ":pDovTar"},
    {"STKFISPARTIKOD", "''"},
    {"STKFISMASMER", "''"},
    {"STKFISTOPBTUT", ":pBrutTop"},
    {"STKFISTOPISK", ":pIndTop"},
    {"STKFISTOPNTUT", ":pKdvMat"},
    {"STKFISTOPKDV", ":pKdvTop"},
    {"STKFISTOPKTUT", ":pGenTop"},
    {"STKFISSEVNO", "1"},
    {"STKFISISYKOD", "'MERKEZ'"},
    {"STKFISOTVFLAG", "0"},
    {"STKFISTOPOTV", "0"},
    {"STKFISTOPOTUT", ":pOTop"},
    {"STKFISDOVKOD", "''"},
    {"STKFISDOVTUR", "''"},
    {"STKFISDOVKUR", "0"},
    {"STKFISDOVTOP", "0"},
    {"STKFISTRNTAR", "'1900-01-01'"},
    {"STKFISTRNREFNO", "0"},
    {"STKFISTRNTIPI", "0"},
    {"STKFISDISTIP", "0"},
    {"STKFISDISKOD", "''"},
    {"STKFISMUHREFNO", "0"},
};

// Two entries here set blankAfter, CARFISKARREFNO and CARFISOZKOD3. Their names are followed by a
// space in the generated column list.
const ColumnItem kCarfisColumns[] = {
    {"CARFISTAR", ":pTar"},
    {"CARFISREFNO", ":pRefNo"},
    {"CARFISTIPI", "4"},
    {"CARFISKAYONC", "2"},
    {"CARFISOZELFIS", "0"},
    {"CARFISKAYNAK", "3"},
    {"CARFISKARREFNO", "0", true},
    {"CARFISMUHREFNO", "0"},
    {"CARFISCARKOD", ":pCarKod"},
    {"CARFISCARUNVAN", ":pCarUnv"},
    {"CARFISCARKARSIKOD", "''"},
    {"CARFISCARKARSIUNVAN", "''"},
    {"CARFISOZKOD1", "''"},
    {"CARFISOZKOD2", "''"},
    {"CARFISOZKOD3", "''", true},
    {"CARFISACIKLAMA1", "''"},
    {"CARFISACIKLAMA2", "''"},
    {"CARFISACIKLAMA3", "''"},
    {"CARFISEVRAKNO1", ":pEvrakNo1"},
    {"CARFISEVRAKNO2", ":pEvrakNo2"},
    {"CARFISEVRAKNO3", ":pEvrakNo3"},
    {"CARFISDOVTAR", ":pDovTar"},
    {"CARFISBORCTOP", ":pBorc"},
    {"CARFISALACAKTOP", ":pAlacak"},
    {"CARFISDOVBORCTOP", "0"},
    {"CARFISDOVALACAKTOP", "0"},
    {"CARFISHAZKOD", "''"},
    {"CARFISHAZTAR", "'1900-01-01'"},
    {"CARFISHAZNOT", "''"},
    {"CARFISKONTKOD", "''"},
    {"CARFISKONTTAR", "'1900-01-01'"},
    {"CARFISKONTNOT", "''"},
    {"CARFISONAYKOD", "''"},
    {"CARFISONAYTAR", "'1900-01-01'"},
    {"CARFISONAYNOT", "''"},
    {"CARFISMASMER", "''"},
    {"CARFISTOPREFNO", "0"},
    {"CARFISSEVNO", "1"},
    {"CARFISISYKOD", ":pIsyeri"},
};

// Single-row account posting. Its :pTutar shares a name with the line tables, but it belongs to a
// separate statement, so the bindings never meet. CARHARDISTIP is the one entry with blankAfter.
const ColumnItem kCarharColumns[] = {
    {"CARHARTAR", ":pTar"},
    {"CARHARREFNO", ":pRefNo"},
    {"CARHARTIPI", "4"},
    {"CARHARKAYONC", "2"},
    {"CARHAROZELFIS", "0"},
    {"CARHARKAYNAK", "3"},
    {"CARHARKARREFNO", "0"},
    {"CARHARMUHREFNO", "0"},
    {"CARHARCARKOD", ":pCarKod"},
    {"CARHARCARUNVAN", ":pCarUnv"},
    {"CARHARCARKARSIKOD", "''"},
    {"CARHARCARKARSIUNVAN", "''"},
    {"CARHARSIRANO", "1"},
    {"CARHARISTIPNO", "1"},
    {"CARHARISTIPKOD", "'FATURA'"},
    {"CARHAREVRAKNO", ":pEvrakNo1"},
    {"CARHARACIKLAMA", ":pAcik"},
    {"CARHARGCFLAG", "1"},
    {"CARHARTUTAR", ":pTutar"},
    {"CARHARDOVKOD", "''"},
    {"CARHARDOVTUR", "''"},
    {"CARHARDOVTUTAR", "0"},
    {"CARHARVADETAR", "'1900-01-01'"},
    {"CARHARVALORTAR", "'1900-01-01'"},
    {"CARHAROZKOD", "''"},
    {"CARHARCSKENDI", "0"},
    {"CARHARODENDI", "2"},
    {"CARHARACIKLAMA1", "''"},
    {"CARHARACIKLAMA2", "''"},
    {"CARHARACIKLAMA3", "''"},
    {"CARHARMUHKOD", "''"},
    {"CARHARMASMER", "''"},
    {"CARHARIADEFLAG", "0"},
    {"CARHARKDVVADESI", "'1900-01-01'"},
    {"CARHARKDVTUTAR", ":pKdvTut"},
    {"CARHARTOPREFNO", "0"},
    {"CARHAREKCHAR1", "''"},
    {"CARHAREKCHAR2", "''"},
    {"CARHAREKINT1", "0"},
    {"CARHAREKINT2", "0"},
    {"CARHAREKDATE1", "'1900-01-01'"},
    {"CARHAREKDATE2", "'1900-01-01'"},
    {"CARHAREKTUT1", "0"},
    {"CARHAREKTUT2", "0"},
    {"CARHAREKMIK1", "0"},
    {"CARHAREKMIK2", "0"},
    {"CARHAREKDOVTUT1", "0"},
    {"CARHAREKDOVTUT2", "0"},
    {"CARHAREKORAN1", "0"},
    {"CARHAREKORAN2", "0"},
    {"CARHARDOVKOD2", "''"},
    {"CARHARDOVTUR2", "''"},
    {"CARHARDOVTUTAR2", "0"},
    {"CARHARDOVKUR", "0"},
    {"CARHARDOVKUR2", "0"},
    {"CARHARODENEN", "0"},
    {"CARHARKALAN", ":pKalan"},
    {"CARHARODEREFNO", "0"},
    {"CARHARODESIRANO", "0"},
    {"CARHARDISTIP", "0", true},
    {"CARHARDISKOD", "''"},
};

QString bracketed(const ColumnItem &c)
{
    QString name = QLatin1Char('[') + QLatin1String(c.column) + QLatin1Char(']');
    // blankAfter puts the space after the closing bracket, so the list reads "[CARFISKARREFNO]
    // ,[CARFISMUHREFNO]". It changes only spacing, not which columns are named.
    if (c.blankAfter)
        name += QLatin1Char(' ');
    return name;
}

template <std::size_t N>
constexpr ColumnTable table(const char *name, const char *head, const char *valuesWord, const ColumnItem (&cols)[N])
{
    // N is deduced from the array itself, so count always equals the number of entries and adding
    // a column needs no second edit.
    return ColumnTable{name, head, valuesWord, cols, int(N)};
}

// The order here must follow enum Table (FatFis, StkFis, FatHar, StkHar, CarFis, CarHar).
// columnTable, insertText and insertRowsText all index this array by int(t). Head and valuesWord
// keep each table's own spacing around the parentheses.
const ColumnTable kTables[] = {
    table("FATFIS", "INSERT INTO FATFIS(", ") VALUES(", kFatfisColumns),
    table("STKFIS", "INSERT INTO STKFIS (", ") VALUES(", kStkfisColumns),
    table("FATHAR", "INSERT INTO FATHAR (", ") VALUES (", kFatharColumns),
    table("STKHAR", "INSERT INTO STKHAR (", ") VALUES (", kStkharColumns),
    table("CARFIS", "INSERT INTO CARFIS(", ") VALUES (", kCarfisColumns),
    table("CARHAR", "INSERT INTO CARHAR(", ") VALUES (", kCarharColumns),
};

QString buildInsert(const ColumnTable &t)
{
    // columns() returns the table itself, and its begin()/end() walk items[0..count), so these
    // loops visit every entry in declaration order.
    QStringList names, items;
    for (const ColumnItem &c : t.columns()) {
        names << bracketed(c);
        items << QLatin1String(c.item);
    }
    // For columns A=":pX" and B="0" the result is "INSERT INTO T([A],[B]) VALUES(:pX,0);".
    // Parameters keep their plain names, so one set of bindings fills the statement.
    return QLatin1String(t.head) + names.join(QLatin1Char(',')) + QLatin1String(t.valuesWord) +
           items.join(QLatin1Char(',')) + QStringLiteral(");");
}

QString buildInsertRows(const ColumnTable &t, int rows)
{
    QStringList names;
    for (const ColumnItem &c : t.columns())
        names << bracketed(c);
    QStringList tuples;
    // Rows are numbered from 1. With rows=2 the tuples read
    // "(:pTar_1,...,3,...),(:pTar_2,...,3,...)": each parameter gets the row's suffix and each
    // literal repeats unchanged. A rows value below 1 leaves the list after VALUES empty.
    for (int r = 1; r <= rows; ++r) {
        const QString suffix = QLatin1Char('_') + QString::number(r);
        QStringList items;
        for (const ColumnItem &c : t.columns())
            items << (c.isParameter() ? QLatin1String(c.item) + suffix : QString(QLatin1String(c.item)));
        tuples << QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // The fixed ") VALUES " is used here instead of t.valuesWord, so multi-row texts have uniform
    // spacing whatever the one-row text spells.
    return QLatin1String(t.head) + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES ") +
           tuples.join(QLatin1Char(',')) + QLatin1Char(';');
}

// The customer with its first address and identity row, as the customer
// lookup reads it; the key column comes first.
const char kCustomerColumns[] =
    "CARKART.CARKOD,CARUNVAN,ADRADRES1,ADRADRES2,ADRADRES3,ADRPOSTAKOD,ADRULKE,ADRIL,ADRILCE,CARVERDAIRE,"
    "CARVERHESNO,CARBORCTOP,CARBAKIYE From CARKART With (NOLOCK) Left Join ADRESLER With (NOLOCK) On "
    "(CARKART.CARKOD=ADRESLER.ADRKOD1 AND ADRITEMNO=1) LEFT JOIN KIMLIKLER ON CARKART.CARKOD=KIMLIKLER.KIMKOD WHERE ";

// ":p1,:p2,...,:pN" for an IN list.
QString markers(const char *prefix, int n)
{
    QString out;
    // Six characters per marker is only a capacity guess, for example ":p12," is five. Longer
    // prefixes or indexes just let the string grow.
    out.reserve(n * 6);
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            out += QLatin1Char(',');
        // markers("p", 3) gives ":p1,:p2,:p3" and markers("pID", 2) gives ":pID1,:pID2". For n of
        // 0 or less the loop does not run and the result is empty.
        out += QLatin1Char(':') + QLatin1String(prefix) + QString::number(i);
    }
    return out;
}

} // namespace

QString invoiceList(const LogoNames &logo, int count)
{
    // INVOICE is looked up as a period table and CLCARD as a firm table. Both names are
    // substituted into the text several times below, so they must stay consistent with the join.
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
    // The CASE on LINETYPE takes the code and name from the item table for 0 and the service table
    // for 4. Any other line type matches no WHEN branch and, since there is no ELSE, yields NULL
    // in both columns.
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
    // UNION merges stock and service cards under the same two column names and also drops rows
    // that are identical in both.
    return QStringLiteral(
        "SELECT STKKOD,STKCINSI FROM STKKART  UNION  SELECT HIZKOD AS STKKOD,HIZADI AS STKCINSI FROM HIZMET   ");
}

QString stockGroupRows()
{
    return QStringLiteral("SELECT * FROM VRN_STKGRUP");
}

QString logoStockList(const LogoNames &logo)
{
    // Both halves keep only rows with ACTIVE=0, and the service side renames DEFINITION_ to NAME
    // so the union has one column layout.
    return QStringLiteral("SELECT CODE,NAME FROM ") + logo.firmTable(QStringLiteral("ITEMS")) +
           QStringLiteral(" where ACTIVE=0UNION SELECT CODE,DEFINITION_ AS NAME  FROM ") +
           logo.firmTable(QStringLiteral("SRVCARD")) + QStringLiteral(" where ACTIVE=0");
}

const ColumnTable &columnTable(Table t)
{
    // No range check is done: t must be one of the six enum values, which map onto the six kTables
    // entries.
    return kTables[int(t)];
}

int ColumnTable::indexOf(const QString &column) const
{
    // The match is case-insensitive and linear, and the first matching entry wins. For example
    // "fatfistar" finds index 0 in the FATFIS table, and an unknown name gives -1.
    for (int i = 0; i < count; ++i)
        if (column.compare(QLatin1String(items[i].column), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList ColumnTable::columnNames() const
{
    QStringList names;
    for (const ColumnItem &c : columns())
        names << QLatin1String(c.column);
    return names;
}

QStringList ColumnTable::parameterNames() const
{
    // c.item + 1 skips the leading colon, so ":pTar" is listed as "pTar". Literal entries are left
    // out, and a name used by two columns would appear twice.
    QStringList names;
    for (const ColumnItem &c : columns())
        if (c.isParameter())
            names << QLatin1String(c.item + 1);
    return names;
}

QString insertText(Table t)
{
    // Built once: the transfer asks for them for every invoice and line.
    static const QString texts[] = {buildInsert(kTables[0]), buildInsert(kTables[1]), buildInsert(kTables[2]),
                                    buildInsert(kTables[3]), buildInsert(kTables[4]), buildInsert(kTables[5])};
    // The function-local static array is initialized once, on first call, in a thread-safe way by
    // the language. Its order must match kTables and the enum.
    return texts[int(t)];
}

QString insertRowsText(Table t, int n)
{
    // Texts for each row count asked for are built once and kept.
    thread_local QHash<int, QString> texts[6];
    // Each thread keeps its own six caches, one per table, so lookups and inserts need no lock.
    // The cost is that each thread builds its own copies.
    QHash<int, QString> &forTable = texts[int(t)];
    auto it = forTable.constFind(n);
    // Only a row count not yet seen builds new text; later calls with the same n return the stored
    // string.
    if (it == forTable.constEnd())
        it = forTable.insert(n, buildInsertRows(kTables[int(t)], n));
    return *it;
}

QString fatFisInsert()
{
    // These wrappers fix the table for callers. The texts come from the caches above, so repeated
    // calls cost a lookup, not a rebuild.
    return insertText(Table::FatFis);
}
QString fatHarInsert()
{
    return insertText(Table::FatHar);
}
QString stkHarInsert()
{
    return insertText(Table::StkHar);
}
QString stkFisInsert()
{
    return insertText(Table::StkFis);
}
QString carFisInsert()
{
    return insertText(Table::CarFis);
}
QString carHarInsert()
{
    return insertText(Table::CarHar);
}
QString fatHarInsertRows(int n)
{
    return insertRowsText(Table::FatHar, n);
}
QString stkHarInsertRows(int n)
{
    return insertRowsText(Table::StkHar, n);
}

QStringList fatFisColumns()
{
    // The name lists come straight from the column tables, in insert order, without brackets or
    // blanks.
    return columnTable(Table::FatFis).columnNames();
}
QStringList fatHarColumns()
{
    return columnTable(Table::FatHar).columnNames();
}
QStringList stkHarColumns()
{
    return columnTable(Table::StkHar).columnNames();
}

QString linesOfInvoices(const LogoNames &logo, int n)
{
    const QString items = logo.firmTable(QStringLiteral("ITEMS"));
    const QString srv = logo.firmTable(QStringLiteral("SRVCARD"));
    // ORDER BY INVOICEREF,INVOICELNNO returns each invoice's lines together and in line order, so
    // a caller can split the rows into invoices in one pass. Only the code is resolved here, not
    // the name.
    return QStringLiteral("SELECT INVOICEREF,AMOUNT,PRICE,TOTAL,VAT,DISCPER,CASE WHEN LINETYPE=0 THEN (SELECT ") +
           items + QStringLiteral(".CODE FROM ") + items +
           QStringLiteral(" WHERE LOGICALREF=STOCKREF) WHEN LINETYPE=4 THEN (SELECT ") + srv +
           QStringLiteral(".CODE FROM ") + srv + QStringLiteral(" WHERE LOGICALREF=STOCKREF) END AS CODE FROM ") +
           logo.periodTable(QStringLiteral("STLINE")) + QStringLiteral(" WHERE INVOICEREF IN (") + markers("pID", n) +
           QStringLiteral(") ORDER BY INVOICEREF,INVOICELNNO");
}

QString maxRefNos()
{
    // The three scalar subqueries return a single row. MAX over an empty table is NULL, so a
    // column can be NULL before the first insert into that table.
    return QStringLiteral("SELECT (SELECT MAX(FATFISREFNO) FROM FATFIS) AS FATFIS,"
                          "(SELECT MAX(STKFISREFNO) FROM STKFIS) AS STKFIS,"
                          "(SELECT MAX(CARFISREFNO) FROM CARFIS) AS CARFIS");
}

QString headersWithNumbers(int n)
{
    // Markers are :p1..:pn, so the n values bound in order are the document numbers looked up.
    return QStringLiteral("SELECT FATFISEVRAKNO1,FATFISCARKOD,FATFISTAR FROM FATFIS WHERE FATFISEVRAKNO1 IN (") +
           markers("p", n) + QLatin1Char(')');
}

QString customersByTaxNo(int n)
{
    // ANAHTAR repeats the matched tax number in front of the customer columns. kCustomerColumns
    // ends with "WHERE ", so the IN condition follows directly.
    return QStringLiteral("Select CARVERHESNO AS ANAHTAR,") + QLatin1String(kCustomerColumns) +
           QStringLiteral("CARVERHESNO IN (") + markers("p", n) + QLatin1Char(')');
}

QString customersByIdentity(int n)
{
    // Matching goes through the left-joined identity row, so a customer without a KIMLIKLER row
    // has NULL there and is never returned by this lookup.
    return QStringLiteral("Select KIMLIKLER.KIMMERNISNO AS ANAHTAR,") + QLatin1String(kCustomerColumns) +
           QStringLiteral("KIMLIKLER.KIMMERNISNO IN (") + markers("p", n) + QLatin1Char(')');
}

QString identityNos(const LogoNames &logo, int n)
{
    // CLCARD is a firm table name; the markers carry the LOGICALREF values and TCKNO is read back
    // for each.
    return QStringLiteral("SELECT LOGICALREF,TCKNO FROM ") + logo.firmTable(QStringLiteral("CLCARD")) +
           QStringLiteral(" WHERE LOGICALREF IN (") + markers("p", n) + QLatin1Char(')');
}

QString stockGroups(int n)
{
    // Only the four mapping columns are read, for the group codes bound as :p1..:pn.
    return QStringLiteral("SELECT B_KOD,TIP,E_KOD,CARP FROM VRN_STKGRUP WHERE B_KOD IN (") + markers("p", n) +
           QLatin1Char(')');
}

QString stockCards(int n)
{
    // The three columns here have the same names as the aliases in serviceCards, so one reader can
    // handle both results.
    return QStringLiteral("SELECT STKKOD,STKCINSI,STKBIRIM FROM STKKART WHERE STKKOD IN (") + markers("p", n) +
           QLatin1Char(')');
}

QString serviceCards(int n)
{
    // The aliases give service rows the stock-card column names STKKOD, STKCINSI and STKBIRIM.
    return QStringLiteral("SELECT HIZKOD AS STKKOD,HIZADI AS STKCINSI,HIZBIRIM AS STKBIRIM FROM HIZMET WHERE "
                          "HIZKOD IN (") +
           markers("p", n) + QLatin1Char(')');
}

QString accountingGroupMatches(const LogoNames &logo, int groups, int invoices)
{
    // The markers travel inside bound patterns: their %, _ and [ keep their
    // pattern meaning, an apostrophe is an ordinary character.
    QStringList cols{QStringLiteral("LOGICALREF")};
    // One 0/1 column per group. With groups=2 and invoices=3 the text is "SELECT LOGICALREF,CASE
    // WHEN GENEXP1 LIKE :p1 THEN 1 ELSE 0 END AS m1,... AS m2 FROM <inv> WHERE LOGICALREF IN
    // (:r1,:r2,:r3)". The p and r prefixes keep the two marker sets apart.
    for (int i = 1; i <= groups; ++i)
        cols << QStringLiteral("CASE WHEN GENEXP1 LIKE :p%1 THEN 1 ELSE 0 END AS m%1").arg(i);
    // With groups of 0 only LOGICALREF is selected, and the WHERE clause still limits the rows to
    // the bound invoice references.
    return QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
           logo.periodTable(QStringLiteral("INVOICE")) + QStringLiteral(" WHERE LOGICALREF IN (") +
           markers("r", invoices) + QLatin1Char(')');
}

QString markSent(const LogoNames &logo)
{
    // The statement touches at most the one invoice row whose LOGICALREF equals :pKey.
    return QStringLiteral("UPDATE ") + logo.periodTable(QStringLiteral("INVOICE")) +
           QStringLiteral(" SET SENDCNT=:pSet0 WHERE LOGICALREF=:pKey");
}

QString invoiceCounterStep()
{
    // The increment is done in the database, so no value is bound, unlike the two counter texts
    // that follow.
    return QStringLiteral("UPDATE HARREFNO  SET HARREFDEGER=HARREFDEGER+1 Where HARREFMODUL='3'");
}
QString stockVoucherCounter()
{
    // Modules '1' and '2' are set to the bound :pREFNO rather than incremented.
    return QStringLiteral("UPDATE HARREFNO  SET HARREFDEGER=:pREFNO Where HARREFMODUL='1'");
}
QString accountVoucherCounter()
{
    return QStringLiteral("UPDATE HARREFNO  SET HARREFDEGER=:pREFNO Where HARREFMODUL='2'");
}
QString voucherCounters()
{
    // The WHERE limits rows to modules '1', '2' and '3', so the ELSE branch applies only to '2'
    // and sets it to :pCarRefNo. One execution replaces the three separate counter statements.
    return QStringLiteral("UPDATE HARREFNO SET HARREFDEGER=CASE HARREFMODUL WHEN '3' THEN HARREFDEGER+1 "
                          "WHEN '1' THEN :pStkRefNo ELSE :pCarRefNo END WHERE HARREFMODUL IN ('1','2','3')");
}
QString customerTotals()
{
    // Both totals of one customer are overwritten with the bound values, matched by CARKOD.
    return QStringLiteral("UPDATE CARKART SET CARBORCTOP=:pBTop,CARBAKIYE=:pBak WHERE CARKOD=:pKod ");
}

QString accountingGroupsAtStart()
{
    // The whole group table is read with no filter.
    return QStringLiteral("SELECT * FROM VRN_MUHGRUP");
}

} // namespace tarvel::transfer::sql
