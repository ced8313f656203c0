/*
 * Lists every sending of a form from HCAB joined with CONT, limited to the user's taxpayers unless
 * the user is of type "0", and rewrites the stored sending date for the grids. The query selects
 * its columns in the order of the Columna enum, which lets each row be copied by index before the
 * date is converted.
 */
#include "SelectorEnviadas.h"

#include "Contribuyentes.h"


namespace {

constexpr const char* kLista =
    "SELECT HCAB.Doc_id_d, CONT.Nombre, HCAB.Periodo, HCAB.Formulario, HCAB.norden, HCAB.fec_env, "
    "HCAB.control, HCAB.correl, HCAB.rectifica "
    "FROM HCAB INNER JOIN CONT ON HCAB.Doc_id_d = CONT.Doc_id_d "
    "WHERE HCAB.tip_doc_d = 6 AND CONT.Tip_doc_d = 6 AND HCAB.Formulario = ?1";
constexpr const char* kOrden = " ORDER BY HCAB.Doc_id_d, HCAB.Periodo";

} // namespace

std::vector<SelectorEnviadas::Fila> SelectorEnviadas::Lista(Database& db, std::string_view usuario,
                                                            std::string_view formulario)
{
    const bool todos = TipoUsuario(db, usuario) == "0";
    std::string sql = kLista;
    if (!todos) sql += " AND CONT.Usuario = ?2 COLLATE LATIN1_NOCASE";
    sql += kOrden;
    Statement s = db.prepare(sql);
    s.bind(1, formulario);
    if (!todos) s.bind(2, usuario);

    std::vector<Fila> filas;
    while (s.step()) {
        Fila fila(kColumnas);
        // The nine selected columns match kColumnas and the enum order, so column c goes to
        // fila[c].
        for (int c = 0; c < kColumnas; ++c) fila[c] = s.value(c);
        fila[kFecEnv] = FechaEnvio(fila[kFecEnv]);
        filas.push_back(std::move(fila));
    }
    return filas;
}

DbValue SelectorEnviadas::FechaEnvio(const DbValue& almacenada)
{
    const auto* texto = std::get_if<std::string>(&almacenada);
    // Needs a text of at least 10 characters with '-' at positions 4 and 7, otherwise the value is
    // returned as it stands (NULL, a number, "20/05/2011"); "2011-05-20 10:00" gives "20/05/2011"
    // and the time is dropped.
    if (!texto || texto->size() < 10 || (*texto)[4] != '-' || (*texto)[7] != '-') return almacenada;
    return texto->substr(8, 2) + "/" + texto->substr(5, 2) + "/" + texto->substr(0, 4);
}
