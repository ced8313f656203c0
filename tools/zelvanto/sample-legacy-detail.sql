-- Declarations whose withholding rows are still in the previous generation's tables
-- (F747ZORBATEM, HF747ZORBATEM), as the installer finds them before it creates the new
-- ones. Load after schema.sql and sample.sql.
--
-- 1. A saved declaration of ADMINISTRADORA DE FONDOS ZORBA S.A. (20501234011) for the
--    exercise 2010, consistent (Estado 0), paid by cheque: six withholding rows, two of
--    the second category (a domiciled natural person, income kind 1; a non-domiciled
--    natural person with a generated number), two of the third category, one of
--    dividends and one of other attributed income.
-- 2. A sent declaration of ÑANDÚ INVERSIONES SAF S.A.C. (20102998767) for 2009, sending
--    001 with control number 12345678 and no order number yet, paid in cash: two
--    withholding rows.
-- Control numbers are computed over each row in the tables' column order.

-- Declaration 1.

INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, fec_pro, bcolibrad, nrocheque, cheque, efectivo, rectifica, Estado, cNumero) VALUES
(6, '20501234011', '2010', '0747', '15/02/2011', '05', '12345678', '32900', '', '0', 0, '774936');

INSERT INTO DET (tip_doc_d, Doc_id_d, Periodo, Formulario, CASILLA, i_valor, idcasilla, cNumero) VALUES
(6, '20501234011', '2010', '0747', '002', '20501234011', '01', '787146'),
(6, '20501234011', '2010', '0747', '005', '0', '01', '779146'),
(6, '20501234011', '2010', '0747', '007', '2010', '01', '791146'),
(6, '20501234011', '2010', '0747', '028', '4412345', '01', '147146'),
(6, '20501234011', '2010', '0747', '208', '10412377856', '01', '838146'),
(6, '20501234011', '2010', '0747', '209', '01', '01', '984146'),
(6, '20501234011', '2010', '0747', '211', '12345', '01', '330146'),
(6, '20501234011', '2010', '0747', '225', '01', '01', '000146'),
(6, '20501234011', '2010', '0747', '226', '07654321', '01', '321146'),
(6, '20501234011', '2010', '0747', '356', '162500', '01', '630146'),
(6, '20501234011', '2010', '0747', '359', '48750', '01', '883146'),
(6, '20501234011', '2010', '0747', '360', '6000', '01', '134146'),
(6, '20501234011', '2010', '0747', '520', '10000', '01', '294146'),
(6, '20501234011', '2010', '0747', '521', '32750', '01', '045146'),
(6, '20501234011', '2010', '0747', '522', '150', '01', '446146'),
(6, '20501234011', '2010', '0747', '523', '32900', '01', '197146'),
(6, '20501234011', '2010', '0747', '524', '32900', '05', '198154'),
(6, '20501234011', '2010', '0747', '012', '12345678', '01', '464146'),
(6, '20501234011', '2010', '0747', '015', '5', '01', '794146'),
(6, '20501234011', '2010', '0747', '599', 'C', '01', '373146'),
(6, '20501234011', '2010', '0747', '662', '6', '01', '442146'),
(6, '20501234011', '2010', '0747', '721', '1.2', '01', '496146'),
(6, '20501234011', '2010', '0747', '722', '76206', '01', '702146'),
(6, '20501234011', '2010', '0747', '814', 'ROSA', '01', '588146'),
(6, '20501234011', '2010', '0747', '815', 'QUISPE MAMANI', '01', '589146'),
(6, '20501234011', '2010', '0747', '817', 'CASTRO ÑAHUI', '01', '591146'),
(6, '20501234011', '2010', '0747', '818', 'ANA', '01', '592146'),
(6, '20501234011', '2010', '0747', '871', '0', '01', '645146'),
(6, '20501234011', '2010', '0747', '592', '2', '01', '368146'),
(6, '20501234011', '2010', '0747', '593', '2', '01', '369146'),
(6, '20501234011', '2010', '0747', '594', '1', '01', '369146'),
(6, '20501234011', '2010', '0747', '595', '1', '01', '370146');

