#include "PaginasReporte.h"

#include "HuellaReporte.h"
#include "ImpLinea.h"
#include "LegacyError.h"
#include "MarcadoReporte.h"
#include "RewriteInPlace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A report held in memory, lines joined by CR LF.
PaginasReporte reporte(const std::vector<std::string>& lineas)
{
    std::string texto;
    for (const auto& linea : lineas) texto += linea + "\r\n";
    return PaginasReporte(texto, "00000010.PRN");
}

} // namespace

TEST(PaginasReporte, ReadsTextsRectanglesAndVerticalTextsOfTheirPages)
{
    auto paginas = reporte({
        "<!font!>Arial<!/font!>",
        "pPos|10|175|Contribuyente|False|8|0|",
        "pPos|380|350|VEDRA| TRUE |16|0|",
        "pCuadro|180|3950|11000|5030|0|",
        "pNuevaHoja",
        "pPosVerti|-20|100|ABC|false|9|1|",
        "pPos|10|175|  dos  |False|8|1|",
    });
    ASSERT_EQ(paginas.totalPaginas(), 2);

    const PaginaReporte primera = paginas.pagina(0);
    ASSERT_EQ(primera.comandos.size(), 3u);
    const ComandoReporte& texto = primera.comandos[0];
    EXPECT_EQ(texto.tipo, ComandoReporte::Tipo::Texto);
    EXPECT_EQ(texto.x, 10);
    EXPECT_EQ(texto.y, 175);
    EXPECT_EQ(texto.texto, "Contribuyente");
    EXPECT_FALSE(texto.negrita);
    EXPECT_EQ(texto.tamano, 8);
    EXPECT_TRUE(primera.comandos[1].negrita);
    const ComandoReporte& cuadro = primera.comandos[2];
    EXPECT_EQ(cuadro.tipo, ComandoReporte::Tipo::Cuadro);
    EXPECT_EQ(std::vector<int>({cuadro.x, cuadro.y, cuadro.x2, cuadro.y2}), std::vector<int>({180, 3950, 11000, 5030}));

    const PaginaReporte segunda = paginas.pagina(1);
    ASSERT_EQ(segunda.comandos.size(), 2u);
    EXPECT_EQ(segunda.comandos[0].tipo, ComandoReporte::Tipo::TextoVertical);
    EXPECT_EQ(segunda.comandos[0].x, -20);
    EXPECT_EQ(segunda.comandos[1].texto, "  dos  ");
    EXPECT_TRUE(paginas.ilegibles().empty());
}

TEST(PaginasReporte, NumberFieldsReadTheLeadingNumberRoundedHalfToEven)
{
    auto paginas = reporte({"pPos| 1 0x|174.5|t|False|8.5|0|", "pPos|abc||t|False|9.5|0|"});
    const PaginaReporte pagina = paginas.pagina(0);
    ASSERT_EQ(pagina.comandos.size(), 2u);
    EXPECT_EQ(pagina.comandos[0].x, 10);
    EXPECT_EQ(pagina.comandos[0].y, 174);
    EXPECT_EQ(pagina.comandos[0].tamano, 8);
    EXPECT_EQ(pagina.comandos[1].x, 0);
    EXPECT_EQ(pagina.comandos[1].y, 0);
    EXPECT_EQ(pagina.comandos[1].tamano, 10);
}

TEST(PaginasReporte, BlankAndOddLinesArePassedOverWithoutComplaint)
{
    auto paginas = reporte({
        "",
        "   ",
        "texto suelto sin separador",
        "otra!>cosa",
        "pFoo|1|2|",
        "pNuevaHojaX",
        "pPos|10|175|uno|False|8|0|",
    });
    EXPECT_EQ(paginas.totalPaginas(), 1);
    EXPECT_EQ(paginas.pagina(0).comandos.size(), 1u);
    EXPECT_TRUE(paginas.ilegibles().empty());
}

