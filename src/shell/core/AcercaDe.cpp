/*
 * Builds the About box values: the fixed version, and the trimmed update text joined by one blank
 * to the PARAM 856 date.
 */
#include "AcercaDe.h"

#include "LegacyText.h"
#include "ParamLookups.h"

AcercaDe AcercaDe::Carga(Database& db, std::string_view formulario, std::string_view textoActualizacion)
{
    AcercaDe valores;
    valores.version = kVersion;
    valores.actualizacion = LegacyText::Trim(textoActualizacion) + " " + LeeParam(db, "856", formulario, 10, 5);
    return valores;
}
