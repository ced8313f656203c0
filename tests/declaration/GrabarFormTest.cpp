#include "CalculaCNumero.h"
#include "CargaRegistros.h"
#include "DatabaseHolder.h"
#include "DigitoVerificador.h"
#include "FormularioFixture.h"
#include "GrabarForm.h"
#include "HookedClock.h"
#include "LeeCasillas.h"
#include "LegacyNumber.h"
#include "ParamLookups.h"
#include "SelectorDeclaraciones.h"

#include <algorithm>
#include <array>
#include <functional>

namespace {

using Boxes = std::map<std::string, std::string>;
const char* kRuc = "20501234011";

class GrabarFormTest : public FormularioTest {
protected:
    ResultadoGrabar graba() { return GrabarForm({db, mensajes, estado, reloj, conocida}, datos); }

    void esperaFinal(bool consistente = true)
    {
        mensajes.expectBox({consistente ? "Toda la información del formulario fue grabada satisfactoriamente."
                                        : "La información del formulario fue grabada con inconsistencias.\n"
                                          "En estas condiciones no podrá ser enviado a VEDRA.",
                            kTituloFrm746, MsgIcon::Exclamation, MsgButtons::OK, 1});
    }

    // Every row of a table, columns joined with "|" (NULL "~"), in a fixed order.
    std::vector<std::string> tabla(const std::string& nombre)
    {
        std::vector<std::string> filas;
        Statement s = db.prepare("SELECT * FROM " + nombre + " ORDER BY rowid");
        while (s.step()) {
            std::string f;
            for (int i = 0; i < s.columnCount(); ++i) f += (i ? "|" : "") + s.getText(i).value_or("~");
            filas.push_back(f);
        }
        std::sort(filas.begin(), filas.end());
        return filas;
    }

    // Saves the declaration once and remembers the tables as that save left them.
    void grabaYRecuerda()
    {
        unaFilaPorRegistro();
        esperaFinal();
        ASSERT_TRUE(graba().completado);
        sinFallos();
        grabadas = {tabla("CAB"), tabla("DET"), tabla("F747ZORBATE2")};
        mensajes.clear();
    }

    // The tables hold what the remembered save left, and no transaction is open.
    void nadaGrabado()
    {
        EXPECT_EQ(tabla("CAB"), grabadas[0]);
        EXPECT_EQ(tabla("DET"), grabadas[1]);
        EXPECT_EQ(tabla("F747ZORBATE2"), grabadas[2]);
        EXPECT_FALSE(db.inTransaction());
    }

    // A sending of the 2010 declaration (correl "002", control number 12345678, no order
    // number yet), opened in sent view.
    void abreEnviada()
    {
        db.execute("INSERT INTO HCAB (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, estado, control) "
                   "VALUES (6, ?, '2010', '0747', '002', 1, '12345678')",
                   kRuc);
        estado.gRegistraOrden = true;
        estado.gOperacion = 2;
        estado.gRuc = kRuc;
        estado.gPeriodo = "2010";
        estado.gCorrel = "002";
        estado.gControl = "12345678";
    }

    std::array<std::vector<std::string>, 3> grabadas;
    HuellaDeclaracion conocida;

