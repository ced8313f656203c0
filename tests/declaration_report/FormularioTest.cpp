// The declaration page and its value forms, pinned on golden report files.
#include "AlineaDerecha.h"
#include "FileText.h"
#include "ImprimeFormulario.h"
#include "ReportFixture.h"
#include "ReporteDeclaracion.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// AlineaDerecha pads on the left up to ancho characters and returns longer texts whole.
TEST(AlineaDerechaTest, FillsOnTheLeftNeverCuts)
{
    struct Caso {
        const char* texto;
        long ancho;
        std::string esperado;
    };
    // The empty text at width 100 gives 80 blanks, so padding stops at 80 columns. "ñá" counts as
    // two characters, so width 4 adds two blanks even though its multibyte form is longer.
    const Caso casos[] = {
        {"ab", 5, "   ab"},
        {"abcde", 5, "abcde"},
        {"abcdefg", 5, "abcdefg"},
        {"", 100, std::string(80, ' ')},
        {"ñá", 4, "  ñá"}, // characters, not bytes
    };
    for (const Caso& c : casos) EXPECT_EQ(AlineaDerecha(c.texto, c.ancho), c.esperado) << c.texto;
}

// CeldaMonto right-aligns a grouped amount in 16 columns. For "1500" that is 11 blanks and
// "1,500". A negative amount becomes "(1,500)" after 10 blanks, 17 columns in all, so its digits
// still end in column 16. Amounts wider than 16 columns are never cut.
TEST(CeldaMontoTest, NegativeInParenthesesOneColumnFurtherRight)
{
    struct Caso {
        const char* valor;
        std::string esperado;
    };
    const Caso casos[] = {
        {"-1500", std::string(10, ' ') + "(1,500)"},
        {"1500", std::string(11, ' ') + "1,500"},
        {"", std::string(16, ' ')},
        {"0", std::string(15, ' ') + "0"},
        {"123456789012345", "123,456,789,012,345"},
        {"-12345678901234", "(12,345,678,901,234)"},
    };
    for (const Caso& c : casos) EXPECT_EQ(CeldaMonto(c.valor), c.esperado) << c.valor;
}

class FormularioTest : public ReportDatabaseTest {
protected:
    // The complementary boxes and the debt of the sample declaration.
    static std::map<std::string, std::string> casillasBase()
    {
        // Values are stored as text, exactly as in DET; the tests below change 871, 209, 521 and
        // 524, or remove 522 and 815.
        return {{"208", "10412377856"}, {"209", "01"},    {"211", "12345"},        {"225", "01"},
                {"226", "07654321"},    {"356", "162500"}, {"359", "48750"},       {"360", "6000"},
                {"520", "10000"},       {"521", "32750"},  {"522", "150"},         {"523", "32900"},
                {"524", "32900"},       {"871", "0"},      {"814", "ROSA"},        {"815", "QUISPE MAMANI"},
                {"817", "CASTRO ÑAHUI"}, {"818", "ANA"},   {"721", "1.2"},         {"722", "76206"}};
    }

    // The "Declaración" report of `d`, as the bytes of its file.
    std::string reporte(const DeclaracionImpresa& d)
    {
        // Grabadora starts its writer at page 1, just as the pagination tests do.
        Grabadora g;
        // Only the declaration page is printed, and no annex is ticked.
        ReporteDeclaracion(db, d, {OpcionesImpresion::kDeclaracion, {}}).escribe(g.salida);
        // The writer is closed before the stream is read, as Grabadora::lineas does.
        g.out.close();
        return g.bytes.str();
    }

