/*
 * Tests ReporteErroresImportacion. escribe turns a log of CRLF error lines into a paged PRN of
 * positioned text commands and returns the page count; registra also numbers the file in an RPT
 * folder and records it in SPOOL. The fixture writes a log of n generated lines under a fixed
 * clock and reads the PRN back as lines, so tests can compare exact header, listing, sub-total and
 * total lines. The last two tests disturb registra through a clock hook: one puts an outside file
 * at the report's number, and one kills a forked child partway through.
 */
#include "FileText.h"
#include "HookedClock.h"
#include "ImportFixture.h"
#include "LegacyText.h"
#include "ReporteErroresImportacion.h"
#include "OutsideFile.h"
#include "PaginasReporte.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace {

// The left margin that header and rule lines start with; listing and total lines start after 20
// blanks instead.
const std::string b15(15, ' ');
const std::string kSegunda = "REPORTE DE ERRORES DE IMPORTACIÓN DE SEGUNDA CATEGORÍA";
// The longest title, used to check that the date, title and page still share one header line.
const std::string kOtras = "REPORTE DE ERRORES DE IMPORTACIÓN DE OTRAS RENTAS Y/O PÉRDIDAS ATRIBUIDAS";

// Builds one positioned text command as escribe writes it: y steps by 175 per line from 175, and
// hoja is the 0-based page, so pos(875, "", 1) gives "pPos|10|875||False|8|1|".
std::string pos(int y, const std::string& texto, int hoja = 0)
{
    return "pPos|10|" + std::to_string(y) + "|" + texto + "|False|8|" + std::to_string(hoja) + "|";
}

class ReporteErroresTest : public ::testing::Test {
protected:
    // The report of an error log of n lines, as lines of text.
    std::vector<std::string> reporte(int n, const std::string& titulo = kSegunda)
    {
        std::string log;
        for (int i = 1; i <= n; ++i) log += "         " + std::to_string(i % 10) + std::string(14, ' ') + "Mensaje\r\n";
        // Overwrites the same r.PRN on every call and keeps escribe's page count in paginas for
        // the caller to check.
        paginas = ReporteErroresImportacion::escribe(dir / "r.PRN", log, {"ZRB005", titulo, kRucDeclarante, "ZORBA S.A.", "2008"}, reloj);
        return LegacyText::readTextLines(dir / "r.PRN");
    }
    static long cuenta(const std::vector<std::string>& lineas, const std::string& parte)
    {
        // Counts lines that contain the part anywhere, so callers must pick a part that no other
        // kind of line contains.
        return std::count_if(lineas.begin(), lineas.end(), [&](const std::string& l) { return l.find(parte) != std::string::npos; });
    }

    TempDir dir;
    // Fixed at 14/12/2026 08:05:09, the date and time the headers are expected to print.
    FixedClock reloj{LocalDateTime{2026, 12, 14, 8, 5, 9}};
    int paginas = 0;
};

TEST_F(ReporteErroresTest, FirstPageHeaderAndListing)
{
    const auto l = reporte(2);
    const std::vector<std::string> esperadas = {
        "<!font!>Courier New<!/font!>",
        "<!nHojas!>1<!/nHojas!>",
        "<!Orientacion!>V<!/Orientacion!>",
        "<!Color!>&H80000005&<!/Color!>",
        pos(175, ""),
        pos(350, ""),
        pos(525, ""),
        pos(700, b15 + "VEDRA" + std::string(28, ' ') + "ZEL ZODUZA Y ZORBATEMILOS" + std::string(27, ' ') + "ZRB005"),
        pos(875, b15 + "14/12/2026" + std::string(9, ' ') + kSegunda + std::string(12, ' ') + "Pag:1 "),
        pos(1050, b15 + "08:05:09" + std::string(29, ' ') + "PERIODO 2008"),
        pos(1225, ""),
        pos(1400, ""),
        pos(1575, b15 + "CONTRIBUYENTE:  20501234011  ZORBA S.A." + std::string(110 - 15 - 39, ' ')),
        pos(1750, b15 + std::string(91, '_')),
        pos(1925, std::string(20, ' ') + "       LÍNEA        DESCRIPCIÓN DEL ERROR  "),
        pos(2100, b15 + std::string(91, '_')),
        pos(2275, std::string(20, ' ') + "         1" + std::string(14, ' ') + "Mensaje"),
        pos(2450, std::string(20, ' ') + "         2" + std::string(14, ' ') + "Mensaje"),
        pos(2625, b15 + std::string(89, '_')),
        pos(2800, std::string(20, ' ') + "Total de Errores:      2"),
        pos(2975, b15 + std::string(89, '_')),
    };
    // The whole file must match in order: four tags, three blank lines, three header lines, two
    // blank lines, the taxpayer line, the column heading between rules, the listing, then the
    // total between rules.
    EXPECT_EQ(l, esperadas);
    EXPECT_EQ(paginas, 1);
}

