/*
 * Drives Graba, the save step of the four withholding dialogs, against the work table x0747_tmp1
 * of a fresh sample database, and checks the columns, numbering, duplicate rules, modify mode and
 * refusals that result. Each save goes through the fixture's graba, which builds a
 * ContextoGrabacion from the shared database, message service and program state, and counts the
 * calls of the refresh callback. Message expectations are queued on mensajes before a save, in the
 * order the boxes appear, and most tests end by requiring that none went unmatched.
 * LeeFilaGuardada, MapeaFila and BuscaItem, which read a stored row back for modifying, are
 * checked near the end.
 */
#include "BaseRegistros.h"
#include "CargaModificacion.h"
#include "FilaRetencion.h"
#include "GrabaRetencion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets its own BaseRegistros, so the work table starts empty and the rowids of rows
// saved here follow the order of the saves, which fila + 1 below relies on.
struct Grabacion : BaseRegistros, ::testing::Test {
    // Number of times Graba called the refresh callback; in the tests below only saves that write
    // something count.
    int refrescos = 0;

    // An absent fila asks for a new row; a rowid asks Graba to rewrite that row's amounts (modify
    // mode). Descripcion(registro) supplies the register's description, its title among others.
    ResultadoGrabacion graba(Registro registro, const EntradaDialogo& e, std::optional<std::int64_t> fila = {})
    {
        ContextoGrabacion contexto{db, funciones, mensajes, state};
        return Graba(Descripcion(registro), e, fila, contexto, [this] { ++refrescos; });
    }

    // Rowid of the most recent row, or 0 when the table is empty.
    std::int64_t ultimaFila() { return db.queryInt("SELECT max(rowid) FROM x0747_tmp1").value_or(0); }
};

// A row identified by RUC with a business name; everything else keeps the EntradaDialogo defaults,
// which the tests show to be a domiciled natural person.
EntradaDialogo porRuc(const std::string& ruc, const std::string& razon, std::vector<std::string> montos)
{
    EntradaDialogo e;
    e.numRuc = ruc;
    e.razon = razon;
    e.montos = std::move(montos);
    return e;
}

// A non-domiciled natural person given by name only. In the expectations below the spaces at the
// ends of the parts are gone from NOMBRE_RS, and a blank maternal surname leaves two spaces
// between the others.
EntradaDialogo noDomiciliado(const std::string& apePat, std::vector<std::string> montos)
{
    EntradaDialogo e;
    e.domiciliado = false;
    e.ruc = false;
    e.razonSocial = false;
    e.apePat = apePat + " ";
    e.nombres = " JOHN";
    e.montos = std::move(montos);
    return e;
}

} // namespace

