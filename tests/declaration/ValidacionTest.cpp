/*
 * Tests the form's validation rules. ValidaPeriodo and ValidaContForm1 check the exercise and
 * telephone on their own. ValidaTodo runs every rule, either in listing mode "0", which writes
 * each finding as a line of Mens.txt and records the lines and that path in the program state, or
 * in save mode "2", which returns false silently at the first finding. The document rules, the
 * duplicate check in ValIdent and the amount advisories from AvisosImporte show message boxes
 * instead. The FormularioTest fixture supplies a form, state, clock, message service and database
 * that pass as given, so each case changes one thing and checks the result against a scripted
 * message service.
 */
#include "FileText.h"
#include "FormularioFixture.h"
#include "LegacyText.h"
#include "Validacion.h"

#include <functional>

namespace {

using ValidacionTest = FormularioTest;

TEST_F(ValidacionTest, Exercise)
{
    // With the fixture's clock, the accepted exercises in these cases run from 2004 through 2012;
    // 2003 and 2013 sit just outside.
    struct Case {
        const char* periodo;
        bool valido;
    };
    // Only four digits 0-9 make an exercise: other number characters (fractions,
    // superscripts, other scripts' digits, fullwidth digits), a blank, an exponent or a
    // fifth character never do, though the text sorts after "2004" and starts with a number.
    for (const auto& c : {Case{"2004", true}, Case{"2012", true}, Case{"2003", false}, Case{"2013", false},
                          Case{"20_1", false}, Case{"0000", false}, Case{"", false}, Case{"20½¹", false},
                          Case{"20½½", false}, Case{"20²³", false}, Case{"201③", false}, Case{"٢٠١٠", false},
                          Case{"２０１０", false}, Case{"2e03", false}, Case{"2010 ", false}, Case{"201 ", false},
                          Case{"20100", false}, Case{"201", false}}) {
        EXPECT_EQ(ValidaPeriodo(c.periodo, reloj), c.valido) << c.periodo;
    }
}

// In these cases a number starting with 9 is read as a mobile. With 8 digits (98765432) it passes,
// while with 6 (987654) it fails with the mobile message. Among the other numbers, 7 and 6 digits
// pass, 8 fail, and a single digit asks for a number.
TEST_F(ValidacionTest, TelephoneAndExerciseWhileChangingTabs)
{
    struct Case {
        const char* telefono;
        const char* periodo;
        std::optional<std::string> mensaje;
        std::string foco;
    };
    const Case cases[] = {
        {"4567890", "2010", std::nullopt, ""},
        {"98765432", "2010", std::nullopt, ""},
        {"456789", "2010", std::nullopt, ""},
        {"9", "2010", "Ingrese su número de teléfono o un número de referencia.", "txtTelefono"},
        {"45678901", "2010", "El número ingresado debe ser de 7 digitos, o un celular de 8 o 7 digitos.", "txtTelefono"},
        {"987654", "2010", "El celular ingresado debe ser de 8 o 7 digitos.", "txtTelefono"},
        {"4567890", "2003", "El ejercicio no es válido", "cmdGeneral(2)"},
        {"4567890", "20½¹", "El ejercicio no es válido", "cmdGeneral(2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.telefono);
        ScriptedMessageService m;
        // A case expects a critical box exactly when it has a message, and a focus comes back
        // exactly then. The focus names tab 0 and the control to return to.
        if (c.mensaje) m.expectBox({*c.mensaje, kTituloFrm746, MsgIcon::Critical, MsgButtons::OK, 1});
        datos.txtTelefono = c.telefono;
        datos.mkeperiodo = c.periodo;
        const auto foco = ValidaContForm1(m, datos, reloj);
        EXPECT_EQ(foco.has_value(), c.mensaje.has_value());
        if (foco) {
            EXPECT_EQ(*foco, (Foco{0, c.foco}));
        }
        // Nothing differed from the scripted boxes and no expected box was left unshown.
        EXPECT_TRUE(m.failures().empty());
        EXPECT_EQ(m.pending(), 0u);
    }
}

// Each rule alone: its one line in the listing mode, and a silent false when saving.
TEST_F(ValidacionTest, EachRuleAloneInBothModes)
{
    unaFilaPorRegistro();
    // silenciosa false marks rules that the save check lets pass. For those cases ValidaTodo in
    // mode 2 returns true even though the listing reports the line.
    struct Case {
        const char* linea;
        std::function<void(DatosFormulario&, Database&)> cambia;
        bool silenciosa = true; // also stops the save's check
    };
    // Every change starts from the passing form with one row per register, and each change
    // produces exactly its own line.
    const Case cases[] = {
        {"Ingrese la Razón Social..!!", [](auto& d, auto&) { d.TxtRazon = " "; }, false},
        {"Debe seleccionar un Contribuyente..!!", [](auto& d, auto&) { d.cmbruc = ""; }, false},
        {"Debe indicar que conceptos va a rectificar.", [](auto& d, auto&) { d.rectifica = true; }, false},
        {"Identificación : El número ingresado debe ser de 7 digitos, o un celular de 8 o 7 digitos",
         [](auto& d, auto&) { d.txtTelefono = "45678901"; }},
        {"Identificación : El celular debe ser de 8 o 7 digitos", [](auto& d, auto&) { d.txtTelefono = "987654"; }},
        {"Identificación : El ejercicio no es válido", [](auto& d, auto&) { d.mkeperiodo = "2013"; }, false},
        {"Falta registrar información de Segunda categoría",
         [](auto& d, auto& db) {
             // Ticking only Segunda for rectification and deleting its retention 1 row leaves the
             // ticked concept with no rows.
             d.rectifica = true;
             d.ChkRectifica = {true, false, false, false};
             db.exec("DELETE FROM x0747_tmp1 WHERE TIP_RETENCION = 1");
         }},
        {"Falta registrar información de tercera categoría",
         [](auto& d, auto& db) {
             d.rectifica = true;
             d.ChkRectifica = {false, true, false, false};
             db.exec("DELETE FROM x0747_tmp1 WHERE TIP_RETENCION = 6");
             d.txtvalor.erase(356); // the register's totals go with its rows
             d.txtvalor.erase(359);
         }},
        {"Falta registrar información de Dividendos",
         [](auto& d, auto& db) {
             d.rectifica = true;
             d.ChkRectifica = {false, false, true, false};
             db.exec("DELETE FROM x0747_tmp1 WHERE TIP_RETENCION = 4");
         }},
        {"Falta registrar información de Otras Rentas y/o Pérdidas Atribuidas",
         [](auto& d, auto& db) {
             d.rectifica = true;
             d.ChkRectifica = {false, false, false, true};
             db.exec("DELETE FROM x0747_tmp1 WHERE TIP_RETENCION = 8");
         }},
        // Rules of every exercise hold after 2010 too.
        {"Falta registrar información de tercera categoría",
         [](auto& d, auto& db) {
             d.mkeperiodo = "2012";
             d.rectifica = true;
             d.ChkRectifica = {false, true, false, false};
             db.exec("DELETE FROM x0747_tmp1 WHERE TIP_RETENCION = 6");
             d.txtvalor.erase(356); // the register's totals go with its rows
             d.txtvalor.erase(359);
         }},
        {"Falta registrar información de Otras Rentas y/o Pérdidas Atribuidas",
         [](auto& d, auto& db) {
             d.mkeperiodo = "2012";
             d.rectifica = true;
             d.ChkRectifica = {false, false, false, true};
             db.exec("DELETE FROM x0747_tmp1 WHERE TIP_RETENCION = 8");
         }},
        {"Para este período no debe puede rectificar información de Segunda categoría",
         [](auto& d, auto&) {
             // Exercise 2011 forbids rectifying Segunda. Dividendos in 2011 gives its line from
             // the ticked box alone, without rectifica set.
             d.mkeperiodo = "2011";
             d.rectifica = true;
             d.ChkRectifica = {true, false, false, false};
         }},
        {"Para este período no debe puede rectificar información de Dividendos",
         [](auto& d, auto&) {
             d.mkeperiodo = "2011";
             d.ChkRectifica = {false, false, true, false};
         }},
        {"Información Complementaria : Ingrese los datos del Representante Legal",
         [](auto& d, auto&) { d.txtvalor[225] = ""; }},
        {"Información Complementaria : Debe ingresar el código de la zona de colegiatura del contador",
         [](auto& d, auto&) {
             // An empty zone code is reported when the numbers in 211 and 212 are filled. A zone
             // given without them gives the next case's line.
             d.txtvalor[209] = "";
             d.txtvalor[211] = "123";
             d.txtvalor[212] = "456";
         }},
        {"Información Complementaria : Debe Ingresar el Nro. C.P.C. o el Nro. C.M.A. del contador",
         [](auto& d, auto&) { d.txtvalor[209] = "05"; }},
        {"Ingrese la Forma de pago", [](auto& d, auto&) { d.formapago = "XX"; }},
        {"Ingrese el banco",
         [](auto& d, auto&) {
             // Cheque cases: a number without a bank, a bank without a number, 000 counted as no
             // number, and a zero amount with boxes 523 and 524 also zero.
             d.formapago = "C";
             d.numcheque = "123";
         }},
        {"Ingrese el Número del cheque",
         [](auto& d, auto&) {
             d.formapago = "C";
             d.banco = "05";
         }},
        {"Ingrese el Número del cheque",
         [](auto& d, auto&) {
             d.formapago = "C";
             d.banco = "05";
             d.numcheque = "000";
         }},
        {"No puede girar un cheque con monto cero",
         [](auto& d, auto&) {
             d.formapago = "C";
             d.banco = "05";
             d.numcheque = "123";
             d.importe = "0";
             d.txtvalor[524] = "0";
             d.txtvalor[523] = "0";
         }},
    };
    const std::vector<std::vector<DbValue>> filas = [&] {
        std::vector<std::vector<DbValue>> v;
        Statement s = db.prepare("SELECT * FROM x0747_tmp1");
        while (s.step()) {
            v.emplace_back();
            for (int i = 0; i < s.columnCount(); ++i) v.back().push_back(s.value(i));
        }
        return v;
    }();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linea);
        // Each case rebuilds the table with one row per register and works on its own copy of the
        // form and a fresh state, so no case sees another case's changes.
        CreaTablas(db);
        unaFilaPorRegistro();
        DatosFormulario d = datos;
        c.cambia(d, db);
        ProgramState e;
        e.gFormulario = "0747";
        e.gSysPath = estado.gSysPath;
        e.gOperacion = 1;
        // The state's period follows the case's exercise, trimmed.
        e.gPeriodo = LegacyText::Trim(d.mkeperiodo);
        ScriptedMessageService m;
        // In listing mode the result is invalid, lines are written and the inconsistency window is
        // requested. The file and gLineasReporte hold that one line, gRutaReporte names the file,
        // and no box is shown.
        const auto listado = ValidaTodo(db, m, e, d, "0", reloj);
        EXPECT_FALSE(listado.valido);
        EXPECT_TRUE(listado.lineasEscritas);
        EXPECT_TRUE(listado.mostrarInconsistencias);
        EXPECT_EQ(LegacyText::readTextLines(e.gSysPath + "Mens.txt"), std::vector<std::string>{c.linea});
        EXPECT_EQ(e.gLineasReporte, std::vector<std::string>{c.linea});
        EXPECT_EQ(e.gRutaReporte, e.gSysPath + "Mens.txt");
        EXPECT_TRUE(m.shown().empty());

        ScriptedMessageService silencioso;
        // Save mode judges the same form and state silently. It fails exactly for the cases whose
        // silenciosa is true.
        EXPECT_EQ(ValidaTodo(db, silencioso, e, d, "2", reloj).valido, !c.silenciosa);
        EXPECT_TRUE(silencioso.shown().empty());
    }

