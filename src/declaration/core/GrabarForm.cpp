/*
 * Saves the declaration form, either by recording the order number of a sent declaration or by
 * writing the whole working copy. GrabarForm checks the exercise and then picks registraOrden or
 * grabaTrabajo by gRegistraOrden. Each path compares, inside an immediate transaction, what is
 * stored with what the form last read (ctx.conocida). When another desk changed it, the path asks
 * whether to replace it and loops with the newly seen value as the expectation. grabaTrabajo
 * writes CAB, the DET boxes, the register copy and the Estado flag in one transaction, and
 * collects its messages in a Pendiente to show after the commit.
 */
#include "GrabarForm.h"

#include "CargaFormulario.h"
#include "DbErrorText.h"
#include "DeclaracionQueSeGraba.h"
#include "DigitoVerificador.h"
#include "FilaTabla.h"
#include "FuncionesComunes.h"
#include "GrabaRegistros.h"
#include "GrabadorCasillas.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "MensajesDiferidos.h"
#include "ModeloCasillas.h"
#include "ParamLookups.h"
#include "SinGrabar.h"
#include "TablaTrabajo.h"

namespace {

using LegacyText::Left;
using LegacyText::Trim;

void muestra(MessageService& mensajes, const std::string& texto, MsgIcon icono)
{
    mensajes.show(texto, kTituloFrm746, icono, MsgButtons::OK);
}

// A text of another length fails, e.g. "1234567" with largo 8.
bool soloDigitos(std::string_view texto, std::size_t largo)
{
    return texto.size() == largo && LegacyText::allDigits(texto);
}

ResultadoGrabar registraOrden(ContextoFormulario& ctx, const DatosFormulario& datos)
{
    if (!soloDigitos(datos.txtOrden, 8)) {
        muestra(ctx.mensajes, "     El número de orden no es válido", MsgIcon::Critical);
        return {false, Foco{-1, "txtverifica"}};
    }
    // ValidaVerificador is reached only when both texts have the right number of digits, because
    // the || short-circuits.
    if (!soloDigitos(datos.txtverifica, 2)
        || !ValidaVerificador(ctx.estado.gControl, datos.txtOrden, datos.txtverifica)) {
        muestra(ctx.mensajes, "     El digito Verificador es incorrecto", MsgIcon::Critical);
        return {false, Foco{-1, "txtverifica"}};
    }
    auto& e = ctx.estado;
    // The order number this form may replace: the one it read, or the one the person
    // agreed to replace.
    std::optional<std::string> esperado = ctx.conocida.orden;
    // Each pass opens and commits its own transaction, and the question below is asked outside it,
    // so no lock is held while the person answers.
    for (;;) {
        bool encontrada = false;
        bool grabado = false;
        std::optional<std::string> ahora;
        {
            Transaction tx(ctx.db, Transaction::Mode::Immediate);
            FilaTabla hcab(ctx.db, "HCAB", 6);
            const int norden = hcab.indice("norden");
            Statement busca = ctx.db.prepare("SELECT rowid, * FROM HCAB WHERE DOC_ID_D = ?1 AND TIP_DOC_D = 6 "
                                             "AND PERIODO = ?2 AND FORMULARIO = ?3 AND Correl = ?4 LIMIT 1");
            busca.bindAll(e.gRuc, e.gPeriodo, e.gFormulario, e.gCorrel);
            if (busca.step()) {
                encontrada = true;
                // The query puts rowid first, so each FilaTabla column index is read one column
                // later.
                ahora = busca.getText(1 + norden);
                // Another desk's number is replaced only when asked; the same number
                // stored again undoes nothing.
                if (ahora == esperado || ahora == datos.txtOrden) {
                    const std::int64_t rowid = *busca.getInt(0);
                    // The whole stored row is loaded so that cNumero() is computed over it with
                    // the new norden.
                    hcab.leeDe(busca, 1);
                    hcab.set(norden, datos.txtOrden);
                    const std::string cNumero = hcab.cNumero();
                    // grabado is true only when the UPDATE touched a row.
                    grabado = writingSubject("el número de orden", [&] {
                                  return ctx.db.execute("UPDATE HCAB SET norden = ?1, cNumero = ?2 WHERE rowid = ?3",
                                                        datos.txtOrden, cNumero, rowid);
                              }) > 0;
                }
            }
            // The commit also runs when nothing was written, which ends a pass that only read.
            tx.commit();
        }
        if (grabado) break;
        if (!encontrada) {
            muestra(ctx.mensajes, "No se encontró la declaración enviada; el número de orden no fue grabado.",
                    MsgIcon::Critical);
            return {false, Foco{-1, "txtOrden"}};
        }
        // Declining returns without focus. Agreeing retries with the number just seen as the one
        // the form may replace, so a further change by another desk is asked about again.
        if (ctx.mensajes.show(PreguntaOtroNumeroOrden(ahora), kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo,
                              2)
            != MsgAnswer::Yes)
            return {false, {}};
        esperado = ahora;
    }
    // The number just saved becomes the one the next save of this form expects.
    ctx.conocida.orden = datos.txtOrden;
    muestra(ctx.mensajes, "El número de orden y el digito verificador fueron grabados satisfactoriamente.",
            MsgIcon::Exclamation);
    return {true, {}};
}

// What the working road leaves to show once its transaction is over.
struct Pendiente {
    std::vector<std::string> avisos;
    MensajesDiferidos validacion;
    // Stays true when grabaDeclaracion does not get to run ValidaTodo.
    bool consistente = true;
    // False when grabaEstado finds no CAB row, which suppresses the final summary message.
    bool estadoGrabado = false;
};

// What the user calls the CAB column a refusal names.
std::string SujetoCabecera(const std::string& columna)
{
    // Compared upper-cased, so the case of the column name does not matter. Any other column gives
    // the generic header subject.
    const std::string c = LegacyText::UCase(columna);
    if (c == "NROCHEQUE") return "el número de cheque (Nº cheque)";
    if (c == "BCOLIBRAD") return "el banco de la forma de pago";
    if (c == "CHEQUE" || c == "EFECTIVO") return "el importe a pagar";
    return "la cabecera de la declaración";
}

// Writes the CAB header: the first row of the declaration edited, or a new row.
void grabaCabecera(ContextoFormulario& ctx, const DatosFormulario& datos, const std::string& periodo,
                   const std::string& fecha)
{
    auto& e = ctx.estado;
    FilaTabla cab(ctx.db, "CAB", 5);
    Statement busca = ctx.db.prepare("SELECT rowid, * FROM CAB WHERE DOC_ID_D = ?1 AND PERIODO = ?2 "
                                     "AND FORMULARIO = ?3 LIMIT 1");
    busca.bindAll(e.gRuc, periodo, e.gFormulario);
    std::optional<std::int64_t> rowid;
    // An existing row is read whole so that cNumero() covers its other columns too. A new row gets
    // only the key columns before the payment columns.
    if (busca.step()) {
        rowid = busca.getInt(0);
        cab.leeDe(busca, 1);
    } else {
        cab.set(cab.indice("Doc_id_d"), e.gRuc);
        cab.set(cab.indice("Periodo"), periodo);
        cab.set(cab.indice("Formulario"), e.gFormulario);
        cab.set(cab.indice("tip_doc_d"), std::int64_t{ClaveDeclaracion::kTipDocD});
    }
    const auto pago = ColumnasPago(datos);
    const std::string rectifica = datos.rectifica ? "1" : "0";
    cab.set(cab.indice("fec_pro"), fecha);
    cab.set(cab.indice("bcolibrad"), pago[0]);
    cab.set(cab.indice("nrocheque"), pago[1]);
    cab.set(cab.indice("cheque"), pago[2]);
    cab.set(cab.indice("efectivo"), pago[3]);
    cab.set(cab.indice("rectifica"), rectifica);
    const std::string cNumero = cab.cNumero();
    cab.set(cab.indice("cNumero"), cNumero);
    // The update writes only the columns set above plus the control number. A new row is inserted
    // with every column FilaTabla holds.
    if (rowid) {
        ctx.db.execute("UPDATE CAB SET fec_pro = ?1, bcolibrad = ?2, nrocheque = ?3, cheque = ?4, efectivo = ?5, "
                       "rectifica = ?6, cNumero = ?7 WHERE rowid = ?8",
                       fecha, pago[0], pago[1], pago[2], pago[3], rectifica, cNumero, *rowid);
    } else {
        Statement agrega = ctx.db.prepare(cab.sqlInsercion());
        cab.enlaza(agrega);
        agrega.run();
    }
}

// Sets Estado (0 consistent, 9 not) on the declaration's CAB row; false when there is none.
bool grabaEstado(ContextoFormulario& ctx, const std::string& periodo, bool consistente)
{
    auto& e = ctx.estado;
    FilaTabla cab(ctx.db, "CAB", 5);
    Statement busca = ctx.db.prepare("SELECT rowid, * FROM CAB WHERE DOC_ID_D = ?1 AND PERIODO = ?2 "
                                     "AND FORMULARIO = ?3 AND TIP_DOC_D = 6 LIMIT 1");
    busca.bindAll(e.gRuc, periodo, e.gFormulario);
    if (!busca.step()) return false;
    const std::int64_t rowid = *busca.getInt(0);
    cab.leeDe(busca, 1);
    // consistente false stores 9, for example. The control number is recomputed over the row as
    // read with the new Estado.
    const std::int64_t estado = consistente ? 0 : 9;
    cab.set(cab.indice("Estado"), estado);
    const std::string cNumero = cab.cNumero();
    ctx.db.execute("UPDATE CAB SET Estado = ?1, cNumero = ?2 WHERE rowid = ?3", estado, cNumero, rowid);
    return true;
}

// Answers the digest of the register rows it copied. `cuentas`: the rows of each register
// in the work table (CuentaRegistros), which only this connection writes.
ResumenFilas grabaDeclaracion(ContextoFormulario& ctx, const DatosFormulario& datos, const std::string& periodo,
                              const std::string& fecha, const std::array<int, 4>& cuentas, Pendiente& pendiente)
{
    auto& e = ctx.estado;
    try {
        grabaCabecera(ctx, datos, periodo, fecha);
    } catch (DbError& error) {
        error.nameSubject(SujetoCabecera(error.refusedColumn()));
        throw;
    }

    GrabadorCasillas det(ctx.db, {Trim(e.gRuc), periodo, e.gFormulario});
    // All the declaration's boxes are deleted first, so a box this save does not write leaves no
    // row behind.
    det.BorraCasillas();
    // gPeriodo is set before GrabaRegistros takes its key from it. grabaTrabajo restores the old
    // value if the save then fails.
    e.gPeriodo = periodo;

    for (const auto& c : CasillasQueSeGraban(ctx.db, datos, e.gRuc, periodo, e.gFormulario, cuentas))
        det.GrabaCasilla(c.casilla, c.valor, c.rotulo);

    const Rectificacion rectificacion = datos.rectificacion();
    GrabaRegistros registros(ctx.db, {e.gRuc, e.gPeriodo, e.gFormulario});
    const int copiadas = registros.Graba_Temporal(rectificacion);
    // Box 662 is rewritten only when it is missing or differs from the count of copied rows: for
    // example "10" written with 12 rows copied becomes "12".
    const auto casilla662 = det.escritas().find("662");
    if (casilla662 == det.escritas().end() || casilla662->second != std::to_string(copiadas))
        det.GrabaCasilla("662", std::to_string(copiadas));

    // The declaration as stored now, judged by the rules of the send with the form's own.
    DeclaracionAlmacenada almacenada;
    almacenada.ejercicio = periodo;
    almacenada.casillas = det.escritas();
    almacenada.registros = registros.resumen();

    pendiente.avisos = AvisosImporte(datos);
    // ValidaTodo judges the stored declaration (almacenada) as well as the form, and its verdict
    // decides the Estado written just after.
    pendiente.consistente = ValidaTodo(ctx.db, pendiente.validacion, e, datos, "2", ctx.reloj, &almacenada).valido;
    pendiente.estadoGrabado = grabaEstado(ctx, periodo, pendiente.consistente);
    return registros.escritas();
}

// What the save's transaction found of another desk's work before it wrote anything.
enum class Encontrado { Nada, NuevaYaExiste, Cambiada };

bool preguntaSiReemplaza(MessageService& mensajes, const HuellaDeclaracion& ahora)
{
    // The question depends on whether the declaration still exists: another desk saved it or
    // deleted it.
    return mensajes.show(ahora.existe ? kOtroGrabo : kOtroElimino, kTituloFrm746, MsgIcon::Question,
                         MsgButtons::YesNo, 2) == MsgAnswer::Yes;
}

ResultadoGrabar grabaTrabajo(ContextoFormulario& ctx, const DatosFormulario& datos)
{
    auto& e = ctx.estado;
    const auto ident = ValIdent(ctx.db, ctx.mensajes, e, datos, "1", nullptr);
    if (!ident.valido) return {false, ident.foco};
    // Less than the form holds is stored only when the person agrees.
    const auto cuentas = CuentaRegistros(ctx.db);
    const SinGrabar sinGrabar = LoQueNoSeGraba(datos, cuentas);
    if (!sinGrabar.vacio()
        && ctx.mensajes.show(PreguntaSinGrabar(sinGrabar), kTituloFrm746, MsgIcon::Question, MsgButtons::YesNo, 2)
               != MsgAnswer::Yes)
        return {false, {}};
    // grabaDeclaracion receives the form as ComoSeGraba makes it, not datos.
    const DatosFormulario grabados = ComoSeGraba(datos);

    const std::string rucAnterior = e.gRuc;
    const std::string periodoAnterior = e.gPeriodo;
    // gOperacion 1 marks a new declaration. GrabarForm sets it to 2 after any completed save.
    const bool nueva = e.gOperacion == 1;
    e.gRuc = RucQueSeGraba(e, datos);
    const std::string periodo = Trim(datos.mkeperiodo);
    const ClaveDeclaracion clave{e.gRuc, periodo, e.gFormulario};
    const std::string fecha = ctx.reloj.now().format("dd/mm/yyyy");
    // Undoes the changes to the globals gRuc and gPeriodo on each failed or refused path, because
    // gRuc is changed here and gPeriodo during the transaction.
    const auto restaura = [&] {
        e.gRuc = rucAnterior;
        e.gPeriodo = periodoAnterior;
    };

    // A new declaration is only checked for existence. An existing one is compared with the
    // fingerprint last read, or with the one the person agreed to replace on an earlier pass.
    HuellaDeclaracion esperada = nueva ? HuellaDeclaracion{} : ctx.conocida;
    Pendiente pendiente;
    HuellaDeclaracion grabada;
    for (;;) {
        Encontrado encontrado = Encontrado::Nada;
        std::optional<HuellaDeclaracion> ahora;
        try {
            Transaction tx(ctx.db, Transaction::Mode::Immediate);
            if (nueva) {
                if (ExisteDeclaracion(ctx.db, clave, true)) encontrado = Encontrado::NuevaYaExiste;
            } else if ((ahora = HuellaSiCambio(ctx.db, clave, esperada))) {
                encontrado = Encontrado::Cambiada;
            }
            if (encontrado == Encontrado::Nada) {
                const ResumenFilas registros = grabaDeclaracion(ctx, grabados, periodo, fecha, cuentas, pendiente);
                // The fingerprint is read inside the same transaction, so it matches exactly what
                // this save committed.
                grabada = HuellaGrabada(ctx.db, clave, registros);
                tx.commit();
            }
        } catch (const std::exception& error) {
            restaura();
            const auto* db = dynamic_cast<const DbError*>(&error);
            muestra(ctx.mensajes,
                    std::string("No se pudo grabar la declaración; la información grabada anteriormente no ha "
                                "cambiado.\n")
                        + (db ? userTextOf(*db) : std::string(error.what())),
                    MsgIcon::Critical);
            return {false, {}};
        }
        if (encontrado == Encontrado::Nada) break;
        if (encontrado == Encontrado::NuevaYaExiste) {
            restaura();
            muestra(ctx.mensajes, kFormularioYaExiste, MsgIcon::Critical);
            return {false, Foco{0, "mkeperiodo"}};
        }
        if (!preguntaSiReemplaza(ctx.mensajes, *ahora)) {
            restaura();
            return {false, {}};
        }
        // What the person agreed to replace; anything saved after it is asked about again.
        esperada = *ahora;
    }
    // The fingerprint just written becomes the one the next save of this form expects.
    ctx.conocida = grabada;

    // Warnings and validation messages gathered inside the transaction are shown only now, after
    // the commit.
    for (const auto& aviso : pendiente.avisos) muestra(ctx.mensajes, aviso, MsgIcon::Information);
    pendiente.validacion.muestra(ctx.mensajes);
    if (pendiente.estadoGrabado) {
        muestra(ctx.mensajes,
                pendiente.consistente ? "Toda la información del formulario fue grabada satisfactoriamente."
                                      : "La información del formulario fue grabada con inconsistencias.\n"
                                        "En estas condiciones no podrá ser enviado a VEDRA.",
                MsgIcon::Exclamation);
    }
    ResultadoGrabar r{true, {}};
    // Lists each box from sinGrabar together with its graba flag.
    for (const auto& c : sinGrabar.casillas) r.casillasGrabadas.emplace_back(c.numero, c.graba);
    return r;
}

} // namespace

