#pragma once

#include "Database.h"

#include <string>
#include <vector>

// The module's rows in the integrator's PARAM, REPORTES and ERROR tables: the document
// type 1 record, the letters of the law and the rates of the withholding registers, the
// rows written for the integrator, the report titles and the import's message texts.
// Each writer leaves one row per key however many times it runs; the caller holds the
// transaction.
class ParametrosModulo {
public:
    struct Param {
        std::string numero;
        std::string argumento;
        std::string funcion; // fixed-width record, read by character position
        std::string correlParam;
    };
    struct Reporte {
        std::string codRep;
        std::string titulo;
    };
    struct Mensaje {
        std::string codError;
        std::string descError;
    };

    // The 18 PARAM rows, in the order they are written.
    static const std::vector<Param>& filasParam();
    // ZRB001 to ZRB008.
    static const std::vector<Reporte>& filasReportes();
    // 0853, 0854, 0855, 0856, 0323, 0302.
    static const std::vector<Mensaje>& filasErrores();

    explicit ParametrosModulo(Database& db) : db_(db) {}

    // The 18 PARAM rows through GrabaParam.
    void CargaParam();
    // Writes one PARAM row: updates Funcion and Correl_param of the rows with that
    // Numero and Argumento when there are any, else inserts it.
    void GrabaParam(const Param& fila);
    // Each report code's rows are deleted and its row inserted again, so every code
    // keeps exactly one row.
    void CargaReportes();
    // Each message code's rows are deleted and its row inserted again.
    void CargaErrores();

private:
    Database& db_;
};
