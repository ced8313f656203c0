/*
 * Checks the errors-on-import report that ReporteErroresImportar writes for one RUC. The report
 * text is written to a file under a temporary folder and recorded in SPOOL. A fixture seeds
 * ERRIMPTD rows through one prepared insert and reads the produced file back as lines. The tests
 * cover the header of an empty report, the break after 75 detail rows, the layout of one detail
 * line with the text of its error code, and a failed query.
 */
#include "LegacyText.h"
#include "RegistroFixture.h"
#include "ReporteErroresImportar.h"
#include "TempDir.h"

#include <algorithm>

namespace {

// Dash row that closes the column header; page two must carry it at its seventeenth line, the same
// place as on page one.
constexpr const char* kGuionesCabecera = "- --------------- - --------------- ------------------------------ "
                                         "------------------------------------------------";

class ReporteErroresImportarTest : public RegistroFixture {
protected:
    TempDir rpt;
    // Built from the fixture's database and clock, with the temporary folder as the place where
    // the report file goes; the clock supplies the date and time printed in the header.
    ReporteErroresImportar reporte{db, reloj, "ADMIN", rpt.path()};

    // Inserts the given number of error rows for kRuc in one transaction. Each row has worker type
    // 4 and dependant CE555, so every detail line contains "CE555" once.
    void errores(int cuantos, const char* codigo = "0008")
    {
        Transaction tx(db);
        Statement s = db.prepare("INSERT INTO ERRIMPTD (tip_doc_ruc, NumRuc, tip_doc_a, doc_id_a, tip_doc_d, doc_id_d, "
                                 "Indica, CodError) VALUES (6, ?1, 4, ?2, 4, 'CE555', 2, ?3)");
        for (int i = 0; i < cuantos; ++i) {
            char numero[16];
            // Worker numbers run A00000, A00001 and so on; the page-break test later reads these
            // five digits back to learn each row's position.
            std::snprintf(numero, sizeof numero, "A%05d", i);
            s.bindAll(kRuc, numero, codigo);
            s.run();
        }
        tx.commit();
    }

