/*
 * Checks the declaration form before it is saved or sent. ValidaContForm1 and ValIdent check the
 * identification tab and return a Foco that names the tab and control to focus. ValidaTodo runs
 * every rule in order. With tipo "0" (listing) it collects each failed rule as a line, writes the
 * lines to Mens.txt under gSysPath and into estado, and carries on; with any other tipo, the first
 * failed rule ends the check. Document-number rules always show a message box and end the check.
 * The send rules of ReglasEnvio are run last, on a stored declaration that is either passed in or
 * built by DeclaracionQueSeGraba.
 */
#include "Validacion.h"

#include "CargaFormulario.h"
#include "DeclaracionQueSeGraba.h"
#include "EntryChecks.h"
#include "FuncionesComunes.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "OfertaEjercicio.h"
#include "ParamLookups.h"
#include "ReglasEnvio.h"
#include "TablaTrabajo.h"
#include "ValoresCasilla.h"

namespace {

using LegacyText::Left;
using LegacyText::Len;
using LegacyText::Trim;

// Tab indexes used in the Foco values returned to the form.
constexpr int kTabIdentificacion = 0;
constexpr int kTabComplementaria = 6;

void error(MessageService& mensajes, const std::string& texto)
{
    mensajes.show(texto, kTituloFrm746, MsgIcon::Critical, MsgButtons::OK);
}

// A box's value with blanks trimmed.
std::string T(const DatosFormulario& d, int casilla) { return Trim(d.casilla(casilla)); }

// Telephone rules T1-T3 (which hold, each on its own).
struct ReglasTelefono {
    bool t1, t2, t3;
};
// "12345" sets t1. "81234567", 8 characters not starting with 9, sets t2. "912345", under 7
// characters and starting with 9, sets t3. A short number starting with 9 sets both t1 and t3, and
// callers test t1 first.
ReglasTelefono reglasTelefono(std::string_view t)
{
    const long largo = Len(t);
    const std::string primero = Left(t, 1);
    return {largo < 6, largo == 8 && primero != "9", largo < 7 && primero == "9"};
}

// What the pre-send check finds in the declaration as stored: the messages of its rules,
// or what keeps them from judging it.
std::vector<std::string> hallazgosEnvio(const DeclaracionAlmacenada& almacenada, const std::string& nombre)
{
    try {
        return ReglasEnvio(almacenada, nombre);
    } catch (const MoneyOverflow& e) {
        return {e.description()};
    } catch (const VerificacionFallida& e) {
        return {e.what()};
    }
}

// The accountant counts as entered when box 208 has text, when 209 holds something other than
// "26", or when both 211 and 212 are filled. A 209 of "26" alone does not count.
bool contadorPresente(const DatosFormulario& d)
{
    const std::string zona = T(d, 209);
    return !T(d, 208).empty() || (!zona.empty() && zona != "26") || (!T(d, 211).empty() && !T(d, 212).empty());
}

} // namespace

bool ValidaPeriodo(std::string_view mkeperiodo, const Clock& reloj)
{
    // Four digits 0-9 and nothing else: only then do the text and its number agree.
    if (mkeperiodo.size() != 4 || !LegacyText::allDigits(mkeperiodo)) return false;
    // Both strings are four digits, so text order equals number order, and "2003" fails.
    if (mkeperiodo < std::string_view("2004")) return false;
    // The upper limit is the clock's current year.
    return LegacyNumber::Val(mkeperiodo) <= reloj.now().year;
}

std::optional<Foco> ValidaContForm1(MessageService& mensajes, const DatosFormulario& datos, const Clock& reloj)
{
    // Only the message of the first rule that holds, tested in the order T1, T2, T3, is shown.
    const auto r = reglasTelefono(datos.txtTelefono);
    const char* mensaje = r.t1   ? "Ingrese su número de teléfono o un número de referencia."
                          : r.t2 ? "El número ingresado debe ser de 7 digitos, o un celular de 8 o 7 digitos."
                          : r.t3 ? "El celular ingresado debe ser de 8 o 7 digitos."
                                 : nullptr;
    if (mensaje) {
        error(mensajes, mensaje);
        return Foco{kTabIdentificacion, "txtTelefono"};
    }
    if (!ValidaPeriodo(datos.mkeperiodo, reloj)) {
        error(mensajes, "El ejercicio no es válido");
        return Foco{kTabIdentificacion, "cmdGeneral(2)"};
    }
    return std::nullopt;
}