TEST(PaginasReporte, MalformedLinesAreReportedWithTheirLineNumberAndPassedOver)
{
    struct Caso {
        std::string linea;
        std::string motivo;
    };
    const std::vector<Caso> casos = {
        {"pPos|10|175|uno|Si|8|0|", "la negrita no es True ni False"},
        {"pPos|10|175|uno|False|8|", "le faltan campos: tiene 5 de 6"},
        {"pCuadro|1|2|3|4", "le faltan campos: tiene 3 de 5"},
        {"pPos|40000|175|uno|False|8|0|", "un número no cabe entre -32768 y 32767"},
        {"pPos|10|175|uno|False|8|-1|", "la página es negativa"},
        {"<!Color!>&H00GG00FF&<!/Color!>", "el color no es &H y ocho cifras hexadecimales"},
        {"<!Color!>&H00FFFFC0&", "falta <!/Color!>"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.linea);
        auto paginas = reporte({"pPos|10|175|antes|False|8|0|", caso.linea, "pPos|10|350|despues|False|8|0|"});
        EXPECT_EQ(paginas.totalPaginas(), 1);
        EXPECT_EQ(paginas.pagina(0).comandos.size(), 2u);
        ASSERT_EQ(paginas.ilegibles().size(), 1u);
        EXPECT_EQ(paginas.ilegibles()[0].linea, 2);
        EXPECT_EQ(paginas.ilegibles()[0].motivo, caso.motivo);
    }
}

TEST(PaginasReporte, ColourTagsApplyToThePagesThatBeginAfterThem)
{
    auto paginas = reporte({
        "pPos|10|175|antes del color|False|8|0|",
        "<!Color!>&H00FFFFC0&<!/Color!>",
        "pNuevaHoja",
        "pPos|10|175|dos|False|8|1|",
        "<!Color!>&H80000005&<!/Color!>",
        "pNuevaHoja",
        "pPos|10|175|tres|False|8|2|",
    });
    EXPECT_EQ(paginas.pagina(0).color, 0x00FFFFC0);
    EXPECT_EQ(paginas.pagina(1).color, 0x00FFFFC0);
    EXPECT_EQ(paginas.pagina(2).color, static_cast<std::int32_t>(0x80000005u));

    auto sinColor = reporte({"pPos|10|175|uno|False|8|0|", "pNuevaHoja", "pPos|10|175|dos|False|8|1|"});
    EXPECT_FALSE(sinColor.pagina(1).color.has_value());
}

TEST(PaginasReporte, OrientationHoldsForThePagesAfterTheTagUntilTheEnd)
{
    auto paginas = reporte({
        "<!Orientacion!>V<!/Orientacion!>",
        "pPos|10|175|uno|False|8|0|",
        "pNuevaHoja",
        "<!Orientacion!> H <!/Orientacion!>",
        "pPos|10|175|dos|False|8|1|",
        "pNuevaHoja",
        "<!Orientacion!>V<!/Orientacion!>",
        "pPos|10|175|tres|False|8|2|",
    });
    EXPECT_FALSE(paginas.pagina(0).apaisada);
    EXPECT_TRUE(paginas.pagina(1).apaisada);
    EXPECT_TRUE(paginas.pagina(2).apaisada);
}

TEST(PaginasReporte, PagesAreIndexedOnlyAsFarAsAsked)
{
    std::vector<std::string> lineas = {MarcadoReporte::tagHojas(50)};
    for (int p = 0; p < 50; ++p) {
        lineas.push_back("pPos|10|175|hoja " + std::to_string(p + 1) + "|False|8|" + std::to_string(p) + "|");
        lineas.push_back("pNuevaHoja");
    }
    auto paginas = reporte(lineas);
    EXPECT_EQ(paginas.pagina(0).comandos.at(0).texto, "hoja 1");
    EXPECT_EQ(paginas.paginasConocidas(), 2);
    EXPECT_FALSE(paginas.indiceCompleto());
    EXPECT_EQ(paginas.hojasAnunciadas(), 50);
    EXPECT_TRUE(paginas.existePagina(49));
    EXPECT_FALSE(paginas.existePagina(50));
    EXPECT_TRUE(paginas.indiceCompleto());
    EXPECT_EQ(paginas.pagina(37).comandos.at(0).texto, "hoja 38");
}

TEST(PaginasReporte, ABreakBeforeAnyOutputMakesNoEmptyPage)
{
    auto paginas = reporte({
        "<!nHojas!>1<!/nHojas!>",
        "pNuevaHoja",
        "<!Orientacion!>H<!/Orientacion!>",
        "pPos|10|175|otras rentas|False|8|0|",
        "pNuevaHoja",
    });
    EXPECT_EQ(paginas.totalPaginas(), 1);
    EXPECT_TRUE(paginas.pagina(0).apaisada);
}

