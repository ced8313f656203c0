-- Sample rows of the integrator's database (development stand-in), loaded after
-- schema.sql. The rows that the module's installer writes are not here: its PARAM rows
-- (the DNI document type, the literals 940, the rates that start in 2004, 981, 856, 880,
-- 992, 996), REPORTES, its ERROR rows (0302, 0323, 0853-0856) and ENVIO_T. Run act747
-- on the folder to add them.

-- Users: JPEREZ (Tipo "0") sees every taxpayer; ACASTRO only those registered under his
-- name. RVEGA registered a taxpayer but has no row here: he is scoped like ACASTRO.
INSERT INTO CLAVES (Usuario, Tipo, Nombre) VALUES
('JPEREZ', '0', 'JUAN PÉREZ SALAS'),
('ACASTRO', '1', 'ANA CASTRO ÑAHUI');

-- Taxpayers (RUCs with valid check digits). User names are compared without regard to
-- case: 'acastro' is ACASTRO's. 40123456 is an old 8-character number, which the list of
-- taxpayers leaves out while document type 6 asks for exactly 11 digits; the DNI row is
-- not a RUC (Tip_doc_d 1).
INSERT INTO CONT (Tip_doc_d, Doc_id_d, Tipo_Ingreso, Nombre, Usuario, Fec_Ingreso) VALUES
(6, '20501234011', '01', 'ADMINISTRADORA DE FONDOS ZORBA S.A.', 'JPEREZ', '2004-02-16'),
(6, '20603451288', '01', 'FIDUCIARIA DEL PACÍFICO S.A.', 'JPEREZ', '2005-07-01'),
(6, '17045678237', '02', 'FONDO DE INVERSIÓN RENTA ANDINA', 'JPEREZ', '2008-01-10'),
(6, '40123456', '01', 'SOCIEDAD TITULIZADORA ANTIGUA S.A.', 'JPEREZ', '1998-05-04'),
(6, '20102998767', '01', 'ÑANDÚ INVERSIONES SAF S.A.C.', 'ACASTRO', '2004-03-01'),
(6, '20437819026', '01', 'SOCIEDAD TITULIZADORA DEL SUR S.A.', 'ACASTRO', '2006-09-15'),
(6, '15123456707', '02', 'PATRIMONIO FIDEICOMETIDO LAS LOMAS', 'acastro', '2009-11-20'),
(6, '10412377856', '03', 'QUISPE MAMANI ROSA', 'ACASTRO', '2007-04-02'),
(1, '41237785', '03', 'QUISPE MAMANI ROSA', 'ACASTRO', '2007-04-02'),
(6, '20556677817', '01', 'ADMINISTRADORA DE FONDOS DE INVERSIÓN Y FIDEICOMISOS DEL NORTE S.A.', 'RVEGA', '2010-06-30');

-- 004 banks: Argumento the 2-character code; Funcion 1-36 the name, 38-49 the short name.
-- The row "00" (no bank) is left out of the banks query.
INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES
('004', '00', 'NINGUNO                              NINGUNO      1', '001'),
('004', '02', 'BANCO DEL VALLE ALTO                 BCO VALLE    1', '001'),
('004', '03', 'BANCO MERIDIANO DE FOMENTO           BCO MERIDIAN 1', '001'),
('004', '05', 'BANCO INTERANDINO                    INTERANDINO  1', '001'),
('004', '09', 'CAJA NORTEÑA DE AHORRO Y CREDITO     CAJA NORTEÑA 1', '001'),
('004', '11', 'BANCO CONTINENTAL DE LOS ANDES S.A.  BCO CONT.AND 1', '001');

-- 010 person types: Funcion 1-20 the description.
INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES
('010', '1', 'PERSONA NATURAL     PN', '001'),
('010', '2', 'PERSONA JURIDICA    PJ', '001');

-- 030 registration zones of accountants: Argumento the 2-character code; Funcion 1-15 the name.
INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES
('030', '01', 'ZONA CENTRO     COLEGIO DE CONTADORES DE LA ZONA CENTRO', '001'),
('030', '02', 'ZONA NORTE      COLEGIO DE CONTADORES DE LA ZONA NORTE', '001'),
('030', '03', 'ZONA SUR        COLEGIO DE CONTADORES DE LA ZONA SUR', '001'),
('030', '04', 'ZONA ORIENTE    COLEGIO DE CONTADORES DE LA ZONA ORIENTE', '001'),
('030', '05', 'ZONA COSTA      COLEGIO DE CONTADORES DE LA ZONA COSTA', '001');

