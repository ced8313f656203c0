/*
 * Reads the chooser's lists from CAB or HCAB joined with CONT and deletes one declaration from
 * every table holding its rows. Lista builds its SQL in three parts, the base query, the user
 * condition when the user is not of type "0" and the ordering, then binds the form as ?1 and the
 * user as ?2 only when that condition was added. Elimina walks TablasDeclaracion inside one
 * immediate transaction and adds up the rows each DELETE removed.
 */
#include "SelectorDeclaraciones.h"

#include "Contribuyentes.h"
#include "SelectorEnviadas.h"

namespace {

constexpr const char* kGuardadas =
    "SELECT CAB.Doc_id_d, CONT.Nombre, CAB.Periodo, CAB.Formulario, CAB.Estado "
    "FROM CAB INNER JOIN CONT ON CAB.Doc_id_d = CONT.Doc_id_d "
    "WHERE CAB.Formulario = ?1";
constexpr const char* kOrdenGuardadas = " ORDER BY CAB.Doc_id_d, CAB.Periodo DESC, CAB.Formulario";

constexpr const char* kEnviadas =
    "SELECT HCAB.Doc_id_d, CONT.Nombre, HCAB.fec_env, HCAB.Periodo, HCAB.Formulario, HCAB.correl, "
    "HCAB.norden, HCAB.control, HCAB.estado, HCAB.rectifica "
    "FROM HCAB INNER JOIN CONT ON HCAB.Doc_id_d = CONT.Doc_id_d "
    "WHERE HCAB.tip_doc_d = 6 AND CONT.Tip_doc_d = 6 AND HCAB.Formulario = ?1 AND HCAB.estado = 1";
constexpr const char* kOrdenEnviadas = " ORDER BY HCAB.Doc_id_d";

// Appended after the base WHERE and before the ORDER BY, so it narrows the same WHERE clause.
constexpr const char* kCondicionUsuario = " AND CONT.Usuario = ?2 COLLATE LATIN1_NOCASE";

} // namespace

std::vector<SelectorDeclaraciones::Fila> SelectorDeclaraciones::Lista(Database& db, std::string_view usuario,
                                                                      std::string_view formulario, bool enviadas)
{
    const bool todos = TipoUsuario(db, usuario) == "0";
    std::string sql = enviadas ? kEnviadas : kGuardadas;
    if (!todos) sql += kCondicionUsuario;
    sql += enviadas ? kOrdenEnviadas : kOrdenGuardadas;

    Statement s = db.prepare(sql);
    s.bind(1, formulario);
    if (!todos) s.bind(2, usuario);

    std::vector<Fila> filas;
    while (s.step()) {
        // Sized to every column; the entries the chosen query does not fill stay
        // default-constructed.
        Fila fila(kColumnas);
        fila[kRuc] = s.value(0);
        fila[kNombre] = s.value(1);
        // The saved query selects five columns that map straight to indices 0 to 4; the sent query
        // puts fec_env at 2, so its indices are shifted.
        if (!enviadas) {
            fila[kPeriodo] = s.value(2);
            fila[kFormulario] = s.value(3);
            fila[kEstado] = s.value(4);
        } else {
            fila[kFecEnv] = SelectorEnviadas::FechaEnvio(s.value(2));
            fila[kPeriodo] = s.value(3);
            fila[kFormulario] = s.value(4);
            fila[kCorrel] = s.value(5);
            fila[kNorden] = s.value(6);
            // The sent query's norden, column 6, fills both kNorden and kOrden.
            fila[kOrden] = s.value(6);
            fila[kControl] = s.value(7);
            fila[kEstado] = s.value(8);
            fila[kRectifica] = s.value(9);
        }
        filas.push_back(std::move(fila));
    }
    return filas;
}

const std::vector<std::string>& SelectorDeclaraciones::TablasDeclaracion(bool enviadas)
{
    static const std::vector<std::string> guardadas = {"COEF_RTA", "DET", "CAB", "COEF", "F747ZORBATE2"};
    static const std::vector<std::string> historicas = {"HDET", "HCAB", "HCOEF", "HCOEF_RTA", "HF747ZORBATE2"};
    return enviadas ? historicas : guardadas;
}

int SelectorDeclaraciones::Elimina(Database& db, const Clave& clave, bool enviadas)
{
    // The commit comes only after every table has been deleted from, so the rows go together or
    // not at all.
    Transaction transaction(db, Transaction::Mode::Immediate);
    int borradas = 0;
    for (const std::string& tabla : TablasDeclaracion(enviadas)) {
        // The catalogue's spelling of the name is used in the SQL; a table the database does not
        // have is skipped and adds nothing to the count.
        const std::optional<std::string> nombre = db.tableName(tabla);
        if (!nombre) continue;
        // The table name comes from the fixed list above (as the catalogue spells it);
        // every value is bound.
        std::string sql = "DELETE FROM \"" + *nombre +
                          "\" WHERE DOC_ID_D = ?1 AND PERIODO = ?2 AND FORMULARIO = ?3 AND TIP_DOC_D = 6";
        // Only a sent declaration has a correl, so only then is the deletion limited to that one
        // sending.
        if (enviadas) sql += " AND CORREL = ?4";
        Statement s = db.prepare(sql);
        s.bind(1, clave.ruc).bind(2, clave.periodo).bind(3, clave.formulario);
        if (enviadas) s.bind(4, clave.correl);
        s.run();
        // Rows changed by this DELETE, added up over every table.
        borradas += db.changes();
    }
    transaction.commit();
    return borradas;
}