    void sinFallos()
    {
        EXPECT_TRUE(mensajes.failures().empty());
        for (const auto& f : mensajes.failures()) ADD_FAILURE() << f;
        EXPECT_EQ(mensajes.pending(), 0u);
    }
};

TEST_F(GrabarFormTest, NewDeclarationWritesHeaderBoxesAndRegisters)
{
    unaFilaPorRegistro();
    esperaFinal();
    const auto r = graba();
    EXPECT_TRUE(r.completado);
    sinFallos();
    EXPECT_EQ(estado.gOperacion, 2);
    EXPECT_EQ(estado.gRuc, kRuc);
    EXPECT_EQ(estado.gPeriodo, "2010");

    EXPECT_EQ(det(kRuc, "2010"), (Boxes{{"002", "20501234011"}, {"005", "0"},   {"007", "2010"},   {"028", "4567890"},
                                        {"209", "26"},          {"225", "01"},  {"226", "12345678"}, {"356", "1000"},
                                        {"359", "300"},         {"521", "300"}, {"523", "300"},    {"524", "300"},
                                        {"592", "1"},           {"593", "1"},   {"594", "1"},      {"595", "1"},
                                        {"599", "E"},           {"662", "4"},   {"721", "1.2"},    {"722", LegacyNumber::CStr(CalculaVersionParam(db, "0747"))},
                                        {"871", "0"}}));
    EXPECT_EQ(db.queryText("SELECT fec_pro || '|' || bcolibrad || '|' || nrocheque || '|' || cheque || '|' || efectivo "
                           "|| '|' || rectifica || '|' || Estado FROM CAB WHERE Doc_id_d = ?",
                           kRuc),
              "05/03/2012| | | |300|0|0");
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2 WHERE doc_id_d = ?", kRuc), 4);

    // The header's control number is that of its final values.
    const auto columnas = db.columns("CAB");
    Statement s = db.prepare("SELECT * FROM CAB");
    ASSERT_TRUE(s.step());
    std::vector<DbValue> valores;
    for (int i = 0; i < s.columnCount(); ++i) valores.push_back(s.value(i));
    EXPECT_EQ(s.text(s.columnCount() - 1), CalculaCNumero(columnas, valores, 5));

    // A second save of the same opening edits the same header and rewrites the boxes.
    datos.txtvalor[520] = "100";
    esperaFinal();
    EXPECT_TRUE(graba().completado);
    sinFallos();
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM CAB"), 1);
    EXPECT_EQ(det(kRuc, "2010").at("520"), "100");
}

TEST_F(GrabarFormTest, CountsByExerciseAndRectification)
{
    struct Case {
        const char* periodo;
        bool rectifica;
        std::array<bool, 4> conceptos;
        Boxes cuentas; // 592-595, 662 and 871
        int filasModulo;
    };
    const Case cases[] = {
        {"2010", false, {}, {{"592", "1"}, {"593", "1"}, {"594", "1"}, {"595", "1"}, {"662", "4"}, {"871", "0"}}, 4},
        {"2011", false, {}, {{"593", "1"}, {"595", "1"}, {"662", "2"}, {"871", "0"}}, 2},
        {"2010",
         true,
         {false, true, false, false},
         {{"592", "0"}, {"593", "1"}, {"594", "0"}, {"595", "0"}, {"662", "1"}, {"871", "0100"}},
         1},
        // Rectifying: "2011" still has 592 and 594; an exercise after it has neither.
        {"2011",
         true,
         {false, true, false, true},
         {{"592", "0"}, {"593", "1"}, {"594", "0"}, {"595", "1"}, {"662", "2"}, {"871", "0101"}},
         2},
        {"2012",
         true,
         {false, true, false, false},
         {{"593", "1"}, {"595", "0"}, {"662", "1"}, {"871", "0100"}},
         1},
    };
    unaFilaPorRegistro();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.periodo) + (c.rectifica ? " rectifica" : ""));
        db.exec("DELETE FROM CAB; DELETE FROM DET; DELETE FROM F747ZORBATE2;");
        estado = ProgramState{};
        estado.gFormulario = "0747";
        estado.gSysPath = carpeta.path().string() + "/";
        estado.gOperacion = 1;
        datos.mkeperiodo = c.periodo;
        datos.rectifica = c.rectifica;
        datos.ChkRectifica = c.conceptos;
        // Every case but the first leaves rows out, which the save asks about first.
        if (&c != &cases[0]) mensajes.expect(std::nullopt, MsgAnswer::Yes);
        esperaFinal();
        ASSERT_TRUE(graba().completado);
        sinFallos();
        Boxes cuentas;
        for (const auto& [casilla, valor] : det(kRuc, c.periodo))
            if (casilla == "662" || casilla == "871" || (casilla >= "592" && casilla <= "595")) cuentas[casilla] = valor;
        EXPECT_EQ(cuentas, c.cuentas);
        EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2"), c.filasModulo);
    }
}

