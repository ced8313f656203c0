// Time from opening a report file to its first page drawn into an image, for a report of
// 100 pages (baseline) and one of 10,000 pages (the size of an annex listing of about
// 180,000 rows): the first page must not wait for the rest of the file. Also the time to
// draw one page that has been read, and to read one page from the middle of the long one.
// The same first page and whole index for the report as this program wrote it, each block
// read checked against what was written.
#include "BenchReport.h"
#include "HuellaReporte.h"
#include "ImpLinea.h"
#include "MarcadoReporte.h"
#include "PaginasReporte.h"
#include "PintorReporte.h"
#include "TempDir.h"

#include <QGuiApplication>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <string>

namespace {

// An annex-listing-like report: a page header, then 18 rows of boxes and texts per page.
// Answers what the writer wrote.
std::shared_ptr<const HuellaReporte> escribeReporte(const std::filesystem::path& ruta, int hojas)
{
    ImpLinea out(ruta);
    out.ImprimeEtiqueta(MarcadoReporte::tagFuente());
    out.ImprimeEtiqueta(MarcadoReporte::tagHojas(hojas));
    out.ImprimeEtiqueta(MarcadoReporte::tagOrientacion('V'));
    out.ImprimeEtiqueta(MarcadoReporte::tagColor(MarcadoReporte::kColorCeleste));
    long fila = 0;
    for (int hoja = 0; hoja < hojas; ++hoja) {
        if (hoja > 0) out.NuevaHoja();
        out.ImprimeCuadro(180, 300, 11000, 1500, hoja);
        out.ImprimePos(380, 350, "VEDRA", true, 16, hoja);
        out.ImprimePos(3000, 400, "RETENCIONES DE 2DA. CATEGORÍA", true, 10, hoja);
        out.ImprimePos(8500, 400, "Contribuyente (" + std::to_string(hoja + 1) + "/" + std::to_string(hojas) + ")",
                       false, 8, hoja);
        out.ImprimePos(380, 700, "R.U.C. 20100066603  EMPRESA DE PRUEBA S.A.", false, 8, hoja);
        out.ImprimePos(380, 900, "PERIODO 2010", false, 8, hoja);
        int y = 1700;
        for (int r = 0; r < 18; ++r, ++fila, y += 270) {
            out.ImprimeCuadro(180, y, 11000, y + 270, hoja);
            out.ImprimeCuadro(180, y, 450, y + 270, hoja);
            out.ImprimeCuadro(450, y, 720, y + 270, hoja);
            out.ImprimeCuadro(720, y, 980, y + 270, hoja);
            out.ImprimeCuadro(980, y, 2580, y + 270, hoja);
            out.ImprimeCuadro(2580, y, 7050, y + 270, hoja);
            out.ImprimeCuadro(7050, y, 9050, y + 270, hoja);
            out.ImprimePos(230, y + 50, "NA", false, 8, hoja);
            out.ImprimePos(500, y + 50, "DO", false, 8, hoja);
            out.ImprimePos(740, y + 50, "1", false, 8, hoja);
            out.ImprimePos(1000, y + 50, std::to_string(40000000 + fila), false, 8, hoja);
            out.ImprimePos(2600, y + 50, "APELLIDO PATERNO MATERNO NOMBRES " + std::to_string(fila), false, 8, hoja);
            out.ImprimePos(7070, y + 50, "         1,234.50", false, 8, hoja);
            out.ImprimePos(9070, y + 50, "           185.18", false, 8, hoja);
        }
    }
    out.close();
    return std::make_shared<const HuellaReporte>(out.huella());
}

// The report opened by its name, or as this program wrote it (with `huella`).
std::unique_ptr<PaginasReporte> abre(const std::filesystem::path& ruta, std::shared_ptr<const HuellaReporte> huella)
{
    if (!huella) return std::make_unique<PaginasReporte>(ruta);
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    auto paginas = std::make_unique<PaginasReporte>(fd, ruta.filename().string(), std::move(huella));
    ::close(fd);
    return paginas;
}

double primeraPagina(const std::filesystem::path& ruta, PintorReporte& pintor,
                     std::shared_ptr<const HuellaReporte> huella = {})
{
    return BenchReport::medianSeconds([] {}, [&] {
        const auto paginas = abre(ruta, huella);
        const QImage imagen = pintor.imagen(paginas->pagina(0), 96);
        if (imagen.isNull()) std::abort();
    });
}

double indiceEntero(const std::filesystem::path& ruta, std::shared_ptr<const HuellaReporte> huella, int& total)
{
    const auto todo = abre(ruta, std::move(huella));
    const auto inicio = std::chrono::steady_clock::now();
    total = todo->totalPaginas();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TempDir dir;
    const auto corto = dir / "00000100.PRN";
    const auto largo = dir / "00010000.PRN";
    const auto huellaCorto = escribeReporte(corto, 100);
    const auto huellaLargo = escribeReporte(largo, 10000);
    std::printf("report files: 100 pages %.1f MB, 10,000 pages %.1f MB\n",
                std::filesystem::file_size(corto) / 1e6, std::filesystem::file_size(largo) / 1e6);

    PintorReporte pintor;
    const double base = primeraPagina(corto, pintor);
    const double nuestro = primeraPagina(largo, pintor);

    PaginasReporte paginas(largo);
    const PaginaReporte pagina = paginas.pagina(0);
    const double dibujo = BenchReport::medianSeconds([] {}, [&] { pintor.imagen(pagina, 96); }, 21);
    const double lectura = BenchReport::medianSeconds([] {}, [&] { paginas.pagina(5000); }, 21);
    int total = 0;
    const double indice = indiceEntero(largo, {}, total);
    std::printf("one page drawn into an image (96 dpi): %.4f s; one page read from the file: %.5f s; "
                "whole 10,000-page file indexed: %.3f s (%d pages)\n",
                dibujo, lectura, indice, total);
    const double basePropio = primeraPagina(corto, pintor, huellaCorto);
    const double propio = primeraPagina(largo, pintor, huellaLargo);
    const double indicePropio = indiceEntero(largo, huellaLargo, total);
    std::printf("as written by this program: first page of 100 pages %.4f s, of 10,000 pages %.4f s (ratio %.2f); "
                "whole 10,000-page file indexed: %.3f s (%d pages)\n",
                basePropio, propio, propio / basePropio, indicePropio, total);
    BenchReport::printRatio("preview", nuestro, base);
    return 0;
}
