-- The two mapping tables, in the form they take in an embedded (SQLite)
-- database. Tarvel creates them itself from its mapping windows ("Aktar" in
-- the LOGO database, "Drop" copies them into the ETA company database); on
-- SQL Server it runs its own CREATE TABLE texts. The demo generator creates
-- them in both databases with these statements and fills both copies.
--
-- Neither table has a key of its own besides the identity column Id; a LOGO
-- code may appear in several VRN_STKGRUP rows.

-- LOGO item or service code (B_KOD) -> ETA stock card (TIP "S") or service
-- (TIP "H") code (E_KOD), with a quantity factor (0 = none).
CREATE TABLE VRN_STKGRUP (
    Id       INTEGER PRIMARY KEY AUTOINCREMENT,
    E_KOD    nvarchar(50) NULL,
    B_KOD    nvarchar(50) NOT NULL,
    ACIKLAMA nvarchar(250) NULL,
    TIP      VARCHAR(10) NULL,
    Carp     float NULL DEFAULT 0
);

-- Marker text found in the LOGO invoice's GENEXP1 (LOGO_KOD) -> ETA
-- accounting code of the invoice's lines (MUH_KOD).
CREATE TABLE VRN_MUHGRUP (
    Id       INTEGER PRIMARY KEY AUTOINCREMENT,
    LOGO_KOD nvarchar(50) NULL,
    MUH_KOD  nvarchar(50) NOT NULL
);
