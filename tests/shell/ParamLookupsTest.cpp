#include "ParamLookups.h"

#include "LegacyText.h"
#include "ProgramState.h"
#include "ShellFixture.h"

#include <gtest/gtest.h>

namespace {

using ParamLookups = ShellDatabaseTest;

TEST_F(ParamLookups, LeeParamTakesTheLengthBeforeTheStart)
{
    EXPECT_EQ(LeeParam(db, "856", "0747", 10, 5), "28/03/2012");
    EXPECT_EQ(LeeParam(db, "044", "6", 2, 46), "11");
    EXPECT_EQ(LeeParam(db, "044", "1", 10, 32), "DNI       "); // untrimmed slice
    EXPECT_EQ(LeeParam(db, "010", "1", 20, 1), "PERSONA NATURAL     ");
    EXPECT_EQ(LeeParam(db, "004", "09", 36, 1), "CAJA NORTEÑA DE AHORRO Y CREDITO    ");
    EXPECT_EQ(LeeParam(db, "856", "0747", 50, 20), "790");        // shorter record
    EXPECT_EQ(LeeParam(db, "856", "0747", 10, 200), "");          // start beyond the end
    EXPECT_EQ(LeeParam(db, "044", "06", 2, 46), "");              // Argumento compares exactly
    EXPECT_EQ(LeeParam(db, "044", "99", 2, 46), "");              // no row
    EXPECT_EQ(LeeParam(db, "04", "6", 2, 46), "");
}

TEST_F(ParamLookups, BuscaArgumentoFindsTheWholeArgument)
{
    EXPECT_EQ(BuscaArgumento(db, "895", "1", 10, 10), "12004");
    EXPECT_EQ(BuscaArgumento(db, "895", "2"), "22004"); // the first in ascending order
    EXPECT_EQ(LeeParam(db, "895", BuscaArgumento(db, "895", "1"), 7, 1), "INTERES");
    EXPECT_EQ(BuscaArgumento(db, "940", "1", 10, 1), "12004");
    EXPECT_EQ(LeeParam(db, "940", BuscaArgumento(db, "940", "1"), 10, 1), "literal a)");
    EXPECT_EQ(BuscaArgumento(db, "895", "9"), "");
    EXPECT_EQ(BuscaArgumento(db, "895", " 1 "), "12004"); // the prefix is trimmed
}

TEST_F(ParamLookups, ExistenceChecks)
{
    EXPECT_TRUE(ExisteParam(db, "991", " 2 "));
    EXPECT_FALSE(ExisteParam(db, "991", "5"));
    EXPECT_TRUE(ExisteParam(db, "001", "150101"));
    EXPECT_FALSE(ExisteParam(db, "001", "15010"));

    EXPECT_TRUE(ExisteTipoDoc(db, "1", 50));  // DNI admitted for dependants
    EXPECT_FALSE(ExisteTipoDoc(db, "6", 50)); // RUC: "0" at 50
    EXPECT_TRUE(ExisteTipoDoc(db, "6", 0));   // no position: existence only
    EXPECT_TRUE(ExisteTipoDoc(db, " 11 ", 50));
    EXPECT_FALSE(ExisteTipoDoc(db, "99", 0));
}

TEST_F(ParamLookups, CargaComboParamListsRowsInForce)
{
    // Income kinds: only kinds 1 and 2, in force for the exercise, ordered by the slice.
    const auto items2009 = CargaComboParam(db, "2009", "895", "*", 8, 1);
    ASSERT_EQ(items2009.size(), 2u);
    EXPECT_EQ(items2009[0], "2" + std::string(11, ' ') + std::string(5, ' ') + "GANANC. ");
    EXPECT_EQ(items2009[1], "1" + std::string(16, ' ') + "INTERES ");
    // From 2010 the kind 2 has two rows in force and is listed twice.
    EXPECT_EQ(CargaComboParam(db, "2010", "895", "*", 8, 1).size(), 3u);
    // Without an exercise only arguments of one character qualify.
    EXPECT_TRUE(CargaComboParam(db, "", "895", "*", 8, 1).empty());
    EXPECT_EQ(CargaComboParam(db, "", "991", "*", 10, 1).size(), 4u);

    // Literals: the whole record (87 characters from 1).
    const auto literales = CargaComboParam(db, "2010", "940", "*", 87, 1);
    ASSERT_EQ(literales.size(), 5u);
    EXPECT_EQ(literales[0],
              "1" + std::string(16, ' ') + "literal a) Intereses Créditos Externos" + std::string(41, ' ') + "0.0499");
    EXPECT_EQ(LegacyText::Right(literales[4], 4), "0.30");
    EXPECT_EQ(CargaComboParam(db, "2010", "940", "[1-2]*", 87, 1).size(), 2u);
    EXPECT_EQ(CargaComboParam(db, "2010", "940", "#2004", 87, 1).size(), 5u);

    // A slice whose first 15 characters are blank leaves the item at its 17 leading characters.
    db.execute("INSERT INTO PARAM (Numero, Argumento, Funcion) VALUES ('777', 'A', '                X')");
    EXPECT_EQ(CargaComboParam(db, "", "777", "*", 20, 1),
              std::vector<std::string>{"A" + std::string(16, ' ')});
}

TEST_F(ParamLookups, CargaTiposDocumentoItems)
{
    const auto items = CargaTiposDocumento(db, "2006", 82, true);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0], std::string(75, ' '));
    std::vector<std::string> codigos;
    for (std::size_t i = 1; i < items.size(); ++i) codigos.push_back(items[i].substr(0, 2));
    // Order of Funcion 56-57: DNI 03, CE 04, PASAPORTE 05, FF.AA 06, POLICIA 07; RUC never.
    EXPECT_EQ(codigos, (std::vector<std::string>{"01", "04", "07", "02", "03"}));

    const std::string& dni = items[1];
    EXPECT_EQ(LegacyText::Len(dni), 73);
    EXPECT_EQ(LegacyText::Mid(dni, 1, 2), "01");
    EXPECT_EQ(LegacyText::Mid(dni, 3, 5), "  -  ");
    EXPECT_EQ(LegacyText::Trim(LegacyText::Mid(dni, 8, 60)), "DOC. NACIONAL DE IDENTIDAD");
    EXPECT_EQ(LegacyText::Mid(dni, 68, 2), "08");
    EXPECT_EQ(LegacyText::Mid(dni, 71, 1), "5");
    EXPECT_EQ(LegacyText::Mid(dni, 73, 1), "1");
    EXPECT_EQ(LegacyText::Mid(items[2], 68, 2), "12");
    EXPECT_EQ(LegacyText::Mid(items[2], 71, 1), "0");

    // From 2007 the armed-forces and police cards are gone; no blank item without conBlanco.
    const auto desde2007 = CargaTiposDocumento(db, "2007", 82, false);
    std::vector<std::string> codigos2007;
    for (const auto& item : desde2007) codigos2007.push_back(item.substr(0, 2));
    EXPECT_EQ(codigos2007, (std::vector<std::string>{"01", "04", "07"}));
    // Withheld persons (position 78): type 11 is not admitted.
    for (const auto& item : CargaTiposDocumento(db, "2010", 78, false)) EXPECT_NE(item.substr(0, 2), "11");
    // An empty exercise counts as earlier than 2007.
    EXPECT_EQ(CargaTiposDocumento(db, "", 82, false).size(), 5u);
}

