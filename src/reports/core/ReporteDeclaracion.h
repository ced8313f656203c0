#pragma once

#include "Database.h"
#include "FilasAnexo.h"
#include "ImpLinea.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

class SalidaReporte;
struct DeclaracionImpresa;

// What the user chose in the print dialog: the option (0 "Declaración", 1 "Anexos",
// 2 "Declaración y anexos") and the four annex ticks (second category, third category,
// dividends, other attributed income or losses).
struct OpcionesImpresion {
    int opcion = 0;
    std::array<bool, 4> chkAnexos{};

    bool conDeclaracion() const { return opcion == 0 || opcion == 2; }
    bool conAnexos() const { return opcion == 1 || opcion == 2; }
    bool anexo(int registro) const { return conAnexos() && chkAnexos[static_cast<size_t>(registro)]; }

    static constexpr int kDeclaracion = 0;
    static constexpr int kAnexos = 1;
    static constexpr int kDeclaracionYAnexos = 2;
};

// The declaration report (report kind 2): the header tags, the declaration page and the
// annex listings the user chose, in a fixed order. The page count it announces (the
// count tag and every "Contribuyente (n/T)") is the number of pages it writes: the
// layout runs once into a page counter, over the registers' row counts, then into the
// report file.
class ReporteDeclaracion {
public:
    ReporteDeclaracion(Database& db, const DeclaracionImpresa& declaracion, OpcionesImpresion opciones);

    // The refusal of a report whose ticked register has no rows according to its count
    // box (empty or not above 0): the message of the first such register, in the
    // registers' order; nullopt when the report can be built. Callers ask this before
    // registering the report, so that a refused report leaves nothing behind.
    std::optional<std::string> rechazo() const;

    // Lays out the report into `salida`; answers the page count written. The caller
    // checks `rechazo()` first; a refused report throws std::logic_error.
    int escribe(SalidaReporte& salida);
    // The same into the report file (created or emptied), closed at the end.
    int escribe(const std::filesystem::path& archivo);
    // The same through the caller's writer (ReporteEscrito::registra), closed at the end.
    int escribe(ImpLinea& out);

    // The pages the report will write (the counting pass alone).
    int cuentaHojas();

    static constexpr const char* kTituloRechazo = "Error";

private:
    // What each ticked register's listing reads, by register.
    using Selecciones = std::array<SeleccionRegistro, 4>;
    Selecciones selecciona();
    int cuentaHojas(const Selecciones& selecciones);
    // The layout; `filas` gives each ticked register's rows.
    template <typename Fuente>
    void arma(SalidaReporte& salida, int hojas, Fuente&& filas);

    Database& db_;
    const DeclaracionImpresa& declaracion_;
    OpcionesImpresion opciones_;
    std::string nombreBanco_;
};