TEST_F(GrabarFormTest, PaymentColumnsAndBox524)
{
    datos.importe = "";
    datos.formapago = "C";
    datos.banco = "05";
    datos.numcheque = "123";
    EXPECT_EQ(ColumnasPago(datos), (std::array<std::string, 4>{"05", "123", "", ""}));
    datos.importe = "1,200";
    EXPECT_EQ(ColumnasPago(datos), (std::array<std::string, 4>{"05", "123", "1200", ""}));
    datos.formapago = "E";
    EXPECT_EQ(ColumnasPago(datos), (std::array<std::string, 4>{" ", " ", " ", "1200"}));
    datos.formapago = "XX";
    EXPECT_EQ(ColumnasPago(datos), (std::array<std::string, 4>{" ", " ", " ", " "}));

    // A cheque writes boxes 015 and 012; box 524 ends with the payment control's amount.
    datos.formapago = "C";
    datos.txtvalor[524] = "1,000";
    datos.txtvalor[523] = "1,200";
    datos.importe = "1200";
    mensajes.expect("La VEDRA le podrá notificar una Orden de Pago por la diferencia de retenciones de 3ra. Categoría "
                    "en su buzón KOR.");
    esperaFinal();
    ASSERT_TRUE(graba().completado);
    sinFallos();
    const auto boxes = det(kRuc, "2010");
    EXPECT_EQ(boxes.at("015"), "5");
    EXPECT_EQ(boxes.at("012"), "123");
    EXPECT_EQ(boxes.at("524"), "1200");
    EXPECT_EQ(db.queryText("SELECT idcasilla FROM DET WHERE CASILLA = '524'"), "05");
    EXPECT_EQ(db.queryText("SELECT cheque FROM CAB"), "1200");
}

TEST_F(GrabarFormTest, AdvisoriesAndInconsistentDeclarations)
{
    // 523 above 524: the payment-order advisory, then the final message.
    datos.txtvalor[523] = "500";
    datos.txtvalor[524] = "0";
    datos.importe = "0";
    mensajes.expectBox({"La VEDRA le podrá notificar una Orden de Pago por la diferencia de retenciones de 3ra. "
                        "Categoría en su buzón KOR.",
                        kTituloFrm746, MsgIcon::Information, MsgButtons::OK, 1});
    esperaFinal();
    EXPECT_TRUE(graba().completado);
    sinFallos();

    // A telephone that fails: saved all the same, with Estado 9.
    datos.txtvalor[523] = "0";
    datos.txtTelefono = "9";
    estado.gOperacion = 2;
    datos.txtNumRuc = kRuc;
    esperaFinal(false);
    EXPECT_TRUE(graba().completado);
    sinFallos();
    EXPECT_EQ(db.queryInt("SELECT Estado FROM CAB"), 9);

    // The legal representative's RUC equal to the declarant's: the check's box comes after the rows are stored.
    datos.txtTelefono = "4567890";
    datos.cboTipDocRepLegal = "06  -  RUC";
    datos.txtvalor[225] = "06";
    datos.txtvalor[226] = kRuc;
    mensajes.expectBox({"El RUC no puede ser igual al RUC del Contribuyente.", kTituloFrm746, MsgIcon::Critical,
                        MsgButtons::OK, 1});
    esperaFinal(false);
    EXPECT_TRUE(graba().completado);
    sinFallos();
    EXPECT_EQ(det(kRuc, "2010").at("226"), kRuc);
}

TEST_F(GrabarFormTest, RefusedBeforeWriting)
{
    ResultadoGrabar r;
    // An exercise that is not four digits 0-9 is never stored, however it reads as a number.
    for (const char* periodo : {"2003", "20½¹", "20½½", "201٣"}) {
        SCOPED_TRACE(periodo);
        const auto antes = tabla("CAB");
        datos.mkeperiodo = periodo;
        mensajes.expectBox({"El Ejercicio no es Válido.", kTituloFrm746, MsgIcon::Critical, MsgButtons::OK, 1});
        r = graba();
        EXPECT_FALSE(r.completado);
        EXPECT_EQ(r.foco, (Foco{0, "mkeperiodo"}));
        EXPECT_EQ(tabla("CAB"), antes);
    }

    datos.mkeperiodo = "2010";
    datos.TxtRazon = "";
    mensajes.expect("Ingrese la Razón Social..!!");
    r = graba();
    EXPECT_FALSE(r.completado);
    EXPECT_EQ(r.foco, (Foco{0, "TxtRazon"}));
    sinFallos();
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM CAB"), 0);
    EXPECT_EQ(estado.gOperacion, 1);
}

