#pragma once

#include "ClaveDeclaracion.h"
#include "Database.h"
#include "DeclaracionAlmacenada.h"
#include "FilaTabla.h"
#include "HuellaDeclaracion.h"
#include "TablaTrabajo.h"

#include <array>
#include <string_view>

// Whether the declaration rectifies another and which concepts it rectifies
// (ChkRectifica 0-3: second category, third category, dividends, other income, in the
// order of Registro).
struct Rectificacion {
    bool rectifica = false;
    std::array<bool, 4> conceptos{};

    bool concepto(Registro r) const { return conceptos[static_cast<std::size_t>(static_cast<int>(r) - 1)]; }
    // Box 871: "0" when the declaration does not rectify, else one "1"/"0" per concept
    // ("0100": only the third category).
    std::string casilla871() const;
};

// The registers the save copies into F747ZORBATE2 (index: static_cast<int>(Registro) - 1):
// when the declaration does not rectify, the registers its exercise opens
// (OfertaEjercicio: every register except the second category and the dividends from the
// exercise "2011" on); when it rectifies, the ticked concepts, whatever the exercise (the
// form unticks those the exercise closes, and names one a stored declaration holds).
std::array<bool, 4> RegistrosQueSeGraban(std::string_view periodo, const Rectificacion& rectificacion);

// The count boxes 592, 593, 594, 595 the save writes (index as above). When the
// declaration does not rectify, those of the registers it copies. When it rectifies, all
// four (the count of a ticked concept, "0" for the others), except 592 and 594 for an
// exercise after "2011" (compared as text): the pre-send check refuses a declaration of
// those exercises that holds either box, and the form cannot rectify the second category
// or the dividends from "2011" on.
std::array<bool, 4> CasillasConteoQueSeGraban(std::string_view periodo, const Rectificacion& rectificacion);

// The counts and sums of the rows a save would copy from the work table (the rows of the
// registers RegistrosQueSeGraban names, as GrabaRegistros stores them), read without
// writing anything.
ResumenRegistros ResumenQueSeGraba(Database& db, std::string_view periodo, const Rectificacion& rectificacion);

// The copy of the work table's rows into the module table F747ZORBATE2 at a save. Built
// once per save (statements prepared and the table's column order read once); the
// caller holds the transaction.
//
// Each copied work-table row becomes one row with the declaration key (tip_doc_d 6,
// Doc_id_d, Periodo, Formulario), Tip_retencion, TIP_PERSONA (0 in the other-income
// register), TIP_DOC_R, NUM_DOC_R, TIP_RENTA (the row's in the second category, else 0),
// the name rule (a blank or NULL DES_APELLIDO_P is a business: des_razon := the first 40
// characters of the trimmed NOMBRE_RS and the three name columns " "; otherwise the
// names copied as they stand and des_razon " "), the register's own amount columns as
// they stand, and a control number (n = 9) stamped on the new row.
class GrabaRegistros {
public:
    GrabaRegistros(Database& db, ClaveDeclaracion clave);

    // Deletes every F747ZORBATE2 row of the declaration's RUC and exercise, then copies the
    // registers that RegistrosQueSeGraban names. Answers how many rows were copied.
    int Graba_Temporal(const Rectificacion& rectificacion);

    // One register each (work-table codes 1/2, 6/7, 4/5, 8/9), appended in the order the
    // rows were added; each answers how many rows it copied. Graba_Temporal copies its
    // registers in one pass over the work table, each register's rows in the order they
    // were added.
    int Graba_Segunda() { return graba(Registro::Segunda); }
    int Graba_Tercera() { return graba(Registro::Tercera); }
    int Graba_Div() { return graba(Registro::Dividendos); }
    int Graba_NoDom() { return graba(Registro::NoDomiciliados); }

    // The digest of the rows copied since the last Graba_Temporal (or since the object
    // was built), as reading them back gives it.
    const ResumenFilas& escritas() const { return escritas_; }
    // The counts and sums of the same rows, as the rules of the send take them.
    const ResumenRegistros& resumen() const { return resumen_; }

private:
    int graba(Registro registro);
    // Copies, in one pass in the order the rows were added, the rows of the registers
    // marked (index: static_cast<int>(Registro) - 1).
    int copia(const std::array<bool, 4>& registros);

    Database& db_;
    ClaveDeclaracion clave_;
    FilaTabla fila_;
    Statement lee_;
    Statement agrega_;      // one row
    Statement agregaLote_;  // kFilasLote rows
    static constexpr int kFilasLote = 256;
    int colTipDoc_, colRuc_, colPeriodo_, colFormulario_, colTipRetencion_, colTipPersona_, colTipDocR_,
        colNumDocR_, colTipRenta_, colRazon_, colApellidoP_, colApellidoM_, colNombres_, colCNumero_;
    std::array<int, 13> colMontos_{};
    ResumenFilas escritas_{ResumenFilas::kRegistros};
    ResumenRegistros resumen_;
};