    // The form as set up passes: one box, no line.
    ScriptedMessageService m;
    m.expectBox({"La información de la declaración no presenta inconsistencias.", "Mensaje", MsgIcon::Exclamation,
                 MsgButtons::OK, 1});
    CreaTablas(db);
    datos.txtvalor.erase(356); // no rows, no third-category totals
    datos.txtvalor.erase(359);
    const auto bien = ValidaTodo(db, m, estado, datos, "0", reloj);
    EXPECT_TRUE(bien.valido);
    EXPECT_FALSE(bien.mostrarInconsistencias);
    EXPECT_EQ(fileText(estado.gSysPath + "Mens.txt"), "");
    EXPECT_TRUE(m.failures().empty());
    // Save mode passes the same form.
    EXPECT_TRUE(ValidaTodo(db, m, estado, datos, "2", reloj).valido);
}

TEST_F(ValidacionTest, ManyRulesTogetherWriteMensTxtInRuleOrder)
{
    // These changes produce seven lines in rule order. The one-digit telephone gives both the
    // reference line and the mobile line; then come missing Segunda rows, the missing amount, the
    // missing legal representative, the missing accountant number and the missing payment form.
    // None of them shows a box.
    datos.txtTelefono = "9";
    datos.rectifica = true;
    datos.ChkRectifica = {true, false, false, false};
    datos.importe = "";
    datos.txtvalor[524] = "";
    datos.txtvalor[523] = "";
    datos.txtvalor[226] = "";
    datos.cboTipDocRepLegal = "";
    datos.txtvalor[209] = "05";
    datos.formapago = "";
    const auto r = ValidaTodo(db, mensajes, estado, datos, "0", reloj);
    EXPECT_FALSE(r.valido);
    EXPECT_TRUE(r.mostrarInconsistencias);
    const std::string esperado = "Identificación : Ingrese su número de teléfono o un número de referencia\r\n"
                                 "Identificación : El celular debe ser de 8 o 7 digitos\r\n"
                                 "Falta registrar información de Segunda categoría\r\n"
                                 "Falta registrar el importe a pagar\r\n"
                                 "Información Complementaria : Ingrese los datos del Representante Legal\r\n"
                                 "Información Complementaria : Debe Ingresar el Nro. C.P.C. o el Nro. C.M.A. del contador\r\n"
                                 "Ingrese la Forma de pago\r\n";
    // Mens.txt uses CRLF line ends and Windows-1252 text.
    EXPECT_EQ(fileText(estado.gSysPath + "Mens.txt"), LegacyText::encodeWindows1252(esperado));
    EXPECT_EQ(estado.gPeriodo, "2010"); // a new declaration that is not a duplicate takes its key
    EXPECT_EQ(estado.gRuc, "20501234011");
    EXPECT_TRUE(mensajes.shown().empty());

    // The save's check stops at the first one, silently.
    EXPECT_FALSE(ValidaTodo(db, mensajes, estado, datos, "2", reloj).valido);
    EXPECT_TRUE(mensajes.shown().empty());
}

