#pragma once

#include <string_view>

// The armed forces' card (document type 2, "02 - CARNET DE LAS FUERZAS ARMADAS") and the
// police card (type 3) as the document of a withheld person. The integrator's pre-send
// check refuses a declaration of the exercise 2006 or later that holds a withholding row
// declared with either, so that is the one rule: the withholding dialogs offer them, the
// annex import accepts them and the pre-send check lets them pass only before 2006.
namespace CarneFuerzas {

inline constexpr int kFuerzasArmadas = 2;
inline constexpr int kPolicial = 3;

// The document type is one of the two cards.
bool esCarne(int tipoDoc);
// The same for a type's code as text ("2", "02"), read as a number as the work table
// reads it.
bool esCarne(std::string_view codigo);

// A declaration of `ejercicio` ("yyyy", compared as text; an empty one counts as earlier)
// may hold withholding rows declared with the cards.
bool admitido(std::string_view ejercicio);

// A withheld person of a declaration of `ejercicio` may be declared with the document
// type `tipoDoc`, as far as the cards go: any other type always.
bool tipoAdmitido(std::string_view codigo, std::string_view ejercicio);

} // namespace CarneFuerzas