// The columns each register writes for a new row.
TEST_F(Grabacion, NewRowOfEachRegister)
{
    // One saved notice per save, matched in order.
    mensajes.expect(kGrabado).expect(kGrabado).expect(kGrabado).expect(kGrabado);

    // The income-type combo is shown, so TIP_RENTA takes the item's leading code and DES_RENTA the
    // text after its padding.
    EntradaDialogo segunda = porRuc("20100079705", "EMPRESA NORTE S.A. ", {"1,000.00", "135"});
    segunda.rentaVisible = true;
    segunda.itemRenta = "1                INTERES";
    ASSERT_EQ(graba(Registro::Segunda, segunda), ResultadoGrabacion::Grabado);
    const auto f2 = ultimaFila();
    EXPECT_EQ(columna(f2, "TIP_RETENCION"), "1");
    EXPECT_EQ(columna(f2, "TIP_DOC_R"), "6");
    EXPECT_EQ(columna(f2, "NUM_DOC_R"), "20100079705");
    EXPECT_EQ(columna(f2, "DES_DOC_R"), "RUC");
    EXPECT_EQ(columna(f2, "NOMBRE_RS"), "EMPRESA NORTE S.A. ");
    // A business name leaves the surname and given-name columns as a single blank, not NULL.
    EXPECT_EQ(columna(f2, "DES_APELLIDO_P"), " ");
    EXPECT_EQ(columna(f2, "DES_NOMBRES"), " ");
    EXPECT_EQ(columna(f2, "TIP_PERSONA"), "1");
    EXPECT_EQ(columna(f2, "DES_PERSONA"), "PERSONA NATURAL     ");
    // Thousands separators are dropped and the digits otherwise stored as typed: "1,000.00"
    // becomes "1000.00", "135" stays "135".
    EXPECT_EQ(columna(f2, "MTO_PAGADO"), "1000.00");
    EXPECT_EQ(columna(f2, "MTO_RETENCION"), "135");
    EXPECT_EQ(columna(f2, "TIP_RENTA"), "1");
    EXPECT_EQ(columna(f2, "DES_RENTA"), "INTERES");
    // The second-category register leaves the rescued-income columns NULL.
    EXPECT_EQ(columna(f2, "MTO_PAGADO_RR"), "<NULL>");

    // Four amounts in order: income of the year, its withholding, rescued income, its withholding;
    // here the empty first amount yields MTO_PAGADO "0.00".
    EntradaDialogo tercera = porRuc("20100079705", "EMPRESA NORTE S.A.", {"", "0.00", "1,234.50", "370.35"});
    // A legal person, stored as TIP_PERSONA 2.
    tercera.natural = false;
    ASSERT_EQ(graba(Registro::Tercera, tercera), ResultadoGrabacion::Grabado);
    const auto f3 = ultimaFila();
    EXPECT_EQ(columna(f3, "TIP_RETENCION"), "6");
    EXPECT_EQ(columna(f3, "TIP_PERSONA"), "2");
    EXPECT_EQ(columna(f3, "MTO_PAGADO"), "0.00");
    EXPECT_EQ(columna(f3, "MTO_PAGADO_RR"), "1234.50");
    EXPECT_EQ(columna(f3, "MTO_RETENCION_RR"), "370.35");
    // This register stores no income type, so both income columns stay NULL.
    EXPECT_EQ(columna(f3, "TIP_RENTA"), "<NULL>");
    EXPECT_EQ(columna(f3, "DES_RENTA"), "<NULL>");

    // The same document in another register is accepted; dividends store the
    // description of income kind 0.
    EntradaDialogo div = porRuc("20100079705", "EMPRESA NORTE S.A.", {"1000", "41"});
    // The RUC is already saved under the second-category code; the duplicate check looks only at
    // this register's codes.
    ASSERT_EQ(graba(Registro::Dividendos, div), ResultadoGrabacion::Grabado);
    EXPECT_EQ(columna(ultimaFila(), "TIP_RETENCION"), "4");
    EXPECT_EQ(columna(ultimaFila(), "DES_RENTA"), "DIVIDEN");

    // A domiciled natural person with another document: TIP_DOC_R takes the item's leading digits
    // ("01" gives 1), while DES_DOC_R is the short name "DNI", not the item's text.
    EntradaDialogo otras;
    otras.ruc = false;
    otras.tipoDoc = "01  -  DOC. NACIONAL";
    otras.numDoc = "12345678";
    otras.razonSocial = false;
    otras.apePat = "QUISPE";
    otras.apeMat = "";
    otras.nombres = "ROSA ";
    // Nine amounts map in order to the register's nine columns; the checks below sample the first,
    // fourth and ninth.
    otras.montos = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    ASSERT_EQ(graba(Registro::NoDomiciliados, otras), ResultadoGrabacion::Grabado);
    const auto f4 = ultimaFila();
    EXPECT_EQ(columna(f4, "TIP_RETENCION"), "8");
    EXPECT_EQ(columna(f4, "TIP_DOC_R"), "1");
    EXPECT_EQ(columna(f4, "DES_DOC_R"), "DNI");
    EXPECT_EQ(columna(f4, "NOMBRE_RS"), "QUISPE  ROSA");
    EXPECT_EQ(columna(f4, "DES_NOMBRES"), "ROSA ");
    // This register stores person type 0 with an empty description, and income type 0.
    EXPECT_EQ(columna(f4, "TIP_PERSONA"), "0");
    EXPECT_EQ(columna(f4, "DES_PERSONA"), "");
    EXPECT_EQ(columna(f4, "TIP_RENTA"), "0");
    EXPECT_EQ(columna(f4, "mto_ret2da_RE"), "1");
    EXPECT_EQ(columna(f4, "mto_ret3ra_NE"), "4");
    EXPECT_EQ(columna(f4, "mto_rfe_IR"), "9");

    // Four saves, four refreshes; gTotRegistros then equals the rows in the table.
    EXPECT_EQ(refrescos, 4);
    EXPECT_EQ(state.gTotRegistros, 4);
    EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
}

