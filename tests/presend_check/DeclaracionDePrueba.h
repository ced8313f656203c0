#pragma once

#include "Database.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// A saved declaration written straight into DET and F747ZORBATE2 for the pre-send
// check's tests. Starts consistent for its exercise; a test changes what it is about.
struct DeclaracionDePrueba {
    struct Fila {
        int tipRetencion = 6;
        int tipRenta = 0;
        int tipDocR = 6;
        std::optional<std::string> pagado = "0";
        std::optional<std::string> retencion = "0";
        std::optional<std::string> rescatada = "0";
    };

    std::string docId = "20501234011";
    std::string periodo = "2011";
    // Box -> value; nullopt stores NULL.
    std::map<std::string, std::optional<std::string>> casillas;
    std::vector<Fila> filas;

    // One third-category row of 1000.00 / 300.00 / 50.00 and the boxes that match it.
    static DeclaracionDePrueba consistente();

    // Writes the rows (DET and F747ZORBATE2, creating F747ZORBATE2 when missing).
    void graba(Database& db) const;

    // The 36-character command line naming it ("06", the number in 15, "0747",
    // periodo filled with "00" to 6, Semana "1", ValorNC "00000001").
    std::string lineaComando() const;
};

// Creates the module's detail table F747ZORBATE2 as the installer does.
void creaTablaDetalle(Database& db);
