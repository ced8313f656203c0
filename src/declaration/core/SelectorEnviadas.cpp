#include "SelectorEnviadas.h"

#include "CalculaCNumero.h"
#include "Contribuyentes.h"
#include "DigitoVerificador.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kLista =
    "SELECT HCAB.Doc_id_d, CONT.Nombre, HCAB.Periodo, HCAB.Formulario, HCAB.norden, HCAB.fec_env, "
    "HCAB.control, HCAB.correl, HCAB.rectifica "
    "FROM HCAB INNER JOIN CONT ON HCAB.Doc_id_d = CONT.Doc_id_d "
    "WHERE HCAB.tip_doc_d = 6 AND CONT.Tip_doc_d = 6 AND HCAB.Formulario = ?1";
constexpr const char* kOrden = " ORDER BY HCAB.Doc_id_d, HCAB.Periodo";

bool digitos(std::string_view texto, std::size_t cuantos)
{
    return texto.size() == cuantos && std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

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
        for (int c = 0; c < kColumnas; ++c) fila[c] = s.value(c);
        fila[kFecEnv] = FechaEnvio(fila[kFecEnv]);
        filas.push_back(std::move(fila));
    }
    return filas;
}

DbValue SelectorEnviadas::FechaEnvio(const DbValue& almacenada)
{
    const auto* texto = std::get_if<std::string>(&almacenada);
    if (!texto || texto->size() < 10 || (*texto)[4] != '-' || (*texto)[7] != '-') return almacenada;
    return texto->substr(8, 2) + "/" + texto->substr(5, 2) + "/" + texto->substr(0, 4);
}

SelectorEnviadas::Resultado SelectorEnviadas::RegistraNumeroOrden(Database& db, const Clave& clave,
                                                                  std::string_view control, std::string_view norden,
                                                                  std::string_view verificador)
{
    if (!digitos(norden, 8)) return Resultado::OrdenInvalido;
    if (!digitos(verificador, 2) || !ValidaVerificador(control, norden, verificador))
        return Resultado::VerificadorInvalido;

    Transaction transaction(db, Transaction::Mode::Immediate);
    const std::vector<ColumnInfo> columnas = db.columns("HCAB");
    Statement lee = db.prepare("SELECT rowid, * FROM HCAB WHERE DOC_ID_D = ?1 AND TIP_DOC_D = 6 AND PERIODO = ?2 "
                               "AND FORMULARIO = ?3 AND CORREL = ?4 LIMIT 1");
    lee.bindAll(clave.ruc, clave.periodo, clave.formulario, clave.correl);
    if (!lee.step()) return Resultado::SinDeclaracion;

    const std::int64_t fila = *lee.getInt(0);
    std::vector<DbValue> valores;
    std::size_t columnaOrden = columnas.size();
    for (std::size_t c = 0; c < columnas.size(); ++c) {
        valores.push_back(lee.value(static_cast<int>(c) + 1));
        std::string nombre = columnas[c].name;
        std::transform(nombre.begin(), nombre.end(), nombre.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (nombre == "norden") columnaOrden = c;
    }
    lee.reset();
    if (columnaOrden == columnas.size()) throw DbError(1, 0, "HCAB has no column norden");
    valores[columnaOrden] = std::string(norden);
    const std::string cNumero = CalculaCNumero(columnas, valores, 6);

    db.execute("UPDATE HCAB SET norden = ?1, cNumero = ?2 WHERE rowid = ?3", std::string(norden), cNumero, fila);
    const bool cambiada = db.changes() == 1;
    transaction.commit();
    return cambiada ? Resultado::Registrado : Resultado::SinDeclaracion;
}

const char* SelectorEnviadas::Mensaje(Resultado resultado)
{
    switch (resultado) {
    case Resultado::Registrado: return kRegistrado;
    case Resultado::OrdenInvalido: return kOrdenInvalido;
    case Resultado::VerificadorInvalido: return kVerificadorInvalido;
    case Resultado::SinDeclaracion: return kSinDeclaracion;
    }
    return kSinDeclaracion;
}
