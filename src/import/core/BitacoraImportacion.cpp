#include "BitacoraImportacion.h"

#include "LegacyError.h"
#include "LegacyText.h"
#include "Paths.h"
#include "ReferenciasImportacion.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

namespace {

struct TextoFijo {
    const char* codigo;
    const char* texto;
};
constexpr TextoFijo kTextosFijos[] = {
    {"0010", "Número de Documento Inválido"},
    {"0201", "Faltan campos en su archivo de transferencia"},
    {"0532", "Faltan campos en su archivo de transferencia"},
    {"0350", "El tipo de persona no es válido"},
    {"0351", "La condición de domicilio no es válida"},
    {"0352", "Si es persona jurídica tiene que ser no domiciliada"},
    {"0353", "Si es no domiciliado no puede ingresar este tipo de documento"},
    {"0354", "Debe indicar el monto de la renta"},
    {"0355", "El RUC no puede ser igual al del declarante"},
    {"0356", "La longitud del Monto de la base imponible es demasiado grande"},
    {"0357", "La longitud del Monto de la renta bruta  es demasiado grande"},
    {"0358", "Si es domiciliado no puede ingresar este tipo de documento"},
    {"0359", "Debe ingresar el Apellido materno y/o el apellido paterno"},
    {"0360", "Debe indicar el monto de la retención"},
    {"0361", "La longitud del Monto de la retención es demasiado grande"},
    {"0362", "La retención de renta rescatada debe ser menor o igual a la retención de 3ra."},
    {"0363", "El monto de la renta rescatada debe ser menor o igual al monto de la renta del ejercicio."},
};
constexpr const char* kOtroError = "Otro Error : Verifique Estructura de Tablas y datos a transferir";
constexpr const char* kIntente = "Intente nuevamente por favor.";

std::filesystem::path rutaLog(std::string_view rptDir, std::string_view ruc, std::string_view extension)
{
    const std::string nombre = std::string(ruc) + std::string(extension);
    if (!Paths::isPlainFileName(nombre)) throw LegacyError(52, "Bad file name or number", "GraboLog");
    return Paths::resolve(std::string(rptDir) + nombre);
}

} // namespace

std::filesystem::path BitacoraImportacion::rutaPlano(std::string_view rptDir, std::string_view ruc)
{
    return rutaLog(rptDir, ruc, ".Log");
}

std::filesystem::path BitacoraImportacion::rutaErrores(std::string_view rptDir, std::string_view ruc)
{
    return rutaLog(rptDir, ruc, ".Err");
}

std::string mensajeImportacion(std::string_view codigo, std::string_view campoError,
                               const ReferenciasImportacion& referencias)
{
    if (codigo == "0370")
        return "El Monto de " + std::string(campoError) + " debe tener doce (12) números enteros";
    for (const auto& f : kTextosFijos)
        if (codigo == f.codigo) return f.texto;
    return referencias.descError(codigo).value_or(kOtroError);
}

std::string numeroLineaLog(std::string_view orden)
{
    const std::string t = LegacyText::Trim(orden);
    const long largo = LegacyText::Len(t);
    if (largo >= 10) return LegacyText::Left(orden, 10);
    return LegacyText::Space(10 - largo) + t;
}

BitacoraImportacion::BitacoraImportacion(std::filesystem::path plano, std::filesystem::path errores,
                                         const ReferenciasImportacion& referencias)
    : plano_(std::move(plano)), errores_(std::move(errores)), referencias_(referencias)
{
}

BitacoraImportacion::~BitacoraImportacion() = default;

void BitacoraImportacion::cierra()
{
    // Every line was written whole when it was taken; closing has nothing left to save.
    for (OutputFile* f : {&archivoPlano_, &archivoErrores_}) f->discard();
}

bool BitacoraImportacion::paso(const std::function<void()>& accion)
{
    try {
        accion();
        return true;
    } catch (const OutputFile::Error& error) {
        const int e = error.code();
        if (e == EACCES || e == EPERM || e == EROFS || e == ETXTBSY) {
            fallo_ = "Permission denied (" + std::string(error.what()) + ")\nCierre el Archivo " + error.file().string()
                     + "\n" + kIntente;
        } else {
            const long numero = error.legacyNumber();
            const std::string descripcion = numero == 76   ? "Path not found"
                                            : numero == 61 ? "Disk full"
                                                           : "Path/File access error";
            fallo_ = "Error tecnico:  " + std::to_string(numero) + "\n" + descripcion + " (" + error.what() + ")\n"
                     + kIntente;
        }
    }
    return false;
}

bool BitacoraImportacion::escribe(OutputFile& archivo, std::string_view bytes, std::string* copia)
{
    return paso([&] {
        // The line and its end in one write: another writer of the log (another run
        // for the same taxpayer) never puts its line between them.
        archivo.write(bytes);
        if (copia) copia->append(bytes);
    });
}

bool BitacoraImportacion::abre(std::string_view pendiente)
{
    // Both logs are opened, then emptied together: one that cannot be made ready or
    // emptied leaves the two as the earlier run left them, never one of this run beside
    // one of that run.
    const std::pair<OutputFile*, const std::filesystem::path*> logs[] = {{&archivoPlano_, &plano_},
                                                                       {&archivoErrores_, &errores_}};
    for (const auto& log : logs) {
        OutputFile* archivo = log.first;
        const std::filesystem::path& ruta = *log.second;
        if (!archivo->isOpen() && !paso([&] { *archivo = OutputFile(ruta, OutputFile::Mode::Append); }))
            return false;
    }
    OutputFile* const juntos[] = {&archivoPlano_, &archivoErrores_};
    return paso([&] { OutputFile::emptyTogether(juntos, pendiente); });
}

bool BitacoraImportacion::graba(std::string_view linea, std::string_view codigo, std::string_view campoError,
                                long numeroLinea)
{
    const std::string error
        = LegacyText::encodeWindows1252(numeroLineaLog(std::to_string(numeroLinea)) + std::string(14, ' ')
                                        + mensajeImportacion(codigo, campoError, referencias_))
          + "\r\n";
    // The line's bytes and then its error's, made once in room taken for both (no
    // character takes more bytes in Windows-1252 than in UTF-8): each log is written from
    // its part, and what the logs were to be given is named from the whole. A refused line
    // may be many megabytes long: it is never copied again.
    std::string bytes;
    bytes.reserve(linea.size() + 2 + error.size());
    LegacyText::encodeWindows1252(linea, bytes);
    bytes += "\r\n";
    const std::size_t finPlano = bytes.size();
    bytes += error;
    const std::string_view todo(bytes);
    if (!iniciado_ && !abre(todo)) return false;
    if (!escribe(archivoPlano_, todo.substr(0, finPlano))) return false;
    if (!escribe(archivoErrores_, todo.substr(finPlano), &textoErrores_)) return false;
    iniciado_ = true;
    return true;
}
