/*
 * Keeps an import's refused lines for two logs named after the RUC, a plain log of the lines
 * themselves and an error log with one message per line, and replaces both together only when
 * publica runs. prepara comes first: it makes a set-aside file for the plain lines and readies the
 * pair, keeping a failure to ready so that every graba then refuses. graba appends each line to
 * the set-aside file and its message to a string in memory; publica copies both into place.
 * detencion builds the message for a run that stopped on a line it could not set aside.
 */
#include "BitacoraImportacion.h"

#include "FilesReplacedTogether.h"
#include "LegacyError.h"
#include "LegacyText.h"
#include "Paths.h"
#include "ReferenciasImportacion.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>

namespace {

struct TextoFijo {
    const char* codigo;
    const char* texto;
};
// Codes with a fixed text, looked up before the import references; two codes share one text.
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
    // The name is the RUC plus the extension and has to be a plain file name, or error 52 is
    // raised before any path is built; rptDir is joined by plain concatenation.
    const std::string nombre = std::string(ruc) + std::string(extension);
    if (!Paths::isPlainFileName(nombre)) throw LegacyError(52, "Bad file name or number", "GraboLog");
    return Paths::resolve(std::string(rptDir) + nombre);
}

// A refused line as a message names it: its number, its start and its length (the
// bytes it takes in the plain log, before its CR LF), never the whole line.
std::string lineaRechazada(long numero, std::string_view linea)
{
    constexpr long kMostrados = 60;
    std::string inicio(LegacyText::LeftView(linea, kMostrados));
    for (char& c : inicio)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    const long largo = LegacyText::Len(linea);
    return "refused line " + std::to_string(numero) + ", \"" + inicio + (largo > kMostrados ? "...\"" : "\"") + " ("
           + std::to_string(largo) + (largo == 1 ? " byte)" : " bytes)");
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
    // 0370 is the one code whose text names the field in error; after it come the fixed texts,
    // then the references' description, then the generic text.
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
    // Right-aligns in ten columns: "7" becomes nine spaces and "7"; a value ten or more long after
    // trimming is cut to the first ten characters as given.
    if (largo >= 10) return LegacyText::Left(orden, 10);
    return LegacyText::Space(10 - largo) + t;
}

BitacoraImportacion::BitacoraImportacion(std::filesystem::path plano, std::filesystem::path errores,
                                         const ReferenciasImportacion& referencias)
    : plano_(std::move(plano)), errores_(std::move(errores)), referencias_(referencias)
{
}

BitacoraImportacion::~BitacoraImportacion() = default;

void BitacoraImportacion::prepara()
{
    try {
        // If the set-aside file cannot be made, fallo_ holds the message before the exception goes
        // on, and no line is taken.
        aparte_.emplace();
    } catch (const OutputFile::Error& error) {
        fallo_ = mensaje(error, "; nothing was imported, and the logs are as they were");
        throw;
    }
    try {
        const std::filesystem::path logs[] = {plano_, errores_};
        FilesReplacedTogether::ready(logs);
    } catch (const FilesReplacedTogether::LeftHalfWritten& error) {
        // Never passed over, whether the run would refuse lines or not: refused here,
        // before any row is saved.
        fallo_ = mensaje(error, "; nothing was imported");
        throw;
    } catch (const OutputFile::Error& error) {
        // Any other failure to ready the logs is kept, not thrown: the run goes on, and each graba
        // refuses its line so detencion can name it.
        noPreparados_ = error;
    }
}

std::string BitacoraImportacion::mensaje(const OutputFile::Error& error, const std::string& detalle) const
{
    std::string texto = error.what();
    // That neither log was emptied, where the failure does not say what became of them.
    if (error.file() == plano_ || error.file() == errores_) {
        const std::string otro = (error.file() == plano_ ? errores_ : plano_).string();
        if (texto.find("nor " + otro) == std::string::npos && texto.find("put in place, though") == std::string::npos)
            texto += (texto.ends_with("not emptied") ? ", nor " : "; not emptied, nor ") + otro + ": each keeps what it held";
    }
    texto += detalle;
    // Closing another program helps only where one holds the log; a link, a folder, a
    // pipe, the file's flags or permissions stay as they are when everything is closed.
    if (error.code() == EAGAIN || error.code() == ETXTBSY)
        return "Permission denied (" + texto + ")\nCierre el Archivo " + error.file().string() + "\n" + kIntente;
    // Other failures show the legacy number with a description: 76 and 61 have their own words,
    // any other number the general access error.
    const long numero = error.legacyNumber();
    const std::string descripcion = numero == 76   ? "Path not found"
                                    : numero == 61 ? "Disk full"
                                                   : "Path/File access error";
    return "Error tecnico:  " + std::to_string(numero) + "\n" + descripcion + " (" + texto + ")\n" + kIntente;
}