TEST_F(ParamLookups, DescBanco)
{
    EXPECT_EQ(DescBanco(db, "05"), "BANCO INTERANDINO");
    EXPECT_EQ(DescBanco(db, "09"), "CAJA NORTEÑA DE AHORRO Y CREDITO");
    EXPECT_EQ(DescBanco(db, "5"), "");
    EXPECT_EQ(DescBanco(db, ""), "");
    // The name is the first 36 characters (not bytes), trimmed.
    db.execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES ('004', '77', ?, '077')",
               "CAJA MUNICIPAL DE AHORRO Y CRÉDITO ÑAÑA SUCURSAL NORTE");
    db.execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES ('004', '78', ?, '078')",
               "COOPERATIVA DE AHORRO Y CREDITO SAN  X");
    EXPECT_EQ(DescBanco(db, "77"), "CAJA MUNICIPAL DE AHORRO Y CRÉDITO Ñ");
    EXPECT_EQ(DescBanco(db, "78"), "COOPERATIVA DE AHORRO Y CREDITO SAN");
}

TEST_F(ParamLookups, TasaVigenteTakesTheLatestStartYear)
{
    struct Case {
        const char* codigo;
        const char* periodo;
        const char* tasa;
    };
    const Case cases[] = {
        {"23", "2009", "0.3"},   // 2004 row
        {"23", "2010", "0.25"},  // 2010 row
        {"23", "2015", "0.25"},
        {"41", "2009", "0.041"},
        {"41", "2010", "0.045"},
        {"21", "2009", "0.05"},
        {"24", "2010", "0"},
        {"23", "2003", ""},     // only rows after the exercise
        {"23", "", ""},         // no exercise yet
        {"99", "2010", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.periodo);
        EXPECT_EQ(TasaVigente(db, c.codigo, "941", c.periodo), c.tasa);
    }
}

