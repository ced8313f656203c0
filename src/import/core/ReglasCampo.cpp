#include "ReglasCampo.h"

#include "FuncionesComunes.h"
#include "LegacyText.h"

bool tratamientoNombre(std::string& dato, long limite)
{
    dato = LegacyText::Left(dato, limite);
    if (dato.find("Ñ") != std::string::npos || dato.find("ñ") != std::string::npos)
        dato = FuncionesComunes::ReemplazaEnie(dato);
    return FuncionesComunes::ValidaNombre(dato);
}

FormaMonto formaMonto(std::string_view dato)
{
    FormaMonto f;
    const std::u32string t = LegacyText::toUtf32(dato);
    f.largo = static_cast<long>(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == U'.') {
            if (f.puntos++ == 0) f.antesDelPunto = static_cast<long>(i);
        } else if (FuncionesComunes::FiltraTeclaNumero(LegacyText::windows1252Code(t[i]), false) == 0) {
            f.caracterInvalido = true;
        }
    }
    return f;
}
