// What a save would not store of what the form holds: asked first, and stored without
// the totals that go with those rows.
#include "FormularioFixture.h"
#include "GrabarForm.h"
#include "SalidaLineas.h"
#include "SinGrabar.h"
#include "VerificaInformacion.h"

#include <array>
#include <string>
#include <vector>

namespace {

const char* kRuc = "20501234011";
const std::array<const char*, 4> kTitulos = {"Ret. 2da. Categoria", "Ret. 3ra. Categoria",
                                             "Ret. Dividen. y  distrib. utilidades",
                                             "Otras Rentas y/o Pérdidas Atribuidas"};

class SinGrabarTest : public FormularioTest {
protected:
    // The debt boxes as the form shows them: the third-category totals of the rows below
    // (when `totales`; empty as an empty register leaves them otherwise) and a debt typed
    // around them.
    void deuda(bool totales)
    {
        datos.txtvalor[356] = totales ? "1,000" : "";
        datos.txtvalor[359] = totales ? "300" : "";
        datos.txtvalor[360] = totales ? "50" : "";
        datos.txtvalor[520] = "100";
        datos.txtvalor[521] = "150";
        datos.txtvalor[522] = "100";
        datos.txtvalor[523] = "250";
        datos.txtvalor[524] = "250";
        datos.importe = "250";
    }

    // One row per register (codes 1, 6, 4 and 8), the third category with rescued income.
    void unaFilaPorRegistro()
    {
        const char* sql = "INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, "
                          "NOMBRE_RS, DES_APELLIDO_P, MTO_PAGADO, MTO_RETENCION, MTO_RETENCION_RR) "
                          "VALUES (?, 2, 6, ?, 0, ?, ' ', '1000', '300', ?)";
        const auto no = std::nullopt;
        db.execute(sql, 1, "20603451288", "FIDUCIARIA DEL PACIFICO", no);
        db.execute(sql, 6, "20102998767", "NANDU INVERSIONES", "50");
        db.execute(sql, 4, "20603451288", "FIDUCIARIA DEL PACIFICO", no);
        db.execute(sql, 8, "20102998767", "NANDU INVERSIONES", no);
    }

    ResultadoGrabar graba() { return GrabarForm({db, mensajes, estado, reloj, conocida}, datos); }

    // Rows stored per register, in register order ("1010").
    std::string almacenadas()
    {
        std::string s;
        for (const char* codigos : {"1, 2", "6, 7", "4, 5", "8, 9"})
            s += std::to_string(*db.queryInt(std::string("SELECT count(*) FROM F747ZORBATE2 WHERE tip_retencion IN (")
                                             + codigos + ")"));
        return s;
    }

    std::vector<std::string> verifica(const std::string& periodo)
    {
        SalidaLineas salida;
        std::string ruc = kRuc;
        ruc.resize(15, ' ');
        return VerificaInformacion(db, reloj, salida, "06", ruc, "0747", periodo + "00", carpeta / "r.ERR").mensajes;
    }

    HuellaDeclaracion conocida;
};

constexpr const char* kPagoEnExceso =
    "El importe a pagar es mayor que el saldo definitivo a pagar. Se generará un pago en exceso.";

} // namespace

