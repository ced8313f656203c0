/*
 * Checks ValidaDatos, which runs a dialog's rules over an EntradaDialogo and stops at the first
 * failure, returning its rule and the widget to focus, with one box for the rules that show a
 * message. Each case starts from entradaValida, a row every register accepts, and changes one
 * thing; the fixture clears the message service first, so the boxes returned belong to that call
 * alone. Document rules run before name rules, and the register's own amount rules follow, each
 * failing on its own when the others pass.
 */
#include "BaseRegistros.h"
#include "ValidacionFila.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A row every register accepts: a domiciled company by RUC with sound amounts.
EntradaDialogo entradaValida(Registro registro)
{
    EntradaDialogo e;
    e.numRuc = "20100079705";
    e.razon = "EMPRESA DEL NORTE S.A.";
    // Amount counts follow the register: two, four, two, nine; each withholding stays below its
    // income so the comparison rules pass.
    switch (registro) {
    case Registro::Segunda:
        // The second-category dialog needs its income combo shown and an item chosen, else rule T2
        // fails.
        e.rentaVisible = true;
        e.rentaElegida = true;
        e.montos = {"1,000.00", "135"};
        break;
    case Registro::Tercera: e.montos = {"1,000.00", "300.00", "100", "30"}; break;
    case Registro::Dividendos: e.montos = {"1000", "41"}; break;
    case Registro::NoDomiciliados: e.montos = std::vector<std::string>(9, "0.00"); break;
    }
    return e;
}

struct Resultado {
    // The failure, if any, and every box shown during the call.
    std::optional<FallaValidacion> falla;
    std::vector<MessageBoxRequest> cajas;
};

struct Validacion : BaseRegistros, ::testing::Test {
    Resultado valida(Registro registro, const std::function<void(EntradaDialogo&)>& cambia)
    {
        // Drops the boxes of earlier calls.
        mensajes.clear();
        EntradaDialogo e = entradaValida(registro);
        cambia(e);
        const auto& d = Descripcion(registro);
        // The declarant's RUC feeds rule D3, and the title is the caption that boxes carry.
        ContextoValidacion contexto{db, funciones, mensajes, state.gRuc, d.titulo};
        Resultado r{ValidaDatos(d, e, contexto), mensajes.shown()};
        return r;
    }
};

constexpr MsgIcon kCritico = MsgIcon::Critical;

} // namespace

TEST_F(Validacion, ValidRowsPass)
{
    // Every register accepts its baseline and shows nothing.
    for (Registro r : kRegistros) {
        const auto res = valida(r, [](EntradaDialogo&) {});
        EXPECT_FALSE(res.falla) << Descripcion(r).pantalla << " " << res.falla->regla;
        EXPECT_TRUE(res.cajas.empty());
    }
}

// Document and name rules, the same texts in the four dialogs; a "box" carries the
// dialog's caption, a "notice" the title "Error".
TEST_F(Validacion, DocumentAndNameRulesInEveryRegister)
{
    const struct {
        const char* caso;
        std::function<void(EntradaDialogo&)> cambia;
        const char* regla;
        const char* foco;
        const char* texto;
        bool caja; // titled with the caption, else "Error"
    } casos[] = {
        {"RUC of ten digits", [](auto& e) { e.numRuc = "2010007970"; }, "D1", "txtNumRuc",
         "El número de RUC es inválido", true},
        {"RUC with a wrong check digit", [](auto& e) { e.numRuc = "20100079700"; }, "D2", "txtNumRuc",
         "El número de RUC es inválido", true},
        {"other document without number or type",
         [](auto& e) { e.ruc = false; }, "D4", "TxtNumDoc", "Número de documento inválido", true},
        {"other document without type",
         [](auto& e) { e.ruc = false; e.numDoc = "12345678"; }, "D5", "cboCodDoc",
         "Debe ingresar un tipo de documento válido", true},
        {"DNI of four digits",
         [](auto& e) { e.ruc = false; e.tipoDoc = "01  -  DOC. NACIONAL"; e.numDoc = "1234"; }, "D6", "TxtNumDoc",
         "Número de documento inválido", true},
        {"blank business name", [](auto& e) { e.razon = "   "; }, "N1", "TxtRazon", "Ingrese Razón Social", true},
        {"names without surnames",
         [](auto& e) { e.razonSocial = false; e.apePat = " "; e.nombres = "ANA"; }, "N2", "TxtApePat",
         "Debe ingresar el apellido paterno y/o el apellido materno y el nombre", false},
        {"surname without given names",
         [](auto& e) { e.razonSocial = false; e.apePat = "ROJAS"; e.apeMat = "LUNA"; }, "N2", "TxtApePat",
         "Debe ingresar el apellido paterno y/o el apellido materno y el nombre", false},
        // The document comes before the name.
        {"RUC of ten digits and a blank business name",
         [](auto& e) { e.numRuc = "2010007970"; e.razon = " "; }, "D1", "txtNumRuc", "El número de RUC es inválido",
         true},
        {"DNI of four digits and no names",
         [](auto& e) {
             // A four-digit DNI in name mode with no names: the document rule D6 is reported, not
             // the name rule.
             e.ruc = false; e.tipoDoc = "01  -  DOC. NACIONAL"; e.numDoc = "1234";
             e.razonSocial = false;
         },
         "D6", "TxtNumDoc", "Número de documento inválido", true},
    };
    // Every case runs in all four registers and must give the same rule, focus, text and kind of
    // title.
    for (Registro r : kRegistros) {
        const auto& d = Descripcion(r);
        for (const auto& c : casos) {
            const auto res = valida(r, c.cambia);
            ASSERT_TRUE(res.falla) << d.pantalla << ": " << c.caso;
            EXPECT_EQ(*res.falla, (FallaValidacion{c.regla, c.foco})) << d.pantalla << ": " << c.caso;
            ASSERT_EQ(res.cajas.size(), 1u) << d.pantalla << ": " << c.caso;
            EXPECT_EQ(res.cajas[0].text, c.texto) << d.pantalla << ": " << c.caso;
            EXPECT_EQ(res.cajas[0].title, c.caja ? d.titulo : std::string("Error")) << d.pantalla << ": " << c.caso;
            EXPECT_EQ(res.cajas[0].icon, kCritico);
        }
    }
}

