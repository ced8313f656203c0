/*
 * Runs ValidadorLegado's per-field checks over lines split into fields, one layout for each test.
 * The three layouts are second-category income, non-domiciled payments and vouchers. Each check
 * takes a field and its position, may rewrite the field, and leaves the code of its last refusal
 * in codigo(). Cases edit a sound base line and expect the code of the first field refused. The
 * validator reads an exercise and a clock, and a last test runs the RUC lookups against register
 * tables.
 */
#include "../import/ImportFixture.h"
#include "Clock.h"
#include "ValidadorLegado.h"

#include <functional>

namespace {

using Campos = std::vector<std::string>;

class ValidadorLegadoTest : public ReferenciasFixture {
protected:
    // Fixed at 20/06/2008, so a voucher dated 21/06/2008 is already in the future.
    FixedClock reloj{LocalDateTime{2008, 6, 20, 9, 0, 0}};
    // The exercise is "2008"; a voucher dated in 2009 is measured against it.
    ValidadorLegado validador{referencias, "2008", reloj};

    // The code of the first refused field, "" when the whole line passes; the fields are
    // left as the checks normalised them.
    std::string primerRechazo(bool (ValidadorLegado::*check)(std::string&, int), Campos& campos)
    {
        // Fields are checked in order with their index as the position. The loop stops at the
        // first refusal, so later fields keep their text as given.
        for (std::size_t i = 0; i < campos.size(); ++i)
            if (!(validador.*check)(campos[i], static_cast<int>(i))) return validador.codigo();
        return "";
    }
};

struct Caso {
    const char* nombre;
    std::vector<std::pair<int, const char*>> cambios; // position, text
    const char* esperado;
};

// Takes base by value, so the shared base lines stay unchanged.
Campos con(Campos base, const Caso& c)
{
    for (const auto& [p, t] : c.cambios) base[static_cast<std::size_t>(p)] = t;
    return base;
}

// Positions: document type, number, description kind, surname, second surname, names, business
// name, income type, amount.
const Campos kSegunda{"1", "41237785", "1", "QUISPE", "MAMANI", "ROSA", "", "1", "1000"};

TEST_F(ValidadorLegadoTest, SecondCategoryFieldsByPosition)
{
    const Caso casos[] = {
        {"sound line", {}, ""},
        {"unknown document type", {{0, "9"}}, "0009"},
        {"police card from 2006 on", {{0, "3"}}, "0009"},
        {"short DNI", {{1, "123"}}, "0010"},
        {"RUC with a wrong check digit", {{0, "6"}, {1, "20100000008"}, {2, "2"}, {3, ""}, {4, ""}, {5, ""}, {6, "ACME"}},
         "0010"},
        {"business name under a RUC", {{0, "6"}, {1, "20100000009"}, {2, "2"}, {3, ""}, {4, ""}, {5, ""}, {6, "ACME"}},
         ""},
        {"description kind 3", {{2, "3"}}, "0302"},
        {"business name under a DNI", {{2, "2"}}, "0323"},
        {"kind 1 without surnames", {{3, ""}, {4, ""}}, "0359"},
        {"kind 1 without names", {{5, ""}}, "0303"},
        {"kind 1 with a business name", {{6, "ACME"}}, "0304"},
        {"name refused by the name check", {{3, "QUI$PE"}}, "0239"},
        {"income type of two characters", {{7, "12"}}, "0305"},
        {"income type not listed", {{7, "9"}}, "0305"},
        {"amount with a comma", {{8, "1,000"}}, "0306"},
        {"amount with two points", {{8, "1.0.0"}}, "0307"},
        {"13 digits before the point", {{8, "1234567890123.5"}}, "0308"},
        {"16 digits", {{8, "1234567890123456"}}, "0357"},
        {"15 digits without point", {{8, "123456789012345"}}, ""},
    };
    for (const auto& c : casos) {
        Campos campos = con(kSegunda, c);
        EXPECT_EQ(primerRechazo(&ValidadorLegado::Val_Transf_CVS, campos), c.esperado) << c.nombre;
    }
    // Under a RUC, a surname is refused with 0853 even when the business name is given.
    const Caso ruc{"", {{0, "6"}, {1, "20100000009"}, {2, "2"}, {3, "QUISPE"}}, ""};
    Campos conApellido = con(kSegunda, ruc);
    EXPECT_EQ(primerRechazo(&ValidadorLegado::Val_Transf_CVS, conApellido), "0853");
    // The name is cut to its first 20 characters, keeping its case ("quispe de la torre y" is 20
    // long), and an empty amount is rewritten as "0".
    Campos normalizados = con(kSegunda, {"", {{3, "quispe de la torre y mendoza"}, {8, ""}}, ""});
    ASSERT_EQ(primerRechazo(&ValidadorLegado::Val_Transf_CVS, normalizados), "") << "names arrive upper-cased";
    EXPECT_EQ(normalizados[3], "quispe de la torre y");
    EXPECT_EQ(normalizados[8], "0");
}

TEST_F(ValidadorLegadoTest, NonDomiciledFieldsByPosition)
{
    // Positions: person type, description kind, surname, second surname, names, business name,
    // paid, withheld.
    const Campos base{"1", "1", "QUISPE", "MAMANI", "ROSA", "", "1000", "100"};
    // The withheld amount is compared with the paid one, and an empty paid counts as zero: 5
    // withheld on nothing paid gives 0314.
    const Caso casos[] = {
        {"sound line", {}, ""},
        {"person type not listed", {{0, "3"}}, "0202"},
        {"description kind 3", {{1, "3"}}, "0302"},
        {"business name with a surname", {{1, "2"}}, "0853"},
        {"business name with a second surname", {{1, "2"}, {2, ""}}, "0854"},
        {"business name with names", {{1, "2"}, {2, ""}, {3, ""}}, "0303"},
        {"business name missing", {{1, "2"}, {2, ""}, {3, ""}, {4, ""}}, "0304"},
        {"no surnames", {{2, ""}, {3, ""}}, "0359"},
        {"paid with two points", {{6, "1.0.0"}}, "0307"},
        {"paid with 13 digits before the point", {{6, "1234567890123.5"}}, "0308"},
        {"paid of 20 digits has no length limit", {{6, "12345678901234567890"}}, ""},
        {"withheld with a letter", {{7, "1A"}}, "0310"},
        {"withheld with two points", {{7, "1.1.1"}}, "0311"},
        {"withheld above paid", {{7, "1000.01"}}, "0314"},
        {"withheld equal to paid", {{7, "1000"}}, ""},
        {"nothing paid, something withheld", {{6, ""}, {7, "5"}}, "0314"},
        {"nothing paid, nothing withheld", {{6, "0"}, {7, ""}}, ""},
    };
    for (const auto& c : casos) {
        Campos campos = con(base, c);
        EXPECT_EQ(primerRechazo(&ValidadorLegado::Val_Transf_ndo, campos), c.esperado) << c.nombre;
    }
}

TEST_F(ValidadorLegadoTest, VoucherFieldsByPosition)
{
    // Positions 0 to 6 are as in the second-category layout. Then come voucher type, series,
    // number, date and amount.
    const Campos base{"1", "41237785", "1", "QUISPE", "MAMANI", "ROSA", "", "1", "001", "4512", "15/03/2008", "250.40"};
    const Caso casos[] = {
        {"sound line; type 1 is looked up as 01", {}, ""},
        {"type not admitted for vouchers", {{7, "02"}}, "0317"},
        {"type 11 with an empty series", {{7, "11"}, {8, ""}}, ""},
        {"type 11 with a series", {{7, "11"}}, "0318"},
        {"empty series", {{8, ""}}, "0318"},
        {"series of zeros", {{8, "000"}}, "0318"},
        {"series with a letter", {{8, "00A"}}, "0318"},
        {"voucher number 0", {{9, "0"}}, "0319"},
        {"voucher number of 16 digits", {{9, "1234567890123456"}}, "0319"},
        {"date of 8 characters", {{10, "1/3/2008"}}, "0320"},
        {"no date", {{10, "31/02/2008"}}, "0320"},
        {"date after today", {{10, "21/06/2008"}}, "0322"},
        {"date of a later exercise", {{10, "15/03/2009"}}, "0322"},
        {"date before 1998", {{10, "15/03/1997"}}, "0320"},
        {"empty amount", {{11, ""}}, "0309"},
        {"amount 0", {{11, "0"}}, ""},
        {"amount of 16 digits", {{11, "1234567890123456"}}, "0357"},
    };
    for (const auto& c : casos) {
        Campos campos = con(base, c);
        EXPECT_EQ(primerRechazo(&ValidadorLegado::Val_Transf_igv, campos), c.esperado) << c.nombre;
    }
    // Type 11 with an empty series passes, and the series field is filled with "XXX".
    Campos serie = con(base, {"", {{7, "11"}, {8, ""}}, ""});
    primerRechazo(&ValidadorLegado::Val_Transf_igv, serie);
    EXPECT_EQ(serie[7], "11");
    EXPECT_EQ(serie[8], "XXX");

    // The date is compared with the exercise as written: a year, or a year and month.
    FixedClock tarde{LocalDateTime{2010, 1, 10, 9, 0, 0}};
    for (const auto& [periodo, fecha, esperado] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"2008", "31/12/2008", true}, {"2008", "01/01/2009", false}, {"200811", "30/11/2008", true},
             {"200811", "01/12/2008", false}}) {
        ValidadorLegado v{referencias, periodo, tarde};
        std::string d = fecha;
        EXPECT_EQ(v.Val_Transf_igv(d, 10), esperado) << periodo << " " << fecha;
        if (!esperado) EXPECT_EQ(v.codigo(), "0321");
    }
}

