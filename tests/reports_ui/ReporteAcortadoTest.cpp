// A report shortened by another program while QV747 shows it.
#include "ReportFixture.h"

#include "PaginasReporte.h"
#include "frmPreview.h"

#include <QAction>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A report of `hojas` pages of 40 lines each.
std::string escribeLargo(ReportFixture& f, const std::string& nombre, int hojas)
{
    ImpLinea out(f.dir / nombre);
    out.ImprimeEtiqueta(MarcadoReporte::tagHojas(hojas));
    for (int hoja = 0; hoja < hojas; ++hoja) {
        if (hoja > 0) out.NuevaHoja();
        for (int fila = 0; fila < 40; ++fila)
            out.ImprimePos(380, 175 * (fila + 1), "hoja " + std::to_string(hoja + 1), false, 8, hoja);
    }
    out.close();
    return nombre;
}

} // namespace

// The preview shows the first page; another program shortens the file. The next page and
// printing each say so in a box naming the report; nothing is printed, and the preview
// stays on its page.
// Reading through a map of the file, the next page killed QV747 (SIGBUS): the steps run in
// a child process, so that the crash fails this test alone.
TEST(frmPreview, AReportShortenedWhileShownGivesAMessageNamingIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ReportFixture f;
            const std::string nombre = escribeLargo(f, "00000012.PRN", 400);
            ImpresoraReporte impresora(f.mensajes, f.alPdf());
            frmPreview p(std::make_unique<PaginasReporte>(f.dir / nombre), std::nullopt, f.state, f.mensajes,
                         impresora);
            if (::truncate((f.dir / nombre).c_str(), 1024) != 0) ::_exit(2);
            const std::string mensaje = "El reporte 00000012.PRN cambió mientras se leía: otro programa lo acortó o "
                                        "lo reescribió. Genere el reporte de nuevo para verlo o imprimirlo.";
            f.mensajes.expectBox({mensaje, "Presentación Preliminar", MsgIcon::Critical});
            p.boton(3)->trigger();
            f.mensajes.expectBox({mensaje, "Impresión", MsgIcon::Critical});
            p.boton(4)->trigger();
            for (const std::string& fallo : f.mensajes.failures()) std::fprintf(stderr, "%s\n", fallo.c_str());
            const bool bien = f.mensajes.failures().empty() && f.mensajes.pending() == 0 && p.paginaEnVista() == 0
                              && !p.picPrevia()->imagen().isNull() && !std::filesystem::exists(f.pdf);
            ::_exit(bien ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