ResultadoValIdent ValIdent(Database& db, MessageService& mensajes, ProgramState& estado,
                           const DatosFormulario& datos, std::string_view modo, std::vector<std::string>* lineas)
{
    const bool listado = modo == "0";
    // When gOperacion is 1, a declaration that already exists for the chosen RUC, period and form
    // ends the check at once. Otherwise gPeriodo and gRuc are set on estado before any rule is
    // tested.
    const bool nueva = estado.gOperacion == 1;
    // The RUC is read from the first 11 characters of the combo text.
    const std::string rucElegido = Trim(Left(datos.cmbruc, 11));
    const std::string periodo = Trim(datos.mkeperiodo);
    if (nueva) {
        if (ExisteDeclaracion(db, {rucElegido, periodo, estado.gFormulario}, true)) {
            error(mensajes, kFormularioYaExiste);
            return {false, Foco{kTabIdentificacion, "mkeperiodo"}};
        }
        estado.gPeriodo = periodo;
        estado.gRuc = rucElegido;
    }

    struct Regla {
        bool falla;
        const char* mensaje;
        const char* foco;
    };
    // Every rule is evaluated up front. The rectification rule has an empty focus name.
    const Regla reglas[] = {
        {!nueva && !FuncionesComunes::ValidaRuc(Trim(datos.txtNumRuc)), "El RUC no es Válido..!!", "txtNumRuc"},
        {nueva && rucElegido.empty(), "Debe seleccionar un Contribuyente..!!", "cmbruc"},
        {Trim(datos.TxtRazon).empty(), "Ingrese la Razón Social..!!", "TxtRazon"},
        {datos.rectifica && !datos.ChkRectifica[0] && !datos.ChkRectifica[1] && !datos.ChkRectifica[2]
             && !datos.ChkRectifica[3],
         "Debe indicar que conceptos va a rectificar.", ""},
    };
    ResultadoValIdent resultado;
    for (const auto& regla : reglas) {
        if (!regla.falla) continue;
        resultado.valido = false;
        resultado.foco = Foco{kTabIdentificacion, regla.foco};
        // With modo "0", every failed message is collected and the focus ends at the last failing
        // rule. In any other mode, the first failure is shown and returned.
        if (!listado) {
            error(mensajes, regla.mensaje);
            return resultado;
        }
        if (lineas) lineas->emplace_back(regla.mensaje);
    }
    return resultado;
}

std::vector<std::string> AvisosImporte(const DatosFormulario& datos)
{
    std::vector<std::string> avisos;
    const std::int64_t v523 = Vale(datos.casilla(523));
    const std::int64_t v524 = Vale(datos.casilla(524));
    // The two warnings are independent, so both can appear.
    if (PagoEnExceso(datos.casilla(523), datos.casilla(524)))
        avisos.emplace_back("El importe a pagar es mayor que el saldo definitivo a pagar. Se generará un pago en exceso.");
    if (v524 < v523)
        avisos.emplace_back("La VEDRA le podrá notificar una Orden de Pago por la diferencia de retenciones de 3ra. "
                            "Categoría en su buzón KOR.");
    return avisos;
}

