#pragma once

#include "GrabaRegistros.h"

#include <array>
#include <map>
#include <string>

// Caption of the declaration form, the title of its message boxes.
inline constexpr const char* kTituloFrm746 = "0747 Zoduza y Zorbatemilos - v 1.2";

// The values of the declaration form that its validation and its save read, as the
// form's controls hold them (the screen copies them here; nothing in core reads a
// widget). Texts are the controls' texts, untouched.
struct DatosFormulario {
    // Identification tab.
    std::string cmbruc;      // item of the taxpayer combo (new declaration): RUC in its first 11 characters
    std::string txtNumRuc;   // RUC shown when the declaration exists
    std::string TxtRazon;    // taxpayer's name
    std::string mkeperiodo;  // exercise mask ("2010"; "_" marks a missing digit)
    std::string txtTelefono;
    bool rectifica = false;               // optRectifica(0) "Si" chosen
    std::array<bool, 4> ChkRectifica{};   // concepts: 2nd category, 3rd category, dividends, other income

    // Complementary-information tab.
    std::string TxtNombreA, TxtNombreN;     // accountant's surnames and names
    std::string txtApellidoRL, txtNombreRL; // legal representative's surnames and names
    std::string cboTipDocRepLegal;          // chosen document-type item ("06  -  ..."), "" when none

    // The box array txtvalor by box number (208, 209, 211, 212, 225, 226, 356, 359, 360,
    // 520-524, 662); a missing box counts as empty.
    std::map<int, std::string> txtvalor;

    // Payment control FormaDePagoZEL1.
    std::string formapago; // "E" cash, "C" cheque, else none
    std::string banco;     // "XX" when none is chosen
    std::string numcheque;
    std::string importe;   // box 524 in display form, "" when blank

    // Sent view: order number and check digits.
    std::string txtOrden;
    std::string txtverifica;

    const std::string& casilla(int numero) const;
    Rectificacion rectificacion() const { return {rectifica, ChkRectifica}; }
    bool operator==(const DatosFormulario&) const = default;
};