// A non-domiciled legal person with a clause chosen, then a non-domiciled natural person with
// neither clause nor income combo.
TEST_F(Grabacion, SecondCategoryClauseAndNonDomiciledIncomeCodes)
{
    mensajes.expect(kGrabado).expect(kGrabado);
    EntradaDialogo juridica = noDomiciliado("ACME", {"1000", "49.9"});
    juridica.natural = false;
    juridica.razonSocial = true;
    juridica.razon = "ACME INC";
    juridica.literalVisible = true;
    juridica.itemLiteral = "1                literal a) Intereses";
    ASSERT_EQ(graba(Registro::Segunda, juridica), ResultadoGrabacion::Grabado);
    // The clause item gives TIP_RENTA 1 and DES_RENTA "literal a)", without the rest of the item's
    // text.
    EXPECT_EQ(columna(ultimaFila(), "TIP_RENTA"), "1");
    EXPECT_EQ(columna(ultimaFila(), "DES_RENTA"), "literal a)");
    EXPECT_EQ(columna(ultimaFila(), "TIP_PERSONA"), "2");

    // With no clause and no income combo shown, TIP_RENTA is 0 and DES_RENTA empty.
    ASSERT_EQ(graba(Registro::Segunda, noDomiciliado("SMITH", {"100", "30"})), ResultadoGrabacion::Grabado);
    EXPECT_EQ(columna(ultimaFila(), "TIP_RENTA"), "0");
    EXPECT_EQ(columna(ultimaFila(), "DES_RENTA"), "");
}

TEST_F(Grabacion, NonDomiciledPersonsAreNumberedAndDuplicateNamesAsked)
{
    mensajes.expect(kGrabado);
    // A non-domiciled person has no document, so Graba stores document type 0 and an eight-digit
    // serial, starting at 00000001.
    ASSERT_EQ(graba(Registro::Tercera, noDomiciliado("SMITH", {"100", "30", "0", "0"})), ResultadoGrabacion::Grabado);
    const auto primera = ultimaFila();
    EXPECT_EQ(columna(primera, "TIP_RETENCION"), "7");
    EXPECT_EQ(columna(primera, "TIP_DOC_R"), "0");
    EXPECT_EQ(columna(primera, "NUM_DOC_R"), "00000001");
    EXPECT_EQ(columna(primera, "NOMBRE_RS"), "SMITH  JOHN");

    // Same name, other case: the question; No writes nothing.
    const MessageBoxRequest pregunta{kNombreRepetido, kTituloPrograma, MsgIcon::Question, MsgButtons::YesNo, 1};
    // A name already stored, in another case, raises a Yes/No question; "No" returns Cancelado
    // with no row, no notice and no refresh.
    mensajes.expectBox(pregunta, MsgAnswer::No);
    EXPECT_EQ(graba(Registro::Tercera, noDomiciliado("smith", {"1", "0", "0", "0"})), ResultadoGrabacion::Cancelado);
    EXPECT_EQ(filas(), 1);

    // "Yes" saves the row, and the serial goes on from the register's last number.
    mensajes.expectBox(pregunta, MsgAnswer::Yes).expect(kGrabado);
    EXPECT_EQ(graba(Registro::Tercera, noDomiciliado("smith", {"1", "0", "0", "0"})), ResultadoGrabacion::Grabado);
    EXPECT_EQ(columna(ultimaFila(), "NUM_DOC_R"), "00000002");

    // The numbering is the register's own.
    mensajes.expect(kGrabado);
    // Dividends holds no SMITH yet, so no question is asked and its serial starts again.
    EXPECT_EQ(graba(Registro::Dividendos, noDomiciliado("SMITH", {"1", "0"})), ResultadoGrabacion::Grabado);
    EXPECT_EQ(columna(ultimaFila(), "NUM_DOC_R"), "00000001");
    // The cancelled save did not refresh.
    EXPECT_EQ(refrescos, 3);
    EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
}