// Each exercise where the rule changes, rectifying with each concept left out, registers
// empty or holding one row each: the save asks exactly when it would store less than the
// form holds, naming each register with its rows under its reason (the exercise that
// closes it, else the concept not ticked), and the amount to pay that would be stored
// above the debt stored; "No" writes nothing; "Sí" stores the
// other registers, and the third-category totals only with their rows, so that the
// pre-send check finds nothing on boxes 356, 359 and 360.
TEST_F(SinGrabarTest, WhatASaveWouldNotStoreIsAskedFirstAndLeftOutWithItsTotals)
{
    struct Caso {
        const char* periodo;
        const char* rectifica; // "" not rectifying, else the ticked concepts ("0111")
        bool filas;
        const char* sinGrabar; // the registers holding rows that are not stored ("1010")
        const char* cerrados;  // of those, the ones the exercise closes
        bool sinTotales;       // 356, 359 and 360 are not stored
    };
    const Caso casos[] = {
        {"2010", "", true, "0000", "0000", false},     {"2011", "", true, "1010", "1010", false},
        {"2012", "", true, "1010", "1010", false},     {"2011", "", false, "0000", "0000", false},
        {"2010", "0111", true, "1000", "0000", false}, {"2010", "1011", true, "0100", "0000", true},
        {"2010", "1101", true, "0010", "0000", false}, {"2010", "1110", true, "0001", "0000", false},
        {"2011", "0111", true, "1000", "1000", false}, {"2012", "0101", true, "1010", "1010", false},
        {"2012", "0100", true, "1011", "1010", false}, {"2012", "0001", true, "1110", "1010", true},
        // Totals left in the boxes by an earlier save, with no rows: they go all the same.
        {"2012", "0001", false, "0000", "0000", true}, {"2012", "0100", false, "0000", "0000", false},
    };
    for (const Caso& c : casos) {
        const std::string nombre = std::string(c.periodo) + " " + (*c.rectifica ? c.rectifica : "No")
                                   + (c.filas ? " filas" : " vacíos");
        SCOPED_TRACE(nombre);
        db.exec("DELETE FROM CAB; DELETE FROM DET; DELETE FROM F747ZORBATE2; DELETE FROM x0747_tmp1;");
        if (c.filas) unaFilaPorRegistro();
        deuda(c.filas || c.sinTotales);
        estado = ProgramState{};
        estado.gFormulario = "0747";
        estado.gSysPath = carpeta.path().string() + "/";
        estado.gOperacion = 1;
        datos.mkeperiodo = c.periodo;
        datos.rectifica = *c.rectifica != '\0';
        for (std::size_t i = 0; i < 4; ++i) datos.ChkRectifica[i] = datos.rectifica && c.rectifica[i] == '1';
        const bool pregunta = std::string(c.sinGrabar) != "0000" || c.sinTotales;

        if (pregunta) {
            mensajes.clear();
            mensajes.expect(std::nullopt, MsgAnswer::No);
            const auto r = graba();
            EXPECT_FALSE(r.completado);
            EXPECT_EQ(r.foco, Foco{});
            EXPECT_TRUE(mensajes.failures().empty());
            EXPECT_EQ(db.queryInt("SELECT count(*) FROM CAB"), 0);
            EXPECT_EQ(db.queryInt("SELECT count(*) FROM DET"), 0);
            EXPECT_EQ(db.queryInt("SELECT count(*) FROM F747ZORBATE2"), 0);
            EXPECT_EQ(estado.gOperacion, 1);

            ASSERT_EQ(mensajes.shown().size(), 1u);
            const MessageBoxRequest& caja = mensajes.shown()[0];
            EXPECT_EQ(caja.icon, MsgIcon::Question);
            EXPECT_EQ(caja.buttons, MsgButtons::YesNo);
            EXPECT_EQ(caja.defaultButton, 2);
            EXPECT_EQ(caja.title, kTituloFrm746);
            const auto lineas = [&c](char cerrado) {
                std::string texto;
                for (std::size_t i = 0; i < 4; ++i)
                    if (c.sinGrabar[i] == '1' && c.cerrados[i] == cerrado)
                        texto += std::string("\n   ") + kTitulos[i] + ": 1 registro(s)";
                return texto;
            };
            std::string porque;
            if (std::string(c.cerrados) != "0000")
                porque = std::string("Para el ejercicio ") + c.periodo
                         + " la declaración no grabará lo siguiente, que el formulario contiene:" + lineas('1');
            if (!lineas('0').empty() || c.sinTotales)
                porque += (porque.empty() ? "Esta declaración rectificatoria no grabará lo siguiente, que el "
                                            "formulario contiene, porque no rectifica su concepto:"
                                          : "\nTampoco grabará lo siguiente, que el formulario contiene, porque esta "
                                            "declaración rectificatoria no rectifica su concepto:")
                          + lineas('0');
            // The totals with their amounts, the debt as it will be stored, and the amount
            // to pay that exceeds it.
            if (c.sinTotales)
                porque += "\n   las casillas 356 (1,000), 359 (300) y 360 (50), totales del registro \"Ret. 3ra. "
                          "Categoria\", que se grabarán vacías\n"
                          "Calculadas sin esos totales, se grabarán la casilla 521 con (100) en lugar de 150 y la "
                          "casilla 523 con 0 en lugar de 250.\n"
                          "La casilla 524 \"IMPORTE A PAGAR\" y el \"Importe\" de la forma de pago se grabarán con "
                          "250, más que la deuda de la casilla 523 (0): se generará un pago en exceso. Elija \"No\" "
                          "si desea corregirlos antes.";
            const std::string fin =
                !c.sinTotales ? "\nEsa información queda en el formulario hasta que lo cierre."
                                "\n¿Desea grabar la declaración sin ella?"
                : c.filas ? "\nLos registros quedan en el formulario hasta que lo cierre."
                            "\nEl formulario mostrará las casillas como se graben.\n¿Desea grabar la declaración así?"
                          : "\nEl formulario mostrará las casillas como se graben.\n¿Desea grabar la declaración así?";
            EXPECT_EQ(caja.text, porque + fin);
        }

        mensajes.clear();
        if (pregunta) mensajes.expect(std::nullopt, MsgAnswer::Yes);
        // Without the totals the balance is -100 and the debt 0: the amount to pay is more.
        if (c.sinTotales) mensajes.expect(kPagoEnExceso);
        mensajes.expect(std::nullopt); // the final message
        ASSERT_TRUE(graba().completado);
        EXPECT_TRUE(mensajes.failures().empty());
        EXPECT_EQ(mensajes.pending(), 0u);

        std::string esperadas;
        for (std::size_t i = 0; i < 4; ++i) esperadas += c.filas && c.sinGrabar[i] == '0' ? '1' : '0';
        EXPECT_EQ(almacenadas(), esperadas);
        const auto cajas = det(kRuc, c.periodo);
        auto valor = [&](const char* casilla) { return cajas.count(casilla) ? cajas.at(casilla) : "(ninguna)"; };
        if (c.sinTotales) {
            EXPECT_EQ(valor("356"), "(ninguna)");
            EXPECT_EQ(valor("359"), "(ninguna)");
            EXPECT_EQ(valor("360"), "(ninguna)");
            EXPECT_EQ(valor("521"), "-100");
            EXPECT_EQ(valor("523"), "0");
        } else if (c.filas) {
            EXPECT_EQ(valor("356"), "1000");
            EXPECT_EQ(valor("360"), "50");
            EXPECT_EQ(valor("521"), "150");
            EXPECT_EQ(valor("523"), "250");
        }
        EXPECT_EQ(valor("524"), "250");

        for (const auto& hallazgo : verifica(c.periodo)) {
            EXPECT_EQ(hallazgo.find("casilla 356"), std::string::npos) << hallazgo;
            EXPECT_EQ(hallazgo.find("casilla 359"), std::string::npos) << hallazgo;
            EXPECT_EQ(hallazgo.find("casilla 360"), std::string::npos) << hallazgo;
        }
    }
}

