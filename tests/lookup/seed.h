#pragma once
// Small, known contents for the ETA tables the browsers read, written into
// the demo ETA database after emptying those tables.
//
// Customers: ABC01 "ALİ VELİ TİCARET" (first address with a phone; 120
// movements, one a day from 2024-01-01), ABD02 "İŞ MAKİNA", O'N01 "O'NEIL
// LTD" (2 movements), A_X01 "AX YAPI", ZK0001..ZK0600 "ZTITLE 0001".. .
// Stock cards: S01 "BEYAZ PEYNİR" (STKOZKOD1 GIDA), S02 "SİYAH ÇAY"
// (GIDA), S03 "DETERJAN" (TEMİZLİK), S04 "KALEM" (STKOZKOD1 NULL); barcode
// row 1 for each, a second barcode row for S01; prices 1 to 3 for S01 and
// S02 (S01: 10, 20, 30; S02: 11, 21, 31), price 4 for S01 only (40).
// Invoices: FATFISREFNO 1..450, customer C001..C009 by refno mod 9 ("C005"
// is "KAYA İNŞAAT"), dates descending as the numbers rise, two lines each
// for refnos 1..5 and 450.

#include "demo_fixture.h"

namespace tarvel::test {

inline void seedBrowserTables(const DemoFixture &fx)
{
    for (const char *t : {"CARKART", "ADRESLER", "CARHAR", "STKKART", "STKBARKOD", "STKFIYAT", "FATFIS", "FATHAR"})
        fx.etaExec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    fx.etaExec(QStringLiteral(
        "INSERT INTO CARKART (CARKOD,CARUNVAN,CARVERDAIRE,CARVERHESNO,CARBORCTOP,CARALACAKTOP,CARBAKIYE) VALUES "
        "('ABC01','ALİ VELİ TİCARET','KADIKÖY','1234567890',1500.5,250,1250.5),"
        "('ABD02','İŞ MAKİNA','ÜSKÜDAR','2234567890',0,0,0),"
        "('O''N01','O''NEIL LTD','BEŞİKTAŞ','3234567890',0,0,0),"
        "('A_X01','AX YAPI','ŞİŞLİ','4234567890',0,0,0)"));
    fx.etaExec(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<600) "
        "INSERT INTO CARKART (CARKOD,CARUNVAN) SELECT printf('ZK%04d',x), printf('ZTITLE %04d',x) FROM n"));
    fx.etaExec(QStringLiteral(
        "INSERT INTO ADRESLER (ADRKOD1,ADRITEMNO,ADRADRES1,ADRADRES2,ADRIL,ADRILCE,ADRTEL1,ADRTEL2) VALUES "
        "('ABC01',1,'MODA CAD. 1','KAT 2','İSTANBUL','KADIKÖY','0216 000 00 01','0216 000 00 02'),"
        "('ABC01',2,'DEPO','', 'İZMİR','BORNOVA','0232 000 00 00','')"));
    fx.etaExec(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<120) "
        "INSERT INTO CARHAR (CARHARTAR,CARHARCARKOD,CARHARISTIPKOD,CARHAREVRAKNO,CARHARACIKLAMA,CARHARTUTAR) "
        "SELECT datetime('2024-01-01', printf('+%d days', x-1)), 'ABC01', 'FAT', printf('E%05d',x), "
        "printf('HAREKET %d',x), x*10 FROM n"));
    fx.etaExec(QStringLiteral("INSERT INTO CARHAR (CARHARTAR,CARHARCARKOD,CARHAREVRAKNO,CARHARTUTAR) VALUES "
                              "('2024-02-01 00:00:00','O''N01','Q1',5),('2024-02-02 00:00:00','O''N01','Q2',6)"));

    fx.etaExec(
        QStringLiteral("INSERT INTO STKKART (STKKOD,STKCINSI,STKBIRIM,STKKARTTIP1,STKBAKIYE,STKACIK5,STKOZKOD1) VALUES "
                       "('S01','BEYAZ PEYNİR','KG',1,12,'RAF 1','GIDA'),('S02','SİYAH ÇAY','AD',1,40,NULL,'GIDA'),"
                       "('S03','DETERJAN','AD',1,7,NULL,'TEMİZLİK'),('S04','KALEM','AD',1,100,NULL,NULL)"));
    fx.etaExec(QStringLiteral("INSERT INTO STKBARKOD (STKBARSTKKOD,STKBARITEMNO,STKBARKOD) VALUES "
                              "('S03',1,'869000000003'),('S01',1,'869000000001'),('S01',2,'869000000009'),"
                              "('S02',1,'869000000002'),('S04',1,'869000000004')"));
    fx.etaExec(
        QStringLiteral("INSERT INTO STKFIYAT (STKFIYSTKKOD,STKFIYNO,STKFIYTUTAR,STKFIYDOVKOD,STKFIYDOVTUR) VALUES "
                       "('S01',1,10,'TL','TL'),('S01',2,20,'TL','TL'),('S01',3,30,'USD','USD'),('S01',4,40,'TL','TL'),"
                       "('S02',1,11,'TL','TL'),('S02',2,21,'TL','TL'),('S02',3,31,'TL','TL')"));

    fx.etaExec(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<450) "
        "INSERT INTO FATFIS (FATFISREFNO,FATFISTAR,FATFISEVRAKNO1,FATFISTIPI,FATFISCARKOD,FATFISCARUNVAN,"
        "FATFISKDVMATRAHI,FATFISKDVTUTARI,FATFISARATOPLAM,FATFISGENTOPLAM) "
        "SELECT x, datetime('2025-12-31', printf('-%d days', x)), printf('F%06d',x), 2, printf('C%03d', x % 9 + 1), "
        "CASE x % 9 + 1 WHEN 5 THEN 'KAYA İNŞAAT' ELSE printf('MÜŞTERİ %d', x % 9 + 1) END, x, x*0.2, x, x*1.2 FROM "
        "n"));
    fx.etaExec(QStringLiteral("INSERT INTO FATHAR (FATHARREFNO,FATHARSIRANO,FATHARSTKKOD,FATHARMIKTAR) "
                              "SELECT FATFISREFNO, s, 'S0'||s, s FROM FATFIS, (SELECT 1 AS s UNION ALL SELECT 2) "
                              "WHERE FATFISREFNO<=5 OR FATFISREFNO=450"));
}

} // namespace tarvel::test
