#pragma once

#include "Database.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class FuncionesComunes;

// The program-wide values of QV747, under the names the screens know them by. One
// instance is created by the program's main and handed to every screen; nothing else
// in the program keeps state between screens.
struct ProgramState {
    // Chosen declaration.
    std::string gRuc;
    std::string gNombre;
    std::string gPeriodo;
    std::string gCorrel;
    std::string gControl;
    std::string gNorden;
    std::string gFormulario;

    // Modes.
    int gOperacion = 0; // 1 new, 2 modify (also order registration and printing), 3 delete
    bool gEnviadas = false;
    bool gRegistraOrden = false;
    bool gFormCargado = false;

    // Settings read from QV000.INI.
    std::string gSysPath; // ends with "/"
    std::string gBaseDatos;
    std::string gRptDir; // gSysPath & "RPT", no trailing separator
    std::string gUsuario;

    // The shared database, open from the connection until Exit.
    std::optional<Database> gDB;
    // The utility object, created at start-up and kept to the end.
    std::shared_ptr<FuncionesComunes> gFunciones;

    // Rates in force.
    double gTasaPNDom1 = 0;
    double gTasaPNDom2 = 0;
    double gTasaPNNoDom = 0;
    double gTasaPJDom = 0;
    double gTasa3ra = 0;
    double gTasaDiv = 0;
    // Rates read by the older second-category import routines; nothing loads them, so
    // they stay 0 for the whole run.
    double gFactorRenta1 = 0;
    double gTasaRenta1 = 0;
    double gTasaRenta2 = 0;
    double gTasaRenta3 = 0;

    // Hand-overs between screens.
    std::string gModoDetalle; // "0" new, "1" modify
    int gTipoImporta = 0;     // 1 second category, 2 third, 3 dividends, 4 other income
    int gOpcionMensaje = 0;   // 1 preview, 2 print, 3 leave in the spool
    long gTotRegistros = 0;

    // Report state (set by the callers of the print path).
    std::string gRutaReporte;
    // The lines the validation wrote into gRutaReporte (Mens.txt), as written: shown and
    // printed from here, never read again by the file's name.
    std::vector<std::string> gLineasReporte;

    Database& db()
    {
        if (!gDB) throw std::logic_error("the database is not open");
        return *gDB;
    }
};