// A change of the exercise closes the registers it no longer stores, and says so only
// for those holding rows; a rectifying declaration loses the concepts the new exercise
// closes, and with them their registers.
TEST(RegistrosQueCierra, TheRegistersAChangeOfTheExerciseClosesHoldingRows)
{
    using F = SinGrabar::Filas;
    const Rectificacion no{};
    const Rectificacion si{true, {true, true, true, true}};
    struct Caso {
        const char* antes;
        const char* despues;
        Rectificacion rectificacion;
        std::array<int, 4> cuentas;
        std::vector<F> cerrados;
    };
    const Caso casos[] = {
        {"2010", "2011", no, {2, 3, 1, 1}, {{Registro::Segunda, 2}, {Registro::Dividendos, 1}}},
        {"", "2012", no, {2, 3, 1, 1}, {{Registro::Segunda, 2}, {Registro::Dividendos, 1}}},
        {"2010", "2011", no, {0, 3, 1, 1}, {{Registro::Dividendos, 1}}},
        {"2010", "2011", no, {0, 3, 0, 1}, {}},
        {"2011", "2012", no, {2, 3, 1, 1}, {}},
        {"2011", "2010", no, {2, 3, 1, 1}, {}},
        {"2009", "2010", no, {2, 3, 1, 1}, {}},
        {"2010", "2011", si, {2, 3, 1, 1}, {{Registro::Segunda, 2}, {Registro::Dividendos, 1}}},
        {"2010", "2012", {true, {true, true, false, false}}, {2, 3, 1, 1}, {{Registro::Segunda, 2}}},
        {"2012", "2009", si, {2, 3, 1, 1}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.antes) + " -> " + c.despues + (c.rectificacion.rectifica ? " Si" : " No"));
        EXPECT_EQ(RegistrosQueCierra(c.antes, c.despues, c.rectificacion, c.cuentas), c.cerrados);
    }
    EXPECT_EQ(AvisoRegistrosCerrados("2011", {{Registro::Segunda, 1234}, {Registro::Dividendos, 1}}),
              "Para el ejercicio 2011 no se declaran estos registros, que el formulario contiene:\n"
              "   Ret. 2da. Categoria: 1,234 registro(s)\n"
              "   Ret. Dividen. y  distrib. utilidades: 1 registro(s)\n"
              "La declaración no los grabará con este ejercicio.");
}