ResultadoValidaTodo ValidaTodo(Database& db, MessageService& mensajes, ProgramState& estado,
                               const DatosFormulario& datos, std::string_view tipo, const Clock& reloj,
                               const DeclaracionAlmacenada* almacenada)
{
    const bool listado = tipo == "0";
    ResultadoValidaTodo resultado;
    std::vector<std::string> lineas;
    const std::string rutaMensajes = estado.gSysPath + "Mens.txt";
    // Writes the collected lines only in listing mode; lineasEscritas is true when at least one
    // line was gathered.
    auto cierra = [&] {
        if (!listado) return;
        LegacyText::writeTextLines(rutaMensajes, lineas);
        estado.gLineasReporte = lineas;
        resultado.lineasEscritas = !lineas.empty();
    };
    // A failed rule: a line in the listing mode; in the silent mode the check ends.
    auto falla = [&](std::string_view linea) {
        resultado.valido = false;
        if (listado) lineas.emplace_back(linea);
        return !listado;
    };

    // The report file is emptied first, so a run with no failures leaves it empty. ValIdent then
    // adds its own lines, and it may set gPeriodo and gRuc.
    if (listado) {
        estado.gRutaReporte = rutaMensajes;
        estado.gLineasReporte.clear();
        LegacyText::writeTextLines(rutaMensajes, {});
        if (!ValIdent(db, mensajes, estado, datos, "0", &lineas).valido) resultado.valido = false;
    }

    const auto tel = reglasTelefono(datos.txtTelefono);
    if (tel.t1 && falla("Identificación : Ingrese su número de teléfono o un número de referencia")) return resultado;
    if (tel.t2
        && falla("Identificación : El número ingresado debe ser de 7 digitos, o un celular de 8 o 7 digitos"))
        return resultado;
    if (tel.t3 && falla("Identificación : El celular debe ser de 8 o 7 digitos")) return resultado;
    // The period rule and the amount warnings run only in listing mode, where falla never ends the
    // check.
    if (listado) {
        if (!ValidaPeriodo(datos.mkeperiodo, reloj)) falla("Identificación : El ejercicio no es válido");
        for (const auto& aviso : AvisosImporte(datos))
            mensajes.show(aviso, kTituloFrm746, MsgIcon::Information, MsgButtons::OK);
    }

    // The period comes from estado, not from the form box.
    const std::string& periodo = estado.gPeriodo;
    const auto& chk = datos.ChkRectifica;
    if (datos.rectifica) {
        // The four counts come from one grouped query, and chk indexes 0 to 3 follow the same
        // register order.
        const auto cuentas = CuentaRegistros(db);
        if (OfertaEjercicio::Abre(periodo, Registro::Segunda) && chk[0] && cuentas[0] == 0
            && falla("Falta registrar información de Segunda categoría"))
            return resultado;
        if (chk[1] && cuentas[1] == 0 && falla("Falta registrar información de tercera categoría")) return resultado;
        if (chk[1] && cuentas[1] > 0 && Vacio(datos.casilla(524))
            && falla("Falta registrar el importe a pagar de Tercera Categoría"))
            return resultado;
        if (OfertaEjercicio::Abre(periodo, Registro::Dividendos) && chk[2] && cuentas[2] == 0
            && falla("Falta registrar información de Dividendos"))
            return resultado;
        if (chk[3] && cuentas[3] == 0 && falla("Falta registrar información de Otras Rentas y/o Pérdidas Atribuidas"))
            return resultado;
    }
    // These two rules hold whether or not the form is a rectification.
    if (!OfertaEjercicio::Abre(periodo, Registro::Segunda) && chk[0]
        && falla("Para este período no debe puede rectificar información de Segunda categoría"))
        return resultado;
    if (!OfertaEjercicio::Abre(periodo, Registro::Dividendos) && chk[2]
        && falla("Para este período no debe puede rectificar información de Dividendos"))
        return resultado;

    if (Trim(datos.importe).empty() && falla("Falta registrar el importe a pagar")) return resultado;
    if ((T(datos, 225).empty() || T(datos, 226).empty())
        && falla("Información Complementaria : Ingrese los datos del Representante Legal"))
        return resultado;
    if (TipoDocumentoRetirado(db, periodo, kTipoDocRepresentante, T(datos, 225))
        && falla("Información Complementaria : El tipo de documento " + T(datos, 225)
                 + " del Representante Legal no se admite para el ejercicio " + periodo))
        return resultado;
    if (contadorPresente(datos)) {
        if (T(datos, 209).empty()
            && falla("Información Complementaria : Debe ingresar el código de la zona de colegiatura del contador"))
            return resultado;
        if (T(datos, 211).empty() && T(datos, 212).empty()
            && falla("Información Complementaria : Debe Ingresar el Nro. C.P.C. o el Nro. C.M.A. del contador"))
            return resultado;
    }

    // Document numbers: a box in every mode, and the check ends.
    const std::string tipo226 = Left(datos.cboTipDocRepLegal, 2);
    const std::string ruc = Trim(estado.gRuc);
    const std::string t226 = T(datos, 226);
    const std::string t208 = T(datos, 208);
    struct ReglaDocumento {
        bool falla;
        const char* mensaje;
        const char* foco;
    };
    // All document rules are evaluated at once, and the first failure in array order wins. Its
    // focus is on the complementary tab, and cierra keeps the lines gathered so far.
    const ReglaDocumento documentos[] = {
        {tipo226 == "06" && !t226.empty()
             && (!ValidaNumDoc(db, "06", datos.casilla(226)) || !FuncionesComunes::ValidaRuc(t226)),
         "El RUC no es Válido.", "txtvalor(226)"},
        {tipo226 == "06" && !t226.empty() && t226 == ruc, "El RUC no puede ser igual al RUC del Contribuyente.", "txtvalor(226)"},
        {tipo226 == "01" && Len(datos.casilla(226)) != 8, "El DNI o LE debe ser de 8 dígitos.", "txtvalor(226)"},
        {!t208.empty() && (!ValidaNumDoc(db, "06", datos.casilla(208)) || !FuncionesComunes::ValidaRuc(t208)),
         "El RUC del Contador no es Válido.", "txtvalor(208)"},
        {!t208.empty() && t208 == ruc, "El RUC del Contador no puede ser igual al RUC del Contribuyente.", "txtvalor(208)"},
    };
    for (const auto& regla : documentos) {
        if (!regla.falla) continue;
        error(mensajes, regla.mensaje);
        resultado.valido = false;
        resultado.foco = Foco{kTabComplementaria, regla.foco};
        cierra();
        return resultado;
    }

    // Payment.
    const std::string& forma = datos.formapago;
    // A form of payment other than "E" or "C" fails. Only "C" has further rules.
    if (forma != "E" && forma != "C") {
        if (falla("Ingrese la Forma de pago")) return resultado;
    } else if (forma == "C") {
        const std::string cheque = Trim(datos.numcheque);
        const std::string importe = Trim(datos.importe);
        if (Trim(datos.banco) == "XX" && falla("Ingrese el banco")) return resultado;
        if (cheque.empty() && falla("Ingrese el Número del cheque")) return resultado;
        // A cheque number that parses to zero, such as "000", fails like an empty one. A number
        // that does not parse skips this rule.
        const auto numero = LegacyNumber::toDouble(cheque);
        if (numero && *numero == 0 && falla("Ingrese el Número del cheque")) return resultado;
        if ((importe == "0" || importe.empty()) && falla("No puede girar un cheque con monto cero")) return resultado;
    }

    // The rules of the send, on the declaration as the save stores it.
    if (ValidaPeriodo(datos.mkeperiodo, reloj)) {
        const std::string nombre = NombreDeclaracionQueSeGraba(estado, datos);
        const auto hallazgos = almacenada ? hallazgosEnvio(*almacenada, nombre)
                                          : hallazgosEnvio(DeclaracionQueSeGraba(db, estado, datos), nombre);
        for (const auto& hallazgo : hallazgos)
            if (falla(hallazgo)) return resultado;
    }

    cierra();
    // In listing mode, success shows a box. Failure asks for the inconsistencies to be shown only
    // when lines were written. In any other mode nothing is shown here.
    if (listado) {
        if (resultado.valido)
            mensajes.show("La información de la declaración no presenta inconsistencias.", "Mensaje",
                          MsgIcon::Exclamation, MsgButtons::OK);
        else
            resultado.mostrarInconsistencias = resultado.lineasEscritas;
    }
    return resultado;
}