TEST_F(GrabarFormTest, AFailedSaveLeavesThePreviousDeclarationIntact)
{
    unaFilaPorRegistro();
    esperaFinal();
    ASSERT_TRUE(graba().completado);
    sinFallos();
    const auto cab = tabla("CAB");
    const auto detAntes = tabla("DET");
    const auto modulo = tabla("F747ZORBATE2");

    db.exec("CREATE TRIGGER falla BEFORE INSERT ON DET WHEN NEW.CASILLA = '599' "
            "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    datos.txtvalor[520] = "50";
    datos.txtTelefono = "4567891";
    datos.mkeperiodo = "2009"; // saved under a new key
    db.exec("DELETE FROM x0747_tmp1 WHERE TIP_RETENCION = 4");
    mensajes.expect(std::nullopt);
    const auto r = graba();
    EXPECT_FALSE(r.completado);
    ASSERT_EQ(mensajes.shown().size(), 2u);
    const auto& box = mensajes.shown().back();
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_NE(box.text.find("No se pudo grabar la casilla 599."), std::string::npos) << box.text;
    EXPECT_EQ(box.text.find("disco lleno"), std::string::npos) << "the database's text stays out: " << box.text;
    EXPECT_EQ(tabla("CAB"), cab);
    EXPECT_EQ(tabla("DET"), detAntes);
    EXPECT_EQ(tabla("F747ZORBATE2"), modulo);
    EXPECT_FALSE(db.inTransaction());
    // The program still holds the declaration saved before, so the next save goes to its key.
    EXPECT_EQ(estado.gRuc, kRuc);
    EXPECT_EQ(estado.gPeriodo, "2010");
}

// A value the database refuses (too long for its column: typing cannot produce one, code
// can) stops the save with a box that names the box in Spanish, and nothing is stored.
TEST_F(GrabarFormTest, AValueTheDatabaseRefusesNamesItsBoxAndStoresNothing)
{
    grabaYRecuerda();
    const DatosFormulario guardados = datos;

    struct Case {
        const char* name;
        std::function<void(DatosFormulario&)> cambia;
        const char* nombra;
    };
    const std::string largo(25, '7');
    const Case cases[] = {
        {"telephone", [&](DatosFormulario& d) { d.txtTelefono = largo; }, "No se pudo grabar la casilla 028 (Teléfono)."},
        {"box 520", [&](DatosFormulario& d) { d.txtvalor[520] = largo; }, "No se pudo grabar la casilla 520."},
        {"cheque number",
         [&](DatosFormulario& d) {
             d.formapago = "C";
             d.banco = "011";
             d.numcheque = largo;
         },
         "No se pudo grabar el número de cheque (Nº cheque)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        datos = guardados;
        datos.txtvalor[356] = "2,000"; // changed too: not stored either
        c.cambia(datos);
        mensajes.clear();
        mensajes.expect(std::nullopt);
        EXPECT_FALSE(graba().completado);
        ASSERT_EQ(mensajes.shown().size(), 1u);
        const auto& box = mensajes.shown()[0];
        EXPECT_EQ(box.icon, MsgIcon::Critical);
        EXPECT_EQ(box.title, kTituloFrm746);
        EXPECT_TRUE(box.text.starts_with("No se pudo grabar la declaración; la información grabada anteriormente no "
                                         "ha cambiado.\n"))
            << box.text;
        EXPECT_NE(box.text.find(c.nombra), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("La base de datos no admite su valor: es demasiado largo o no es válido.\n"
                                "Corrija el valor e intente nuevamente."),
                  std::string::npos)
            << box.text;
        for (const char* engine : {"constraint", "CHECK", "length(", "i_valor", "nrocheque", "SQL"})
            EXPECT_EQ(box.text.find(engine), std::string::npos) << engine << " in " << box.text;
        nadaGrabado();
    }
}

// Another program in the middle of a write (a process of its own holding the database's
// write lock) makes the save wait its busy timeout and fail: the box names the database
// file and says to try again, and nothing is stored.
TEST_F(GrabarFormTest, ADatabaseAnotherProgramIsWritingNamesTheFileAndStoresNothing)
{
    grabaYRecuerda();
    datos.txtvalor[356] = "2,000";
    db.setBusyTimeout(100);
    {
        DatabaseHolder otro(sample.path());
        mensajes.expect(std::nullopt);
        EXPECT_FALSE(graba().completado);
    }
    ASSERT_EQ(mensajes.shown().size(), 1u);
    const auto& box = mensajes.shown()[0];
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_EQ(box.text, "No se pudo grabar la declaración; la información grabada anteriormente no ha cambiado.\n"
                        "El archivo " + sample.path().string() +
                            " se encuentra abierto por otro usuario o programa que lo está modificando.\n"
                            "Intente nuevamente por favor.");
    nadaGrabado();
}

TEST_F(GrabarFormTest, RoundTripGivesTheSameRows)
{
    unaFilaPorRegistro();
    db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, NOMBRE_RS, "
               "DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, MTO_PAGADO, MTO_RETENCION) "
               "VALUES (2, 1, 0, '00000001', 0, 'SMITH  ANN', 'SMITH', '', 'ANN', '5.25', '1.5')");
    esperaFinal();
    ASSERT_TRUE(graba().completado);
    const auto cab = tabla("CAB");
    const auto detAntes = tabla("DET");
    const auto modulo = tabla("F747ZORBATE2");

    // Opened again for modification: the registers from the module table, the boxes from DET.
    CreaTablas(db);
    CargaRegistros(db, {{kRuc, "2010", "0747"}, std::nullopt});
    DatosFormulario abierto = datos;
    abierto.txtvalor.clear();
    for (const auto& c : LeeCasillas(db, {kRuc, "2010", "0747"})) {
        if (c.numero == 28) abierto.txtTelefono = c.valor;
        else if (c.numero == 599) abierto.formapago = c.valor;
        else if (c.numero != 871 && c.numero != 2) abierto.txtvalor[c.numero] = c.valor;
    }
    EXPECT_EQ(abierto.txtvalor.at(356), "1000");
    EXPECT_EQ(abierto.txtvalor.at(524), "300");
    abierto.txtNumRuc = kRuc;
    estado.gOperacion = 2;
    datos = abierto;
    esperaFinal();
    ASSERT_TRUE(graba().completado);
    sinFallos();
    EXPECT_EQ(tabla("CAB"), cab);
    EXPECT_EQ(tabla("DET"), detAntes);
    EXPECT_EQ(tabla("F747ZORBATE2"), modulo);
    // What the save knows it stored is what a read of the declaration finds.
    EXPECT_TRUE(TomaHuella(db, {kRuc, "2010", "0747"}).mismaDeclaracion(conocida));
}

TEST_F(GrabarFormTest, OrderNumberOfASentDeclaration)
{
    abreEnviada();
    const std::string digitos = CalculaVerificador("12345678", "87654321");
    const std::string otros = digitos == "00" ? "11" : "00";

    struct Case {
        const char* orden;
        std::string verifica;
        const char* mensaje;
    };
    const Case rechazos[] = {
        {"8765432", digitos, "     El número de orden no es válido"},
        {"8765432A", digitos, "     El número de orden no es válido"},
        {"87654321", otros, "     El digito Verificador es incorrecto"},
        {"87654321", digitos.substr(0, 1), "     El digito Verificador es incorrecto"},
    };
    for (const auto& c : rechazos) {
        datos.txtOrden = c.orden;
        datos.txtverifica = c.verifica;
        mensajes.expectBox({c.mensaje, kTituloFrm746, MsgIcon::Critical, MsgButtons::OK, 1});
        const auto r = graba();
        EXPECT_FALSE(r.completado);
        EXPECT_EQ(r.foco.control, "txtverifica");
    }
    EXPECT_EQ(db.queryText("SELECT norden FROM HCAB"), std::nullopt);

    datos.txtOrden = "87654321";
    datos.txtverifica = digitos;
    mensajes.expectBox({"El número de orden y el digito verificador fueron grabados satisfactoriamente.", kTituloFrm746,
                        MsgIcon::Exclamation, MsgButtons::OK, 1});
    EXPECT_TRUE(graba().completado);
    EXPECT_EQ(db.queryText("SELECT norden FROM HCAB"), "87654321");
    const auto columnas = db.columns("HCAB");
    Statement s = db.prepare("SELECT * FROM HCAB");
    ASSERT_TRUE(s.step());
    std::vector<DbValue> valores;
    for (int i = 0; i < s.columnCount(); ++i) valores.push_back(s.value(i));
    EXPECT_EQ(s.text(s.columnCount() - 1), CalculaCNumero(columnas, valores, 6));

    // Another sending that does not exist: nothing stored, and it says so.
    estado.gCorrel = "003";
    mensajes.expectBox({"No se encontró la declaración enviada; el número de orden no fue grabado.", kTituloFrm746,
                        MsgIcon::Critical, MsgButtons::OK, 1});
    EXPECT_FALSE(graba().completado);
    sinFallos();
}

// Runs `alPreguntar` once, when the first box comes, before it is answered.
class PreguntaConAccion final : public MessageService {
public:
    using MessageService::show;
    PreguntaConAccion(MessageService& respuestas, std::function<void()> alPreguntar)
        : respuestas_(respuestas), alPreguntar_(std::move(alPreguntar))
    {
    }
    int show(const MessageBoxRequest& request) override
    {
        if (auto accion = std::exchange(alPreguntar_, {})) accion();
        return respuestas_.show(request);
    }

private:
    MessageService& respuestas_;
    std::function<void()> alPreguntar_;
};

// Two desks register the order number of one sending: a number the other desk stored (or
// removed) after this form read the sending is replaced only when the person says so.
// No stores nothing; Yes stores this form's number, and its next save asks nothing more.
TEST_F(GrabarFormTest, AnotherDesksOrderNumberIsNeverReplacedUnasked)
{
    abreEnviada();
    Database otra = sample.open();
    otra.setBusyTimeout(100);
    const auto guardaOtra = [&otra](const std::optional<std::string>& orden) {
        otra.execute("UPDATE HCAB SET norden = ?1 WHERE correl = '002'", orden);
    };
    const auto norden = [this] { return db.queryText("SELECT norden FROM HCAB WHERE correl = '002'"); };

    struct Caso {
        const char* que;
        std::optional<std::string> leido;     // the number this form read
        std::optional<std::string> delOtro;   // what the other desk stores then
        std::optional<std::string> pregunta;  // nullopt: nothing to ask
    };
    const Caso casos[] = {
        {"the other stores its number", std::nullopt, "11111111", PreguntaOtroNumeroOrden("11111111")},
        {"the other replaces the number read", "33333333", "11111111", PreguntaOtroNumeroOrden("11111111")},
        {"the other removes the number read", "11111111", std::nullopt, PreguntaOtroNumeroOrden(std::nullopt)},
        {"the other stores this form's number", std::nullopt, "22222222", std::nullopt},
        {"nobody else", "11111111", "11111111", std::nullopt},
    };
    datos.txtOrden = "22222222";
    datos.txtverifica = CalculaVerificador("12345678", "22222222");
    const std::string exito = "El número de orden y el digito verificador fueron grabados satisfactoriamente.";
    for (const Caso& c : casos)
        for (const int respuesta : {MsgAnswer::No, MsgAnswer::Yes}) {
            if (!c.pregunta && respuesta == MsgAnswer::No) continue;
            SCOPED_TRACE(std::string(c.que) + (respuesta == MsgAnswer::Yes ? ", Yes" : ", No"));
            guardaOtra(c.leido);
            conocida.orden = c.leido;
            guardaOtra(c.delOtro);
            if (c.pregunta)
                mensajes.expectBox({*c.pregunta, kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2}, respuesta);
            if (respuesta == MsgAnswer::No) {
                const auto r = graba();
                EXPECT_FALSE(r.completado);
                EXPECT_EQ(r.foco, Foco{});
                sinFallos();
                EXPECT_EQ(norden(), c.delOtro);
                EXPECT_EQ(conocida.orden, c.leido);
                EXPECT_FALSE(db.inTransaction());
                continue;
            }
            mensajes.expect(exito);
            EXPECT_TRUE(graba().completado);
            EXPECT_EQ(norden(), "22222222");
            // Saved again with nobody else writing: nothing to ask.
            mensajes.expect(exito);
            EXPECT_TRUE(graba().completado);
            sinFallos();
        }

    // The other desk stores yet another number while the question is open: Yes asks again,
    // naming it, and No then keeps it.
    guardaOtra(std::nullopt);
    conocida.orden = std::nullopt;
    guardaOtra("11111111");
    mensajes.expectBox({PreguntaOtroNumeroOrden("11111111"), kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2},
                       MsgAnswer::Yes);
    mensajes.expectBox({PreguntaOtroNumeroOrden("44444444"), kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2},
                       MsgAnswer::No);
    PreguntaConAccion mientrasPregunta(mensajes, [&] { guardaOtra("44444444"); });
    EXPECT_FALSE(GrabarForm({db, mientrasPregunta, estado, reloj, conocida}, datos).completado);
    sinFallos();
    EXPECT_EQ(norden(), "44444444");

    // After a Yes the form knows the number it stored: its next save of another number,
    // nobody else writing, asks nothing.
    guardaOtra(std::nullopt);
    conocida.orden = std::nullopt;
    guardaOtra("11111111");
    mensajes.expectBox({PreguntaOtroNumeroOrden("11111111"), kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2},
                       MsgAnswer::Yes);
    mensajes.expect(exito);
    EXPECT_TRUE(graba().completado);
    EXPECT_EQ(conocida.orden, "22222222");
    datos.txtOrden = "33333333";
    datos.txtverifica = CalculaVerificador("12345678", "33333333");
    mensajes.expect(exito);
    EXPECT_TRUE(graba().completado);
    sinFallos();
    EXPECT_EQ(norden(), "33333333");
    datos.txtOrden = "22222222";
    datos.txtverifica = CalculaVerificador("12345678", "22222222");

    // The other desk deleted the sending: said, nothing stored.
    SelectorDeclaraciones::Elimina(otra, {kRuc, "2010", "0747", "002"}, true);
    mensajes.expectBox({"No se encontró la declaración enviada; el número de orden no fue grabado.", kTituloFrm746,
                        MsgIcon::Critical, MsgButtons::OK, 1});
    EXPECT_FALSE(graba().completado);
    sinFallos();
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM HCAB WHERE correl = '002'"), 0);
}

} // namespace