    // Compares with tests/declaration_report/golden/<name>.prn (Windows-1252, CR LF);
    // ZEL_UPDATE_GOLDEN=1 writes the file instead, for review.
    void comparaConGolden(const std::string& bytes, const std::string& nombre)
    {
        // ZEL_SOURCE_DIR points the comparison at the source tree rather than the build directory.
        const std::filesystem::path ruta =
            std::filesystem::path(ZEL_SOURCE_DIR) / "tests/declaration_report/golden" / (nombre + ".prn");
        // Any value of ZEL_UPDATE_GOLDEN, even an empty one, rewrites the file and skips the
        // comparison.
        if (std::getenv("ZEL_UPDATE_GOLDEN")) {
            // The file is written in binary so the CR LF line ends are kept byte for byte.
            std::ofstream(ruta, std::ios::binary) << bytes;
            return;
        }
        std::ifstream in(ruta, std::ios::binary);
        ASSERT_TRUE(in) << ruta;
        const std::string esperado((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Both sides are decoded and split so that a failure names the first differing line by
        // number.
        const auto a = LegacyText::splitLines(LegacyText::decodeWindows1252(bytes));
        const auto e = LegacyText::splitLines(LegacyText::decodeWindows1252(esperado));
        // ASSERT stops at the first difference, so only one line is reported.
        for (size_t i = 0; i < std::min(a.size(), e.size()); ++i) ASSERT_EQ(a[i], e[i]) << nombre << " line " << i + 1;
        ASSERT_EQ(a.size(), e.size()) << nombre;
        // The line-by-line comparison cannot see line ends or encoding; this final byte comparison
        // catches those.
        EXPECT_EQ(bytes, esperado) << nombre << ": line ends or encoding";
    }

    // A whole-line, exact match; a partial line never counts.
    static bool tiene(const std::vector<std::string>& lineas, const std::string& linea)
    {
        return std::find(lineas.begin(), lineas.end(), linea) != lineas.end();
    }
};

TEST_F(FormularioTest, ChequeDeclaration)
{
    // The default payment columns apply: bank "05", cheque number "12345678", cheque "32900" and
    // no cash.
    guardaDeclaracion(casillasBase());
    const std::string bytes = reporte(declaracion());
    const auto lineas = LegacyText::splitLines(LegacyText::decodeWindows1252(bytes));
    // Tags, then the page's first rectangle and its first text.
    ASSERT_GE(lineas.size(), 6u);
    // The four tag lines come first, in this order, before any command.
    EXPECT_EQ(lineas[0], "<!font!>Courier New<!/font!>");
    EXPECT_EQ(lineas[1], "<!nHojas!>1<!/nHojas!>");
    EXPECT_EQ(lineas[2], "<!Orientacion!>V<!/Orientacion!>");
    EXPECT_EQ(lineas[3], "<!Color!>&H00FFFFC0&<!/Color!>");
    EXPECT_EQ(lineas[4], "pCuadro|180|3950|11000|5030|0|");
    EXPECT_TRUE(tiene(lineas, "pPos|380|350|VEDRA|True|16|0|"));
    // Name cut to 32 characters; cheque mark, number, "015" and the bank's name.
    EXPECT_TRUE(tiene(lineas, "pPos|3500|1450|ADMINISTRADORA DE FONDOS ZORBA S|True|8|0|"));
    EXPECT_TRUE(tiene(lineas, "pPos|8825|6420| X |False|8|0|"));
    // Cheque number "12345678" is right-aligned in 14 columns, so six blanks precede it.
    EXPECT_TRUE(tiene(lineas, "pPos|9380|6690|      12345678|False|8|0|"));
    EXPECT_TRUE(tiene(lineas, "pPos|8825|6960|015|False|8|0|"));
    // The bank code "05" stored in CAB is printed as this name at x 9200.
    EXPECT_TRUE(tiene(lineas, "pPos|9200|6960|BANCO INTERANDINO|False|8|0|"));
    // 32900 is printed as CeldaMonto lays it out: 10 blanks and "32,900" fill 16 columns.
    EXPECT_TRUE(tiene(lineas, "pPos|9220|5880|          32,900|True|8|0|"));
    EXPECT_TRUE(tiene(lineas, "pPos|8825|6150| X |False|8|0|")); // not rectifying
    // A working declaration carries no control number line.
    EXPECT_FALSE(tiene(lineas, "pPos|300|1720|NRO. CONTROL: |False|8|0|"));
    comparaConGolden(bytes, "cheque");
}

TEST_F(FormularioTest, CashDeclarationRectifying)
{
    auto casillas = casillasBase();
    // Against ChequeDeclaration, box 871, box 209 and the payment columns change; the marks at y
    // 6150 and y 6420 move from x 8825 to x 6600.
    casillas["871"] = "0100";
    casillas["209"] = "5";
    // Bank, cheque number and cheque are single blanks; only cash holds an amount.
    guardaDeclaracion(casillas, " ", " ", " ", "32900");
    const std::string bytes = reporte(declaracion());
    const auto lineas = LegacyText::splitLines(LegacyText::decodeWindows1252(bytes));
    EXPECT_TRUE(tiene(lineas, "pPos|6600|6420| X |False|8|0|"));
    EXPECT_TRUE(tiene(lineas, "pPos|6600|6150| X |False|8|0|"));
    EXPECT_TRUE(tiene(lineas, "pPos|9000|8850|              05|False|8|0|"));
    // Without a cheque, the cheque-number caption is not written.
    EXPECT_FALSE(tiene(lineas, "pPos|270|6690|NRO. DE CHEQUE|False|8|0|"));
    comparaConGolden(bytes, "efectivo");
}

TEST_F(FormularioTest, SentDeclarationWithControlAndOrderNumbers)
{
    // The sending goes straight into HCAB with estado 1, so the sent path of CargarCasillas reads
    // it.
    db.execute("INSERT INTO HCAB (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, bcolibrad, nrocheque, cheque, "
               "efectivo, rectifica, estado, fec_env, norden, control) VALUES (6, ?, ?, '0747', '001', ' ', ' ', ' ', "
               "' ', '0', 1, '2011-03-20 11:42:05', '87654321', '123456')",
               kRuc, kPeriodo);
    for (const auto& [casilla, valor] : casillasBase())
        db.execute("INSERT INTO HDET (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, CASILLA, i_valor) VALUES "
                   "(6, ?, ?, '0747', '001', ?, ?)",
                   kRuc, kPeriodo, casilla, valor);
    // Loading waits until gEnviadas and gCorrel select sending 001.
    DeclaracionImpresa d = declaracion(false);
    d.gEnviadas = true;
    d.gCorrel = "001";
    // Order and control numbers are set by hand here, before the report is written.
    d.gNorden = "87654321";
    d.gControl = "123456";
    d.CargarCasillas(db);
    const std::string bytes = reporte(d);
    const auto lineas = LegacyText::splitLines(LegacyText::decodeWindows1252(bytes));
    // Control "123456" is right-aligned in eight columns, so two blanks precede it.
    EXPECT_TRUE(tiene(lineas, "pPos|1800|1720|  123456|True|8|0|"));
    EXPECT_TRUE(tiene(lineas, "pPos|10000|1720|87654321|True|8|0|"));
    // A single blank in the cash column marks "EFECTIVO".
    EXPECT_TRUE(tiene(lineas, "pPos|6600|6420| X |False|8|0|"));
    comparaConGolden(bytes, "enviada");
}

TEST_F(FormularioTest, NegativeBalanceAndMissingBoxes)
{
    auto casillas = casillasBase();
    casillas["521"] = "-1500";
    casillas["524"] = "0";
    casillas.erase("522");
    casillas.erase("815");
    // Bank "77", no cheque number, cheque "0" and no cash.
    guardaDeclaracion(casillas, "77", "", "0", "");
    const std::string bytes = reporte(declaracion());
    const auto lineas = LegacyText::splitLines(LegacyText::decodeWindows1252(bytes));
    // Box 521 "-1500" prints in parentheses, one column wider than a positive amount.
    EXPECT_TRUE(tiene(lineas, "pPos|9220|5070|          (1,500)|False|8|0|"));
    // Box 522 was removed, so its cell is 16 blanks.
    EXPECT_TRUE(tiene(lineas, "pPos|9220|5340|                |False|8|0|"));
    // Box 524 "0" prints as 15 blanks followed by "0".
    EXPECT_TRUE(tiene(lineas, "pPos|9220|5880|               0|True|8|0|"));
    // A cheque payment without a number: no mark, no "015"; an unknown bank: 17 blanks.
    EXPECT_FALSE(tiene(lineas, "pPos|8825|6420| X |False|8|0|"));
    EXPECT_FALSE(tiene(lineas, "pPos|8825|6960|015|False|8|0|"));
    EXPECT_TRUE(tiene(lineas, "pPos|9200|6960|                 |False|8|0|"));
    comparaConGolden(bytes, "saldo-negativo");
}

} // namespace
