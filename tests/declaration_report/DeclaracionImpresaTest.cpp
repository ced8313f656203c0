// Loading the chosen declaration and the print dialog's list.
#include "ReportFixture.h"

namespace {

using DeclaracionImpresaTest = ReportDatabaseTest;

// Box codes in DET are text; this test pins which of them reach DeclaracionImpresa::casilla and
// which are passed over, and that the payment columns come from the CAB row.
TEST_F(DeclaracionImpresaTest, LoadsBoxesAndPaymentPassingOverRowsWithoutABox)
{
    // The expectations at 100 and 0 show that neither "1e2" nor "000" lands on a box, while " 12"
    // with a leading blank is read as box 12.
    guardaDeclaracion({{"356", "162500"}, {"871", "0100"}, {"999", "9"}, {"721", "1.2"}, {"722", "76206"},
                       {"ABC", "x"}, {"000", "x"}, {"-1", "x"}, {"1e2", "x"}, {" 12", "doce"}},
                      "05", "12345678", "32900", "");
    // declaracion() already runs CargarCasillas, because its cargar argument defaults to true.
    DeclaracionImpresa d = declaracion();
    EXPECT_EQ(d.casilla(356), "162500");
    EXPECT_EQ(d.casilla(871), "0100");
    EXPECT_EQ(d.casilla(999), "9");
    EXPECT_EQ(d.casilla(12), "doce");
    // Boxes 721 and 722 read empty even though DET holds rows for them ("1.2" and "76206").
    EXPECT_EQ(d.casilla(721), "");
    EXPECT_EQ(d.casilla(722), "");
    EXPECT_EQ(d.casilla(100), "");
    EXPECT_EQ(d.casilla(0), "");
    // The four trailing arguments of guardaDeclaracion (bank, cheque number, cheque, cash) land in
    // gBanco, gNroCheque, gCheque and gEfectivo; the empty cash column stays empty.
    EXPECT_EQ(d.gBanco, "05");
    EXPECT_EQ(d.gNroCheque, "12345678");
    EXPECT_EQ(d.gCheque, "32900");
    EXPECT_EQ(d.gEfectivo, "");

    // A second declaration loaded into the same object keeps nothing of the first.
    db.execute("UPDATE CAB SET bcolibrad=NULL, nrocheque=NULL, cheque=NULL, efectivo='15000'");
    // Only box 356 is left, so a value of 871 still reading "0162" after the reload would show
    // that state survived from the first load.
    db.execute("DELETE FROM DET WHERE CASILLA <> '356'");
    // The reload runs on the same object, with no fresh DeclaracionImpresa.
    d.CargarCasillas(db);
    EXPECT_EQ(d.casilla(871), "");
    EXPECT_EQ(d.casilla(356), "162500");
    // A NULL bank column reads as an empty string.
    EXPECT_EQ(d.gBanco, "");
    EXPECT_EQ(d.gEfectivo, "15000");
}

// A sent declaration is read from HCAB/HDET by its correl; two sendings differ only in correl,
// their cash value and the value of box 524.
TEST_F(DeclaracionImpresaTest, SentDeclarationReadsItsSending)
{
    for (const char* correl : {"001", "002"}) {
        // Cash is "100" followed by the correl, so "100002" can only come from the second sending.
        db.execute("INSERT INTO HCAB (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, efectivo, estado) VALUES "
                   "(6, ?, ?, '0747', ?, ?, 1)",
                   kRuc, kPeriodo, correl, std::string("100") + correl);
        db.execute("INSERT INTO HDET (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, CASILLA, i_valor) VALUES "
                   "(6, ?, ?, '0747', ?, '524', ?)",
                   kRuc, kPeriodo, correl, correl);
    }
    // Loading is deferred so gEnviadas and gCorrel are set before CargarCasillas reads them.
    DeclaracionImpresa d = declaracion(false);
    d.gEnviadas = true;
    d.gCorrel = "002";
    d.CargarCasillas(db);
    EXPECT_EQ(d.casilla(524), "002");
    EXPECT_EQ(d.gEfectivo, "100002");
}

TEST_F(DeclaracionImpresaTest, ListShowsWhatTheUserMaySee)
{
    // CAB rows span two periods of one taxpayer, and two forms of another; only rows of form 0747
    // are expected in the list.
    db.execute("INSERT INTO CAB (tip_doc_d, Doc_id_d, Periodo, Formulario, Estado, rectifica) VALUES "
               "(6, '20501234011', '2009', '0747', 1, '0'), (6, '20501234011', '2010', '0747', 0, '1'), "
               "(6, '20102998767', '2010', '0747', 0, '0'), (6, '20102998767', '2010', '0746', 0, '0')");
    db.execute("INSERT INTO HCAB (tip_doc_d, Doc_id_d, Periodo, Formulario, correl, estado, fec_env, norden, control) "
               "VALUES (6, '20102998767', '2009', '0747', '001', 1, '2010-03-20 11:42:05', '87654321', '12345678'), "
               "(6, '20102998767', '2009', '0747', '002', 0, NULL, NULL, NULL)");
    // Reads a cell as text; any alternative other than a string prints as "<null>".
    auto texto = [](const FilaListaImpresion& f, int c) {
        const auto* s = std::get_if<std::string>(&f[static_cast<size_t>(c)]);
        return s ? *s : std::string("<null>");
    };

    // JPEREZ (type "0") sees every taxpayer; by RUC, the latest exercise first.
    auto filas = ListaDeclaracionesImpresion(db, "JPEREZ", "0747", false);
    ASSERT_EQ(filas.size(), 3u);
    EXPECT_EQ(texto(filas[0], 0), "20102998767");
    EXPECT_EQ(texto(filas[1], 2), "2010");
    EXPECT_EQ(texto(filas[2], 2), "2009");
    // The name is not in the CAB rows inserted here, so it comes from the sample database.
    EXPECT_EQ(texto(filas[1], 1), "ADMINISTRADORA DE FONDOS ZORBA S.A.");
    // Column 10 carries rectifica, which is "1" for the 2010 row of 20501234011.
    EXPECT_EQ(texto(filas[1], 10), "1");
    EXPECT_EQ(texto(filas[1], 5), "<null>");

    // ACASTRO (type "1") and a user without a CLAVES row see only their own taxpayers;
    // names compare without regard to case and reach the query as values.
    EXPECT_EQ(ListaDeclaracionesImpresion(db, "acastro", "0747", false).size(), 1u);
    EXPECT_TRUE(ListaDeclaracionesImpresion(db, "RVEGA", "0747", false).empty());
    // The apostrophe would break a query built by splicing text; the expected empty result shows
    // the name is bound as a value.
    EXPECT_TRUE(ListaDeclaracionesImpresion(db, "O'BRIEN", "0747", false).empty());

    // Sent list: sendings with estado 1, date shown day first.
    filas = ListaDeclaracionesImpresion(db, "ACASTRO", "0747", true);
    // Only the HCAB sending with estado 1 is listed; correl 002 with estado 0 is left out.
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(texto(filas[0], 5), "87654321");
    // fec_env "2010-03-20 11:42:05" becomes "20/03/2010": the order is reversed and the time is
    // dropped.
    EXPECT_EQ(texto(filas[0], 6), "20/03/2010");
    EXPECT_EQ(texto(filas[0], 7), "12345678");
    EXPECT_EQ(texto(filas[0], 8), "001");
}

} // namespace