// Another desk on the same database file: a connection of its own, with its own work
// table, program state and boxes, saving through the same save.
struct OtroEscritorio {
    Database db;
    ProgramState estado;
    ScriptedMessageService mensajes;
    FixedClock reloj{LocalDateTime{2012, 3, 5, 11, 0, 0}};
    HuellaDeclaracion conocida;
    DatosFormulario datos;

    OtroEscritorio(const SampleDatabase& sample, const ProgramState& comoElPrimero, DatosFormulario valores)
        : db(sample.open()), datos(std::move(valores))
    {
        CreaTablas(db);
        db.setBusyTimeout(100);
        estado.gFormulario = "0747";
        estado.gSysPath = comoElPrimero.gSysPath;
        estado.gOperacion = 1;
    }

    // Opens the saved declaration of the exercise as the form does and saves it with its
    // own telephone.
    void abreYGraba(const std::string& periodo, const std::string& telefono)
    {
        estado.gOperacion = 2;
        estado.gRuc = kRuc;
        estado.gPeriodo = periodo;
        conocida = TomaHuella(db, {kRuc, periodo, "0747"});
        CreaTablas(db);
        CargaRegistros(db, {{kRuc, periodo, "0747"}, std::nullopt});
        datos.txtNumRuc = kRuc;
        datos.txtTelefono = telefono;
        graba();
    }

