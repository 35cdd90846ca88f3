-- LOGO tables that Tarvel reads and writes, in T-SQL for a real SQL Server;
-- run it in the LOGO database. Produced by "tarvel-demo --sqlserver-schema DIR"
-- from schema/logo.sql: change that file, then produce this one again.
--
-- Written for firm 010, period 04. For firm F and period P replace LG_010_04_ by
-- LG_F_P_ and then LG_010_ by LG_F_, or run
-- tarvel-demo --sqlserver-schema DIR --firm F --period P.
-- LOGICALREF is an identity column; to load rows with their own LOGICALREF
-- use SET IDENTITY_INSERT.

-- Client cards (firm table). Joined to the invoices on CLIENTREF.
CREATE TABLE LG_010_CLCARD (
    LOGICALREF  int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    ACTIVE      smallint,
    CARDTYPE    smallint,
    CODE        nvarchar(17),
    DEFINITION_ nvarchar(201),
    SPECODE     nvarchar(11),
    ADDR1       nvarchar(201),
    ADDR2       nvarchar(201),
    CITY        nvarchar(21),
    COUNTRY     nvarchar(21),
    POSTCODE    nvarchar(11),
    TELNRS1     nvarchar(51),
    FAXNR       nvarchar(51),
    TAXNR       nvarchar(16),
    TAXOFFICE   nvarchar(31),
    TCKNO       nvarchar(16),
    EMAILADDR   nvarchar(51)
);

-- Item cards (firm table). ACTIVE 0 means in use.
CREATE TABLE LG_010_ITEMS (
    LOGICALREF int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    ACTIVE     smallint,
    CARDTYPE   smallint,
    CODE       nvarchar(25),
    NAME       nvarchar(51),
    SPECODE    nvarchar(11),
    UNITSETREF int,
    VAT        float
);

-- Service cards (firm table). ACTIVE 0 means in use.
CREATE TABLE LG_010_SRVCARD (
    LOGICALREF  int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    ACTIVE      smallint,
    CARDTYPE    smallint,
    CODE        nvarchar(25),
    DEFINITION_ nvarchar(51),
    SPECODE     nvarchar(11),
    UNITSETREF  int,
    VAT         float
);

-- Invoice headers (period table). TRCODE 8 and 9 are sales invoices; SENDCNT
-- is Tarvel's transfer mark (0 not sent, 1 sent). The list query selects
-- client columns without a table name, so no column here may repeat a column
-- of LG_010_CLCARD other than LOGICALREF.
CREATE TABLE LG_010_04_INVOICE (
    LOGICALREF      int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    GRPCODE         smallint,
    TRCODE          smallint,
    FICHENO         nvarchar(17),
    DATE_           datetime,
    TIME_           int,
    DOCODE          nvarchar(33),
    CLIENTREF       int,
    CANCELLED       smallint,
    TOTALDISCOUNTS  float,
    TOTALDISCOUNTED float,
    TOTALEXPENSES   float,
    TOTALVAT        float,
    GROSSTOTAL      float,
    NETTOTAL        float,
    GENEXP1         nvarchar(51),
    GENEXP2         nvarchar(51),
    SENDCNT         smallint,
    EINVOICE        smallint,
    EINVOICETYP     int
);

