// Pagination of the declaration report: 18 rows a page, a page counter shared by the
// listings, the landscape listing, and an announced page count equal to the pages written.
#include "ReportFixture.h"
#include "ReporteDeclaracion.h"

#include <algorithm>
#include <set>

namespace {

struct Reporte {
    std::vector<std::string> lineas;
    int anunciadas = 0;
};

// Pages written: page indices of the commands, which must run 0, 1, 2... without gaps.
int hojasEscritas(const std::vector<std::string>& lineas)
{
    std::set<int> hojas;
    for (const auto& l : lineas)
        if (int h = hojaDe(l); h >= 0) hojas.insert(h);
    EXPECT_EQ(*hojas.begin(), 0);
    EXPECT_EQ(*hojas.rbegin() + 1, static_cast<int>(hojas.size())) << "page numbers with gaps";
    return static_cast<int>(hojas.size());
}

int hojasEtiqueta(const std::vector<std::string>& lineas)
{
    for (const auto& l : lineas)
        if (l.rfind("<!nHojas!>", 0) == 0) return std::stoi(l.substr(10));
    return -1;
}

// Pages of the rows of a listing: the first text of each row lies at x 230 (portrait) or
// at x 500 with size 8 (landscape).
std::vector<int> hojasDeFilas(const std::vector<std::string>& lineas, const std::string& prefijo)
{
    std::vector<int> r;
    for (const auto& l : lineas)
        if (l.rfind(prefijo, 0) == 0) r.push_back(hojaDe(l));
    return r;
}

class PaginacionTest : public ReportDatabaseTest {
protected:
    Reporte imprime(std::map<std::string, std::string> casillas, OpcionesImpresion opciones)
    {
        guardaDeclaracion(casillas);
        const DeclaracionImpresa d = declaracion();
        ReporteDeclaracion reporte(db, d, opciones);
        EXPECT_FALSE(reporte.rechazo());
        Grabadora g;
        const int anunciadas = reporte.escribe(g.salida);
        const std::vector<std::string> lineas = g.lineas();
        EXPECT_EQ(hojasEtiqueta(lineas), anunciadas);
        EXPECT_EQ(hojasEscritas(lineas), anunciadas);
        // Every page caption carries the announced total.
        const std::string total = "/" + std::to_string(anunciadas) + ")|";
        for (const auto& l : lineas)
            if (l.find("|Contribuyente (") != std::string::npos) EXPECT_NE(l.find(total), std::string::npos) << l;
        return {lineas, anunciadas};
    }
};

TEST_F(PaginacionTest, AnnouncedPagesArePagesWrittenForEveryRowCount)
{
    // One second-category listing alone ("Anexos"): a page holds 18 rows and the page
    // after the 18th row takes at least the total line.
    struct Caso {
        int filas;
        int hojas;
    };
    for (const Caso c : {Caso{0, 1}, {1, 1}, {17, 1}, {18, 2}, {19, 2}, {36, 3}, {1000, 56}}) {
        SCOPED_TRACE(c.filas);
        db.exec("DELETE FROM CAB; DELETE FROM DET; DELETE FROM F747ZORBATE2;");
        guardaFilas(1, c.filas);
        const Reporte r = imprime({{"592", std::to_string(std::max(c.filas, 1))}}, {1, {true, false, false, false}});
        EXPECT_EQ(r.anunciadas, c.hojas);
        // With the declaration page in front: one page more.
        db.exec("DELETE FROM CAB; DELETE FROM DET;");
        EXPECT_EQ(imprime({{"592", std::to_string(std::max(c.filas, 1))}}, {2, {true, false, false, false}}).anunciadas,
                  c.hojas + 1);
    }
}

TEST_F(PaginacionTest, EighteenRowsAPageAndRowsGoOnBelowTheHeader)
{
    guardaFilas(1, 19);
    const Reporte r = imprime({{"592", "19"}}, {1, {true, false, false, false}});
    const auto hojas = hojasDeFilas(r.lineas, "pPos|230|");
    ASSERT_EQ(hojas.size(), 19u);
    EXPECT_EQ(std::count(hojas.begin(), hojas.end(), 0), 18);
    EXPECT_EQ(hojas.back(), 1);
    // The first row after the break lies at 1970 (its texts at 2020), the heading block is
    // not repeated and the header of page 2 shows 2/2.
    EXPECT_NE(std::find(r.lineas.begin(), r.lineas.end(), "pPos|230|2020|NA|False|8|1|"), r.lineas.end());
    EXPECT_EQ(std::count_if(r.lineas.begin(), r.lineas.end(),
                            [](const std::string& l) { return l.find("|NOMBRE O RAZON SOCIAL|") != std::string::npos; }),
              1);
    EXPECT_NE(std::find(r.lineas.begin(), r.lineas.end(), "pPos|8750|700|Contribuyente (2/2)|False|9|1|"),
              r.lineas.end());
}

TEST_F(PaginacionTest, ListingsShareTheRowCounter)
{
    // 17 second-category rows and their total line fill the page, so the third-category
    // listing breaks after its first row.
    guardaFilas(1, 17);
    guardaFilas(6, 3, 100);
    const Reporte r = imprime({{"592", "17"}, {"593", "3"}}, {1, {true, true, false, false}});
    const auto hojas = hojasDeFilas(r.lineas, "pPos|230|");
    ASSERT_EQ(hojas.size(), 20u);
    EXPECT_EQ(hojas[16], 0);
    EXPECT_EQ(hojas[17], 0); // first third-category row
    EXPECT_EQ(hojas[18], 1);
    EXPECT_EQ(r.anunciadas, 2);
}

TEST_F(PaginacionTest, LandscapeListingOpensItsPageAndKeepsTheCounter)
{
    // Five portrait rows and their total leave the counter at 7: the first landscape page
    // takes 12 rows.
    guardaFilas(1, 5);
    guardaFilas(8, 20, 100);
    const Reporte r = imprime({{"592", "5"}, {"595", "20"}}, {1, {true, false, false, true}});
    const auto filas = hojasDeFilas(r.lineas, "pPos|500|");
    std::vector<int> horizontales;
    for (const auto& l : r.lineas)
        if (l.rfind("pPos|740|", 0) == 0 && l.find("|False|8|") != std::string::npos) horizontales.push_back(hojaDe(l));
    ASSERT_EQ(horizontales.size(), 25u);
    EXPECT_EQ(std::count(horizontales.begin() + 5, horizontales.end(), 1), 12);
    EXPECT_EQ(std::count(horizontales.begin() + 5, horizontales.end(), 2), 8);
    EXPECT_EQ(r.anunciadas, 3);
    // The landscape tag follows the break that opens page 2, and rows after a landscape
    // break lie at 2270.
    const auto tag = std::find(r.lineas.begin(), r.lineas.end(), "<!Orientacion!>H<!/Orientacion!>");
    ASSERT_NE(tag, r.lineas.end());
    EXPECT_EQ(*(tag - 1), "pNuevaHoja");
    EXPECT_EQ(hojaDe(*(tag + 1)), 1);
    EXPECT_NE(std::find(r.lineas.begin(), r.lineas.end(), "pPos|500|2320|DO|False|8|2|"), r.lineas.end());
    (void)filas;
}

TEST_F(PaginacionTest, OtherIncomeAloneOpensItsOwnPage)
{
    guardaFilas(8, 2);
    // "Anexos": the listing's break comes before any command and page 0 is the landscape page.
    Reporte r = imprime({{"595", "2"}}, {1, {false, false, false, true}});
    EXPECT_EQ(r.anunciadas, 1);
    EXPECT_EQ(r.lineas[4], "pNuevaHoja");
    EXPECT_EQ(r.lineas[5], "<!Orientacion!>H<!/Orientacion!>");
    // "Declaración y anexos": no break or header of the report's own; the landscape page is page 1.
    db.exec("DELETE FROM CAB; DELETE FROM DET;");
    r = imprime({{"595", "2"}}, {2, {false, false, false, true}});
    EXPECT_EQ(r.anunciadas, 2);
    EXPECT_EQ(std::count(r.lineas.begin(), r.lineas.end(), "pNuevaHoja"), 1);
}

TEST_F(PaginacionTest, DeclarationAndAnnexesWithNoAnnexTickedIsOnePage)
{
    const Reporte r = imprime({}, {2, {false, false, false, false}});
    EXPECT_EQ(r.anunciadas, 1);
    EXPECT_EQ(std::count(r.lineas.begin(), r.lineas.end(), "pNuevaHoja"), 0);
}

TEST_F(PaginacionTest, RegisterWithCountButNoRowsStillGetsHeadingAndTotal)
{
    const Reporte r = imprime({{"594", "3"}}, {1, {false, false, true, false}});
    EXPECT_NE(std::find(r.lineas.begin(), r.lineas.end(), "pPos|370|2140|RETENCIONES DE DIVIDENDOS|True|9|0|"),
              r.lineas.end());
    EXPECT_NE(std::find(r.lineas.begin(), r.lineas.end(), "pPos|190|3270|        3 registro(s)|False|8|0|"),
              r.lineas.end());
    EXPECT_NE(std::find(r.lineas.begin(), r.lineas.end(), "pPos|7070|3270|              0.00|False|8|0|"),
              r.lineas.end());
}

TEST_F(PaginacionTest, RefusalNamesTheFirstRegisterWithoutRows)
{
    guardaDeclaracion({{"592", "4"}, {"593", "0"}, {"595", ""}});
    const DeclaracionImpresa d = declaracion();
    struct Caso {
        OpcionesImpresion opciones;
        std::optional<std::string> mensaje;
    };
    const Caso casos[] = {
        {{1, {true, false, false, false}}, std::nullopt},
        {{1, {true, true, false, true}}, "No existe información registrada en retenciones de tercera categoría"},
        {{2, {false, false, false, true}}, "No existe información registrada en Otras Rentas y/o Pérdidas Atribuidas"},
        {{2, {false, false, true, false}}, "No existe información registrada en retenciones de Dividendos"},
        // Ticks do not count for "Declaración".
        {{0, {true, true, true, true}}, std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(ReporteDeclaracion(db, d, c.opciones).rechazo(), c.mensaje);
}

} // namespace

#include "PaginasReporte.h"
#include "TempDir.h"

namespace {

TEST_F(PaginacionTest, ReportFileReadsBackWithItsAnnouncedPagesAndOrientations)
{
    guardaFilas(1, 40);
    guardaFilas(6, 3, 100);
    guardaFilas(4, 2, 200);
    guardaFilas(8, 25, 300);
    guardaDeclaracion({{"592", "40"}, {"593", "3"}, {"594", "2"}, {"595", "25"}});
    const DeclaracionImpresa d = declaracion();
    TempDir carpeta;
    const auto archivo = carpeta / "00000001.PRN";
    const int hojas = ReporteDeclaracion(db, d, {2, {true, true, true, true}}).escribe(archivo);

    PaginasReporte paginas(archivo);
    EXPECT_EQ(paginas.totalPaginas(), hojas);
    EXPECT_EQ(paginas.hojasAnunciadas(), hojas);
    EXPECT_TRUE(paginas.ilegibles().empty());
    // Declaration page, 40 + 1 + 3 + 1 + 2 + 1 portrait rows from a counter of 1 (3 pages),
    // then 25 landscape rows and the total from a counter of 13 (3 pages).
    EXPECT_EQ(hojas, 7);
    for (int p = 0; p < hojas; ++p) EXPECT_EQ(paginas.pagina(p).apaisada, p >= 4) << p;
}

} // namespace