TEST(PaginasReporte, ReadsWhatTheWriterWroteFromTheFile)
{
    TempDir dir;
    {
        ImpLinea out(dir / "00000011.PRN");
        out.ImprimeEtiqueta(MarcadoReporte::tagFuente());
        out.ImprimePos(380, 620, "Declaración | Año", true, 8, 0);
        out.NuevaHoja();
        out.ImprimeCuadro(1, 2, 3, 4, 1);
        out.close();
    }
    PaginasReporte paginas(dir / "00000011.PRN");
    EXPECT_EQ(paginas.nombre(), "00000011.PRN");
    EXPECT_EQ(paginas.totalPaginas(), 2);
    EXPECT_EQ(paginas.pagina(0).comandos.at(0).texto, "Declaración | Año");
    EXPECT_EQ(paginas.pagina(1).comandos.at(0).tipo, ComandoReporte::Tipo::Cuadro);

    std::ofstream(dir / "utf8.PRN", std::ios::binary) << "\xEF\xBB\xBFpPos|1|2|Año|False|8|0|\n";
    PaginasReporte utf8(dir / "utf8.PRN");
    EXPECT_EQ(utf8.pagina(0).comandos.at(0).texto, "Año");

    try {
        PaginasReporte falta(dir / "00000099.PRN");
        FAIL() << "a missing report was opened";
    } catch (const LegacyError& e) {
        EXPECT_EQ(e.number(), 53);
    }
}

namespace {

// A report of `hojas` pages of 40 lines each, written through the writer; answers what
// the writer wrote.
std::shared_ptr<const HuellaReporte> escribeLargo(const std::filesystem::path& ruta, int hojas)
{
    ImpLinea out(ruta);
    out.ImprimeEtiqueta(MarcadoReporte::tagHojas(hojas));
    for (int hoja = 0; hoja < hojas; ++hoja) {
        if (hoja > 0) out.NuevaHoja();
        for (int fila = 0; fila < 40; ++fila)
            out.ImprimePos(380, 175 * (fila + 1), "hoja " + std::to_string(hoja + 1) + " fila " + std::to_string(fila + 1),
                           false, 8, hoja);
    }
    out.close();
    return std::make_shared<const HuellaReporte>(out.huella());
}

// Reads the first page of the report (and, with `todo`, counts its pages, which reads the
// whole file), lets another program change the file (`cambia` answers whether it could),
// then asks for the pages `numeros`; answers, for each, the error's text or what was read
// instead: its number of commands and its first text.
std::vector<std::string> leeCambiado(PaginasReporte& paginas, const std::function<bool()>& cambia,
                                     const std::vector<int>& numeros, bool todo = false)
{
    std::vector<std::string> respuestas;
    if (paginas.pagina(0).comandos.size() != 40) return {"the first page was not read whole"};
    if (todo) paginas.totalPaginas();
    if (!cambia()) return {"the change failed"};
    for (int numero : numeros) {
        try {
            const PaginaReporte pagina = paginas.pagina(numero);
            respuestas.push_back("page " + std::to_string(numero) + ": " + std::to_string(pagina.comandos.size())
                                 + " commands, " + (pagina.comandos.empty() ? "" : pagina.comandos[0].texto));
        } catch (const std::exception& e) {
            respuestas.push_back(e.what());
        }
    }
    return respuestas;
}

const std::string kCambiado = "El reporte 00000012.PRN cambió mientras se leía: otro programa lo acortó o lo "
                              "reescribió. Genere el reporte de nuevo para verlo o imprimirlo.";

} // namespace

