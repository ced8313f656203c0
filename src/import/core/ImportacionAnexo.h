#pragma once

#include "CorridaImportacion.h"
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

// The import of one register's annex file into the work table x0747_tmp1: rates, the
// pre-scan, the lines cut and checked, duplicates refused, rows written, refused lines
// logged. The whole run is one transaction with one prepared insert; the parameter
// lists and messages are read once, and the duplicates and generated numbers come from
// sets seeded by one query each, so a run is linear in the file's length. Rows saved
// before an early stop are kept (committed). Messages go through the message service.
class ImportacionAnexo {
public:
    using Avance = AvanceImportacion;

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

// The pre-scan: every non-blank line ends with "|" or, with `separadores` > 0, every
// line holds exactly that many "|" (a blank line fails; an empty file passes).
bool revisionPrevia(const std::vector<std::string>& lineas, std::size_t separadores);
