#pragma once

#include "MessageService.h"
#include "RegistroAnexo.h"
#include "TablaTrabajo.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ProgramState;

// Where a run stands, for the dialog's progress bar and count labels. The range is the
// file's length in bytes; the value advances by the characters of every saved line.
struct ProgresoImportacion {
    std::int64_t valor = 0;
    std::int64_t maximo = 0;
    long transferidos = 0;
    long rechazados = 0;
    bool revision = false; // the pre-scan is reading the file: nothing is counted yet
};

struct ResultadoImportacion {
    enum class Fin {
        Completa,      // the end of the file was reached
        PrevioFallido, // the pre-scan refused the file: nothing read, nothing written
        Detenida,      // stopped early (a log that could not be written, a failure): message shown
    };
    Fin fin = Fin::Detenida;
    long transferidos = 0;
    long rechazados = 0;
    std::filesystem::path archivo; // the annex file as the run composed its path
    std::filesystem::path logErrores;
    // The error log as the run wrote it (when it refused lines), for its report.
    std::string errores;
};

// The import of one register's annex file into the work table x0747_tmp1: rates, the
// pre-scan, the lines cut and checked, duplicates refused, rows written, refused lines
// logged. The whole run is one transaction with one prepared insert; the parameter
// lists and messages are read once, and the duplicates and generated numbers come from
// sets seeded by one query each, so a run is linear in the file's length. Rows saved
// before an early stop are kept (committed). Messages go through the message service.
class ImportacionAnexo {
public:
    using Avance = std::function<void(const ProgresoImportacion&)>;

    ImportacionAnexo(ProgramState& state, MessageService& mensajes, const RegistroAnexo& registro);

    // The annex file's name: gFormulario & gPeriodo & gRuc & the register's extension.
    std::string nombreArchivo() const;
    // The file's path in `carpeta` (an existing case variant of the name is found).
    std::filesystem::path rutaArchivo(const std::filesystem::path& carpeta) const;

    // Runs the import of the file in `carpeta`. `avance` is called as the pre-scan reads
    // the file, after every line, and now and then while a long line is being read. A
    // register the exercise gPeriodo closes is refused (SinFilasNuevas) before anything is read.
    ResultadoImportacion ejecuta(const std::filesystem::path& carpeta, const Avance& avance = {});

private:
    ProgramState& state_;
    MessageService& mensajes_;
    const RegistroAnexo& registro_;
};

// What the import says when the declaration's exercise `periodo` closes the register
// (OfertaEjercicio::AdmiteFilasNuevas): it reads no file and writes no row.
std::string SinFilasNuevas(std::string_view periodo, Registro registro);

// The box of a run-time error that ends a run, by the legacy error number (0: none):
// 5 where to look, 53/3011/3024 file not found, 3051 file in use, other the number and
// description.
std::optional<MessageBoxRequest> cajaErrorTransferencia(long numero, const std::string& descripcion);

// The pre-scan: every non-blank line ends with "|" or, with `separadores` > 0, every
// line holds exactly that many "|" (a blank line fails; an empty file passes).
bool revisionPrevia(const std::vector<std::string>& lineas, std::size_t separadores);