TEST_F(Validacion, PassingDocumentAndNameCases)
{
    // Cases every register accepts: a non-domiciled row skips the document rules even without a
    // RUC; either surname with given names is enough; an eight-digit DNI passes.
    const std::function<void(EntradaDialogo&)> pasan[] = {
        // Not domiciled: no document rule runs.
        [](auto& e) { e.domiciliado = false; e.numRuc = ""; e.ruc = false; },
        [](auto& e) { e.razonSocial = false; e.apePat = "ROJAS"; e.nombres = "ANA"; },
        [](auto& e) { e.razonSocial = false; e.apeMat = "LUNA"; e.nombres = "ANA"; },
        [](auto& e) { e.ruc = false; e.tipoDoc = "01  -  DOC. NACIONAL"; e.numDoc = "12345678"; },
    };
    for (Registro r : kRegistros)
        for (const auto& cambia : pasan) EXPECT_FALSE(valida(r, cambia).falla) << Descripcion(r).pantalla;
}

TEST_F(Validacion, DeclarantsOwnRucIsRefusedExceptInOtherIncome)
{
    for (Registro r : kRegistros) {
        // The declarant's own RUC fails D3, with no focus, in every register but the non-domiciled
        // one.
        const auto res = valida(r, [this](auto& e) { e.numRuc = state.gRuc; });
        if (r == Registro::NoDomiciliados) {
            EXPECT_FALSE(res.falla);
            continue;
        }
        ASSERT_TRUE(res.falla);
        EXPECT_EQ(*res.falla, (FallaValidacion{"D3", ""}));
        EXPECT_EQ(res.cajas.at(0).text, "El número de RUC no puede ser igual al del declarante");
    }
}

TEST_F(Validacion, DocumentNumberLongerThanTheColumnIsRefused)
{
    // Type 11 admits numbers of up to 15 characters; a type with a longer limit would
    // pass its own length check.
    db.execute("UPDATE PARAM SET Funcion = substr(Funcion, 1, 45) || '20' || substr(Funcion, 48) "
               "WHERE Numero = '044' AND Argumento = '7'");
    // The update above writes "20" into positions 46–47 of the parameter text of argument 7, so
    // that type's own length check would admit 16 characters; the refusal at 16 and the pass at 15
    // come from the column's limit.
    const auto pasaporte = [&](const char* numero) {
        return valida(Registro::Tercera, [&](auto& e) {
            e.ruc = false;
            e.tipoDoc = "07  -  PASAPORTE";
            e.numDoc = numero;
        });
    };
    const auto res = pasaporte("ABCDEFGHIJ123456");
    ASSERT_TRUE(res.falla);
    EXPECT_EQ(res.falla->regla, "D6");
    EXPECT_FALSE(pasaporte("ABCDEFGHIJ12345").falla) << "15 characters fit";
}