    std::vector<std::string> lineas(const ReporteErroresImportar::Resultado& r)
    {
        // The result names only the file, so the path is joined with the report folder.
        return LegacyText::readTextLines(rpt.path() / r.archivo);
    }
    static long cuentaCon(const std::vector<std::string>& l, std::string_view texto)
    {
        // Counts the lines that contain the text anywhere, not only whole-line matches.
        return std::count_if(l.begin(), l.end(), [&](const std::string& x) { return x.find(texto) != std::string::npos; });
    }
};

TEST_F(ReporteErroresImportarTest, WithoutErrorRowsTheReportHoldsOneHeader)
{
    const auto r = reporte.ejecuta(kRuc);
    ASSERT_TRUE(r.correcto) << r.fallo;
    EXPECT_EQ(db.queryText("SELECT CodRep || '|' || Archivo || '|' || tip_doc_d || '|' || Doc_id_d FROM SPOOL "
                           "WHERE CodRep = 'KW0001'"),
              "KW0001|" + r.archivo + "|6|" + kRuc);
    const auto l = lineas(r);
    ASSERT_EQ(l.size(), 17u);
    EXPECT_EQ(l[0], "<!font!>Courier New<!/font!>");
    // The last field of each pPos line is the page index counting from 0, so every header line on
    // page one ends in 0.
    EXPECT_EQ(l[3], "pPos|10|175|15/03/2024" + std::string(90, ' ') + "Pag . 0001|False|8|0|");
    EXPECT_EQ(l[4], "pPos|10|350|10:30:00|False|8|0|");
    EXPECT_EQ(l[7], "pPos|10|525|" + std::string(23, ' ') + "ERRORES AL IMPORTAR TRABAJADORES Y DERECHOHABIENTES"
                        + std::string(23, ' ') + "|False|8|0|");
    EXPECT_EQ(l[9], "pPos|10|700||False|8|0|");
    EXPECT_EQ(l[11], "pPos|10|875|RUC :20501234011|False|8|0|");
    EXPECT_EQ(l[16], "<!/bold!>");
}

TEST_F(ReporteErroresImportarTest, PagesOfSeventyFiveLines)
{
    struct Caso {
        int filas;
        int paginas;
        long detalleUltima;
    };
    // 75 rows still give two pages with no detail on the second. This shows the page is closed
    // after row 75 even when nothing follows, while 76 rows put one row on page two.
    for (const Caso c : {Caso{75, 2, 0}, Caso{76, 2, 1}}) {
        db.exec("DELETE FROM ERRIMPTD");
        errores(c.filas);
        const auto r = reporte.ejecuta(kRuc);
        ASSERT_TRUE(r.correcto) << r.fallo;
        EXPECT_EQ(r.paginas, c.paginas);
        const auto l = lineas(r);
        EXPECT_EQ(cuentaCon(l, "CE555"), c.filas);
        EXPECT_EQ(cuentaCon(l, "<!np!>"), 1);
        const auto np = std::find(l.begin(), l.end(), "<!np!>");
        ASSERT_NE(np, l.end());
        // Only the lines before the <!np!> marker belong to page one, and they must hold exactly
        // 75 detail rows in both cases.
        EXPECT_EQ(cuentaCon({l.begin(), np}, "CE555"), 75);
        const std::vector<std::string> segunda(np + 1, l.end());
        EXPECT_EQ(segunda[0], "pNuevaHoja");
        EXPECT_EQ(cuentaCon(segunda, "Pag . 0002|False|8|1|"), 1);
        EXPECT_EQ(cuentaCon(segunda, "<!font!>Courier New<!/font!>"), 1) << "each page carries its whole header";
        EXPECT_EQ(cuentaCon(segunda, "CE555"), c.detalleUltima);
        // The writer never breaks a page by itself: the second page's header is whole,
        // and each row lands on its own page (A00000 to A00074 on the first).
        EXPECT_EQ(cuentaCon(l, "pNuevaHoja"), 1);
        ASSERT_GE(segunda.size(), 18u);
        EXPECT_EQ(segunda[16], "pPos|10|1400|" + std::string(kGuionesCabecera) + "|False|8|1|");
        EXPECT_EQ(segunda[17], "<!/bold!>");
        for (const std::string& linea : l) {
            const auto donde = linea.find("|4 A");
            if (donde == std::string::npos) continue;
            // Reads the five digits after "|4 A", for example "00074" gives 74, and uses them to
            // choose which page index the line must end with.
            const int fila = std::stoi(linea.substr(donde + 4, 5));
            EXPECT_TRUE(linea.ends_with(fila < 75 ? "|False|8|0|" : "|False|8|1|")) << linea;
        }
    }
}

TEST_F(ReporteErroresImportarTest, DetailLines)
{
    EXPECT_EQ(ReporteErroresImportar::lineaDetalle("4", "AB12345678", "11", "CE555",
                                                   "UN NOMBRE DE CAMPO DE MAS DE TREINTA LETRAS", "Texto"),
              "4 AB12345678      11 CE555           UN NOMBRE DE CAMPO DE MAS DE T Texto");
    // The first row gets a code with no message text and field Fec_nac; the UPDATE runs before the
    // second insert, so only that first row is touched.
    errores(1, "0999");
    db.exec("UPDATE ERRIMPTD SET CampoErr = 'Fec_nac'");
    errores(1, "0008");
    const auto l = lineas(reporte.ejecuta(kRuc));
    EXPECT_EQ(cuentaCon(l, "|4 A00000          4 CE555           Fec_nac                        Otro Error : 0999|"), 1)
        << "a code without its text is listed with the fallback";
    EXPECT_EQ(cuentaCon(l, "Debe ingresar el apellido paterno y el primer nombre|"), 1);
}

TEST_F(ReporteErroresImportarTest, AFailedQueryAnswersFalse)
{
    // Without the table the report query fails, so ejecuta must return correcto false with a
    // non-empty reason instead of writing a report.
    db.exec("DROP TABLE ERRIMPTD");
    const auto r = reporte.ejecuta(kRuc);
    EXPECT_FALSE(r.correcto);
    EXPECT_FALSE(r.fallo.empty());
}

} // namespace
