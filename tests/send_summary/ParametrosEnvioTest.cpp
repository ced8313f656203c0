// The command line as the batch programs take it and the base names they accept.

#include "ConsultasResumen.h"
#include "ParametrosEnvio.h"

#include <gtest/gtest.h>

namespace {

TEST(ParametrosEnvio, FieldsByPosition)
{
    // Fields are taken by position: 2, 15, 4, 6, 1 and 8 characters, 36 in all. The trailing "XYZ"
    // is ignored.
    const auto p = ParametrosEnvio::Corta("0620501234011    0747201100112345678XYZ");
    EXPECT_EQ(p.Tip_doc_d, "06");
    EXPECT_EQ(p.Doc_id_d, "20501234011    ");
    EXPECT_EQ(p.Formulario, "0747");
    EXPECT_EQ(p.Periodo, "201100");
    EXPECT_EQ(p.Semana, "1");
    EXPECT_EQ(p.ValorNC, "12345678");

    // A line that ends after Periodo gives empty Semana and ValorNC rather than failing.
    const auto corta = ParametrosEnvio::Corta("0620501234011    0747201100");
    EXPECT_EQ(corta.Periodo, "201100");
    EXPECT_EQ(corta.Semana, "");
    EXPECT_EQ(corta.ValorNC, "");
}

TEST(ParametrosEnvio, OneArgumentVerbatimSeveralJoinedByOneBlank)
{
    const char* uno[] = {"prog", "0620501234011    0747"};
    // A single argument is kept verbatim, inner blanks included. With only the program name, the
    // result is empty.
    EXPECT_EQ(ParametrosEnvio::LineaComando(2, uno), "0620501234011    0747");
    const char* varios[] = {"prog", "0620501234011", "0747201100"};
    EXPECT_EQ(ParametrosEnvio::LineaComando(3, varios), "0620501234011 0747201100");
    EXPECT_EQ(ParametrosEnvio::LineaComando(1, uno), "");
}

TEST(ParametrosEnvio, SafeBaseNames)
{
    struct Caso {
        const char* nombre;
        bool seguro;
    };
    // The name is refused if it is empty, or if it has a slash, a backslash, a colon, "..", a tab
    // or a newline. Single dots pass.
    for (const Caso& c : {Caso{"0747201100112345678", true}, Caso{"0747201100", true}, Caso{"07.47", true},
                          Caso{"", false}, Caso{"0747/20", false}, Caso{"0747\\20", false}, Caso{"C:0747", false},
                          Caso{"07..47", false}, Caso{"0747\t", false}, Caso{"0747\n1", false}}) {
        EXPECT_EQ(ParametrosEnvio::EsNombreSeguro(c.nombre), c.seguro) << c.nombre;
    }
}

TEST(ConsultasResumen, AmountFormat)
{
    struct Caso {
        const char* monto;
        const char* texto;
    };
    // Thousands are grouped with commas, and halves round away from zero (2.5 gives 3, -2.5 gives
    // -3). An already grouped amount comes back as it is.
    for (const Caso& c : {Caso{"1234567", "1,234,567"}, Caso{"-1500", "-1,500"}, Caso{"0", "0"}, Caso{"2.5", "3"},
                          Caso{"-2.5", "-3"}, Caso{"1234567890123", "1,234,567,890,123"}, Caso{"1,234", "1,234"}}) {
        EXPECT_EQ(ConsultasResumen::FormatoImporte(c.monto), c.texto) << c.monto;
    }
}

} // namespace