-- 044 document types, 130-character records (the DNI row, type 1, is the installer's):
--    1-30 name; 32-43 short name (read as 10, 11 or 12 characters); 44 not read;
--    46-47 length of the number; 49-54 flags (50: admitted for dependants);
--    56-57 order in lists; 59-103 flags (75 short-name list, 78 withheld person,
--    79 voucher lines, 82 legal representative); 126 not read;
--    128 kind of characters ("5" digits only, "0" letters and digits);
--    130 "1" exact length, "0" maximum length.
-- Types 2 and 3 (armed forces and police cards) are offered only before the exercise
-- 2007 (the readers drop them from 2007 on). Type 6 (RUC) has exactly 11 digits.
-- Type 11 is not admitted for withheld persons or legal representatives.
INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES
('044', '2', 'CARNET DE LAS FUERZAS ARMADAS  CARNET FF.AA1 12 011110 06 111111111111111111110111110111110111111111011                      1 5 0', '001'),
('044', '3', 'CARNET DE LA POLICIA           CARNET POLIC1 12 011110 07 111111111111111111110111110111110111111111011                      1 5 0', '001'),
('044', '4', 'CARNET DE EXTRANJERIA          CARNET EXT. 2 12 111110 04 111111111111111111111111110111110111111111011                      1 0 0', '001'),
('044', '6', 'REG. UNICO DE CONTRIBUYENTES   RUC         2 11 101100 01 111111111111111111111110110111110111111111011                      1 5 1', '001'),
('044', '7', 'PASAPORTE                      PASAPORTE   2 12 111110 05 111111111111111111111111110111110111111111011                      1 0 0', '001'),
('044', '11', 'PARTIDA DE NACIMIENTO          PART. NACIM.1 15 010000 08 100111111111111101100110110111110111111111011                      1 0 0', '001');

-- 047 domicile codes (existence only).
INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES
('047', '1', 'DOMICILIADO', '001'),
('047', '2', 'NO DOMICILIADO', '001');

-- 895 kinds of second-category income: Argumento the kind (1 character) and its first
-- exercise (2-5); Funcion 1-7 the short name (1-8 in the income-kind list).
-- Kind 0 is the one the dividends register stores; only kinds 1 and 2 are listed.
INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES
('895', '02004', 'DIVIDEN Dividendos y otras distribuciones de utilidades', '001'),
('895', '12004', 'INTERES Intereses y rendimientos de cuotas de fondos', '001'),
('895', '22004', 'GANANC. Ganancias de capital por rescate o redencion', '001'),
('895', '32004', 'REGALIA Regalias y cesion de derechos', '001'),
('895', '22010', 'GANANC. Ganancias de capital - regimen desde 2010', '001');

-- 941 withholding rates changed after the installed ones (the installer writes the
-- rows that start in 2004): Argumento the 2-digit code and the first exercise;
-- Funcion 2-10 the rate. With the installed rows and these, the fingerprint of list
-- 981 ("940 941") is 940 x 15 + 941 x 66 = 76206.
INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES
('941', '212009', '0 0.05    ZORBATEMILOS RENTA-2DA. CATEG.-RETENCIONES  PN_D   1', '007'),
('941', '222009', '0 0.05    ZORBATEMILOS RENTA-2DA. CATEG.-RETENCIONES  PN_D   2', '008'),
('941', '232010', '0 0.25    ZORBATEMILOS RENTA-2DA. CATEG.-RETENCIONES  PN_ND', '009'),
('941', '412010', '0 0.045   ZORBATEMILOS CATEG.-DIVIDENDOS', '010'),
('941', '312012', '0 0.28    ZORBATEMILOS RENTA-3RA. CATEG.-RETENCIONES', '011');

-- 233 voucher types: Argumento the 2-character code; Funcion 1-40 the name, 62 "1" when
-- the type is admitted in voucher lines.
INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES
('233', '01', 'FACTURA                                  01               11010100', '001'),
('233', '02', 'RECIBO POR HONORARIOS                    02               11000100', '001'),
('233', '03', 'BOLETA DE VENTA                          03               11010100', '001'),
('233', '07', 'NOTA DE CREDITO                          07               11010100', '001'),
('233', '08', 'NOTA DE DEBITO                           08               11010100', '001'),
('233', '11', 'POLIZA DE ADJUDICACION                   11               11010100', '001'),
('233', '12', 'TICKET DE MAQUINA REGISTRADORA           12               11000100', '001');

-- 991 kinship codes (existence only): 1 child, 2 spouse, 3 partner, 4 expectant mother.
INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES
('991', '1', 'HIJO', '001'),
('991', '2', 'CONYUGE', '001'),
('991', '3', 'CONCUBINO', '001'),
('991', '4', 'GESTANTE', '001');

-- 059 street types (existence only).
INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES
('059', '01', 'AVENIDA', '001'),
('059', '02', 'JIRON', '001'),
('059', '03', 'CALLE', '001'),
('059', '04', 'PASAJE', '001'),
('059', '05', 'ALAMEDA', '001'),
('059', '06', 'CARRETERA', '001');

-- 058 zone types (existence only).
INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES
('058', '01', 'URBANIZACION', '001'),
('058', '02', 'PUEBLO JOVEN', '001'),
('058', '03', 'UNIDAD VECINAL', '001'),
('058', '04', 'CONJUNTO HABITACIONAL', '001'),
('058', '05', 'ASENTAMIENTO HUMANO', '001'),
('058', '06', 'COOPERATIVA', '001');

-- 001 geographic codes of 6 digits (existence only).
INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES
('001', '150101', 'CAPITAL / CAPITAL / CERCADO', '001'),
('001', '150102', 'CAPITAL / CAPITAL / SAN ISIDRO ALTO', '001'),
('001', '040101', 'SUR / CAÑAVERAL / CERCADO', '001'),
('001', '130101', 'NORTE / LITORAL / CERCADO', '001');

-- Message texts of the integrator for the codes that the module's checks and imports
-- look up. 0201 and 0010 also have texts of the import dialog, which take precedence.
INSERT INTO ERROR (CodError, DescError) VALUES
('0008', 'Debe ingresar el apellido paterno y el primer nombre'),
('0009', 'Debe ingresar un tipo de documento válido'),
('0010', 'El número de documento no es válido'),
('0013', 'El vínculo familiar no es válido'),
('0014', 'El tipo de vía no es válido'),
('0015', 'Debe ingresar el nombre de la vía'),
('0016', 'Debe ingresar el número del domicilio'),
('0017', 'El tipo de zona no es válido'),
('0018', 'Debe ingresar el nombre de la zona'),
('0019', 'El código de ubicación geográfica no es válido'),
('0024', 'La situación del derechohabiente no es válida'),
('0031', 'El trabajador ya tiene registrado un cónyuge o concubino'),
('0036', 'No se puede cambiar el vínculo familiar registrado'),
('0037', 'El hijo mayor de edad debe tener documento de incapacidad'),
('0040', 'La fecha de nacimiento no es válida'),
('0041', 'La fecha de nacimiento del hijo debe ser posterior a la del trabajador'),
('0050', 'El motivo de baja no es válido'),
('0053', 'El tipo de partida no es válido'),
('0054', 'El sexo no es válido'),
('0058', 'Debe ingresar el tipo de vía o el tipo de zona'),
('0060', 'El sexo del cónyuge o concubino no puede ser igual al del trabajador'),
('0063', 'El indicador de domicilio propio no es válido'),
('0064', 'Debe ingresar el nombre de la vía o el nombre de la zona'),
('0065', 'Si no ingresa el tipo de vía no puede ingresar el nombre de la vía'),
('0066', 'Si no ingresa el tipo de zona no puede ingresar el nombre de la zona'),
('0071', 'La gestante debe ser de sexo femenino'),
('0073', 'Si la situación es activo no debe ingresar el motivo de baja'),
('0074', 'Sólo el hijo puede tener documento de incapacidad'),
('0128', 'La fecha de nacimiento no corresponde al tipo de documento'),
('0131', 'Debe ingresar el número de partida'),
('0132', 'Debe ingresar el vínculo familiar'),
('0133', 'Sólo la gestante puede tener número de partida'),
('0201', 'Faltan campos en el archivo a transferir'),
('0202', 'El tipo de persona no es válido'),
('0228', 'La persona ya se encuentra registrada en el anexo'),
('0239', 'El nombre contiene caracteres no válidos'),
('0303', 'Debe ingresar el nombre'),
('0304', 'La razón social no corresponde al tipo de descripción'),
('0305', 'El tipo de renta no es válido'),
('0306', 'El monto sólo debe contener números y el punto decimal'),
('0307', 'El monto tiene más de un punto decimal'),
('0308', 'El monto debe tener como máximo doce (12) números enteros'),
('0309', 'Debe indicar el monto'),
('0310', 'El monto de la retención sólo debe contener números y el punto decimal'),
('0311', 'El monto de la retención tiene más de un punto decimal'),
('0312', 'El monto de la retención debe tener como máximo doce (12) números enteros'),
('0313', 'El monto de la retención no es válido'),
('0314', 'El monto retenido no puede ser mayor al monto pagado'),
('0317', 'El tipo de comprobante no es válido'),
('0318', 'La serie del comprobante no es válida'),
('0319', 'El número del comprobante no es válido'),
('0320', 'La fecha del comprobante no es válida'),
('0321', 'La fecha del comprobante no corresponde al período'),
('0322', 'La fecha del comprobante no puede ser posterior a la fecha actual');

-- Register of document numbers: 20437819026 has only an inactive row.
INSERT INTO F0746_RUC (TIP_DOC_D, DOC_ID_D, DES_RAZON, IND_ACTIVO) VALUES
(6, '20501234011', 'ADMINISTRADORA DE FONDOS ZORBA S.A.', 1),
(6, '20603451288', 'FIDUCIARIA DEL PACÍFICO S.A.', 1),
(6, '20437819026', 'SOCIEDAD TITULIZADORA DEL SUR S.A.', 0);

-- Headers of another form: 20603451288 has only a row whose ind_art33 is not "0".
INSERT INTO xCab (Num_Ruc, Periodo, ind_art33) VALUES
('20501234011', '2009', '0'),
('20501234011', '2010', '0'),
('20603451288', '2010', '1');