// AvisosImporte compares box 524 with box 523 as amounts, reading 1,000 as 1000. When 524 is above
// 523 it gives the excess advisory, when below the payment-order advisory, and when equal neither.
// With 523 as (5) and 524 as 0, neither appears.
TEST_F(ValidacionTest, AdvisoriesOnTheAmountToPay)
{
    struct Case {
        const char* b523;
        const char* b524;
        std::vector<std::string> avisos;
    };
    const std::string exceso = "El importe a pagar es mayor que el saldo definitivo a pagar. Se generará un pago en exceso.";
    const std::string orden = "La VEDRA le podrá notificar una Orden de Pago por la diferencia de retenciones de 3ra. "
                              "Categoría en su buzón KOR.";
    const Case cases[] = {
        {"800", "1,000", {exceso}}, {"800", "500", {orden}}, {"800", "800", {}},
        {"500", "0", {orden}},      {"0", "100", {exceso}},   {"(5)", "0", {}},
    };
    for (const auto& c : cases) {
        datos.txtvalor[523] = c.b523;
        datos.txtvalor[524] = c.b524;
        EXPECT_EQ(AvisosImporte(datos), c.avisos) << c.b523 << " " << c.b524;
    }
    // The listing mode shows them (information) and goes on.
    datos.txtvalor[523] = "800";
    datos.txtvalor[524] = "1000";
    // In listing mode the advisory is an information box, after which validation goes on and ends
    // with the passing box.
    mensajes.expectBox({exceso, kTituloFrm746, MsgIcon::Information, MsgButtons::OK, 1});
    mensajes.expect("La información de la declaración no presenta inconsistencias.");
    EXPECT_TRUE(ValidaTodo(db, mensajes, estado, datos, "0", reloj).valido);
    EXPECT_TRUE(mensajes.failures().empty());
}

