-- Integrator tables as the 0747 module reads, writes and deletes them.
--
-- This is the development stand-in of the integrator's shared database: the integrator
-- owns these tables; the module never creates them. The module's own detail tables
-- (F747ZORBATE2, HF747ZORBATE2) are not here: the installer (act747) creates them.
-- The work table x0747_tmp1 is not here either: QV747 makes it a TEMP table of its own
-- connection.
--
-- Load this file through our database layer (Database::create + exec): it registers the
-- collation LATIN1_NOCASE used below, which the plain sqlite3 shell does not know.
--
-- Declared types use the original engine's names; the database layer maps them to kinds:
--   BYTE (0-255), SHORT, INTEGER, LONG       whole numbers
--   SINGLE, DOUBLE, CURRENCY                 numbers
--   DATE, DATETIME                           dates, stored as ISO text: "yyyy-mm-dd",
--                                            "yyyy-mm-dd hh:mm:ss"
--   TEXT(n)                                  text of at most n characters
--   BIT                                      yes/no
-- Amounts written as text by the module are TEXT; codes compared as text are TEXT.
-- Text compared case-insensitively by the original engine where letters matter (user
-- names, taxpayer names) is declared COLLATE LATIN1_NOCASE.
-- The tables the module writes check BYTE ranges and TEXT(n) widths, as the original
-- engine refused a value that did not fit its field.
--
-- Record control number (cNumero, last column of CAB, HCAB and DET).
-- The stamp takes the first n columns of a row as its key part (summed as numbers) and
-- the others up to the last but one as its content part (character codes weighted by
-- their position within each column). It therefore depends only on which columns fall
-- in the first n, not on their order inside each part. The order below is the one in
-- which the system describes the rows: the declaration key (tip_doc_d, doc_id_d,
-- periodo, formulario), then, for the history tables, correl; then the row's own
-- columns; cNumero last.
--
--   CAB  (n = 5): tip_doc_d, Doc_id_d, Periodo, Formulario, fec_pro | bcolibrad,
--                 nrocheque, cheque, efectivo, rectifica, Estado | cNumero
--   HCAB (n = 6): tip_doc_d, Doc_id_d, Periodo, Formulario, correl, fec_pro | bcolibrad,
--                 nrocheque, cheque, efectivo, rectifica, estado, fec_env, norden,
--                 control | cNumero
--   DET  (n = 6): tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, i_valor |
--                 idcasilla | cNumero
--   HDET (not stamped by the module): DET with correl after Formulario.
--
-- So the key part is the table's key plus the column that follows it: CAB's date of
-- processing (kept as the text "dd/mm/yyyy" that the save writes, so it adds 0), and
-- DET's value (a box amount adds its number). HCAB carries CAB's columns with correl
-- inserted after Formulario, as the module's history table does, and the sending's
-- columns before cNumero.

-- Taxpayers. The taxpayer combo takes the name from the 4th column: keep Nombre 4th.
CREATE TABLE CONT (
    Tip_doc_d     SHORT NOT NULL,
    Doc_id_d      TEXT(15) NOT NULL,
    Tipo_Ingreso  TEXT(2),
    Nombre        TEXT(100) COLLATE LATIN1_NOCASE,
    Usuario       TEXT(20) COLLATE LATIN1_NOCASE,
    Fec_Ingreso   DATE,
    PRIMARY KEY (Tip_doc_d, Doc_id_d)
);

-- Users. Tipo "0" sees every taxpayer; any other value only the user's own.
CREATE TABLE CLAVES (
    Usuario  TEXT(20) NOT NULL COLLATE LATIN1_NOCASE PRIMARY KEY,
    Tipo     TEXT(1) NOT NULL,
    Nombre   TEXT(60) COLLATE LATIN1_NOCASE
);

-- Parameter lists: Funcion is a fixed-width record read by character position.
-- The installer writes whole rows by position: exactly these 4 columns.
CREATE TABLE PARAM (
    Numero        TEXT(3) NOT NULL CHECK (length(Numero) <= 3),
    Argumento     TEXT(20) NOT NULL CHECK (length(Argumento) <= 20),
    Funcion       TEXT(255) CHECK (length(Funcion) <= 255),
    Correl_param  TEXT(3) CHECK (length(Correl_param) <= 3),
    PRIMARY KEY (Numero, Argumento)
);