TEST_F(Grabacion, DuplicateDocumentUnderEitherCodeIsRefused)
{
    mensajes.expect(kGrabado);
    // Dividendos writes code 4 for a domiciled document.
    ASSERT_EQ(graba(Registro::Dividendos, porRuc("20100079705", "A", {"1", "0"})), ResultadoGrabacion::Grabado);
    // A row of the register's non-domiciled code with the same document.
    db.execute("UPDATE x0747_tmp1 SET TIP_RETENCION = 5");
    // The refusal is a critical box titled "Error", not the dialog's caption; nothing is written,
    // refreshed or counted.
    mensajes.expectBox({kDocumentoRepetido, "Error", MsgIcon::Critical, MsgButtons::OK, 1});
    EXPECT_EQ(graba(Registro::Dividendos, porRuc("20100079705", "B", {"2", "0"})),
              ResultadoGrabacion::DocumentoDuplicado);
    EXPECT_EQ(filas(), 1);
    EXPECT_EQ(refrescos, 1);
    EXPECT_EQ(state.gTotRegistros, 1);
    EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
}

TEST_F(Grabacion, ModifyWritesOnlyTheAmountsOfThatRow)
{
    mensajes.expect(kGrabado).expect(kGrabado);
    // A first row through the new-row path; its rowid is kept for the modify below.
    ASSERT_EQ(graba(Registro::NoDomiciliados, porRuc("20100079705", "A", std::vector<std::string>(9, "1"))),
              ResultadoGrabacion::Grabado);
    const auto fila = ultimaFila();
    ASSERT_EQ(graba(Registro::NoDomiciliados, porRuc("10400000005", "B", std::vector<std::string>(9, "2"))),
              ResultadoGrabacion::Grabado);
    // A row loaded from elsewhere with given names and blank surnames keeps them.
    db.execute("UPDATE x0747_tmp1 SET DES_NOMBRES = 'ANA' WHERE rowid = ?", fila);

    // The dialog shows the row as a business name; only its amounts are written back.
    EntradaDialogo cambiada = porRuc("", "OTRA COSA", std::vector<std::string>(9, "1,500.25"));
    mensajes.expect(kGrabado);
    // Passing the rowid switches Graba to modify mode: all nine amounts are rewritten with
    // separators dropped, while NOMBRE_RS, DES_NOMBRES and NUM_DOC_R keep what the row held,
    // despite the dialog's empty RUC and other name.
    EXPECT_EQ(graba(Registro::NoDomiciliados, cambiada, fila), ResultadoGrabacion::Grabado);
    EXPECT_EQ(columna(fila, "mto_ret2da_RE"), "1500.25");
    EXPECT_EQ(columna(fila, "mto_rfe_IR"), "1500.25");
    EXPECT_EQ(columna(fila, "NOMBRE_RS"), "A");
    EXPECT_EQ(columna(fila, "DES_NOMBRES"), "ANA");
    EXPECT_EQ(columna(fila, "NUM_DOC_R"), "20100079705");
    // The next row is untouched, and modify adds nothing to gTotRegistros.
    EXPECT_EQ(columna(fila + 1, "mto_ret2da_RE"), "2");
    EXPECT_EQ(state.gTotRegistros, 2);
    EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
}

TEST_F(Grabacion, ModifyOfARowThatIsGoneWritesNothing)
{
    mensajes.expect(kGrabado);
    ASSERT_EQ(graba(Registro::Segunda, porRuc("20100079705", "A", {"1", "0"})), ResultadoGrabacion::Grabado);
    const auto fila = ultimaFila();
    // The description of the register being saved, whose title the box must carry.
    const auto d = Descripcion(Registro::Tercera);
    // Another register's row, and a deleted row.
    mensajes.expectBox({kFilaInexistente, d.titulo, MsgIcon::Critical, MsgButtons::OK, 1});
    // The rowid holds a second-category row, which the third-category register does not own, so
    // Graba reports FilaInexistente in that register's caption.
    EXPECT_EQ(graba(Registro::Tercera, porRuc("", "", {"9", "9", "9", "9"}), fila),
              ResultadoGrabacion::FilaInexistente);
    db.execute("DELETE FROM x0747_tmp1");
    mensajes.expect(kFilaInexistente);
    // With the row deleted the owning register reports it missing too; only the text is checked
    // here.
    EXPECT_EQ(graba(Registro::Segunda, porRuc("", "", {"9", "9"}), fila), ResultadoGrabacion::FilaInexistente);
    // Neither failed modify refreshes or changes the count.
    EXPECT_EQ(refrescos, 1);
    EXPECT_EQ(state.gTotRegistros, 1);
    EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
}

