/*
 * Each input is decoded as file text and split into lines, and one LineaAnexo examines every line
 * against a ValidadorAnexo built for the chosen register. An accepted line becomes a work row; a
 * refused one must carry a four-character code. The validator, numerator, rates and reused line
 * and row last for one input only, while every call shares the references.
 */
#pragma once
// Shared body of the annex line fuzz targets: the lines of the input go through the
// register's line check and, when accepted, become the row and its log message.

#include "BitacoraImportacion.h"
#include "FilaTrabajo.h"
#include "LegacyText.h"
#include "LineaAnexo.h"
#include "NumeradorDocumentos.h"
#include "ReferenciasImportacion.h"
#include "RegistroAnexo.h"
#include "ValidadorAnexo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Built once on first use as a function-local static and returned by reference, so every line of
// every input sees the same references.
inline const ReferenciasImportacion& referenciasFuzz()
{
    static const ReferenciasImportacion r(
        {
            {"010", "1", "PERSONA NATURAL     PN"},
            {"010", "2", "PERSONA JURIDICA    PJ"},
            {"044", "1", "DOC. NACIONAL DE IDENTIDAD     DNI         2 08 111110 03 111111111111111111111111110111110111111111011                      1 5 1"},
            {"044", "2", "CARNET DE LAS FUERZAS ARMADAS  CARNET FF.AA1 12 011110 06 111111111111111111110111110111110111111111011                      1 5 0"},
            {"044", "4", "CARNET DE EXTRANJERIA          CARNET EXT. 2 12 111110 04 111111111111111111111111110111110111111111011                      1 0 0"},
            {"044", "6", "REG. UNICO DE CONTRIBUYENTES   RUC         2 11 101100 01 111111111111111111111110110111110111111111011                      1 5 1"},
            {"044", "7", "PASAPORTE                      PASAPORTE   2 12 111110 05 111111111111111111111111110111110111111111011                      1 0 0"},
            {"047", "1", "DOMICILIADO"},
            {"047", "2", "NO DOMICILIADO"},
            {"895", "12004", "INTERES Intereses"},
            {"895", "22004", "GANANC. Ganancias"},
            {"940", "12004", "literal a) Intereses Créditos Externos                                         0.0499"},
            {"940", "42004", "literal d) Regalías                                                            0.30"},
            {"940", "A2004", "literal x)                                                                     9.99"},
        },
        {{"0228", "La persona ya se encuentra registrada"}, {"0305", "El tipo de renta no es válido"}});
    return r;
}

inline int fuzzLineasAnexo(int tipoImporta, const std::uint8_t* data, std::size_t size)
{
    const RegistroAnexo& registro = *registroAnexo(tipoImporta);
    NumeradorDocumentos numerador;
    // The validator holds this numerator, which registra fills below as rows are built, so its
    // state carries from earlier lines to later ones within one input.
    ValidadorAnexo validador(registro, referenciasFuzz(), numerador, "20501234011", "2008");
    TasasImportacion tasas{LegacyNumber::decimalForm(0.15), LegacyNumber::decimalForm(0.3),
                           LegacyNumber::decimalForm(0.3), LegacyNumber::decimalForm(0.3),
                           LegacyNumber::decimalForm(0.041)};
    const std::string texto = LegacyText::decodeFileText(std::string_view(reinterpret_cast<const char*>(data), size));
    // Reused line after line, as a run reuses them.
    LineaAnexo r;
    // Reused across lines, which is why the fresh-row comparison below is needed: values left from
    // an earlier line must not change this one.
    FilaTrabajo fila;
    for (const std::string& linea : LegacyText::splitLines(texto)) {
        r.examina(linea, validador);
        if (r.aceptada) {
            // An accepted line must split into exactly the register's field count; any other count
            // traps.
            if (r.campos.size() != registro.numeroCampos()) __builtin_trap();
            const std::string_view codigo = armaFilaTrabajo(fila, registro, r.campos, referenciasFuzz(), tasas, "2008");
            // An empty code means the row was built; only then is the document registered and the
            // row checked.
            if (codigo.empty()) {
                numerador.registra(fila.tipRetencion, fila.numDocR);
                // Every text must fit its column, and the reused row must be the row made afresh.
                for (const auto& v : fila.valores)
                    if (const auto* s = std::get_if<std::string>(&v); s && LegacyText::Len(*s) > 64) __builtin_trap();
                FilaTrabajo fresca;
                if (!armaFilaTrabajo(fresca, registro, r.campos, referenciasFuzz(), tasas, "2008").empty()
                    || fresca.valores != fila.valores)
                    __builtin_trap();
            }
        } else if (r.codigo.size() != 4) {
            // A refused line must still carry a four-character code, which the message lookup
            // after this branch receives.
            __builtin_trap();
        }
        (void)mensajeImportacion(r.codigo, validador.campoError(), referenciasFuzz());
    }
    // Zero tells libFuzzer the input was processed normally.
    return 0;
}