    void graba()
    {
        mensajes.expect(std::nullopt);
        EXPECT_TRUE(GrabarForm({db, mensajes, estado, reloj, conocida}, datos).completado);
        EXPECT_TRUE(mensajes.failures().empty());
    }
};

// Two desks hold the same declaration: what the other desk saved, changed or deleted
// after this form read the declaration (at its opening or at its last save) is never
// replaced without asking. No writes nothing and changes nothing of what is stored; Yes
// saves as any save does, and the next save asks nothing more.
TEST_F(GrabarFormTest, AnotherDesksWorkIsNeverReplacedUnasked)
{
    const ClaveDeclaracion clave{kRuc, "2010", "0747"};
    struct Caso {
        const char* otro;
        std::function<void(OtroEscritorio&)> actua;
        const char* pregunta; // nullptr: nothing of this declaration changed, nothing to ask
    };
    const Caso casos[] = {
        {"saves it with its own values", [](OtroEscritorio& o) { o.abreYGraba("2010", "4444444"); }, kOtroGrabo},
        {"changes a withholding row",
         [](OtroEscritorio& o) {
             o.db.execute("UPDATE F747ZORBATE2 SET mto_retencion = '301' "
                          "WHERE rowid = (SELECT min(rowid) FROM F747ZORBATE2)");
         },
         kOtroGrabo},
        {"changes a box", [](OtroEscritorio& o) { o.db.execute("UPDATE DET SET i_valor = '1' WHERE CASILLA = '028'"); },
         kOtroGrabo},
        {"deletes it",
         [](OtroEscritorio& o) { SelectorDeclaraciones::Elimina(o.db, {kRuc, "2010", "0747", ""}, false); },
         kOtroElimino},
        {"saves it again as it was", [](OtroEscritorio& o) { o.abreYGraba("2010", "4567890"); }, nullptr},
        {"saves another exercise",
         [](OtroEscritorio& o) {
             o.datos.mkeperiodo = "2009";
             o.graba();
         },
         nullptr},
    };
    for (const bool desdeLaApertura : {false, true})
        for (const Caso& c : casos)
            for (const int respuesta : {MsgAnswer::No, MsgAnswer::Yes}) {
                if (!c.pregunta && respuesta == MsgAnswer::No) continue;
                SCOPED_TRACE(std::string("the other desk ") + c.otro
                             + (desdeLaApertura ? ", after the opening" : ", after a save")
                             + (respuesta == MsgAnswer::Yes ? ", Yes" : ", No"));
                db.exec("DELETE FROM CAB; DELETE FROM DET; DELETE FROM F747ZORBATE2; DELETE FROM x0747_tmp1");
                estado.gOperacion = 1;
                conocida = {};
                datos.txtTelefono = "4567890";
                grabaYRecuerda();
                if (desdeLaApertura) conocida = TomaHuella(db, clave);

                OtroEscritorio otro(sample, estado, datos);
                c.actua(otro);
                grabadas = {tabla("CAB"), tabla("DET"), tabla("F747ZORBATE2")};

                datos.txtTelefono = "4251234";
                if (c.pregunta)
                    mensajes.expectBox({c.pregunta, kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2}, respuesta);
                if (respuesta == MsgAnswer::No) {
                    const auto r = graba();
                    EXPECT_FALSE(r.completado);
                    EXPECT_EQ(r.foco, Foco{});
                    sinFallos();
                    nadaGrabado();
                    EXPECT_EQ(estado.gRuc, kRuc);
                    continue;
                }
                esperaFinal();
                EXPECT_TRUE(graba().completado);
                sinFallos();
                EXPECT_EQ(det(kRuc, "2010").at("028"), "4251234");
                EXPECT_EQ(det(kRuc, "2010").at("593"), "1");
                EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2 WHERE periodo = '2010'"), 4);
                EXPECT_EQ(db.queryInt("SELECT count(*) FROM CAB WHERE periodo = '2010'"), 1);
                // Saved again with nobody else writing: nothing to ask.
                esperaFinal();
                EXPECT_TRUE(graba().completado);
                sinFallos();
            }
}

