/*
 * Tests of the report writer ImpLinea, which writes one command line per text, rectangle, tag or
 * page break into a file or stream. Two runs are compared byte for byte with golden files; the
 * others read the stream directly. The cases check the page limit against gLinea and gAnchoLinea,
 * the cabecera callback on a break, and tags written after page 1. They also check that texts that
 * look like markup are escaped and read back unchanged through PaginasReporte, and that failures
 * raise LegacyError with fixed numbers.
 */
#include "ImpLinea.h"

#include "FileText.h"
#include "LegacyError.h"
#include "MarcadoReporte.h"
#include "PaginasReporte.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The golden files live in the source tree, so a change in output shows up as a diff against
// committed files.
const std::filesystem::path kGolden = std::filesystem::path(ZEL_SOURCE_DIR) / "tests/reports/golden";

// Lines written before the first page break of a writer without a header.
int lineasAntesDelSalto(int ancho)
{
    std::ostringstream salida;
    ImpLinea out(salida);
    out.gAnchoLinea = ancho;
    // Writes until gPagina leaves 1; the 200 cap ends the loop if no break ever comes, and the
    // EXPECT below then fails.
    for (int i = 0; i < 200 && out.gPagina == 1; ++i) out.ImprimeLinea(std::string_view("x"));
    const std::string texto = salida.str();
    const auto salto = texto.find("pNuevaHoja\r\n");
    EXPECT_NE(salto, std::string::npos);
    int lineas = 0;
    // Counts the CR LF ended lines before the page break marker, which are the lines of the first
    // page.
    for (std::size_t i = 0; i < salto; ++i) lineas += texto[i] == '\n';
    return lineas;
}

} // namespace

TEST(ImpLinea, PositionedTextsRectanglesTagsAndBreaksMatchTheGoldenFile)
{
    TempDir dir;
    ImpLinea out(dir / "00000001.PRN");
    out.ImprimeEtiqueta(MarcadoReporte::tagFuente());
    out.ImprimeEtiqueta(MarcadoReporte::tagHojas(2));
    out.ImprimeEtiqueta(MarcadoReporte::tagOrientacion('V'));
    out.ImprimeEtiqueta(MarcadoReporte::tagColor(MarcadoReporte::kColorCeleste));
    out.ImprimePos(380, 350, "VEDRA", true, 16, 0);
    out.ImprimePos(380, 620, "Declaración", ImpLinea::kVerdadero, 8, 0);
    out.ImprimePos(-15, 700, "uno", 1, 8.25, 0);          // 1 is not the true value
    out.ImprimePos(10, 900, "A|B\r\nC <!np!>", false, 7, 0); // text, never a command
    out.ImprimePos(10, 1000, "€ y ő", false, 9, 0);       // ő has no Windows-1252 code
    out.ImprimeCuadro(180, 3950, 11000, -5, 0);
    out.NuevaHoja();
    // The page is advanced by hand, so the two tags below reach the writer on page 2, where
    // ImprimeEtiqueta is expected to drop them.
    out.gPagina = 2;
    out.ImprimeEtiqueta(MarcadoReporte::tagOrientacion('H')); // dropped
    out.ImprimeEtiqueta("<!nHojas!>9<!/nHojas!>");           // dropped
    out.EscribeLinea(MarcadoReporte::tagOrientacion('H'));
    out.ImprimePos(230, 1700, "fila", false, 8, 1);
    out.close();

    EXPECT_EQ(fileText(dir / "00000001.PRN"), fileText(kGolden / "posiciones.PRN"));
}

TEST(ImpLinea, LineReportBreaksAfterLine85AndWritesTheNextHeaderWithoutTags)
{
    TempDir dir;
    ImpLinea out(dir / "00000002.PRN");
    // The header resets width, y and the line count itself. It is called once here for page 1 and
    // is expected to run again when the writer breaks, printing the new page number.
    out.cabecera = [&out] {
        out.gAnchoLinea = 82;
        out.gPosY = 0;
        out.ImprimeEtiqueta(MarcadoReporte::tagFuente());
        out.ImprimeEtiqueta(MarcadoReporte::tagHojas(2));
        out.gLinea = 1;
        out.ImprimeLinea("CABECERA " + std::to_string(out.gPagina));
    };
    out.cabecera();
    // 86 lines against the 85-line limit at width 82 give exactly one break, so gPagina ends at 2.
    for (int k = 1; k <= 86; ++k) out.ImprimeLinea("linea " + std::to_string(k));
    out.close();

    EXPECT_EQ(fileText(dir / "00000002.PRN"), fileText(kGolden / "lineas.PRN"));
    EXPECT_EQ(out.gPagina, 2);
    EXPECT_EQ(out.gLinea, 5);
}

TEST(ImpLinea, PageLimitFollowsTheLineWidth)
{
    struct Caso {
        int ancho;
        int lineas;
    };
    // Width 82 allows 85 lines per page, while 83 and above allow 83.
    for (const Caso& caso : {Caso{82, 85}, Caso{83, 83}, Caso{104, 83}}) {
        SCOPED_TRACE(caso.ancho);
        EXPECT_EQ(lineasAntesDelSalto(caso.ancho), caso.lineas);
    }
}