std::string PreguntaOtroNumeroOrden(const std::optional<std::string>& ahora)
{
    // A missing or blank stored number is reported as deleted.
    const std::string guardado = Trim(ahora.value_or(""));
    if (guardado.empty())
        return "Otro usuario o programa borró el número de orden de esta declaración después de que fue abierta "
               "en esta pantalla.\n¿Desea grabar el número de orden de esta pantalla?";
    return "Otro usuario o programa grabó el número de orden " + guardado
           + " de esta declaración después de que fue abierta en esta pantalla.\n"
             "¿Desea reemplazarlo con el número de orden de esta pantalla?";
}

std::array<std::string, 4> ColumnasPago(const DatosFormulario& datos)
{
    const std::string importe = LegacyNumber::Format(datos.importe, "###########0");
    // With a cheque, efectivo is an empty string. The other cases fill each unused column with a
    // single space, and an unknown form of payment blanks all four.
    if (datos.formapago == "C") return {datos.banco, datos.numcheque, importe, ""};
    if (datos.formapago == "E") return {" ", " ", " ", importe};
    return {" ", " ", " ", " "};
}

ResultadoGrabar GrabarForm(ContextoFormulario ctx, const DatosFormulario& datos)
{
    // The exercise is checked before either path runs. A failure focuses mkeperiodo.
    if (!ValidaPeriodo(datos.mkeperiodo, ctx.reloj)) {
        muestra(ctx.mensajes, "El Ejercicio no es Válido.", MsgIcon::Critical);
        return {false, Foco{0, "mkeperiodo"}};
    }
    const ResultadoGrabar r = ctx.estado.gRegistraOrden ? registraOrden(ctx, datos) : grabaTrabajo(ctx, datos);
    // Any completed save, including an order-number save, moves the form out of new-declaration
    // mode.
    if (r.completado) ctx.estado.gOperacion = 2;
    return r;
}
