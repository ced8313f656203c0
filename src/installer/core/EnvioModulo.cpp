/*
 * Reads the send-layout lines of env747.txt and writes them into ENVIO_T under form 0747.
 * LeeArchivo parses the file up to its first blank line and throws before anything is written, so
 * a caller can read first and only then purge and load. Purga deletes the form's rows. Carga
 * writes one row per line: it checks whether the row exists, then updates or inserts it. Every
 * database call binds its values and runs on the connection passed to the constructor.
 */
#include "EnvioModulo.h"

#include "ErrorInstalacion.h"
#include "LegacyText.h"
#include "Paths.h"

#include <system_error>

namespace {
// Shared by ExisteEnvio and the per-line check in Carga.
constexpr const char* kSqlExisteEnvio = "SELECT 1 FROM ENVIO_T WHERE formulario = ? AND tabla_o = ?";
}

std::filesystem::path EnvioModulo::archivo(const std::string& sysPath)
{
    // sysPath must already end with its separator, because the path is built by plain
    // concatenation.
    return Paths::resolve(std::filesystem::path(sysPath + "tmp/env747.txt"));
}

std::vector<LineaEnvio> EnvioModulo::LeeArchivo(const std::filesystem::path& archivo)
{
    std::error_code ec;
    // The error_code overload keeps a filesystem failure from throwing; any such failure counts as
    // the file not being there.
    if (!std::filesystem::is_regular_file(archivo, ec))
        throw ErrorInstalacion("No se encontró el archivo " + archivo.string() + ".");
    std::vector<std::string> texto;
    try {
        texto = LegacyText::readTextLines(archivo);
    } catch (const std::exception& e) {
        throw ErrorInstalacion("No se pudo leer el archivo " + archivo.string() + ": " + e.what());
    }

    std::vector<LineaEnvio> lineas;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // The first blank line ends the data; no line after it is read, even a non-blank one.
        if (LineaEnvio::esFinal(texto[i])) break;
        try {
            lineas.push_back(LineaEnvio::lee(texto[i]));
        } catch (const ErrorInstalacion& e) {
            throw ErrorInstalacion("La línea " + std::to_string(i + 1) + " del archivo " + archivo.string()
                                   + " no es válida: " + e.what());
        }
    }
    // Throws instead of returning an empty list, so a caller that purges only after reading never
    // purges when there is nothing to load.
    if (lineas.empty())
        throw ErrorInstalacion("El archivo " + archivo.string()
                               + " no tiene ninguna línea del formato de envío; se conservan las filas anteriores.");
    return lineas;
}

void EnvioModulo::Purga() { db_.execute("DELETE FROM ENVIO_T WHERE formulario = ?", kFormulario); }

bool EnvioModulo::ExisteEnvio(const std::string& tabla)
{
    return db_.queryInt(kSqlExisteEnvio, kFormulario, tabla).has_value();
}

void EnvioModulo::Carga(const std::vector<LineaEnvio>& lineas)
{
    Statement actualiza = db_.prepare(
        "UPDATE ENVIO_T SET tabla_d = ?, tabla_ext = ?, indice = ?, obliga = ?, c_tip_doc_d = ?, c_doc_id_d = ?, "
        "c_Formulario = ?, c_periodo = ?, c_estado = ?, c_envio = ?, c_semana = ? "
        "WHERE formulario = ? AND tabla_o = ?");
    Statement inserta = db_.prepare(
        "INSERT INTO ENVIO_T (formulario, tabla_o, tabla_d, tabla_ext, indice, obliga, c_tip_doc_d, c_doc_id_d, "
        "c_Formulario, c_periodo, c_estado, c_envio, c_semana) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The check sees rows written earlier in the same transaction. A table name repeated in the
    // file is therefore inserted once and then updated, so its last line wins.
    Statement existe = db_.prepare(kSqlExisteEnvio);
    for (const auto& l : lineas) {
        const auto& n = l.numeros;
        existe.bindAll(kFormulario, l.tabla_o);
        const bool hay = existe.step();
        // Each statement is reset after use so it can be bound and stepped again on the next line.
        existe.reset();
        if (hay) {
            // numeros fills c_doc_id_d through c_semana in order; the two key values come last to
            // match the WHERE clause.
            actualiza.bindAll(l.tabla_d, l.tabla_ext, l.indice, l.obliga, l.c_tip_doc_d, n[0], n[1], n[2], n[3], n[4],
                              n[5], kFormulario, l.tabla_o);
            actualiza.run();
            actualiza.reset();
        } else {
            inserta.bindAll(kFormulario, l.tabla_o, l.tabla_d, l.tabla_ext, l.indice, l.obliga, l.c_tip_doc_d, n[0],
                            n[1], n[2], n[3], n[4], n[5]);
            inserta.run();
            inserta.reset();
        }
    }
}
