#pragma once

#include "Clock.h"
#include "Database.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

// What the integrator does when it sends a saved declaration of form 0747: refuses one
// the form's save stored with `Estado` other than 0 (saved with inconsistencies); runs the
// pre-send check 0747CNSINF and, when the declaration is consistent, the send summary
// 0747REP, each in SysPath with the 36-character command line naming the declaration;
// then copies the declaration into the history tables in one transaction: HCAB (a new
// correl, the send date, the control number, estado 1, no order number yet), HDET and
// HF747ZORBATE2, every row with its control number stamped.
//
// Sendings into one database take turns (a lock file beside it), from taking the control
// number to the copy, so two sendings never share a control number nor the name of the
// summary handed over in TMP/. A declaration saved again while it is being sent is not
// copied: the history gets only what the check and the summary saw.
class EnvioSimulado {
public:
    // Exit status of `zelvanto send`.
    static constexpr int kEnviada = 0;
    static constexpr int kInconsistente = 1; // the check found inconsistencies: nothing sent
    // Saved with inconsistencies (CAB `Estado` not 0): refused before anything is run, as
    // the integrator refuses it; nothing handed over, nothing copied.
    static constexpr int kNoEnviable = kInconsistente;
    static constexpr int kFallo = 2;         // settings, database, a program that failed

    // `programas`: the folder holding 0747CNSINF and 0747REP. `periodo`: the exercise
    // "yyyy" (a 6-character period is taken as it is). Reports on `salida` what it did,
    // on `errores` why it stopped.
    static int envia(const std::string& ruc, const std::string& periodo, const std::filesystem::path& programas,
                     std::ostream& salida, std::ostream& errores, const Clock& reloj);

    // The declaration's saved `Estado` (CAB); nullopt when it has no CAB row, an empty
    // value when its Estado is NULL.
    static std::optional<std::optional<std::int64_t>> estadoCab(Database& db, const std::string& ruc,
                                                                const std::string& periodo);
    // Why a declaration whose `Estado` is not 0 is not sent, and what the user does.
    static std::string mensajeNoEnviable(const std::string& ruc, const std::string& periodo);

    // The command line naming the declaration: "06", the number in 15 characters,
    // "0747", the period of 6 ("yyyy" & "00"), Semana "1", ValorNC the control number.
    static std::string lineaComando(const std::string& ruc, const std::string& periodo, const std::string& control);

    // The declaration's rows (CAB, DET, F747ZORBATE2) as they stand, to tell whether it
    // has changed: equal texts, equal rows, whatever their order.
    static std::string huella(Database& db, const std::string& ruc, const std::string& periodo);

    struct Historia {
        std::string correl;
        int casillas = 0;
        int filas = 0;
    };
    // Copies the declaration into HCAB, HDET and HF747ZORBATE2 under the next correl of
    // its key. Throws, writing nothing, when it has no CAB row, when its rows are no
    // longer those of `huellaEnviada` or when another sending has already taken `control`.
    static Historia copiaHistoria(Database& db, const std::string& ruc, const std::string& periodo,
                                  const std::string& control, const std::string& huellaEnviada, const Clock& reloj);
    // The next control number: one more than the highest of HCAB, 8 digits; nullopt when
    // the highest is already 99999999.
    static std::optional<std::string> siguienteControl(Database& db);
};
