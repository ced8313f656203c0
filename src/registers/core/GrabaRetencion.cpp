/*
 * Writes one dialog row into x0747_tmp1 and reports how the attempt ended. Graba wraps grabaFila
 * and turns any DbError into a single critical box that names the refused box. grabaFila takes the
 * modify path when a rowid is given: only the amount columns are updated, and the update must hit
 * a row of this register. Otherwise it runs the duplicate-name question and the duplicate-document
 * refusal first, and then inserts the row built by ArmaFilaNueva. Each write runs in its own
 * Transaction, and only a completed write reaches the refresh, the notice and the recount.
 */
#include "GrabaRetencion.h"

#include "Database.h"
#include "DbErrorText.h"
#include "FilaRetencion.h"
#include "FuncionesComunes.h"
#include "LegacyText.h"
#include "MessageService.h"
#include "ProgramState.h"
#include "TablaTrabajo.h"

#include <string>

namespace {

// A label's caption without its closing colon: "Monto Bruto :" -> "Monto Bruto".
std::string rotulo(std::string etiqueta)
{
    etiqueta = LegacyText::Trim(etiqueta);
    // At most one closing colon is removed, and the second trim drops the space that stood before
    // it.
    if (!etiqueta.empty() && etiqueta.back() == ':') etiqueta.pop_back();
    return LegacyText::Trim(etiqueta);
}

bool nombreRepetido(Database& db, int codigoNoDomiciliado, const std::string& nombre)
{
    // The comparison uses the no-case collation, so names that differ only in letter case count as
    // repeated. A failed count reads as 0, meaning not repeated.
    const auto cuenta = db.queryInt(std::string("SELECT COUNT(*) FROM x0747_tmp1 WHERE TIP_RETENCION = ? AND "
                                                "NOMBRE_RS = ? COLLATE ") +
                                        Database::kNoCaseCollation,
                                    codigoNoDomiciliado, nombre);
    return cuenta.value_or(0) > 0;
}

void inserta(Database& db, const std::vector<std::pair<std::string, DbValue>>& columnas)
{
    std::string nombres;
    std::string parametros;
    // The names and placeholders grow together, so with two columns the statement reads "(A, B)
    // VALUES (?, ?)" and the values bind to positions 1 and 2 in the same order.
    for (const auto& columna : columnas) {
        if (!nombres.empty()) {
            nombres += ", ";
            parametros += ", ";
        }
        nombres += columna.first;
        parametros += "?";
    }
    Statement insercion = db.prepare("INSERT INTO x0747_tmp1 (" + nombres + ") VALUES (" + parametros + ")");
    int i = 1;
    for (const auto& columna : columnas) insercion.bind(i++, columna.second);
    insercion.run();
}

bool actualiza(Database& db, const DescripcionRegistro& d, std::int64_t fila,
               const std::vector<std::pair<std::string, DbValue>>& columnas)
{
    std::string asignaciones;
    for (const auto& columna : columnas) {
        if (!asignaciones.empty()) asignaciones += ", ";
        asignaciones += columna.first + " = ?";
    }
    Statement edicion = db.prepare("UPDATE x0747_tmp1 SET " + asignaciones +
                                   " WHERE rowid = ? AND TIP_RETENCION IN (?, ?)");
    int i = 1;
    for (const auto& columna : columnas) edicion.bind(i++, columna.second);
    // The positions follow the amount columns. With two amounts the rowid binds at 3 and the codes
    // at 4 and 5.
    edicion.bind(i++, fila).bind(i++, d.codigoDomiciliado).bind(i, d.codigoNoDomiciliado);
    edicion.run();
    // The changes count is the only sign of whether the rowid was found.
    return db.changes() > 0;
}

// What the dialog calls the work-table column a refusal names.
std::string sujetoDeColumna(const DescripcionRegistro& descripcion, const std::string& columna)
{
    const std::string c = LegacyText::UCase(columna);
    // Amount columns are matched case-insensitively against the given column and are named by
    // their dialog label. The fixed person columns come next, and any other column falls back to
    // the withholding as a whole.
    for (const auto& monto : descripcion.montos)
        if (LegacyText::UCase(monto.columna) == c) return "el dato \"" + rotulo(monto.etiqueta) + "\"";
    if (c == "NUM_DOC_R") return "el dato \"Número de Documento\"";
    if (c == "NOMBRE_RS") return "el dato \"Nombre o Razón Social\"";
    if (c == "DES_APELLIDO_P") return "el dato \"Apellido Paterno\"";
    if (c == "DES_APELLIDO_M") return "el dato \"Apellido Materno\"";
    if (c == "DES_NOMBRES") return "el dato \"Nombres\"";
    return "la retención";
}

ResultadoGrabacion grabaFila(const DescripcionRegistro& descripcion, const EntradaDialogo& entrada,
                             std::optional<std::int64_t> fila, ContextoGrabacion& contexto,
                             const std::function<void()>& refresca)
{
    Database& db = contexto.db;
    if (fila) {
        Transaction transaccion(db);
        // The return comes before commit is called, so a missing row ends the save without a
        // commit.
        if (!actualiza(db, descripcion, *fila, MontosFila(descripcion, entrada))) {
            contexto.mensajes.show(kFilaInexistente, descripcion.titulo, MsgIcon::Critical, MsgButtons::OK);
            return ResultadoGrabacion::FilaInexistente;
        }
        transaccion.commit();
    } else {
        // Only a person who is not domiciled is checked by name. Answering "No" cancels, and any
        // other answer goes on to the document check.
        if (!entrada.domiciliado &&
            nombreRepetido(db, descripcion.codigoNoDomiciliado, NombreCompleto(entrada))) {
            const int respuesta = contexto.mensajes.show(kNombreRepetido, kTituloPrograma, MsgIcon::Question,
                                                         MsgButtons::YesNo, 1);
            if (respuesta == MsgAnswer::No) return ResultadoGrabacion::Cancelado;
        }
        // A person who is not domiciled has no typed key, so the check is made with type 0 and an
        // empty number.
        const auto [tipo, numero] = entrada.domiciliado ? ClaveDocumento(entrada) : std::pair<int, std::string>{0, ""};
        if (ExisteDocumento(db, descripcion.registro, tipo, numero)) {
            contexto.funciones.MuestraMensaje(kDocumentoRepetido, "Error", 1, 1, 1);
            return ResultadoGrabacion::DocumentoDuplicado;
        }
        Transaction transaccion(db);
        // The row is built inside the transaction, so GeneraNumDoc and the parameter lookups run
        // within it.
        inserta(db, ArmaFilaNueva(db, descripcion, entrada).columnas);
        transaccion.commit();
    }
    if (refresca) refresca();
    contexto.funciones.MuestraMensaje(kGrabado, descripcion.titulo, 4, 1, 1);
    // The count covers the whole work table, with every register's rows. A failed count stores 0.
    contexto.state.gTotRegistros = db.queryInt("SELECT COUNT(*) FROM x0747_tmp1").value_or(0);
    return ResultadoGrabacion::Grabado;
}

} // namespace

ResultadoGrabacion Graba(const DescripcionRegistro& descripcion, const EntradaDialogo& entrada,
                         std::optional<std::int64_t> fila, ContextoGrabacion& contexto,
                         const std::function<void()>& refresca)
{
    try {
        return grabaFila(descripcion, entrada, fila, contexto, refresca);
    } catch (DbError& error) {
        // Any DbError raised in grabaFila is caught here, including one from the duplicate checks,
        // and the refused column is named as the dialog labels it.
        error.nameSubject(sujetoDeColumna(descripcion, error.refusedColumn()));
        contexto.mensajes.show(std::string(kNoGrabada) + "\n" + userTextOf(error), descripcion.titulo,
                               MsgIcon::Critical, MsgButtons::OK);
        return ResultadoGrabacion::Rechazado;
    }
}
