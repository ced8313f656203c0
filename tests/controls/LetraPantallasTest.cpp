// The screens' font spaces the letters of a word as the font sets them, at 100 %, 125 % and
// 150 % display scaling: measured on the screen's pixels (HuecosDePalabras), for the
// message boxes' buttons, a box's question, frame captions and labels.
#include "HuecosDePalabras.h"

#include "LetraPantallas.h"

#include <QString>

#include <gtest/gtest.h>

TEST(LetraPantallas, SpacesTheLettersOfEachWordEvenlyAtEachScale)
{
    const char* const textos[] = {
        "Aceptar", "Cancelar", "Sí", "No", "Anular", "Reintentar", "Omitir", "¿Desea eliminar la declaración?",
        "Datos Básicos", "Datos del Representante legal", "Seleccione la Declaración que desea eliminar :",
        "SALDO A PAGAR", "BASE IMPONIBLE",
    };
    for (const double escala : {1.0, 1.25, 1.5}) {
        HuecosDePalabras::Medida medida;
        for (const char* texto : textos)
            for (const std::string& falta : medida.faltas(QString::fromUtf8(texto), LetraPantallas::fuente(escala), escala))
                ADD_FAILURE() << escala * 100 << " %: " << falta;
    }
}