// The registers' own rules, in their order, with their texts (all notices titled
// "Error"; an empty box fails without a message).
TEST_F(Validacion, OwnRulesOfEachRegister)
{
    using enum Registro;
    const struct {
        Registro registro;
        std::function<void(EntradaDialogo&)> cambia;
        const char* regla;
        const char* foco;
        const char* texto; // nullptr: no message
    } casos[] = {
        {Segunda, [](auto& e) { e.rentaVisible = false; e.literalVisible = true; }, "T1", "CboTipoRenta",
         "Debe seleccionar el literal de ley"},
        {Segunda, [](auto& e) { e.rentaElegida = false; }, "T2", "CboTipoRenta_1",
         "Debe seleccionar el tipo de Renta al que pertenece."},
        {Segunda, [](auto& e) { e.montos[0] = ""; }, "A", "MskMonto", nullptr},
        {Segunda, [](auto& e) { e.montos[1] = "1234567890123"; }, "A", "MskRetencion",
         "Registre como máximo 12 enteros y 2 decimales"},
        {Segunda, [](auto& e) { e.montos[1] = "1,000.01"; }, "C1", "MskRetencion",
         "La casilla de retención debe ser menor a la casilla de renta"},
        {Tercera, [](auto& e) { e.montos[2] = "1.2.3"; }, "A", "MskMontoRR", "Registre sólo un punto decimal"},
        {Tercera, [](auto& e) { e.montos[1] = "1000.01"; }, "C1", "MskRetencion",
         "La casilla de retención debe ser menor a la casilla de base imponible"},
        {Tercera, [](auto& e) { e.montos[2] = "1,000.01"; }, "C3", "MskMontoRR",
         "La casilla de rentas rescatadas debe ser menor o igual a la casilla de renta del ejercicio"},
        {Tercera, [](auto& e) { e.montos[3] = ""; }, "C4", "MskRetencionRR", "Dato no está ingresado correctamente"},
        // A withholding the program wrote with three decimals is not stored.
        {Tercera, [](auto& e) { e.montos[3] = "30.015"; }, "A", "MskRetencionRR",
         "Registre como máximo 12 enteros y 2 decimales"},
        {Tercera, [](auto& e) { e.montos[3] = "300.01"; }, "C5", "MskRetencionRR",
         "La casilla de retención de rentas rescatadas debe ser menor o igual a la casilla de retención de 3ra. "
         "categoría"},
        {Dividendos, [](auto& e) { e.montos[0] = ".5"; }, "A", "MskMonto", nullptr},
        {Dividendos, [](auto& e) { e.montos[1] = "1000.01"; }, "C1", "MskRetencion",
         "La casilla de retención debe ser menor a la casilla de base imponible"},
        {NoDomiciliados, [](auto& e) { e.montos[6] = ""; }, "A", "MskMonto3ra_PN", nullptr},
        {NoDomiciliados, [](auto& e) { e.montos[7] = "100"; e.montos[8] = "100.01"; }, "C6", "MskMonto_rfe_IR",
         "El impto. a la renta no puede ser mayor a la renta fte. extranjera"},
    };
    // Each case breaks one rule of one register; an empty income box, or ".5" in the dividend one,
    // fails rule A with a focus but shows no box.
    for (const auto& c : casos) {
        const auto res = valida(c.registro, c.cambia);
        const std::string caso = Descripcion(c.registro).pantalla + " " + c.regla;
        ASSERT_TRUE(res.falla) << caso;
        EXPECT_EQ(*res.falla, (FallaValidacion{c.regla, c.foco})) << caso;
        // A rule without message must leave the box list empty.
        if (!c.texto) {
            EXPECT_TRUE(res.cajas.empty()) << caso;
            continue;
        }
        ASSERT_EQ(res.cajas.size(), 1u) << caso;
        EXPECT_EQ(res.cajas[0].text, c.texto) << caso;
        EXPECT_EQ(res.cajas[0].title, "Error") << caso;
    }
}

TEST_F(Validacion, EqualAmountsPass)
{
    // Each comparison lets equal amounts through, and separators or trailing zeros make no
    // difference: "1,000.00" equals "1000".
    EXPECT_FALSE(valida(Registro::Segunda, [](auto& e) { e.montos = {"1,000.00", "1000"}; }).falla);
    EXPECT_FALSE(valida(Registro::Tercera, [](auto& e) { e.montos = {"100", "30", "100", "30"}; }).falla);
    EXPECT_FALSE(valida(Registro::Dividendos, [](auto& e) { e.montos = {"0.00", "0.00"}; }).falla);
    EXPECT_FALSE(valida(Registro::NoDomiciliados, [](auto& e) { e.montos[7] = "5"; e.montos[8] = "5.00"; }).falla);
}