INSERT INTO F747ZORBATEM (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, tip_persona, tip_doc_r, num_doc_r, tip_renta, des_razon, des_apellido_p, des_apellido_m, des_nombres, mto_pagado, mto_retencion, mto_pagado_RR, mto_retencion_RR, mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_RE, mto_ret3ra_RI, mto_ret3ra_PN, mto_rfe_RN, mto_rfe_IR, cnumero) VALUES
(6, '20501234011', '2010', '0747', 1, '1', 1, '07654321', 1, ' ', 'CASTRO', 'ÑAHUI', 'ANA', '10000.00', '450.00', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '099073'),
(6, '20501234011', '2010', '0747', 2, '1', 0, '00000001', 0, ' ', 'WALKER', ' ', 'JOHN PETER', '5000.00', '1250.00', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '778271'),
(6, '20501234011', '2010', '0747', 6, '2', 6, '20437819026', 0, 'SOCIEDAD TITULIZADORA DEL SUR S.A.', ' ', ' ', ' ', '150000.00', '45000.00', '20000.00', '6000.00', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '814278'),
(6, '20501234011', '2010', '0747', 6, '1', 1, '41237785', 0, ' ', 'QUISPE', 'MAMANI', 'ROSA', '12500.40', '3750.12', '0.00', '0.00', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '567993'),
(6, '20501234011', '2010', '0747', 4, '2', 6, '20603451288', 0, 'FIDUCIARIA DEL PACÍFICO S.A.', ' ', ' ', ' ', '80000.00', '3600.00', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '074425'),
(6, '20501234011', '2010', '0747', 8, '0', 6, '20556677817', 0, 'ADMINISTRADORA DE FONDOS DE INVERSIÓN Y', ' ', ' ', ' ', NULL, NULL, NULL, NULL, '1000.00', '0.00', '0.00', '2500.00', '0.00', '0.00', '0.00', '0.00', '605482');


-- Declaration 2 (sending 001).

INSERT INTO HCAB (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, fec_pro, bcolibrad, nrocheque, cheque, efectivo, rectifica, estado, fec_env, norden, control, cNumero) VALUES
(6, '20102998767', '2009', '0747', '001', '18/03/2010', ' ', ' ', ' ', '15000', '0', 1, '2010-03-20 11:42:05', NULL, '12345678', '530525');

INSERT INTO HDET (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, CASILLA, i_valor, idcasilla, cNumero) VALUES
(6, '20102998767', '2009', '0747', '001', '002', '20102998767', '01', '532710'),
(6, '20102998767', '2009', '0747', '001', '005', '0', '01', '535194'),
(6, '20102998767', '2009', '0747', '001', '007', '2009', '01', '537664'),
(6, '20102998767', '2009', '0747', '001', '028', '2234567', '01', '558631'),
(6, '20102998767', '2009', '0747', '001', '356', '50000', '01', '886871'),
(6, '20102998767', '2009', '0747', '001', '359', '15000', '01', '889877'),
(6, '20102998767', '2009', '0747', '001', '360', '0', '01', '890194'),
(6, '20102998767', '2009', '0747', '001', '521', '15000', '01', '051877'),
(6, '20102998767', '2009', '0747', '001', '523', '15000', '01', '053877'),
(6, '20102998767', '2009', '0747', '001', '524', '15000', '05', '054885'),
(6, '20102998767', '2009', '0747', '001', '599', 'E', '01', '129215'),
(6, '20102998767', '2009', '0747', '001', '662', '2', '01', '192196'),
(6, '20102998767', '2009', '0747', '001', '721', '1.2', '01', '251437'),
(6, '20102998767', '2009', '0747', '001', '722', '76206', '01', '252921'),
(6, '20102998767', '2009', '0747', '001', '871', '0', '01', '401194'),
(6, '20102998767', '2009', '0747', '001', '592', '1', '01', '122195'),
(6, '20102998767', '2009', '0747', '001', '593', '1', '01', '123195'),
(6, '20102998767', '2009', '0747', '001', '594', '0', '01', '124194'),
(6, '20102998767', '2009', '0747', '001', '595', '0', '01', '125194');

INSERT INTO HF747ZORBATEM (tip_doc_d, doc_id_d, periodo, formulario, correl, tip_retencion, tip_persona, tip_doc_r, num_doc_r, tip_renta, des_razon, des_apellido_p, des_apellido_m, des_nombres, mto_pagado, mto_retencion, mto_pagado_RR, mto_retencion_RR, mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_RE, mto_ret3ra_RI, mto_ret3ra_PN, mto_rfe_RN, mto_rfe_IR, cnumero) VALUES
(6, '20102998767', '2009', '0747', '001', 1, '1', 1, '41237785', 1, ' ', 'QUISPE', 'MAMANI', 'ROSA', '8000.00', '360.00', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '318297'),
(6, '20102998767', '2009', '0747', '001', 6, '2', 6, '20501234011', 0, 'ADMINISTRADORA DE FONDOS ZORBA S.A.', ' ', ' ', ' ', '50000.00', '15000.00', '0.00', '0.00', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '555902');