-- Message texts by 4-digit code. Written by position: exactly these 2 columns.
CREATE TABLE ERROR (
    CodError   TEXT(4) NOT NULL PRIMARY KEY CHECK (length(CodError) <= 4),
    DescError  TEXT(255) CHECK (length(DescError) <= 255)
);

-- Report files of the RPT folder. Archivo: 8-digit number over all codes and ".PRN".
-- tip_doc_d is a number (0747REP hands over the command line's "06", stored as 6).
CREATE TABLE SPOOL (
    CodRep     TEXT(6) NOT NULL CHECK (length(CodRep) <= 6),
    Secuencia  TEXT(6) NOT NULL CHECK (length(Secuencia) <= 6),
    Archivo    TEXT(12) NOT NULL CHECK (length(Archivo) <= 12),
    Fecha      DATETIME,
    Usuario    TEXT(20) CHECK (length(Usuario) <= 20),
    tip_doc_d  SHORT,
    Doc_id_d   TEXT(15) CHECK (length(Doc_id_d) <= 15),
    PRIMARY KEY (CodRep, Secuencia),
    UNIQUE (Archivo)
);

-- Report titles. Written by position: exactly 3 columns (code, title, 1). One row per
-- code: inserting a code that is already there fails as a duplicate key.
CREATE TABLE REPORTES (
    CodRep  TEXT(6) NOT NULL PRIMARY KEY CHECK (length(CodRep) <= 6),
    Titulo  TEXT(100) CHECK (length(Titulo) <= 100),
    Activo  BYTE CHECK (Activo BETWEEN 0 AND 255)
);

-- Send layout per form: 13 columns in the installer's order, written by position.
CREATE TABLE ENVIO_T (
    formulario    TEXT(4) NOT NULL CHECK (length(formulario) <= 4),
    tabla_o       TEXT(30) NOT NULL CHECK (length(tabla_o) <= 30),
    tabla_d       TEXT(30) CHECK (length(tabla_d) <= 30),
    tabla_ext     TEXT(30) CHECK (length(tabla_ext) <= 30),
    indice        BYTE CHECK (indice BETWEEN 0 AND 255),
    obliga        BYTE CHECK (obliga BETWEEN 0 AND 255),
    c_tip_doc_d   BYTE CHECK (c_tip_doc_d BETWEEN 0 AND 255),
    c_doc_id_d    DOUBLE,
    c_Formulario  DOUBLE,
    c_periodo     DOUBLE,
    c_estado      DOUBLE,
    c_envio       DOUBLE,
    c_semana      DOUBLE,
    PRIMARY KEY (formulario, tabla_o)
);

-- Declaration headers (saved declarations). Estado: 0 consistent, 9 with inconsistencies.
-- fec_pro: the date of the last save as the text "dd/mm/yyyy".
-- Payment columns hold text: an amount, a blank " " or the empty text.
CREATE TABLE CAB (
    tip_doc_d   SHORT NOT NULL,
    Doc_id_d    TEXT(15) NOT NULL CHECK (length(Doc_id_d) <= 15),
    Periodo     TEXT(6) NOT NULL CHECK (length(Periodo) <= 6),
    Formulario  TEXT(4) NOT NULL CHECK (length(Formulario) <= 4),
    fec_pro     TEXT(10) CHECK (length(fec_pro) <= 10),
    bcolibrad   TEXT(3) CHECK (length(bcolibrad) <= 3),
    nrocheque   TEXT(15) CHECK (length(nrocheque) <= 15),
    cheque      TEXT(15) CHECK (length(cheque) <= 15),
    efectivo    TEXT(15) CHECK (length(efectivo) <= 15),
    rectifica   TEXT(1) CHECK (length(rectifica) <= 1),
    Estado      BYTE CHECK (Estado BETWEEN 0 AND 255),
    cNumero     TEXT(6) CHECK (length(cNumero) <= 6),
    PRIMARY KEY (tip_doc_d, Doc_id_d, Periodo, Formulario)
);

-- Declaration headers of sendings, filled by the integrator; estado 1 = sent.
-- norden (the order number) stays NULL until the user registers it.
CREATE TABLE HCAB (
    tip_doc_d   SHORT NOT NULL,
    Doc_id_d    TEXT(15) NOT NULL CHECK (length(Doc_id_d) <= 15),
    Periodo     TEXT(6) NOT NULL CHECK (length(Periodo) <= 6),
    Formulario  TEXT(4) NOT NULL CHECK (length(Formulario) <= 4),
    correl      TEXT(3) NOT NULL CHECK (length(correl) <= 3),
    fec_pro     TEXT(10) CHECK (length(fec_pro) <= 10),
    bcolibrad   TEXT(3) CHECK (length(bcolibrad) <= 3),
    nrocheque   TEXT(15) CHECK (length(nrocheque) <= 15),
    cheque      TEXT(15) CHECK (length(cheque) <= 15),
    efectivo    TEXT(15) CHECK (length(efectivo) <= 15),
    rectifica   TEXT(1) CHECK (length(rectifica) <= 1),
    estado      BYTE CHECK (estado BETWEEN 0 AND 255),
    fec_env     DATETIME,
    norden      TEXT(8) CHECK (length(norden) <= 8),
    control     TEXT(8) CHECK (length(control) <= 8),
    cNumero     TEXT(6) CHECK (length(cNumero) <= 6),
    PRIMARY KEY (tip_doc_d, Doc_id_d, Periodo, Formulario, correl)
);

-- Declaration boxes: one row per filled box. CASILLA "002".."871"; idcasilla "05" for
-- box 524, "01" for the others.
CREATE TABLE DET (
    tip_doc_d   SHORT NOT NULL,
    Doc_id_d    TEXT(15) NOT NULL CHECK (length(Doc_id_d) <= 15),
    Periodo     TEXT(6) NOT NULL CHECK (length(Periodo) <= 6),
    Formulario  TEXT(4) NOT NULL CHECK (length(Formulario) <= 4),
    CASILLA     TEXT(3) NOT NULL CHECK (length(CASILLA) <= 3),
    i_valor     TEXT(20) CHECK (length(i_valor) <= 20),
    idcasilla   TEXT(2) CHECK (length(idcasilla) <= 2),
    cNumero     TEXT(6) CHECK (length(cNumero) <= 6),
    PRIMARY KEY (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA)
);

-- Boxes of sendings, filled by the integrator.
CREATE TABLE HDET (
    tip_doc_d   SHORT NOT NULL,
    Doc_id_d    TEXT(15) NOT NULL CHECK (length(Doc_id_d) <= 15),
    Periodo     TEXT(6) NOT NULL CHECK (length(Periodo) <= 6),
    Formulario  TEXT(4) NOT NULL CHECK (length(Formulario) <= 4),
    correl      TEXT(3) NOT NULL CHECK (length(correl) <= 3),
    CASILLA     TEXT(3) NOT NULL CHECK (length(CASILLA) <= 3),
    i_valor     TEXT(20) CHECK (length(i_valor) <= 20),
    idcasilla   TEXT(2) CHECK (length(idcasilla) <= 2),
    cNumero     TEXT(6) CHECK (length(cNumero) <= 6),
    PRIMARY KEY (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, CASILLA)
);

-- Integrator tables of other forms' coefficients; the module only deletes a
-- declaration's rows from them.
CREATE TABLE COEF (
    tip_doc_d    SHORT NOT NULL,
    Doc_id_d     TEXT(15) NOT NULL,
    Periodo      TEXT(6) NOT NULL,
    Formulario   TEXT(4) NOT NULL,
    Mes          TEXT(2) NOT NULL,
    Coeficiente  DOUBLE,
    cNumero      TEXT(6),
    PRIMARY KEY (tip_doc_d, Doc_id_d, Periodo, Formulario, Mes)
);

CREATE TABLE COEF_RTA (
    tip_doc_d   SHORT NOT NULL,
    Doc_id_d    TEXT(15) NOT NULL,
    Periodo     TEXT(6) NOT NULL,
    Formulario  TEXT(4) NOT NULL,
    Mes         TEXT(2) NOT NULL,
    Renta       CURRENCY,
    Impuesto    CURRENCY,
    cNumero     TEXT(6),
    PRIMARY KEY (tip_doc_d, Doc_id_d, Periodo, Formulario, Mes)
);

CREATE TABLE HCOEF (
    tip_doc_d    SHORT NOT NULL,
    Doc_id_d     TEXT(15) NOT NULL,
    Periodo      TEXT(6) NOT NULL,
    Formulario   TEXT(4) NOT NULL,
    correl       TEXT(3) NOT NULL,
    Mes          TEXT(2) NOT NULL,
    Coeficiente  DOUBLE,
    cNumero      TEXT(6),
    PRIMARY KEY (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, Mes)
);

CREATE TABLE HCOEF_RTA (
    tip_doc_d   SHORT NOT NULL,
    Doc_id_d    TEXT(15) NOT NULL,
    Periodo     TEXT(6) NOT NULL,
    Formulario  TEXT(4) NOT NULL,
    correl      TEXT(3) NOT NULL,
    Mes         TEXT(2) NOT NULL,
    Renta       CURRENCY,
    Impuesto    CURRENCY,
    cNumero     TEXT(6),
    PRIMARY KEY (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, Mes)
);

-- Previous generation of the module's detail tables, read by the installer when it
-- creates the new ones: the new tables' columns without mto_ret3ra_NE, each row with its
-- own control number (not carried over).
CREATE TABLE F747ZORBATEM (
    tip_doc_d         BYTE NOT NULL,
    doc_id_d          TEXT(15) NOT NULL,
    periodo           TEXT(6) NOT NULL,
    formulario        TEXT(4) NOT NULL,
    tip_retencion     BYTE NOT NULL,
    tip_persona       TEXT(2) NOT NULL,
    tip_doc_r         BYTE NOT NULL,
    num_doc_r         TEXT(15) NOT NULL,
    tip_renta         BYTE NOT NULL,
    des_razon         TEXT(40),
    des_apellido_p    TEXT(20),
    des_apellido_m    TEXT(20),
    des_nombres       TEXT(20),
    mto_pagado        TEXT(15),
    mto_retencion     TEXT(15),
    mto_pagado_RR     TEXT(15),
    mto_retencion_RR  TEXT(15),
    mto_ret2da_RE     TEXT(15),
    mto_ret2da_RI     TEXT(15),
    mto_ret2da_PC     TEXT(15),
    mto_ret3ra_RE     TEXT(15),
    mto_ret3ra_RI     TEXT(15),
    mto_ret3ra_PN     TEXT(15),
    mto_rfe_RN        TEXT(15),
    mto_rfe_IR        TEXT(15),
    cnumero           TEXT(6),
    CONSTRAINT PK_F747ZORBATEM PRIMARY KEY (tip_doc_d, doc_id_d, periodo, formulario,
        tip_retencion, tip_persona, tip_doc_r, num_doc_r, tip_renta)
);

CREATE TABLE HF747ZORBATEM (
    tip_doc_d         BYTE NOT NULL,
    doc_id_d          TEXT(15) NOT NULL,
    periodo           TEXT(6) NOT NULL,
    formulario        TEXT(4) NOT NULL,
    correl            TEXT(3) NOT NULL,
    tip_retencion     BYTE NOT NULL,
    tip_persona       TEXT(2) NOT NULL,
    tip_doc_r         BYTE NOT NULL,
    num_doc_r         TEXT(15) NOT NULL,
    tip_renta         BYTE NOT NULL,
    des_razon         TEXT(40),
    des_apellido_p    TEXT(20),
    des_apellido_m    TEXT(20),
    des_nombres       TEXT(20),
    mto_pagado        TEXT(15),
    mto_retencion     TEXT(15),
    mto_pagado_RR     TEXT(15),
    mto_retencion_RR  TEXT(15),
    mto_ret2da_RE     TEXT(15),
    mto_ret2da_RI     TEXT(15),
    mto_ret2da_PC     TEXT(15),
    mto_ret3ra_RE     TEXT(15),
    mto_ret3ra_RI     TEXT(15),
    mto_ret3ra_PN     TEXT(15),
    mto_rfe_RN        TEXT(15),
    mto_rfe_IR        TEXT(15),
    cnumero           TEXT(6),
    CONSTRAINT PK_HF747ZORBATEM PRIMARY KEY (tip_doc_d, doc_id_d, periodo, formulario,
        correl, tip_retencion, tip_persona, tip_doc_r, num_doc_r, tip_renta)
);

-- Tables of the worker and dependant registers and the voucher checks, which only the
-- leftover import routines reach.

-- Workers of a declarant. Stamp n = 3: the key (tip_doc_d, Doc_id_d, Correl_A).
CREATE TABLE ASEG (
    tip_doc_d         SHORT NOT NULL,
    Doc_id_d          TEXT(15) NOT NULL CHECK (length(Doc_id_d) <= 15),
    Correl_A          LONG NOT NULL,
    Tip_doc_a         BYTE CHECK (Tip_doc_a BETWEEN 0 AND 255),
    Doc_id_a          TEXT(15) CHECK (length(Doc_id_a) <= 15),
    Estado            BYTE CHECK (Estado BETWEEN 0 AND 255),
    Fec_Alta          DATETIME,
    fec_Act           DATETIME,
    Apellido_p        TEXT(40) CHECK (length(Apellido_p) <= 40),
    Apellido_m        TEXT(40) CHECK (length(Apellido_m) <= 40),
    Nombre_1          TEXT(40) CHECK (length(Nombre_1) <= 40),
    Nombre_2          TEXT(40) CHECK (length(Nombre_2) <= 40),
    Fec_nac           DATE,
    Sexo              BYTE CHECK (Sexo BETWEEN 0 AND 255),
    Telefono          TEXT(20) CHECK (length(Telefono) <= 20),
    Fec_insc          DATE,
    Situac            BYTE CHECK (Situac BETWEEN 0 AND 255),
    SCTR              BYTE CHECK (SCTR BETWEEN 0 AND 255),
    ESSALUD_Vida      BYTE CHECK (ESSALUD_Vida BETWEEN 0 AND 255),
    Pension           BYTE CHECK (Pension BETWEEN 0 AND 255),
    RucEps            TEXT(11) CHECK (length(RucEps) <= 11),
    Fec_baja          DATE,
    Tipo              BYTE CHECK (Tipo BETWEEN 0 AND 255),
    Envio             BYTE CHECK (Envio BETWEEN 0 AND 255),
    cNumero           TEXT(6) CHECK (length(cNumero) <= 6),
    PRIMARY KEY (tip_doc_d, Doc_id_d, Correl_A)
);

-- Addresses of workers (Indica 1) and dependants (Indica 2). Stamp n = 4: the key.
CREATE TABLE COMP (
    tip_doc_d  SHORT NOT NULL,
    Doc_id_d   TEXT(15) NOT NULL CHECK (length(Doc_id_d) <= 15),
    Correl     LONG NOT NULL,
    Indica     BYTE NOT NULL CHECK (Indica BETWEEN 0 AND 255),
    Nomvia     TEXT(40) CHECK (length(Nomvia) <= 40),
    Numer1     TEXT(10) CHECK (length(Numer1) <= 10),
    inter1     TEXT(10) CHECK (length(inter1) <= 10),
    NomZon     TEXT(40) CHECK (length(NomZon) <= 40),
    refer1     TEXT(60) CHECK (length(refer1) <= 60),
    tipVia     TEXT(2) CHECK (length(tipVia) <= 2),
    tipZon     TEXT(2) CHECK (length(tipZon) <= 2),
    Ubigeo     TEXT(6) CHECK (length(Ubigeo) <= 6),
    cNumero    TEXT(6) CHECK (length(cNumero) <= 6),
    PRIMARY KEY (tip_doc_d, Doc_id_d, Correl, Indica)
);

-- Dependants of workers. Stamp n = 4: declarant, worker's and own correlatives.
CREATE TABLE DEREHAB (
    tip_doc_d        SHORT NOT NULL,
    Doc_id_d         TEXT(15) NOT NULL CHECK (length(Doc_id_d) <= 15),
    Correl_A         LONG NOT NULL,
    Correl_f         LONG NOT NULL,
    Tip_doc_a        BYTE CHECK (Tip_doc_a BETWEEN 0 AND 255),
    Doc_id_a         TEXT(15) CHECK (length(Doc_id_a) <= 15),
    Tip_doc_f        BYTE CHECK (Tip_doc_f BETWEEN 0 AND 255),
    Doc_id_f         TEXT(15) CHECK (length(Doc_id_f) <= 15),
    Estado           BYTE CHECK (Estado BETWEEN 0 AND 255),
    Fec_Alta         DATETIME,
    fec_Act          DATETIME,
    Envio            BYTE CHECK (Envio BETWEEN 0 AND 255),
    Apellido_p       TEXT(40) CHECK (length(Apellido_p) <= 40),
    Apellido_m       TEXT(40) CHECK (length(Apellido_m) <= 40),
    Nombre_1         TEXT(40) CHECK (length(Nombre_1) <= 40),
    Nombre_2         TEXT(40) CHECK (length(Nombre_2) <= 40),
    Fec_nac          DATE,
    Vinculo          BYTE CHECK (Vinculo BETWEEN 0 AND 255),
    Tip_partida      BYTE CHECK (Tip_partida BETWEEN 0 AND 255),
    Partida          TEXT(20) CHECK (length(Partida) <= 20),
    Situac           BYTE CHECK (Situac BETWEEN 0 AND 255),
    Sexo             BYTE CHECK (Sexo BETWEEN 0 AND 255),
    Motivo_Baja      BYTE CHECK (Motivo_Baja BETWEEN 0 AND 255),
    Doc_Incapacidad  TEXT(20) CHECK (length(Doc_Incapacidad) <= 20),
    Dom_Propio       BYTE CHECK (Dom_Propio BETWEEN 0 AND 255),
    cNumero          TEXT(6) CHECK (length(cNumero) <= 6),
    PRIMARY KEY (tip_doc_d, Doc_id_d, Correl_A, Correl_f)
);

-- Imported workers, every column as read from the import file (text).
CREATE TABLE IMPTRAB (
    tip_doc_d         TEXT(2),
    Doc_id_d          TEXT(15),
    Tip_doc_a         TEXT(2),
    Doc_id_a          TEXT(15),
    Apellido_p        TEXT(40),
    Apellido_m        TEXT(40),
    Nombre_1          TEXT(40),
    Fec_nac           TEXT(10),
    Sexo              TEXT(1),
    Telefono          TEXT(20),
    Fec_insc          TEXT(10),
    Situac            TEXT(2),
    SCTR              TEXT(1),
    ESSALUD_Vida      TEXT(1),
    Pension           TEXT(1),
    Fec_Insc_Pension  TEXT(10),
    RucEps            TEXT(11),
    Fec_baja          TEXT(10),
    Tipo              TEXT(2),
    Nomvia            TEXT(40),
    Numer1            TEXT(10),
    inter1            TEXT(10),
    NomZon            TEXT(40),
    refer1            TEXT(60),
    tipVia            TEXT(2),
    tipZon            TEXT(2),
    Ubigeo            TEXT(6)
);

-- Imported dependants, every column as read from the import file (text).
CREATE TABLE IMPDER (
    tip_doc_d        TEXT(2),
    Doc_id_d         TEXT(15),
    Tip_doc_a        TEXT(2),
    Doc_id_a         TEXT(15),
    Tip_doc_f        TEXT(2),
    Doc_id_f         TEXT(15),
    Apellido_p       TEXT(40),
    Apellido_m       TEXT(40),
    Nombre_1         TEXT(40),
    Nombre_2         TEXT(40),
    Fec_nac          TEXT(10),
    Vinculo          TEXT(1),
    Tip_partida      TEXT(1),
    Partida          TEXT(20),
    Situac           TEXT(2),
    Sexo             TEXT(1),
    Motivo_Baja      TEXT(2),
    Doc_Incapacidad  TEXT(20),
    Dom_Propio       TEXT(1),
    Nomvia           TEXT(40),
    Numer1           TEXT(10),
    inter1           TEXT(10),
    NomZon           TEXT(40),
    refer1           TEXT(60),
    tipVia           TEXT(2),
    tipZon           TEXT(2),
    Ubigeo           TEXT(6)
);

-- Rejections of the dependant validation, one row per failed check, in this order:
-- 6, the declarant's RUC, the worker's document type and number, the dependant's
-- document type and number (in tip_doc_d / doc_id_d), 2 (a dependant), the code.
-- CampoErr (the field's name) is printed by the error report when present.
CREATE TABLE ERRIMPTD (
    tip_doc_ruc  SHORT,
    NumRuc       TEXT(15) CHECK (length(NumRuc) <= 15),
    tip_doc_a    SHORT,
    doc_id_a     TEXT(15) CHECK (length(doc_id_a) <= 15),
    tip_doc_d    SHORT,
    doc_id_d     TEXT(15) CHECK (length(doc_id_d) <= 15),
    Indica       BYTE CHECK (Indica BETWEEN 0 AND 255),
    CodError     TEXT(4) CHECK (length(CodError) <= 4),
    CampoErr     TEXT(30) CHECK (length(CampoErr) <= 30)
);

-- Register of document numbers (IND_ACTIVO 1 = active).
CREATE TABLE F0746_RUC (
    TIP_DOC_D   SHORT NOT NULL,
    DOC_ID_D    TEXT(15) NOT NULL,
    DES_RAZON   TEXT(100) COLLATE LATIN1_NOCASE,
    IND_ACTIVO  BYTE,
    PRIMARY KEY (TIP_DOC_D, DOC_ID_D)
);

-- Headers of another form per RUC; only rows with ind_art33 "0" count.
CREATE TABLE xCab (
    Num_Ruc    TEXT(11) NOT NULL,
    Periodo    TEXT(6) NOT NULL,
    ind_art33  TEXT(1),
    PRIMARY KEY (Num_Ruc, Periodo)
);