// Rows declared with the cards, in a register the new exercise still stores, are said
// when the exercise stops admitting the cards; never otherwise.
TEST(RegistrosQueCierra, CardRowsTheNewExerciseNoLongerAdmits)
{
    using F = SinGrabar::Filas;
    const Rectificacion no{};
    struct Caso {
        const char* antes;
        const char* despues;
        Rectificacion rectificacion;
        std::array<int, 4> carnes;
        std::vector<F> cerrados;
    };
    const Caso casos[] = {
        {"2005", "2006", no, {1, 2, 0, 1}, {{Registro::Segunda, 1}, {Registro::Tercera, 2}, {Registro::NoDomiciliados, 1}}},
        {"", "2006", no, {0, 2, 0, 0}, {{Registro::Tercera, 2}}},
        {"2005", "2011", no, {1, 2, 0, 0}, {{Registro::Tercera, 2}}},
        {"2005", "2006", {true, {false, true, false, false}}, {1, 2, 0, 0}, {{Registro::Tercera, 2}}},
        {"2005", "2004", no, {1, 2, 0, 0}, {}},
        {"2006", "2007", no, {1, 2, 0, 0}, {}},
        {"2007", "2005", no, {1, 2, 0, 0}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.antes) + " -> " + c.despues);
        EXPECT_EQ(CarnesQueCierra(c.antes, c.despues, c.rectificacion, c.carnes), c.cerrados);
    }
    EXPECT_EQ(AvisoRegistrosCerrados("2011", {{Registro::Segunda, 1}}, {{Registro::Tercera, 2}}),
              "Para el ejercicio 2011 no se declaran estos registros, que el formulario contiene:\n"
              "   Ret. 2da. Categoria: 1 registro(s)\n"
              "La declaración no los grabará con este ejercicio.\n"
              "Para el ejercicio 2011 no se admiten los registros declarados con Carné de Fuerzas Armadas o Carné de "
              "Fuerzas Policiales, que el formulario contiene:\n"
              "   Ret. 3ra. Categoria: 2 registro(s)\n"
              "Mientras los contenga, la declaración se grabará con inconsistencias y no podrá enviarse.");
}