TEST_F(Grabacion, WorkTableCountIsNotSixteenBit)
{
    // Forty thousand rows with code 8, more than a 16-bit count holds, inserted straight into the
    // table.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
            "INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_DOC_R, NUM_DOC_R) SELECT 8, 1, printf('%08d', i) FROM n");
    mensajes.expect(kGrabado);
    ASSERT_EQ(graba(Registro::Dividendos, porRuc("20100079705", "A", {"1", "0"})), ResultadoGrabacion::Grabado);
    // gTotRegistros counts every row of the table, whatever its register: the 40000 plus the
    // dividend row.
    EXPECT_EQ(state.gTotRegistros, 40001);
}

// The modify loader's reading of a stored row, per register.
TEST_F(Grabacion, LoaderMapsStoredRows)
{
    db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, NOMBRE_RS, "
               "DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, MTO_PAGADO, MTO_RETENCION) VALUES "
               "(1, 1, 1, '12345678', 2, 'ROJAS LUNA ANA', ' ', 'LUNA', 'ANA', '1000.00', '300')");
    // LeeFilaGuardada returns the row at that rowid only when its TIP_RETENCION belongs to the
    // register, else an empty optional.
    const auto segunda = LeeFilaGuardada(db, Descripcion(Registro::Segunda), ultimaFila());
    ASSERT_TRUE(segunda);
    ValoresModificacion esperado;
    // Document type 1 comes back as the two-digit combo code "01".
    esperado.codigoTipo = "01";
    esperado.numero = "12345678";
    // Stored surnames and given names put the dialog in name mode; the blank paternal surname
    // comes back as " ".
    esperado.porNombres = true;
    esperado.apePat = " ";
    esperado.apeMat = "LUNA";
    esperado.nombres = "ANA";
    esperado.montos = {"1000.00", "300"};
    esperado.codigoRenta = "2";
    EXPECT_EQ(MapeaFila(Descripcion(Registro::Segunda), *segunda), esperado);
    // The row belongs to the second-category register only.
    EXPECT_FALSE(LeeFilaGuardada(db, Descripcion(Registro::Dividendos), ultimaFila()));

    // A code-9 row, read by the non-domiciled register as not domiciled; amount columns left unset
    // map to empty texts.
    db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, NOMBRE_RS, "
               "DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, mto_ret2da_RE, mto_rfe_IR) VALUES "
               "(9, 0, 0, '00000004', 'ACME', ' ', ' ', 'ANA', '5', '7.50')");
    const auto otras = LeeFilaGuardada(db, Descripcion(Registro::NoDomiciliados), ultimaFila());
    ASSERT_TRUE(otras);
    const auto v = MapeaFila(Descripcion(Registro::NoDomiciliados), *otras);
    EXPECT_FALSE(v.ruc);
    EXPECT_EQ(v.codigoTipo, ""); // type 0: no item is looked for
    EXPECT_FALSE(v.porNombres);   // given names without surnames show as a business name
    EXPECT_EQ(v.razon, "ACME");
    EXPECT_FALSE(v.domiciliado);
    EXPECT_EQ(v.montos, (std::vector<std::string>{"5", "", "", "", "", "", "", "", "7.50"}));

    db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, NOMBRE_RS) VALUES "
               "(6, 2, 6, '20100079705', 'NORTE')");
    // Code 6 with person type 2 and document type 6 reads as a domiciled legal person by RUC.
    const auto tercera = MapeaFila(Descripcion(Registro::Tercera),
                                   *LeeFilaGuardada(db, Descripcion(Registro::Tercera), ultimaFila()));
    EXPECT_TRUE(tercera.ruc);
    EXPECT_TRUE(tercera.domiciliado);
    EXPECT_FALSE(tercera.natural);
    EXPECT_EQ(tercera.numero, "20100079705");
}