TEST(ImpLinea, LineWriterHandsBackTheLineAndDropsLaterTagsUncounted)
{
    std::ostringstream salida;
    ImpLinea out(salida);
    std::string linea = "Total de Errores:      3";
    out.ImprimeLinea(linea);
    // ImprimeLinea replaces the caller's string with the command it wrote: x 10, size 8, and y
    // stepping by 175, from 175 to 350.
    EXPECT_EQ(linea, "pPos|10|175|Total de Errores:      3|False|8|0|");
    std::string siguiente = "";
    out.ImprimeLinea(siguiente);
    EXPECT_EQ(siguiente, "pPos|10|350||False|8|0|");

    // On page 3 the tag is dropped and counted nowhere, so both counters stay at 2.
    out.gPagina = 3;
    out.ImprimeEtiqueta(MarcadoReporte::tagColor(MarcadoReporte::kColorVentana));
    EXPECT_EQ(out.gLinea, 2);
    EXPECT_EQ(out.lineasEscritas(), 2);
    EXPECT_EQ(salida.str(), "pPos|10|175|Total de Errores:      3|False|8|0|\r\npPos|10|350||False|8|0|\r\n");
}

TEST(ImpLinea, TextsThatLookLikeMarkUpStayTextsAndReadBackAsTyped)
{
    struct Caso {
        const char* texto;
        const char* escrito; // the text field as written
        const char* leido;   // as the preview reads it back
    };
    // Each '<' and '|' is written as byte 0x10 followed by its hex code (3C, 7C), and a literal
    // 0x10 is escaped as 0x10 then 10. CR and LF become spaces, and "Año" is written in
    // Windows-1252 as 0xF1.
    const Caso casos[] = {
        {"ACME <!SA", "ACME \x10" "3C!SA", "ACME <!SA"},
        {"<!np!>", "\x10" "3C!np!>", "<!np!>"},
        {"<!Orientacion!>H<!/Orientacion!>", "\x10" "3C!Orientacion!>H\x10" "3C!/Orientacion!>",
         "<!Orientacion!>H<!/Orientacion!>"},
        {"A !> B <", "A !> B <", "A !> B <"},
        {"A|B||", "A\x10" "7CB\x10" "7C\x10" "7C", "A|B||"},
        {"A\rB\nC\r\n", "A B C  ", "A B C  "},
        {"pNuevaHoja", "pNuevaHoja", "pNuevaHoja"},
        {"\x10" "7C", "\x10" "107C", "\x10" "7C"},
        {"Año <!", "A\xF1o \x10" "3C!", "Año <!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        std::ostringstream salida;
        ImpLinea out(salida);
        out.ImprimePos(300, 1750, caso.texto, false, 10, 0);
        std::string linea = caso.texto;
        out.ImprimeLinea(linea);
        EXPECT_EQ(salida.str(), std::string("pPos|300|1750|") + caso.escrito + "|False|10|0|\r\npPos|10|175|"
                                    + caso.escrito + "|False|8|0|\r\n");
        // No line of the file is a tag line or a page break.
        EXPECT_EQ(salida.str().find("<!"), std::string::npos);
        // Reading the stream back must give one portrait page, no unreadable lines, and both
        // commands with the text as typed.
        PaginasReporte paginas(salida.str(), "prueba");
        EXPECT_EQ(paginas.totalPaginas(), 1);
        EXPECT_TRUE(paginas.ilegibles().empty());
        const PaginaReporte hoja = paginas.pagina(0);
        ASSERT_EQ(hoja.comandos.size(), 2u);
        EXPECT_EQ(hoja.comandos[0].texto, caso.leido);
        EXPECT_EQ(hoja.comandos[1].texto, caso.leido);
        EXPECT_FALSE(hoja.apaisada);
    }
}

TEST(ImpLinea, FailuresCarryTheLegacyNumbers)
{
    TempDir dir;
    try {
        ImpLinea out(dir / "no-such-folder" / "00000003.PRN");
        FAIL() << "a report in a missing folder was opened";
    } catch (const LegacyError& e) {
        // A missing folder fails at construction with number 76.
        EXPECT_EQ(e.number(), 76);
    }

    // Only a regular file is written: a device at the name is refused, named.
    if (std::filesystem::exists("/dev/full")) {
        try {
            ImpLinea lleno("/dev/full");
            FAIL() << "a device was opened as a report";
        } catch (const LegacyError& e) {
            EXPECT_EQ(e.number(), 75);
            EXPECT_NE(e.description().find("/dev/full"), std::string::npos) << e.description();
        }
    }

    std::ostringstream salida;
    ImpLinea out(salida);
    // The next line's y would be 32700 + 175 = 32875, past 32767, so number 6 is expected and
    // nothing is written.
    out.gPosY = 32700;
    try {
        out.ImprimeLinea(std::string_view("fuera de la hoja"));
        FAIL() << "y passed 32767";
    } catch (const LegacyError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(salida.str(), "");
}
