// The report file interpreter in file mode.

#include "FileText.h"
#include "ImprimeArchivo.h"
#include "ScriptedMessageService.h"
#include "TempDir.h"

#include <gtest/gtest.h>


namespace {

class ImprimeArchivoTest : public ::testing::Test {
protected:
    TempDir temp_;
    ScriptedMessageService mensajes_;
    SalidaLineas salida_;

    // After every test, the scripted message service must have logged no unexpected box, and each
    // box announced with expectBox must have been shown.
    void TearDown() override
    {
        EXPECT_TRUE(mensajes_.failures().empty()) << mensajes_.failures().front();
        EXPECT_EQ(mensajes_.pending(), 0u);
    }
};

TEST_F(ImprimeArchivoTest, TextLinesPassTagLinesActAndVanish)
{
    // In this report, the empty line comes out as a single blank and the lines holding only tags
    // leave no line. The pPos line passes through unchanged.
    const std::string reporte = "uno\r\n\r\n<!bold!><!italic!>\r\nantes <!fontsize!>10<!/fontsize!> despues\r\n"
                                "<!BOLD!>\r\n<!np!>\r\npPos|300|1500|x|False|10|0|\r\n<!np!>\r\n";
    // The text file is named from the report name up to its first dot: "r.v1.PRN" gives "r.txt".
    const auto r = ImprimeArchivo(salida_, mensajes_, temp_.path(), "r.v1.PRN", reporte, "ARCHIVO");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.salida, temp_ / "r.txt");
    EXPECT_EQ(fileText(temp_ / "r.txt"), "uno\r\n \r\n\x0F\r\npPos|300|1500|x|False|10|0|\r\n");
    // The returned text is exactly what was written to the file.
    EXPECT_EQ(r.texto, fileText(temp_ / "r.txt"));
    // The tags still act on the output state, leaving bold on, italic off and a font size of 10.
    EXPECT_TRUE(salida_.gNegrita);
    EXPECT_FALSE(salida_.gCursiva);
    EXPECT_EQ(salida_.gTamFuente, 10);
}

TEST_F(ImprimeArchivoTest, AMissingReportLeavesAnEmptyTextFile)
{
    // A report with no content shows one critical box, and an empty text file is still created.
    mensajes_.expectBox({"Archivo Físico del Reporte no Existe", "Error al Imprimir", MsgIcon::Critical, MsgButtons::OK, 1});
    const auto r = ImprimeArchivo(salida_, mensajes_, temp_.path(), "falta.PRN", std::nullopt, "ARCHIVO");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(fileText(temp_ / "falta.txt"), "");
}

TEST_F(ImprimeArchivoTest, AnErrorEndsTheInterpretationAsAFailure)
{
    mensajes_.expectBox({"Error Técnico : ( 5) Invalid procedure call or argument", "Impresión", MsgIcon::Critical, MsgButtons::OK, 1});
    const auto r = ImprimeArchivo(salida_, mensajes_, temp_.path(), "r.PRN", "uno\r\n<!font!>Arial\r\ndos\r\n", "ARCHIVO");
    EXPECT_FALSE(r.ok);
    // Lines before the failing tag stay in the file. Nothing after that tag is written.
    EXPECT_EQ(fileText(temp_ / "r.txt"), "uno\r\n");
}

} // namespace