TEST(BuscaItem, NoFittingItemChoosesNone)
{
    // BuscaItem compares the code with each item's leading characters, as many as its last
    // argument, and returns the first fitting index; no fit, or an empty code, gives nullopt so no
    // item is chosen.
    const std::vector<std::string> tipos{"01  -  DNI", "04  -  CARNET", "07  -  PASAPORTE"};
    EXPECT_EQ(BuscaItem(tipos, "04", 2), 1);
    EXPECT_EQ(BuscaItem(tipos, "11", 2), std::nullopt);
    EXPECT_EQ(BuscaItem(tipos, "", 2), std::nullopt);
    const std::vector<std::string> rentas{"1                INTERES", "2                GANANC."};
    EXPECT_EQ(BuscaItem(rentas, "2", 1), 1);
    EXPECT_EQ(BuscaItem(rentas, "0", 1), std::nullopt);
}

// A row the database refuses (a value longer than its column: typing cannot produce one,
// code can) is reported in the dialog's own words, naming the dialog's box, and the work
// table keeps what it had, in new and in modify mode.
TEST_F(Grabacion, ARowTheDatabaseRefusesNamesTheBoxAndWritesNothing)
{
    // One saved row gives modify mode a target and the snapshot a fixed content.
    mensajes.expect(kGrabado);
    ASSERT_EQ(graba(Registro::Tercera, porRuc("20100079705", "A", {"1", "0", "0", "0"})), ResultadoGrabacion::Grabado);
    const auto fila = ultimaFila();
    // Every row's id, document, name and first amount in one text, to show that a refused save
    // changes nothing.
    const auto tabla = [&] {
        return db.queryText("SELECT group_concat(rowid || ':' || NUM_DOC_R || ':' || NOMBRE_RS || ':' || MTO_PAGADO, "
                            "'|') FROM x0747_tmp1");
    };
    const auto antes = tabla();
    const auto& d = Descripcion(Registro::Tercera);

    struct Case {
        const char* name;
        EntradaDialogo entrada;
        std::optional<std::int64_t> fila;
        const char* nombra;
    };
    // Each value exceeds its column: a 90-character name, a 30-character surname, an 18-digit
    // amount; the last rewrites the saved row in modify mode.
    const Case cases[] = {
        {"name too long", porRuc("20100079706", std::string(90, 'A'), {"1", "0", "0", "0"}), std::nullopt,
         "No se pudo grabar el dato \"Nombre o Razón Social\"."},
        {"surname too long", noDomiciliado(std::string(30, 'B'), {"1", "0", "0", "0"}), std::nullopt,
         "No se pudo grabar el dato \"Apellido Paterno\"."},
        {"amount too long in modify mode", porRuc("", "", {std::string(18, '9'), "0", "0", "0"}), fila,
         "No se pudo grabar el dato \"Renta del ejercicio\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mensajes.clear();
        // Boxes are cleared for each case, and the open expectation takes whatever text comes; the
        // checks below examine it.
        mensajes.expect(std::nullopt);
        EXPECT_EQ(graba(Registro::Tercera, c.entrada, c.fila), ResultadoGrabacion::Rechazado);
        ASSERT_EQ(mensajes.shown().size(), 1u);
        const auto& box = mensajes.shown()[0];
        EXPECT_EQ(box.title, d.titulo);
        EXPECT_EQ(box.icon, MsgIcon::Critical);
        // The text opens with kNoGrabada, then the line naming the dialog's field, each ending in
        // a line break.
        EXPECT_TRUE(box.text.starts_with(std::string(kNoGrabada) + "\n" + c.nombra + "\n")) << box.text;
        EXPECT_NE(box.text.find("Corrija el valor e intente nuevamente."), std::string::npos) << box.text;
        // No word of the database's error, constraint or column names may reach the box.
        for (const char* engine : {"constraint", "CHECK", "length(", "NOMBRE_RS", "DES_APELLIDO_P", "MTO_PAGADO", "SQL"})
            EXPECT_EQ(box.text.find(engine), std::string::npos) << engine << " in " << box.text;
        EXPECT_EQ(tabla(), antes);
        // The failed write leaves no transaction open, so the next case runs outside one.
        EXPECT_FALSE(db.inTransaction());
    }
    // Only the first save refreshed.
    EXPECT_EQ(refrescos, 1);
}