TEST_F(ParamLookups, CargaTasasSetsTheSixRates)
{
    ProgramState state;
    state.gPeriodo = "2010";
    EXPECT_TRUE(CargaTasas(db, state).empty());
    EXPECT_DOUBLE_EQ(state.gTasaPNDom1, 0.05);
    EXPECT_DOUBLE_EQ(state.gTasaPNDom2, 0.05);
    EXPECT_DOUBLE_EQ(state.gTasaPNNoDom, 0.25);
    EXPECT_DOUBLE_EQ(state.gTasaPJDom, 0.0);
    EXPECT_DOUBLE_EQ(state.gTasa3ra, 0.30);
    EXPECT_DOUBLE_EQ(state.gTasaDiv, 0.045);

    state.gPeriodo = "2004";
    EXPECT_TRUE(CargaTasas(db, state).empty());
    EXPECT_DOUBLE_EQ(state.gTasaPNDom1, 0.15);
    EXPECT_DOUBLE_EQ(state.gTasaDiv, 0.041);
}

TEST_F(ParamLookups, CargaTasasReportsRatesNotInForce)
{
    ProgramState state;
    state.gPeriodo = "2010";
    ASSERT_TRUE(CargaTasas(db, state).empty());

    // Before the first start year no rate is in force: each code is reported with the
    // exercise, and no rate of another exercise is left behind to compute with.
    state.gPeriodo = "2003";
    const auto faltantes = CargaTasas(db, state);
    ASSERT_EQ(faltantes.size(), 6u);
    EXPECT_EQ(faltantes[0], (TasaFaltante{"21", "2003"}));
    EXPECT_EQ(faltantes[5], (TasaFaltante{"41", "2003"}));
    EXPECT_DOUBLE_EQ(state.gTasaPNNoDom, 0.0);
    EXPECT_DOUBLE_EQ(state.gTasaDiv, 0.0);
    EXPECT_EQ(faltantes[0].mensaje(), "No existe una tasa vigente para el código 21 de la tabla 941 en el ejercicio 2003.");

    // One code missing: the others are still set.
    db.execute("DELETE FROM PARAM WHERE Numero = '941' AND Argumento LIKE '31%'");
    state.gPeriodo = "2010";
    const auto sin3ra = CargaTasas(db, state);
    EXPECT_EQ(sin3ra, (std::vector<TasaFaltante>{{"31", "2010"}}));
    EXPECT_DOUBLE_EQ(state.gTasaDiv, 0.045);
    EXPECT_DOUBLE_EQ(state.gTasa3ra, 0.0);

    state.gPeriodo.clear();
    const auto sinEjercicio = CargaTasas(db, state);
    EXPECT_EQ(sinEjercicio.size(), 6u);
    EXPECT_EQ(MensajeTasasFaltantes({sinEjercicio[0], sinEjercicio[1]}),
              "No existe una tasa vigente para el código 21 de la tabla 941: aún no se ha indicado el ejercicio.\n"
              "No existe una tasa vigente para el código 22 de la tabla 941: aún no se ha indicado el ejercicio.");
}

TEST_F(ParamLookups, CalculaVersionParam)
{
    // 940 x (1+2+3+4+5) + 941 x (1+...+6 installed + 7+...+11 sample) = 14100 + 62106.
    EXPECT_DOUBLE_EQ(CalculaVersionParam(db, "0747"), 76206);
    EXPECT_DOUBLE_EQ(CalculaVersionParam(db, "0748"), 0);
    db.execute("UPDATE PARAM SET Funcion = ' 940 ' WHERE Numero = '981'");
    EXPECT_DOUBLE_EQ(CalculaVersionParam(db, "0747"), 940 * 15);
    db.execute("UPDATE PARAM SET Correl_param = 'x' WHERE Numero = '940' AND Argumento = '52004'");
    EXPECT_DOUBLE_EQ(CalculaVersionParam(db, "0747"), 940 * 10);
}

TEST(CoincidePatron, WildcardsListsAndDigits)
{
    EXPECT_TRUE(CoincidePatron("12004", "*"));
    EXPECT_TRUE(CoincidePatron("", "*"));
    EXPECT_TRUE(CoincidePatron("12004", "1*"));
    EXPECT_FALSE(CoincidePatron("22004", "1*"));
    EXPECT_TRUE(CoincidePatron("12004", "?2004"));
    EXPECT_TRUE(CoincidePatron("12004", "#####"));
    EXPECT_FALSE(CoincidePatron("A2004", "#####"));
    EXPECT_TRUE(CoincidePatron("abc", "A?C"));
    EXPECT_TRUE(CoincidePatron("B1", "[A-C]#"));
    EXPECT_FALSE(CoincidePatron("D1", "[A-C]#"));
    EXPECT_TRUE(CoincidePatron("D1", "[!A-C]#"));
}

} // namespace