bool BitacoraImportacion::graba(std::string_view linea, std::string_view codigo, std::string_view campoError,
                                long numeroLinea)
{
    // Once readying failed, no line is set aside: the line is kept for detencion and false says it
    // was not logged.
    if (noPreparados_) {
        lineaNoApartada_ = lineaRechazada(numeroLinea, linea);
        return false;
    }
    try {
        const std::string plano = LegacyText::encodeWindows1252(linea);
        aparte_->append(plano);
        aparte_->append("\r\n");
    } catch (const OutputFile::Error& error) {
        // A failed append keeps the error and the line for detencion and leaves counts, hasta_ and
        // texts unchanged.
        noApartada_ = error;
        lineaNoApartada_ = lineaRechazada(numeroLinea, linea);
        return false;
    }
    // hasta_ advances only after a whole line and its CR LF went in, so publica copies complete
    // lines only.
    hasta_ = aparte_->size();
    if (lineas_++ == 0) primera_ = lineaRechazada(numeroLinea, linea);
    textoErrores_ += LegacyText::encodeWindows1252(numeroLineaLog(std::to_string(numeroLinea)) + std::string(14, ' ')
                                                   + mensajeImportacion(codigo, campoError, referencias_))
                     + "\r\n";
    return true;
}

std::string BitacoraImportacion::detencion(long guardadas, bool escritos) const
{
    const std::string linea = "; not written: " + lineaNoApartada_;
    if (noPreparados_) return mensaje(*noPreparados_, linea);
    // Without a failed append, the message prepara or publica left is given, which is empty when
    // neither failed.
    if (!noApartada_) return fallo_;
    const std::string filas = std::to_string(guardadas) + (guardadas == 1 ? " row" : " rows");
    // Lines given the logs only in part are theirs once the next run completes them.
    const long dadas = enParte_ ? lineas_ : escritas_;
    const std::string cuantas = std::to_string(dadas) + (dadas == 1 ? " refused line" : " refused lines");
    const std::string logs = enParte_ ? "the logs hold this run's " + cuantas
                                            + " before it once the next run of any user has completed them"
                             : escritos && escritas_ > 0 ? "the logs hold this run's " + cuantas + " before it"
                                                         : "the logs are as they were";
    return mensaje(*noApartada_, linea + "; the run stopped there: the " + filas + " saved before it "
                                     + (guardadas == 1 ? "is" : "are") + " kept, and " + logs);
}

bool BitacoraImportacion::publica()
{
    // Without a refused line, nothing is replaced and both logs keep their contents.
    if (lineas_ == 0) return true;
    try {
        // Both replaced together, each by rename or in place (see FilesReplacedTogether).
        const auto plano = [this](const std::function<void(std::string_view)>& pon) {
            // Copied in 1 MiB blocks: a 2.5 MiB set-aside file goes in as 1, 1 and 0.5 MiB. An
            // empty read is raised as EIO, since adding its zero size would read the same block
            // forever.
            constexpr std::size_t kBloque = 1 << 20;
            std::string bloque;
            for (std::uintmax_t desde = 0; desde < hasta_; desde += bloque.size()) {
                const auto cuanto = static_cast<std::size_t>(std::min<std::uintmax_t>(kBloque, hasta_ - desde));
                aparte_->read(desde, cuanto, bloque);
                if (bloque.empty()) throw OutputFile::Error(plano_, EIO, "the lines set aside for it were cut short");
                pon(bloque);
            }
        };
        const auto errores = [this](const std::function<void(std::string_view)>& pon) { pon(textoErrores_); };
        // Each log gives its path, its exact size and its writer; the error log comes whole from
        // memory.
        const FilesReplacedTogether::File juntos[] = {{plano_, hasta_, plano},
                                                      {errores_, textoErrores_.size(), errores}};
        FilesReplacedTogether::replace(juntos);
    } catch (const OutputFile::Error& error) {
        const std::string cuantas = std::to_string(lineas_) + (lineas_ == 1 ? " refused line" : " refused lines");
        const std::string_view dicho = error.what();
        // Logs put in place only in part hold them once the next run completes them; where
        // the other log was put in place whole, it holds them: only the failing one does not.
        const bool enParte = dicho.find("put in place, though, only in part") != std::string_view::npos;
        const bool otroPuesto = !enParte && dicho.find("put in place, though") != std::string_view::npos;
        enParte_ = enParte;
        fallo_ = mensaje(error, enParte      ? "; the logs hold this run's " + cuantas + ", the first " + primera_
                                                   + ", once that run has completed them"
                                : otroPuesto ? "; not written into " + error.file().string() + ": this run's " + cuantas
                                                   + ", the first " + primera_
                                             : "; not written: this run's " + cuantas + ", the first " + primera_);
        // After a failure the counts, the set-aside file and the texts stay as they were, so
        // detencion can still count this run's lines.
        return false;
    }
    // Written: a second call writes nothing again.
    escritas_ = lineas_;
    // The set-aside file is released and the counts reset; escritas_ keeps how many lines went in,
    // for detencion.
    aparte_.reset();
    lineas_ = 0;
    hasta_ = 0;
    return true;
}
