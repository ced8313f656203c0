// Page layout of the printed list of inconsistencies.
#include "InconsistenciasImpresas.h"

#include <gtest/gtest.h>

namespace {

using I = InconsistenciasImpresas;

// Builds n copies of c. The cast is needed because the string constructor takes a size_t.
std::string letras(int n, char c = 'x') { return std::string(static_cast<std::size_t>(n), c); }

// The message rows of a page (header and closing count left out).
std::vector<TextoImpreso> filas(const PaginaInconsistencias& p)
{
    std::vector<TextoImpreso> r;
    for (const TextoImpreso& t : p.textos)
        if (!t.negrita && t.x == 400) r.push_back(t);
    return r;
}

// A row holds 90 characters. A longer message breaks at 89 characters plus "-", and its
// continuations are indented four spaces: 91 characters give 89 + "-" and then "AB". In the
// 176-character case the rows carry 89, 86 and 1 characters. An empty message still yields its
// numbered row.
TEST(InconsistenciasImpresas, MessagesFoldAfterNinetyCharactersOnceTrimmed)
{
    struct Case {
        std::string linea;
        std::vector<std::string> filas;
    };
    const std::string noventa = letras(90);
    const std::string largo = letras(89) + "AB";
    const Case cases[] = {
        {noventa, {" 7. " + noventa}},
        {"  " + noventa + "  ", {" 7.   " + noventa + "  "}}, // only the length test trims
        {largo, {" 7. " + letras(89) + "-", "    AB"}},
        {"", {" 7. "}},
        {letras(89) + letras(86, 'y') + "Z", {" 7. " + letras(89) + "-", "    " + letras(86, 'y'), "    Z"}},
    };
    // Prints the input message when its rows differ.
    for (const Case& c : cases) EXPECT_EQ(I::FilasMensaje(7, c.linea), c.filas) << c.linea;
}

// The 95-character message folds into two rows, so three rows sit at y 1000, 1270 and 1540, 270
// apart. The closing count follows at 1810 = 1000 + 3 × 270.
TEST(InconsistenciasImpresas, OnePageHasHeaderRowsCountAndFrame)
{
    const auto paginas = I::Pagina({"Falta registrar el importe a pagar", letras(95)}, "14/12/2026", "07:30:00");
    ASSERT_EQ(paginas.size(), 1u);
    const auto& p = paginas[0];
    const std::vector<TextoImpreso> header = {
        {400, 30, "VEDRA", true},         {400, 300, "14/12/2026", true},
        {4000, 300, "INCONSISTENCIAS DETECTADAS ", true}, {9000, 300, "PAG. 1 ", true},
        {400, 570, "07:30:00", true},     {3000, 570, "          0749 ZEL QUELMARIN", true}};
    ASSERT_GE(p.textos.size(), header.size());
    // The header must be exactly the first six texts, in this order.
    EXPECT_EQ(std::vector<TextoImpreso>(p.textos.begin(), p.textos.begin() + 6), header);
    const auto rows = filas(p);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (TextoImpreso{400, 1000, " 1. Falta registrar el importe a pagar", false}));
    EXPECT_EQ(rows[1].y, 1270);
    EXPECT_EQ(rows[2], (TextoImpreso{400, 1540, "    xxxxxx", false}));
    EXPECT_EQ(p.textos.back(), (TextoImpreso{500, 1810, " Inconsistencias Detectadas :  2", false}));
    EXPECT_EQ(p.marcoX1, 300);
    EXPECT_EQ(p.marcoY1, 900);
    EXPECT_EQ(p.marcoX2, 10000);
    // The frame's bottom includes one row height below the closing count.
    EXPECT_EQ(p.marcoY2, 1810 + 270);
}

// Page 1 has room for 40 rows. The 100-character message needs two rows but only one is left, so
// it moves whole to page 2, and page 1's frame ends after its 39th row.
TEST(InconsistenciasImpresas, LongListsRepeatTheHeaderAndNeverSplitAMessage)
{
    // 39 short messages, then a folded one that does not fit in the last row of page 1.
    std::vector<std::string> lineas(39, "corta");
    lineas.push_back(letras(100));
    lineas.push_back("ultima");
    const auto paginas = I::Pagina(lineas, "d", "h");
    ASSERT_EQ(paginas.size(), 2u);
    EXPECT_EQ(filas(paginas[0]).size(), 39u);
    EXPECT_EQ(paginas[0].marcoY2, 1000 + 270 * 39);
    const auto segunda = filas(paginas[1]);
    ASSERT_EQ(segunda.size(), 3u);
    EXPECT_EQ(segunda[0].texto.substr(0, 5), " 40. ");
    EXPECT_EQ(segunda[0].y, 1000);
    EXPECT_EQ(segunda[2].texto, " 41. ultima");
    // Index 3 is the page number in the header order checked above.
    EXPECT_EQ(paginas[1].textos[3].texto, "PAG. 2 ");
    EXPECT_EQ(paginas[1].textos.back().texto, " Inconsistencias Detectadas :  41");

    // A full last page sends the closing count to a page of its own.
    const auto llenas = I::Pagina(std::vector<std::string>(40, "m"), "d", "h");
    ASSERT_EQ(llenas.size(), 2u);
    EXPECT_EQ(filas(llenas[0]).size(), 40u);
    // Forty one-row messages fill page 1, so the next page holds only the header and the count, at
    // the first row's y of 1000.
    EXPECT_EQ(llenas[1].textos.back(), (TextoImpreso{500, 1000, " Inconsistencias Detectadas :  40", false}));
}

TEST(InconsistenciasImpresas, EveryRowAndFrameLieInsideAShortPage)
{
    std::vector<std::string> lineas;
    for (int i = 0; i < 100; ++i) lineas.push_back(i % 3 == 0 ? letras(150) : "mensaje " + std::to_string(i));
    // 1000 + 270 × 25 + 100 = 7850.
    const int alto = 1000 + 270 * 25 + 100; // room for 25 rows
    const auto paginas = I::Pagina(lineas, "d", "h", alto);
    // The 34 messages with i divisible by 3 fold into two rows each, giving 134 rows, and 134 / 25
    // needs at least 6 pages.
    EXPECT_GE(paginas.size(), 6u);
    int numerados = 0;
    for (const auto& p : paginas) {
        EXPECT_LE(p.marcoY2, alto);
        for (const auto& t : p.textos) {
            EXPECT_LE(t.y + 270, alto);
            // Counts only the numbered first row of each message: unbolded, containing ". ", and
            // not starting with the four-space continuation indent. 100 proves that no message is
            // lost or split across pages.
            if (!t.negrita && t.texto.find(". ") != std::string::npos && t.texto.rfind("    ", 0) != 0) ++numerados;
        }
    }
    EXPECT_EQ(numerados, 100);
}

} // namespace
