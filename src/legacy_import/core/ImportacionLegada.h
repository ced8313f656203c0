#pragma once

#include "Clock.h"
#include "Database.h"
#include "ImportacionAnexo.h"
#include "MessageService.h"

#include <filesystem>
#include <string>
#include <string_view>

struct ProgramState;

// The imports of the two older annex layouts into the work table x0747_tmp1: the
// nine-field second-category file (".2da", rows of code 1) and the eight-field
// non-domiciled file (".ndo", rows of code 2). They run as the annex import runs: the
// same pre-scan, logs (GraboLog), error boxes, progress and result, one transaction
// for the run with one prepared insert, duplicates found in a set seeded by one query.
//
// Line shapes (choices made here): a line that ends before its last field, or whose
// last separator is followed by blanks only where a field is still due, is refused with
// "0201", as is a line of the second-category layout with exactly eight fields and
// nothing after them; only where the original reads a missing field as empty does the
// line go on: the income type of the second-category layout (then refused by its
// check) and the amount withheld of the non-domiciled layout, so that a non-domiciled
// line ending right after its seventh separator is saved with a withholding of 0, as the
// same line with trailing blanks is.
class ImportacionLegada {
public:
    // The four rates the older second-category withholding is computed with; nothing
    // loads them, so they are 0 unless the caller gives them.
    struct TasasAntiguas {
        double gFactorRenta1 = 0;
        double gTasaRenta1 = 0;
        double gTasaRenta2 = 0;
        double gTasaRenta3 = 0;
    };

    ImportacionLegada(ProgramState& state, MessageService& mensajes, const Clock& reloj);

    ResultadoImportacion Transferencia_2da_Ant(const std::filesystem::path& carpeta, const TasasAntiguas& tasas,
                                               const ImportacionAnexo::Avance& avance = {});
    ResultadoImportacion Transferencia_2da_Ant(const std::filesystem::path& carpeta)
    {
        return Transferencia_2da_Ant(carpeta, TasasAntiguas{});
    }
    ResultadoImportacion Transferencia_ndo(const std::filesystem::path& carpeta,
                                           const ImportacionAnexo::Avance& avance = {});

private:
    enum class Formato { SegundaAntigua, NoDomiciliados };
    ResultadoImportacion ejecuta(Formato formato, const std::filesystem::path& carpeta, const TasasAntiguas& tasas,
                                 const ImportacionAnexo::Avance& avance);

    ProgramState& state_;
    MessageService& mensajes_;
    const Clock& reloj_;
};

// Not_Seek1: the work table holds no second-category row (code 1) of that document and
// income type.
bool Not_Seek1(Database& db, int nTipo_Doc, std::string_view sNum_doc, int nTipo_renta);
// Not_Seek2: the work table holds no non-domiciled row (code 2) of that person type and name.
bool Not_Seek2(Database& db, int nTipo_per, std::string_view sNombre_rs);
