#include "Contribuyentes.h"

#include "LegacyText.h"
#include "ShellFixture.h"

#include <gtest/gtest.h>

namespace {

using Contribuyentes = ShellDatabaseTest;

std::vector<std::string> numeros(const std::vector<std::string>& items)
{
    std::vector<std::string> r;
    for (const auto& item : items) r.push_back(LegacyText::Trim(LegacyText::Mid(item, 1, 11)));
    return r;
}

TEST_F(Contribuyentes, TipoUsuario)
{
    EXPECT_EQ(TipoUsuario(db, "JPEREZ"), "0");
    EXPECT_EQ(TipoUsuario(db, "jperez"), "0"); // user names ignore case
    EXPECT_EQ(TipoUsuario(db, "ACASTRO"), "1");
    EXPECT_EQ(TipoUsuario(db, "RVEGA"), "1"); // no row
    EXPECT_EQ(TipoUsuario(db, "O'HARA"), "1");
}

TEST_F(Contribuyentes, UserScoping)
{
    struct Case {
        const char* usuario;
        std::vector<std::string> numeros;
    };
    const Case cases[] = {
        // Tipo "0": every user's taxpayers; the old 8-character number is left out while
        // type 6 asks for exactly 11 characters; the DNI row is not a taxpayer number.
        {"JPEREZ",
         {"10412377856", "15123456707", "17045678237", "20102998767", "20437819026", "20501234011", "20556677817",
          "20603451288"}},
        // Own taxpayers only, whatever the case in which either name was written.
        {"ACASTRO", {"10412377856", "15123456707", "20102998767", "20437819026"}},
        {"acastro", {"10412377856", "15123456707", "20102998767", "20437819026"}},
        // A user without a CLAVES row is scoped like any other.
        {"RVEGA", {"20556677817"}},
        {"NADIE", {}},
        {"ACASTRO' OR '1'='1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usuario);
        EXPECT_EQ(numeros(CargaContribuyentes(db, c.usuario)), c.numeros);
    }
}

TEST_F(Contribuyentes, ItemsPutTheNameAtPosition14)
{
    // With type 6 no longer exact, the 8-character number is listed too.
    db.execute("UPDATE PARAM SET Funcion = substr(Funcion, 1, 129) || '0' WHERE Numero = '044' AND Argumento = '6'");
    const auto items = CargaContribuyentes(db, "JPEREZ");
    ASSERT_EQ(items.size(), 9u);
    bool ocho = false;
    for (const auto& item : items) {
        SCOPED_TRACE(item);
        EXPECT_NE(LegacyText::Mid(item, 14, 1), " ");
        EXPECT_EQ(LegacyText::Mid(item, 12, 2), "  ");
        if (LegacyText::Left(item, 8) == "40123456") {
            ocho = true;
            EXPECT_EQ(item, "40123456     SOCIEDAD TITULIZADORA ANTIGUA S.A.");
        }
    }
    EXPECT_TRUE(ocho);
    EXPECT_EQ(items[0], "10412377856  QUISPE MAMANI ROSA");
}

TEST_F(Contribuyentes, SqlContribuyentesIsABoundQuery)
{
    const ConsultaSql consulta = SqlContribuyentes(db, "ACASTRO");
    EXPECT_EQ(consulta.sql.find("ACASTRO"), std::string::npos);
    ASSERT_EQ(consulta.valores.size(), 3u);
    EXPECT_EQ(std::get<std::string>(consulta.valores[2]), "ACASTRO");
    Statement s = consulta.prepara(db);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(1), "10412377856");
    EXPECT_EQ(s.text(2), "QUISPE MAMANI ROSA");
    // A type-"0" user adds no user condition.
    EXPECT_EQ(SqlContribuyentes(db, "JPEREZ").valores.size(), 2u);
}

} // namespace