TEST_F(ReporteErroresTest, TheLongestTitleLeavesTheDateVisible)
{
    const auto l = reporte(0, kOtras);
    // Index 8 is the header line at y 875; with this title each gap shrinks to a single blank.
    EXPECT_EQ(l[8], pos(875, b15 + "14/12/2026 " + kOtras + " Pag:1"));
}

TEST_F(ReporteErroresTest, PagesAndSubTotals)
{
    const struct {
        int lineas;
        int paginas;
        long subtotales;
    } casos[] = {{0, 1, 0}, {68, 1, 0}, {69, 2, 1}, {138, 3, 2}, {150, 3, 2}};
    for (const auto& c : casos) {
        const auto l = reporte(c.lineas);
        EXPECT_EQ(paginas, c.paginas) << c.lineas;
        EXPECT_EQ(l[1], "<!nHojas!>" + std::to_string(c.paginas) + "<!/nHojas!>") << c.lineas;
        // Each page after the first opens with one pNuevaHoja line.
        EXPECT_EQ(cuenta(l, "pNuevaHoja"), c.paginas - 1) << c.lineas;
        EXPECT_EQ(cuenta(l, "Sub-Total de Errores:"), c.subtotales) << c.lineas;
        EXPECT_EQ(cuenta(l, "<!"), 4) << c.lineas; // tags on the first page only
        // The six blanks keep "Sub-Total de Errores:  69" from matching, and the trailing index
        // must be the last page's, e.g. 138 lines give "...138|False|8|2|".
        EXPECT_EQ(cuenta(l, "Total de Errores:      " + std::to_string(c.lineas) + "|False|8|" + std::to_string(c.paginas - 1) + "|"), 1)
            << c.lineas;
    }
    // With 69 lines the sub-total closes page 1 and the total stands alone under page 2's header.
    const auto l = reporte(69);
    // The first page break; the lines around it hold page 1's closing block and page 2's header.
    const auto salto = std::find(l.begin(), l.end(), "pNuevaHoja");
    ASSERT_NE(salto, l.end());
    // The line just before the break is the 91-underscore rule at y 14700 that closes the
    // sub-total block.
    EXPECT_NE((salto - 1)->find("|14700|" + b15 + std::string(91, '_') + "|"), std::string::npos) << *(salto - 1);
    EXPECT_NE((salto - 2)->find("Sub-Total de Errores:  69|"), std::string::npos);
    // Three blank lines and the y 700 line come first after the break, so the fifth line is page
    // 2's date and title line.
    EXPECT_NE((salto + 5)->find("Pag:2"), std::string::npos) << *(salto + 5);
}

TEST_F(ReporteErroresTest, RegisteredInTheSpool)
{
    SampleDatabase sample;
    Database db = sample.open();
    std::filesystem::create_directories(dir / "RPT");
    // The RUC is padded with blanks, which the stored Doc_id_d must not keep.
    const ReporteErroresImportacion::Datos datos{"ZRB006", "T", " " + std::string(kRucDeclarante) + " ", "N", "2008"};
    const std::string nombre = ReporteErroresImportacion::registra(db, reloj, "JPEREZ", dir / "RPT", "x\r\n", datos)->nombre();
    EXPECT_EQ(db.queryText("SELECT Archivo || '|' || tip_doc_d || '|' || Doc_id_d FROM SPOOL WHERE CodRep = 'ZRB006'"),
              nombre + "|6|" + kRucDeclarante);
    // The one-line log "x" counts as one error.
    EXPECT_NE(fileText(dir / "RPT" / nombre).find("Total de Errores:      1"), std::string::npos);
}