// The other desk saves at the very moment this save has made its checks and is about to
// write (the save takes its date then): the stored declaration is checked again inside
// the save's transaction. A new declaration of the same taxpayer and exercise is refused
// with the existing message and writes nothing; a modification asks.
TEST_F(GrabarFormTest, AnotherDesksSaveJustBeforeTheTransactionIsFoundInsideIt)
{
    for (const bool nueva : {true, false}) {
        SCOPED_TRACE(nueva ? "new declaration" : "modification");
        db.exec("DELETE FROM CAB; DELETE FROM DET; DELETE FROM F747ZORBATE2; DELETE FROM x0747_tmp1");
        estado.gOperacion = 1;
        estado.gRuc.clear();
        estado.gPeriodo.clear();
        conocida = {};
        if (nueva) unaFilaPorRegistro();
        else grabaYRecuerda();

        OtroEscritorio otro(sample, estado, datos);
        HookedClock reloj2012{LocalDateTime{2012, 3, 5, 10, 0, 0}};
        int lecturas = 0;
        reloj2012.hook = [&] {
            // The first reading checks the exercise; the second dates the save.
            if (++lecturas != 2) return;
            if (nueva) otro.graba();
            else otro.abreYGraba("2010", "4444444");
            grabadas = {tabla("CAB"), tabla("DET"), tabla("F747ZORBATE2")};
        };
        datos.txtTelefono = "4251234";
        if (nueva)
            mensajes.expectBox({kFormularioYaExiste, kTituloFrm746, MsgIcon::Critical, MsgButtons::OK, 1});
        else
            mensajes.expectBox({kOtroGrabo, kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2}, MsgAnswer::No);
        const auto r = GrabarForm({db, mensajes, estado, reloj2012, conocida}, datos);
        ASSERT_GE(lecturas, 2);
        EXPECT_FALSE(r.completado);
        if (nueva) {
            EXPECT_EQ(r.foco, (Foco{0, "mkeperiodo"}));
        }
        EXPECT_EQ(estado.gOperacion, nueva ? 1 : 2);
        sinFallos();
        nadaGrabado();
        EXPECT_EQ(det(kRuc, "2010").at("028"), nueva ? "4567890" : "4444444");
    }
}
