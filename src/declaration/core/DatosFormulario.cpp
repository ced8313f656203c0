/*
 * Returns a box's text by number, or a static empty string.
 */
#include "DatosFormulario.h"

const std::string& DatosFormulario::casilla(int numero) const
{
    static const std::string vacio;
    auto it = txtvalor.find(numero);
    return it == txtvalor.end() ? vacio : it->second;
}