// The names in a folder, sorted.
std::vector<std::string> nombresEn(const std::filesystem::path& carpeta)
{
    std::vector<std::string> nombres;
    for (const auto& e : std::filesystem::directory_iterator(carpeta)) nombres.push_back(e.path().filename().string());
    // Sorted because directory_iterator yields names in no set order.
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

// Another user of RPT renames a file of theirs over the report's number as the report is
// registered: that file does not receive the report, and what is read back (counted,
// shown, printed) is the report written.
TEST_F(ReporteErroresTest, AFileRenamedOverTheNumberedReportDoesNotReceiveIt)
{
    SampleDatabase sample;
    Database db = sample.open();
    const auto rpt = dir / "RPT";
    std::filesystem::create_directories(rpt);
    // Two pages marked AJENO, so a report read from this file would show two pages and no total.
    const std::string suyo = "pPos|10|175|AJENO|False|8|0|\r\npNuevaHoja\r\npPos|10|175|AJENO|False|8|1|\r\n";
    OutsideFile ajeno(rpt / "00000001.PRN", suyo);
    HookedClock gancho(LocalDateTime{2026, 12, 14, 8, 5, 9});
    // registra reads the clock, and the hook then places the outside file at the number registra
    // is about to use.
    gancho.hook = [&] { ajeno.putOnceThere(); };
    const ReporteErroresImportacion::Datos datos{"ZRB005", kSegunda, kRucDeclarante, "ZORBA S.A.", "2008"};

    const auto escrito = ReporteErroresImportacion::registra(db, gancho, "JPEREZ", rpt, "x\r\n", datos);
    EXPECT_TRUE(ajeno.put());
    // The outside file keeps its own bytes.
    EXPECT_EQ(ajeno.bytes(), suyo);
    EXPECT_EQ(escrito->nombre(), "00000001.PRN");
    EXPECT_EQ(db.queryText("SELECT Archivo FROM SPOOL WHERE CodRep = 'ZRB005'"), "00000001.PRN");
    // Read back through the returned report: one page with a total of 1, not the outside file's
    // two pages.
    const auto paginas = escrito->paginas();
    ASSERT_EQ(paginas->totalPaginas(), 1);
    const auto comandos = paginas->pagina(0).comandos;
    EXPECT_TRUE(std::any_of(comandos.begin(), comandos.end(), [](const ComandoReporte& c) {
        return c.texto == std::string(20, ' ') + "Total de Errores:      1";
    }));
}

// QV747 killed (as by a crash) while it writes an error report, or between putting the
// report at its number and storing its row: the next report of the same code leaves the
// folder holding each report whole and with its row, and nothing else.
TEST_F(ReporteErroresTest, AReportOfARunKilledMidwayIsNotLeftWithoutItsRow)
{
    const ReporteErroresImportacion::Datos datos{"ZRB005", kSegunda, kRucDeclarante, "ZORBA S.A.", "2008"};
    // With false the child dies at its first clock read; with true it waits until 00000001.PRN
    // exists, so it dies between placing the file and storing its row.
    for (bool conNumero : {false, true}) {
        SCOPED_TRACE(conNumero ? "killed between its number and its row" : "killed while it writes");
        SampleDatabase sample;
        TempDir carpeta;
        const auto rpt = carpeta / "RPT";
        std::filesystem::create_directories(rpt);
        // The kill must end a separate process so that this one can inspect what was left behind.
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            Database db = sample.open();
            HookedClock gancho(LocalDateTime{2026, 12, 14, 8, 5, 9});
            gancho.hook = [&] {
                if (!conNumero || std::filesystem::exists(rpt / "00000001.PRN")) ::kill(::getpid(), SIGKILL);
            };
            ReporteErroresImportacion::registra(db, gancho, "JPEREZ", rpt, "x\r\n", datos);
            ::_exit(0);
        }
        int estado = 0;
        ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
        ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;

        // A fresh connection to the same sample database, as the next run would open it.
        Database db = sample.open();
        EXPECT_EQ(ReporteErroresImportacion::registra(db, reloj, "JPEREZ", rpt, "y\r\n", datos)->nombre(),
                  "00000001.PRN");
        // Nothing half-written or orphaned remains beside the new report.
        EXPECT_EQ(nombresEn(rpt), std::vector<std::string>{"00000001.PRN"});
        // group_concat over the whole table: exactly one row, naming the file.
        EXPECT_EQ(db.queryText("SELECT group_concat(Archivo) FROM SPOOL"), "00000001.PRN");
        EXPECT_NE(fileText(rpt / "00000001.PRN").find("Total de Errores:      1"), std::string::npos);
    }
}

} // namespace
