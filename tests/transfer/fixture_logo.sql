-- LOGO database of the transfer tests, firm 001 and period 01: the columns
-- the invoice list, the line list and the transfer read.

CREATE TABLE LG_001_CLCARD (
  LOGICALREF integer PRIMARY KEY,
  CODE varchar(17),
  DEFINITION_ varchar(201),
  ADDR1 varchar(201),
  ADDR2 varchar(201),
  CITY varchar(21),
  COUNTRY varchar(21),
  TELNRS1 varchar(51),
  FAXNR varchar(51),
  TAXNR varchar(16),
  TAXOFFICE varchar(31),
  TCKNO varchar(16)
);

CREATE TABLE LG_001_01_INVOICE (
  LOGICALREF integer PRIMARY KEY,
  TRCODE smallint,
  FICHENO varchar(17),
  DATE_ datetime,
  CLIENTREF int,
  TOTALDISCOUNTED float,
  TOTALVAT float,
  GROSSTOTAL float,
  NETTOTAL float,
  GENEXP1 varchar(51),
  SENDCNT smallint,
  EINVOICETYP int
);

CREATE TABLE LG_001_01_STLINE (
  LOGICALREF integer PRIMARY KEY,
  LINETYPE smallint,
  STOCKREF int,
  INVOICEREF int,
  INVOICELNNO smallint,
  AMOUNT float,
  PRICE float,
  TOTAL float,
  VAT float,
  DISCPER float,
  BILLED smallint
);

CREATE TABLE LG_001_ITEMS (
  LOGICALREF integer PRIMARY KEY,
  CODE varchar(25),
  NAME varchar(51),
  ACTIVE smallint
);

CREATE TABLE LG_001_SRVCARD (
  LOGICALREF integer PRIMARY KEY,
  CODE varchar(25),
  DEFINITION_ varchar(51),
  ACTIVE smallint
);

CREATE TABLE VRN_STKGRUP (
  Id integer PRIMARY KEY,
  E_KOD nvarchar(50),
  B_KOD nvarchar(50) NOT NULL,
  ACIKLAMA nvarchar(250),
  TIP varchar(10),
  Carp float DEFAULT 0
);
