/*
 * Tells whether a document type is one of the two cards and whether a declaration's exercise still
 * admits them; tipoAdmitido joins the two so that any other type always passes.
 */
#include "CarneFuerzas.h"

#include "LegacyNumber.h"

namespace CarneFuerzas {

namespace {
// The first exercise whose declarations may not hold them.
constexpr std::string_view kSinCarnesDesde = "2006";
} // namespace

bool esCarne(int tipoDoc)
{
    return tipoDoc == kFuerzasArmadas || tipoDoc == kPolicial;
}

bool esCarne(std::string_view codigo)
{
    // Val reads the leading number, so "2" and "02" both give 2.
    const double tipo = LegacyNumber::Val(codigo);
    return tipo == kFuerzasArmadas || tipo == kPolicial;
}

bool admitido(std::string_view ejercicio)
{
    // A plain text comparison: "2005" is earlier than "2006" and the empty text is earlier than
    // any year.
    return ejercicio < kSinCarnesDesde;
}

bool tipoAdmitido(std::string_view codigo, std::string_view ejercicio)
{
    return !esCarne(codigo) || admitido(ejercicio);
}

} // namespace CarneFuerzas
