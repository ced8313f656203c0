#pragma once

#include <string>
#include <string_view>

class SalidaReporte;
struct DeclaracionImpresa;

// The declaration page (page 0 of the declaration report): a drawn image of form 0747
// with the declaration's identification, the determination of the debt, the
// rectification and payment marks and the complementary information. The layout is a
// fixed table of commands; only the printed values, the marks, the control and order
// line and the cheque rows depend on the declaration. `nombreBanco` is the name of the
// declaration's bank (list 004; "" for a code the list lacks); `totHojas` the report's
// page count as printed in "Contribuyente (1/T)".
void ImprimeFormulario(const DeclaracionImpresa& declaracion, const std::string& totHojas,
                       std::string_view nombreBanco, SalidaReporte& salida);

// An amount box as the page prints it: whole units grouped by three, a negative value in
// parentheses, right-aligned in 16 characters (17 when negative, so that its digits stand
// in the same columns); an empty box gives 16 blanks.
std::string CeldaMonto(std::string_view valor);