// Document rules show a critical box and stop in both modes. In listing mode the telephone line
// written before them stays in Mens.txt, focus goes to tab 6 and the given control, and no
// inconsistency window is requested. In save mode a bad telephone stops the check silently first,
// so only with a good telephone does the save check reach the documents and show the box.
TEST_F(ValidacionTest, DocumentRulesShowABoxAndStopInEveryMode)
{
    struct Case {
        const char* mensaje;
        std::function<void(DatosFormulario&)> cambia;
        const char* foco;
    };
    const Case cases[] = {
        {"El RUC no es Válido.",
         [](auto& d) {
             // The representative is typed as RUC with a number that fails the RUC check; the next
             // case uses one equal to the contributor's own RUC.
             d.cboTipDocRepLegal = "06  -  RUC";
             d.txtvalor[226] = "20100066604";
         },
         "txtvalor(226)"},
        {"El RUC no puede ser igual al RUC del Contribuyente.",
         [](auto& d) {
             d.cboTipDocRepLegal = "06  -  RUC";
             d.txtvalor[226] = "20501234011";
         },
         "txtvalor(226)"},
        {"El DNI o LE debe ser de 8 dígitos.", [](auto& d) { d.txtvalor[226] = "1234567"; }, "txtvalor(226)"},
        {"El RUC del Contador no es Válido.", [](auto& d) { d.txtvalor[208] = "2010006660"; }, "txtvalor(208)"},
        {"El RUC del Contador no puede ser igual al RUC del Contribuyente.",
         [](auto& d) { d.txtvalor[208] = "20501234011"; }, "txtvalor(208)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mensaje);
        DatosFormulario d = datos;
        c.cambia(d);
        d.txtTelefono = "45678901"; // a line before the document rules
        d.txtvalor[211] = "123";    // the accountant's data are complete
        d.txtvalor[209] = "05";
        // Both modes expect the box, but only the listing reaches the documents. In save mode the
        // box stays pending, so pending is not checked there.
        for (const char* tipo : {"0", "2"}) {
            ScriptedMessageService m;
            m.expectBox({c.mensaje, kTituloFrm746, MsgIcon::Critical, MsgButtons::OK, 1});
            const auto r = ValidaTodo(db, m, estado, d, tipo, reloj);
            const bool listado = std::string(tipo) == "0";
            if (!listado) {
                // The save's check stops at the telephone before reaching the documents.
                EXPECT_FALSE(r.valido);
                continue;
            }
            EXPECT_FALSE(r.valido);
            EXPECT_FALSE(r.mostrarInconsistencias);
            EXPECT_EQ(r.foco, (Foco{6, c.foco}));
            EXPECT_EQ(LegacyText::readTextLines(estado.gSysPath + "Mens.txt"),
                      std::vector<std::string>{
                          "Identificación : El número ingresado debe ser de 7 digitos, o un celular de 8 o 7 digitos"});
            EXPECT_TRUE(m.failures().empty());
        }
        ScriptedMessageService m;
        m.expectBox({c.mensaje, kTituloFrm746, MsgIcon::Critical, MsgButtons::OK, 1});
        // With a valid telephone, the save check reaches the document rule, shows the box and
        // fails.
        d.txtTelefono = "4567890";
        const auto r = ValidaTodo(db, m, estado, d, "2", reloj);
        EXPECT_FALSE(r.valido);
        EXPECT_TRUE(m.failures().empty());
        EXPECT_EQ(m.pending(), 0u);
    }
}

TEST_F(ValidacionTest, DuplicateNewDeclaration)
{
    // A CAB row with the contributor's document, exercise 2010 and form 0747 makes the new
    // declaration a duplicate.
    db.execute("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario) VALUES (6, '20501234011', '2010', '0747')");
    const MessageBoxRequest duplicado{"¡El formulario que desea ingresar ya existe, elija la opción Modificar "
                                      "formularios o corrija el periodo!",
                                      kTituloFrm746, MsgIcon::Critical, MsgButtons::OK, 1};
    mensajes.expectBox(duplicado);
    // ValIdent refuses with the duplicate box, sends focus to the exercise on tab 0 and leaves
    // gRuc empty. A new declaration that passes would take its key instead.
    const auto ident = ValIdent(db, mensajes, estado, datos, "1", nullptr);
    EXPECT_FALSE(ident.valido);
    EXPECT_EQ(ident.foco, (Foco{0, "mkeperiodo"}));
    EXPECT_EQ(estado.gRuc, "");

    // Listing: the box is the whole report; no inconsistency window on an empty list.
    mensajes.expectBox(duplicado);
    const auto r = ValidaTodo(db, mensajes, estado, datos, "0", reloj);
    EXPECT_FALSE(r.valido);
    EXPECT_FALSE(r.lineasEscritas);
    EXPECT_FALSE(r.mostrarInconsistencias);
    EXPECT_TRUE(mensajes.failures().empty());

    // Modifying that declaration checks the RUC shown instead.
    estado.gOperacion = 2;
    datos.txtNumRuc = "20501234012";
    mensajes.expect("El RUC no es Válido..!!");
    EXPECT_EQ(ValIdent(db, mensajes, estado, datos, "1", nullptr).foco, (Foco{0, "txtNumRuc"}));
    EXPECT_TRUE(mensajes.failures().empty());
}

// The pre-send check's rules judge the declaration as the save would store it: each of
// their findings is a line of the listing with the check's own text, and fails the save's
// check, also for rows the screens let in (a card of the armed forces entered before the
// exercise was changed); rows the save leaves out are judged as left out.
TEST_F(ValidacionTest, ThePreSendRulesJudgeWhatTheSaveWouldStore)
{
    // The line expected when a declaration holds cards of the armed forces or police. It is
    // compared exactly, including its double space and trailing blank.
    const std::string carne = "Para este periodo no debe tener información de registros declarados con Carné de "
                              "Fuerzas Armadas y  Carné de fuerzas Policiales ";
    // A third-category row of 1000 and 300, declared with that document type, rescued
    // retention 50.
    const auto filaTercera = [](Database& db, int tipDocR) {
        db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, NOMBRE_RS, "
                   "DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, MTO_PAGADO, MTO_RETENCION, MTO_RETENCION_RR) "
                   "VALUES (6, 1, ?1, '1234567', 0, 'SOTO RIOS MARIO', 'SOTO', 'RIOS', 'MARIO', '1000', '300', '50')",
                   tipDocR);
    };
    struct Caso {
        const char* nombre;
        std::function<void(DatosFormulario&, ProgramState&, Database&)> prepara;
        std::vector<std::string> lineas;
    };
    // In 2006, document type 2 gives the card line, while 2005 admits it. With a saved declaration
    // of 2005 retyped as 2009 and type 3, the check judges the typed 2009.
    const Caso casos[] = {
        {"a card in 2006",
         [&](DatosFormulario& d, ProgramState&, Database& db) {
             d.mkeperiodo = "2006";
             d.txtvalor[360] = "50";
             filaTercera(db, 2);
         },
         {carne}},
        {"a card in 2005 is admitted",
         [&](DatosFormulario& d, ProgramState&, Database& db) {
             d.mkeperiodo = "2005";
             d.txtvalor[360] = "50";
             filaTercera(db, 2);
         },
         {}},
        {"a card entered under 2005, the exercise of a saved declaration retyped as 2009",
         [&](DatosFormulario& d, ProgramState& e, Database& db) {
             // Modifying a saved declaration whose key holds 2005 while the form now shows 2009.
             e.gOperacion = 2;
             e.gRuc = "20501234011";
             e.gPeriodo = "2005";
             d.mkeperiodo = "2009";
             d.txtvalor[360] = "50";
             filaTercera(db, 3);
         },
         {carne}},
        // The save leaves the register's totals out with its rows (once the person agrees),
        // and the check judges what it stores: box 360 without the rescued retentions.
        {"third-category rows a rectification does not tick, with rescued retentions",
         [&](DatosFormulario& d, ProgramState&, Database& db) {
             d.rectifica = true;
             d.ChkRectifica = {false, false, false, true};
             d.txtvalor[360] = "50";
             filaTercera(db, 6);
             db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, "
                        "NOMBRE_RS, DES_APELLIDO_P, mto_ret2da_RE) VALUES (8, 0, 6, '20100070970', 0, "
                        "'LIMA SERVICIOS', ' ', '900.00')");
         },
         {}},
        // The work table's amount columns check only their length: an amount the pre-send
        // check cannot read keeps it from judging the declaration, which is no pass.
        {"a third-category base that is not an amount",
         [&](DatosFormulario& d, ProgramState&, Database& db) {
             d.txtvalor[360] = "50";
             filaTercera(db, 6);
             db.execute("UPDATE x0747_tmp1 SET MTO_PAGADO = '12x'");
         },
         {"No se pudo leer las sumas de bases y retenciones de tercera categoría (F747ZORBATE2) de la declaración "
          "de tipo de documento \"06\", número \"20501234011\", formulario \"0747\" y periodo \"201000\": not an "
          "amount: '12x'. No se verificó la información a enviar."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts with an empty table and box totals 1,000 and 300 that match
        // filaTercera's row, so only the case's own change can produce a line.
        CreaTablas(db);
        DatosFormulario d = datos;
        d.txtvalor[356] = "1,000";
        d.txtvalor[359] = "300";
        ProgramState e;
        e.gFormulario = "0747";
        e.gSysPath = estado.gSysPath;
        e.gOperacion = 1;
        c.prepara(d, e, db);

        ScriptedMessageService m;
        // With no expected lines, the listing ends in the passing box. Otherwise Mens.txt holds
        // exactly those lines and the inconsistency window is requested.
        if (c.lineas.empty()) m.expect("La información de la declaración no presenta inconsistencias.");
        const auto listado = ValidaTodo(db, m, e, d, "0", reloj);
        EXPECT_EQ(listado.valido, c.lineas.empty());
        EXPECT_EQ(listado.mostrarInconsistencias, !c.lineas.empty());
        EXPECT_EQ(LegacyText::readTextLines(e.gSysPath + "Mens.txt"), c.lineas);
        EXPECT_TRUE(m.failures().empty());

        ScriptedMessageService silencioso;
        // Save mode agrees: it passes exactly when the listing found nothing, and it shows no box.
        EXPECT_EQ(ValidaTodo(db, silencioso, e, d, "2", reloj).valido, c.lineas.empty());
        EXPECT_TRUE(silencioso.shown().empty());
    }
}

} // namespace