// Another program shortens the report while it is read (the preview holds it for as long
// as it shows it): every page asked for afterwards, read before or not, gives the message
// naming the report, never a crash nor a page made of what is left. Reading the report
// through a map of the file, that killed the process (SIGBUS): the reading runs in a
// child process, so that the crash fails this test alone.
TEST(PaginasReporte, AReportShortenedWhileReadGivesAMessageNamingIt)
{
    for (bool propio : {false, true}) {
        SCOPED_TRACE(propio ? "written by this program" : "opened by its name");
        TempDir dir;
        const auto ruta = dir / "00000012.PRN";
        const auto huella = escribeLargo(ruta, 800);
        ASSERT_GT(std::filesystem::file_size(ruta), 1u << 20);
        EXPECT_EXIT(
            {
                const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
                auto paginas = propio ? std::make_unique<PaginasReporte>(fd, "00000012.PRN", huella)
                                      : std::make_unique<PaginasReporte>(ruta);
                const std::vector<std::string> respuestas = leeCambiado(
                    *paginas, [&ruta] { return ::truncate(ruta.c_str(), 1024) == 0; }, {700, 1, 0});
                bool todas = respuestas.size() == 3;
                for (const std::string& r : respuestas) {
                    std::fprintf(stderr, "%s\n", r.c_str());
                    todas = todas && r == kCambiado;
                }
                ::_exit(todas ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

namespace {

// A second name for the report in a backup folder, as a hard-link backup gives it.
bool enlazaEnCopia(const std::filesystem::path& ruta)
{
    const auto copia = ruta.parent_path() / "copia";
    std::filesystem::create_directory(copia);
    std::filesystem::create_hard_link(ruta, copia / ruta.filename());
    return true;
}

} // namespace

// Another program changes a report of 3,000 pages in place while it is read, leaving its
// size and its modification time as they were, maybe its permissions changed too: page
// 2,501, not read yet, or every page. Whatever was read before, the next page asked for,
// and every one after it, gives the message naming the report, never the new bytes. A
// second name given to the report and its permissions changed leave its bytes as they
// were: the report this program wrote reads on; one opened by its name reads on when it
// had been read whole, and gives the message when it had not (what it had not read yet
// cannot be told from a rewrite made with the same change).
TEST(PaginasReporte, AReportRewrittenAtTheSameSizeIsNeverShownWithTheNewBytes)
{
    const auto permisos = [](const std::filesystem::path& ruta) { return ::chmod(ruta.c_str(), 0400) == 0; };
    const std::vector<std::string> sigue{"page 2500: 40 commands, hoja 2501 fila 1", "page 1: 40 commands, hoja 2 fila 1",
                                         "page 0: 40 commands, hoja 1 fila 1"};
    const std::vector<std::string> cambiado{kCambiado, kCambiado, kCambiado};
    struct Caso {
        const char* nombre;
        std::function<bool(const std::filesystem::path&)> cambia;
        bool esRenombre; // leaves the bytes as they were
    };
    const std::vector<Caso> casos{
        {"every page rewritten in place, its times put back",
         [](const std::filesystem::path& ruta) { return rewriteInPlaceTimesKept(ruta, "hoja", "HOJA"); }, false},
        {"page 2,501 rewritten in place, its times put back",
         [](const std::filesystem::path& ruta) { return rewriteInPlaceTimesKept(ruta, "hoja 2501 ", "HOJA 2501 "); },
         false},
        {"page 2,501 rewritten in place, its times put back, its permissions changed",
         [&](const std::filesystem::path& ruta) {
             return rewriteInPlaceTimesKept(ruta, "hoja 2501 ", "HOJA 2501 ") && permisos(ruta);
         },
         false},
        {"given a second name in a backup folder, its permissions changed",
         [&](const std::filesystem::path& ruta) { return enlazaEnCopia(ruta) && permisos(ruta); }, true},
    };
    for (const Caso& caso : casos) {
        for (bool propio : {false, true}) {
            for (bool todo : {false, true}) {
                SCOPED_TRACE(std::string(caso.nombre) + (propio ? ", written by this program" : ", opened by its name")
                             + (todo ? ", read whole before" : ", its first page read"));
                TempDir dir;
                const auto ruta = dir / "00000012.PRN";
                const auto huella = escribeLargo(ruta, 3000);
                const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                auto paginas = propio ? std::make_unique<PaginasReporte>(fd, "00000012.PRN", huella)
                                      : std::make_unique<PaginasReporte>(ruta);
                const bool legible = caso.esRenombre && (propio || todo);
                EXPECT_EQ(leeCambiado(*paginas, [&] { return caso.cambia(ruta); }, {2500, 1, 0}, todo),
                          legible ? sigue : cambiado);
                ::close(fd);
            }
        }
    }
}

namespace {

// The standard library's hash of bytes (64 bits, libstdc++) mixes each 8-byte word w into a
// running value h as h = (h ^ m(w)) * kMul, m a bijection: a rewrite of two words keeps
// the hash of the whole when the second undoes what the first changed. Answers `bytes`
// with word `palabra` made `nueva` and the word after it chosen so.
std::string conElMismoHash(std::string bytes, std::size_t palabra, std::uint64_t nueva)
{
    constexpr std::uint64_t kMul = (std::uint64_t{0xc6a4a793} << 32) + 0x5bd1e995;
    constexpr std::uint64_t kSemilla = 0xc70f6907;
    std::uint64_t inversa = kMul; // kMul is odd: its inverse modulo 2^64, by Newton's steps
    for (int i = 0; i < 6; ++i) inversa *= 2 - kMul * inversa;
    const auto mezcla = [](std::uint64_t w) {
        const std::uint64_t v = w * kMul;
        return (v ^ (v >> 47)) * kMul;
    };
    const auto desmezcla = [inversa](std::uint64_t d) {
        const std::uint64_t v = d * inversa;
        return (v ^ (v >> 47)) * inversa;
    };
    const auto palabraEn = [&bytes](std::size_t i) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + 8 * i, 8);
        return w;
    };
    std::uint64_t h = kSemilla ^ (bytes.size() * kMul);
    for (std::size_t i = 0; i < palabra; ++i) h = (h ^ mezcla(palabraEn(i))) * kMul;
    const std::uint64_t tras = (((h ^ mezcla(palabraEn(palabra))) * kMul) ^ mezcla(palabraEn(palabra + 1)));
    const std::uint64_t segunda = desmezcla(((h ^ mezcla(nueva)) * kMul) ^ tras);
    std::memcpy(bytes.data() + 8 * palabra, &nueva, 8);
    std::memcpy(bytes.data() + 8 * (palabra + 1), &segunda, 8);
    return bytes;
}

} // namespace

// Another program rewrites the text of page 2 in the report's first block, its size and
// times kept, and chooses the bytes after it so that a 64-bit hash of the block stays the
// same. The record a read is checked against cannot be matched so: the report this program
// wrote gives the message naming it from the read that meets that block on; one opened by
// its name and read whole, from the next read on. Never the new bytes.
TEST(PaginasReporte, ARewriteThatKeepsAHashOfItsBlockIsNeverShown)
{
    const std::string leida = "page 99: 40 commands, hoja 100 fila 1";
    for (bool propio : {true, false}) {
        SCOPED_TRACE(propio ? "written by this program, its first page read" : "opened by its name, read whole");
        TempDir dir;
        const auto ruta = dir / "00000012.PRN";
        const auto huella = escribeLargo(ruta, 100);
        std::string texto;
        {
            std::ifstream in(ruta, std::ios::binary);
            texto.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_GT(texto.size(), 2 * HuellaReporte::kBloque);
        const std::size_t en = texto.find("|hoja 2 fila 1|") + 1;
        const std::size_t palabra = en / 8;
        std::string mayusculas = texto.substr(8 * palabra, 8); // "hoja" as "HOJA"
        for (char& c : mayusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::uint64_t nueva = 0;
        std::memcpy(&nueva, mayusculas.data(), 8);
        const std::string bloque = texto.substr(0, HuellaReporte::kBloque);
        const std::string forjado = conElMismoHash(bloque, palabra, nueva);
        ASSERT_NE(forjado, bloque);
        ASSERT_EQ(std::hash<std::string_view>{}(forjado), std::hash<std::string_view>{}(bloque));
        // The line of page 2's first row holds both words.
        const std::size_t linea = texto.rfind('\n', en) + 1;
        const std::size_t largo = texto.find_first_of("\r\n", en) - linea;
        ASSERT_LE(8 * palabra + 16, linea + largo);

        const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        auto paginas = propio ? std::make_unique<PaginasReporte>(fd, "00000012.PRN", huella)
                              : std::make_unique<PaginasReporte>(ruta);
        const auto cambia = [&] {
            return rewriteInPlaceTimesKept(ruta, texto.substr(linea, largo), forjado.substr(linea, largo));
        };
        EXPECT_EQ(leeCambiado(*paginas, cambia, {99, 1, 0}, !propio),
                  (std::vector<std::string>{propio ? leida : kCambiado, kCambiado, kCambiado}));
        ::close(fd);
    }
}