-- Invoice lines (period table): every column the line list reads. The list
-- adds CODE and NAME from the item or service card named by STOCKREF, so the
-- table itself has neither; LINETYPE 0 is an item line, 4 a service line,
-- 2 a discount line, 1 a promotion, 3 an expense.
CREATE TABLE LG_010_04_STLINE (
    LOGICALREF           int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    LINETYPE             smallint,
    PREVLINEREF          int,
    PREVLINENO           smallint,
    DETLINE              smallint,
    TRCODE               smallint,
    DATE_                datetime,
    FTIME                int,
    GLOBTRANS            smallint,
    CALCTYPE             smallint,
    PRODORDERREF         int,
    SOURCETYPE           smallint,
    SOURCEINDEX          smallint,
    SOURCECOSTGRP        smallint,
    SOURCEWSREF          int,
    SOURCEPOLNREF        int,
    DESTTYPE             smallint,
    DESTINDEX            smallint,
    DESTCOSTGRP          smallint,
    DESTWSREF            int,
    DESTPOLNREF          int,
    FACTORYNR            smallint,
    IOCODE               smallint,
    STFICHEREF           int,
    STFICHELNNO          smallint,
    INVOICEREF           int,
    INVOICELNNO          smallint,
    CLIENTREF            int,
    ORDTRANSREF          int,
    ORDFICHEREF          int,
    CENTERREF            int,
    ACCOUNTREF           int,
    VATACCREF            int,
    VATCENTERREF         int,
    PRACCREF             int,
    PRCENTERREF          int,
    PRVATACCREF          int,
    PRVATCENREF          int,
    PROMREF              int,
    PAYDEFREF            int,
    SPECODE              nvarchar(17),
    DELVRYCODE           nvarchar(11),
    AMOUNT               float,
    PRICE                float,
    TOTAL                float,
    PRCURR               smallint,
    PRPRICE              float,
    TRCURR               smallint,
    TRRATE               float,
    REPORTRATE           float,
    DISTCOST             float,
    DISTDISC             float,
    DISTEXP              float,
    DISTPROM             float,
    DISCPER              float,
    LINEEXP              nvarchar(251),
    UOMREF               int,
    USREF                int,
    UINFO1               float,
    UINFO2               float,
    UINFO3               float,
    UINFO4               float,
    UINFO5               float,
    UINFO6               float,
    UINFO7               float,
    UINFO8               float,
    PLNAMOUNT            float,
    VATINC               smallint,
    VAT                  float,
    VATAMNT              float,
    VATMATRAH            float,
    BILLEDITEM           int,
    BILLED               smallint,
    CPSTFLAG             smallint,
    RETCOSTTYPE          smallint,
    SOURCELINK           int,
    RETCOST              float,
    RETCOSTCURR          float,
    OUTCOST              float,
    OUTCOSTCURR          float,
    RETAMOUNT            float,
    FAREGREF             int,
    FAATTRIB             smallint,
    CANCELLED            smallint,
    LINENET              float,
    DISTADDEXP           float,
    FADACCREF            int,
    FADCENTERREF         int,
    PREVIOUSOUTCOST      float,
    MONTH_               smallint,
    YEAR_                smallint,
    AFFECTCOLLATRL       smallint,
    ALTPROMFLAG          smallint,
    EIDISTFLNNR          smallint,
    EXIMTYPE             smallint,
    VARIANTREF           int,
    GLOBALID             nvarchar(51),
    DEDUCTIONPART1       smallint,
    DEDUCTIONPART2       smallint,
    GUID                 nvarchar(37),
    SPECODE2             nvarchar(41),
    OFFERREF             int,
    OFFTRANSREF          int,
    VATEXCEPTREASON      nvarchar(201),
    PLNDEFSERILOTNO      nvarchar(101),
    PLNUNRSRVAMOUNT      float,
    PORDCLSPLNUNRSRVAMNT float,
    LPRODRSRVSTAT        smallint,
    FALINKTYPE           smallint,
    DEDUCTCODE           nvarchar(11),
    UPDTHISLINE          smallint,
    VATEXCEPTCODE        nvarchar(11),
    PORDERFICHENO        nvarchar(17),
    QPRODFCREF           int,
    RELTRANSFCREF        int,
    ATAXEXCEPTREASON     nvarchar(201),
    ATAXEXCEPTCODE       nvarchar(11),
    PRODORDERTYP         smallint,
    SUBCONTORDERREF      int,
    QPRODFCTYP           smallint,
    PRDORDSLPLNRESERVE   smallint,
    GTIPCODE             nvarchar(25),
    CPACODE              nvarchar(25),
    QPRODITEMTYPE        smallint,
    PUBLICCOUNTRYREF     int,
    FALOSSCENTREF        int,
    REGTYPREF            int,
    DESTSTATUS           smallint,
    INFDATE              datetime,
    FAPROFITCENTREF      int,
    FALOSSACCREF         int,
    FAPROFITACCREF       int,
    STOCKREF             int
);

CREATE INDEX IX_LG_010_ITEMS_CODE ON LG_010_ITEMS (CODE);
CREATE INDEX IX_LG_010_SRVCARD_CODE ON LG_010_SRVCARD (CODE);
CREATE INDEX IX_LG_010_04_INVOICE_FICHENO ON LG_010_04_INVOICE (FICHENO);
CREATE INDEX IX_LG_010_04_INVOICE_DATE_ ON LG_010_04_INVOICE (DATE_);
CREATE INDEX IX_LG_010_04_STLINE_INVOICEREF ON LG_010_04_STLINE (INVOICEREF, INVOICELNNO);