TEST_F(ValidadorLegadoTest, RegisterLookups)
{
    // Both register tables are emptied first, so only the rows inserted here count.
    db.exec("DELETE FROM F0746_RUC; DELETE FROM xCab");
    db.exec("INSERT INTO F0746_RUC (TIP_DOC_D, DOC_ID_D, IND_ACTIVO) VALUES (6, '20100000009', 0), "
            "(6, '20501234011', 1)");
    db.exec("INSERT INTO xCab (Num_Ruc, Periodo, ind_art33) VALUES ('20100000009', '2008', '1'), "
            "('20501234011', '2008', '0')");
    // Existe_Ruc needs the same type and an active row. The same RUC with type 1 is not found.
    EXPECT_FALSE(Existe_Ruc(db, 6, "20100000009")) << "only an inactive row";
    EXPECT_TRUE(Existe_Ruc(db, 6, "20501234011"));
    EXPECT_FALSE(Existe_Ruc(db, 1, "20501234011"));
    EXPECT_TRUE(Not_Seek(db, "20100000009")) << "its only row has ind_art33 other than 0";
    EXPECT_FALSE(Not_Seek(db, "20501234011"));
    // Quotes in the RUC are matched as plain text, so no row matches and Not_Seek answers true.
    EXPECT_TRUE(Not_Seek(db, "x' OR '1'='1"));
}

} // namespace
