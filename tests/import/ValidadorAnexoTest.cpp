/*
 * Tests ValidadorAnexo, which checks one pipe-separated annex line against its register (1 second
 * category, 2 third category, 3 dividends, 4 other attributed income), the loaded references, the
 * declarant's RUC and the period. LineaAnexo::examina runs a validator over a line and leaves
 * aceptada, the error codigo and the normalized campos. A table of cases starts from a valid base
 * line per register, replaces 1-based fields and expects one code, where "" means accepted.
 * Further tests cover short lines, normalization, the field named for 0370, period-dependent
 * document types, a longer document limit from PARAM, and generated numbers for persons without a
 * document.
 */
#include "ImportFixture.h"
#include "LineaAnexo.h"
#include "NumeradorDocumentos.h"
#include "RegistroAnexo.h"
#include "ValidadorAnexo.h"

#include <gtest/gtest.h>

namespace {

// A valid line of each register (exercise 2008), whose fields the cases replace.
const std::vector<std::string> kBase2da = {"1", "1", "1", "41237785", "1", "QUISPE", "MAMANI", "ROSA", "", "1", "1000"};
// Third category has 13 fields: income 500 and redeemed income 100, with both withholdings empty.
const std::vector<std::string> kBase3ra = {"2", "1", "6", kRucRetenido, "2", "", "", "", "EMPRESA SAC", "500", "100", "", ""};
// Dividends drop the second-category income kind, leaving 10 fields with the amount last.
const std::vector<std::string> kBaseDiv = {"1", "1", "1", "41237785", "1", "QUISPE", "MAMANI", "ROSA", "", "1000"};
// Other attributed income starts at the domicile, so its fields sit one place earlier: document
// type is field 2 and number field 3, followed by nine amounts of 0.
const std::vector<std::string> kBaseIfc = {"1", "6", kRucRetenido, "2", "", "", "", "EMPRESA SAC", "0", "0", "0", "0", "0", "0", "0", "0", "0"};

// Any tipo other than 1 to 3 falls to the other-income base, so 4 and any unknown value give the
// same fields.
const std::vector<std::string>& base(int tipo)
{
    switch (tipo) {
    case 1: return kBase2da;
    case 2: return kBase3ra;
    case 3: return kBaseDiv;
    default: return kBaseIfc;
    }
}

// Changes are applied in order over a copy of the base, so a later pair for the same field wins.
struct Caso {
    int tipo;
    std::vector<std::pair<int, std::string>> cambios; // 1-based field, new value
    std::string codigo;                               // "" accepted
    std::string nota;
};

// Juridical, not domiciled, without document: the usual non-domiciled line.
const std::vector<std::pair<int, std::string>> kNoDomiciliado = {{1, "2"}, {2, "2"}, {3, "0"}, {4, ""}, {5, "2"},
    {6, ""}, {7, ""}, {8, ""}, {9, "ACME LTD"}};
// The extra changes come after the non-domiciled ones and so override them, e.g.
// noDomiciliado({{3, "1"}}) ends with document type 1.
std::vector<std::pair<int, std::string>> noDomiciliado(std::vector<std::pair<int, std::string>> mas)
{
    auto c = kNoDomiciliado;
    c.insert(c.end(), mas.begin(), mas.end());
    return c;
}
// A business described by its name (document type RUC).
const std::vector<std::pair<int, std::string>> kEmpresa = {{3, "6"}, {4, kRucRetenido}, {5, "2"}, {6, ""}, {7, ""},
    {8, ""}, {9, "EMPRESA SAC"}};
// As with noDomiciliado, appended changes override the business fields, e.g. empresa({{4,
// kRucDeclarante}}) puts in the declarant's RUC.
std::vector<std::pair<int, std::string>> empresa(std::vector<std::pair<int, std::string>> mas)
{
    auto c = kEmpresa;
    c.insert(c.end(), mas.begin(), mas.end());
    return c;
}

// A line breaking several rules expects only one code, which shows the order: a 16-character
// amount with a letter gives 0356, not 0306, and a non-domiciled line with document type 99 gives
// 0353, not 0009. Limits differ by register: 13 digits without a point pass in second category and
// dividends but give 0370 in third category.
const Caso kCasos[] = {
    // Second category, field by field.
    {1, {}, "", "valid line"},
    {1, {{1, "3"}}, "0350", "person type not in list 010"},
    {1, {{1, "12"}}, "0350", "person type of two characters"},
    {1, {{1, ""}}, "0350", "person type empty"},
    {1, {{2, "3"}}, "0351", "domicile not in list 047"},
    {1, {{2, "11"}}, "0351", "domicile of two characters"},
    {1, {{1, "2"}, {2, "1"}}, "0352", "juridical person domiciled"},
    {1, {{3, ""}}, "0009", "document type empty"},
    {1, {{3, "X"}}, "0009", "document type not a number"},
    {1, {{3, "99"}}, "0009", "document type not in list 044"},
    {1, {{3, "11"}}, "0009", "document type not usable for a withheld person"},
    {1, {{3, "2"}}, "0009", "armed-forces card refused from 2006 on"},
    {1, {{3, "0"}}, "0358", "domiciled without document"},
    {1, noDomiciliado({{3, "1"}}), "0353", "not domiciled with a document"},
    {1, noDomiciliado({{3, "99"}}), "0353", "the later rule's code stands"},
    {1, {{4, "4123778"}}, "0010", "DNI of 7 digits"},
    {1, {{4, "4123778A"}}, "0010", "DNI with a letter"},
    {1, empresa({{4, "20100000008"}}), "0010", "RUC with a wrong check digit"},
    {1, empresa({{4, "30100000001"}}), "0010", "RUC with an unknown prefix"},
    {1, empresa({{4, kRucDeclarante}}), "0355", "the declarant's own RUC"},
    {1, {{4, ""}}, "0010", "document number empty"},
    {1, {{5, "3"}}, "0302", "description type neither 1 nor 2"},
    {1, {{5, ""}}, "0302", "description type empty"},
    {1, {{5, "2"}}, "0323", "business name with a DNI"},
    {1, empresa({{6, "PEREZ"}}), "0853", "first surname of a business"},
    {1, {{6, "QUI$PE"}}, "0239", "first surname refused by the name check"},
    {1, empresa({{7, "PEREZ"}}), "0854", "second surname of a business"},
    {1, {{7, "MAM#NI"}}, "0239", "second surname refused by the name check"},
    {1, {{6, ""}, {7, ""}}, "0359", "person without surnames"},
    {1, {{6, ""}}, "", "one surname is enough"},
    {1, {{8, ""}}, "0303", "person without given names"},
    {1, empresa({{8, "JUAN"}}), "0303", "given names of a business"},
    {1, {{8, "R0SA%"}}, "0239", "given names refused by the name check"},
    {1, {{9, "EMPRESA"}}, "0304", "business name of a person"},
    {1, empresa({{9, ""}}), "0304", "business without its name"},
    {1, empresa({{9, "EMPRESA @"}}), "0239", "business name refused by the name check"},
    {1, {{10, "3"}}, "0305", "domiciled natural person: income kind 1 or 2 only"},
    {1, {{10, ""}}, "0305", "domiciled natural person without income kind"},
    {1, noDomiciliado({{10, "9"}}), "0305", "no letter of the law begins with 9"},
    {1, noDomiciliado({{10, "12"}}), "0305", "letter of the law of two characters"},
    {1, noDomiciliado({{10, "1"}}), "", "letter of the law a)"},
    {1, {{1, "1"}, {2, "2"}, {3, "0"}, {10, "300"}}, "0305", "income kind beyond a byte"},
    {1, {{1, "1"}, {2, "2"}, {3, "0"}, {10, "-1"}}, "0305", "negative income kind"},
    {1, {{1, "1"}, {2, "2"}, {3, "0"}, {10, "7"}}, "", "non-domiciled natural person: income kind not checked"},
    {1, {{11, ""}}, "0354", "amount empty"},
    {1, {{11, "0"}}, "", "amount zero"},
    {1, {{11, "1,000"}}, "0306", "thousands separator"},
    {1, {{11, "-5"}}, "0306", "sign"},
    {1, {{11, "1.2.3"}}, "0307", "two points"},
    {1, {{11, "1234567890123.5"}}, "0308", "13 digits before the point"},
    {1, {{11, "1234567890123"}}, "", "13 digits without a point"},
    {1, {{11, "1234567890123456"}}, "0356", "16 characters"},
    {1, {{11, "12345678901234A6"}}, "0356", "the length rule comes last"},
    {1, {{11, "."}}, "0309", "a lone point is no number"},
    {1, {{11, "1\t5"}}, "0309", "a control character is no digit"},
    {1, {{11, ".5"}}, "", "no digit before the point"},

    // Third category.
    {2, {}, "", "valid line"},
    {2, {{1, "2"}, {2, "1"}}, "", "no rule against a domiciled juridical person"},
    {2, {{1, "5"}}, "0350", "person type"},
    {2, {{3, "0"}}, "0358", "domiciled without document"},
    {2, {{4, kRucDeclarante}}, "0355", "the declarant's own RUC"},
    {2, {{10, ""}}, "0354", "income empty"},
    {2, {{10, "5A"}}, "0306", "income with a letter"},
    {2, {{10, "1..2"}}, "0307", "income with two points"},
    {2, {{10, "1234567890123.5"}}, "0308", "13 digits before the point"},
    {2, {{10, "1234567890123"}}, "0370", "13 digits without a point"},
    {2, {{10, "12345678901234567"}}, "0356", "17 characters"},
    {2, {{10, "."}}, "0309", "a lone point"},
    {2, {{11, "600"}}, "0363", "redeemed income above the income"},
    {2, {{11, "500"}}, "", "redeemed income equal to the income"},
    {2, {{10, "0"}, {11, "0"}}, "", "both incomes zero"},
    {2, {{11, "1234567890123"}}, "0370", "redeemed income of 13 digits"},
    {2, {{12, "A"}}, "0310", "withholding with a letter"},
    {2, {{12, "1.1.1"}}, "0311", "withholding with two points"},
    {2, {{12, "1234567890123.5"}}, "0312", "13 digits before the point"},
    {2, {{12, "1234567890123"}}, "0370", "withholding of 13 digits"},
    {2, {{12, "1234567890123456"}}, "0361", "withholding of 16 characters"},
    {2, {{12, "."}}, "0313", "a lone point"},
    {2, {{12, "50"}, {13, "60"}}, "0362", "redeemed withholding above the withholding"},
    {2, {{13, "1"}}, "0362", "withholding computed, redeemed withholding given"},
    {2, {{12, "50"}, {13, "50"}}, "", "equal withholdings"},
    {2, {{13, "1234567890123456"}}, "0361", "redeemed withholding of 16 characters"},

    // Dividends.
    {3, {}, "", "valid line"},
    {3, {{1, "2"}, {2, "1"}}, "0352", "juridical person domiciled"},
    {3, {{10, ""}}, "0354", "amount empty"},
    {3, {{10, "."}}, "0354", "a lone point stands on the amount's code"},
    {3, {{10, "1234567890123"}}, "", "13 digits without a point"},
    {3, {{10, "1234567890123.5"}}, "0308", "13 digits before the point"},
    {3, {{10, "1234567890123456"}}, "0356", "16 characters"},
    {3, noDomiciliado({{10, "10"}}), "", "non-domiciled without document"},
    {3, empresa({{4, kRucDeclarante}}), "0355", "the declarant's own RUC"},

    // Other attributed income.
    {4, {}, "", "valid line"},
    {4, {{1, "3"}}, "0351", "domicile"},
    {4, {{2, ""}}, "0009", "document type empty"},
    {4, {{2, "0"}, {3, ""}}, "0358", "domiciled without document"},
    {4, {{1, "2"}}, "0353", "not domiciled with a RUC"},
    {4, {{1, "2"}, {2, "0"}, {3, ""}}, "", "not domiciled without document, number empty"},
    {4, {{3, kRucDeclarante}}, "", "no rule against the declarant's RUC"},
    {4, {{3, "20100000008"}}, "0010", "RUC with a wrong check digit"},
    {4, {{2, "1"}, {3, "41237785"}}, "0323", "business name with a DNI"},
    {4, {{2, "1"}, {3, "41237785"}, {4, "1"}, {5, "QUISPE"}, {7, "ROSA"}, {8, ""}}, "", "a person"},
    {4, {{2, "1"}, {3, "41237785"}, {4, "1"}, {7, "ROSA"}, {8, ""}}, "0359", "a person without surnames"},
    {4, {{5, "PEREZ"}}, "0853", "first surname of a business"},
    {4, {{6, "PEREZ"}}, "0854", "second surname of a business"},
    {4, {{7, "JUAN"}}, "0303", "given names of a business"},
    {4, {{8, ""}}, "0304", "business without its name"},
    {4, {{9, ""}}, "0354", "first amount empty"},
    {4, {{17, ""}}, "0354", "last amount empty"},
    {4, {{12, "-5"}}, "0306", "a sign"},
    {4, {{13, "1.2.3"}}, "0307", "two points"},
    {4, {{14, "1234567890123.5"}}, "0308", "13 digits before the point"},
    {4, {{15, "123456789012345"}}, "", "15 digits"},
    {4, {{16, "1234567890123456"}}, "0356", "16 characters"},
    {4, {{15, "1"}, {16, "9"}}, "", "no relation between the amounts"},
};

class ValidadorAnexoTest : public ReferenciasFixture {
protected:
    // ruc and periodo default to the declarant and 2008; other tests pass another period or an
    // invalid RUC.
    LineaAnexo examina(int tipo, const std::string& linea, const std::string& ruc = kRucDeclarante,
                       const std::string& periodo = "2008")
    {
        // A fresh validator for each call, while numerador and examen are shared, so numbering and
        // whatever examen holds carry from line to line.
        ValidadorAnexo v(*registroAnexo(tipo), referencias, numerador, ruc, periodo);
        examen.examina(linea, v);
        // Returns a copy, so a later call that reuses examen leaves a result already taken
        // unchanged.
        return examen;
    }
    // Counters for the numbers given to persons without a document; one test sets and records them
    // directly.
    NumeradorDocumentos numerador;
    LineaAnexo examen; // reused by every line of a test, as a run reuses it
};

TEST_F(ValidadorAnexoTest, EveryCodeOfEveryField)
{
    for (const Caso& c : kCasos) {
        std::vector<std::string> campos = base(c.tipo);
        // The table's fields are 1-based; the other base fields stay as they are.
        for (const auto& [campo, valor] : c.cambios) campos[static_cast<std::size_t>(campo - 1)] = valor;
        const LineaAnexo r = examina(c.tipo, unir(campos));
        // aceptada must be true exactly when no code is expected, and each failure reports the
        // register, the note and the joined line.
        EXPECT_EQ(r.aceptada, c.codigo.empty()) << c.tipo << " " << c.nota << ": " << unir(campos);
        EXPECT_EQ(r.codigo, c.codigo) << c.tipo << " " << c.nota << ": " << unir(campos);
    }
}

TEST_F(ValidadorAnexoTest, LinesTooShortAreRefusedWithFieldsMissing)
{
    const struct {
        int tipo;
        std::string linea;
        std::string codigo;
    } casos[] = {
        {1, "", "0201"},
        {1, "     ", "0201"},                                   // blanks: never a code left by an earlier line
        {1, "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|", "0201"}, // the amount missing
        {1, "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|   ", "0201"},
        {1, "1|1|1|41237785|1|QUISPE|MAMANI|ROSA|", "0201"},
        {1, "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||   ", "0305"}, // blanks read as an empty 10th field
        {3, "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||   ", "0354"},
        {4, "1|6|20100000009|2||||EMPRESA SAC|0|   ", "0354"},
        {4, "1|6|20100000009|2||||EMPRESA SAC|0|0|0|0|0|0|", "0201"},
        {1, "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|1000|MAS|CAMPOS|", ""}, // fields after the 11th are not read
        {1, "1|1|1|41237785|1|QUISPE|MAMANI|ROSA||1|1000|X", ""},
    };
    // A refused line first leaves a code behind, which the short lines must not take.
    examina(1, unir({"1", "1", "1", "41237785", "1", "QUISPE", "MAMANI", "ROSA", "EMPRESA", "1", "1"}));
    // Runs on the examen the priming line left refused with 0304, so each short line must set its
    // own code: too few fields give 0201, and fields past the last one read are ignored.
    for (const auto& c : casos) {
        const LineaAnexo r = examina(c.tipo, c.linea);
        EXPECT_EQ(r.codigo, c.codigo) << c.linea;
        EXPECT_EQ(r.aceptada, c.codigo.empty()) << c.linea;
    }
}

TEST_F(ValidadorAnexoTest, FieldsAreUpperCasedTrimmedAndNamesCut)
{
    // Fields are trimmed and upper-cased; the blank-only field 9 reads as empty, which a person's
    // line needs to be accepted.
    const LineaAnexo r = examina(1, " 1 | 1 |1| 41237785 |1| quispe peña de los montes altos |mamani|  rosa maría |  | 1 | 1000.50 |");
    // ASSERT so the checks below never read the fields of a refused line.
    ASSERT_TRUE(r.aceptada) << r.codigo;
    // campos is 0-based, so index 3 is field 4, the document number.
    EXPECT_EQ(r.campos[3], "41237785");
    EXPECT_EQ(r.campos[5], "QUISPE PENA DE LOS M"); // cut to 20, then "Ñ" replaced
    EXPECT_EQ(r.campos[6], "MAMANI");
    EXPECT_EQ(r.campos[7], "ROSA MARÍA");
    // The amount keeps its decimal point and trailing zero.
    EXPECT_EQ(r.campos[10], "1000.50");

    // A dividends line of a business whose name has 50 characters.
    const LineaAnexo largo = examina(3, unir({"1", "1", "6", kRucRetenido, "2", "", "", "",
                                              "INVERSIONES Y FIDEICOMISOS DEL NORTE DEL PAIS S.A.", "5"}));
    ASSERT_TRUE(largo.aceptada) << largo.codigo;
    // The business name is cut to 40 characters, ending at "DEL".
    EXPECT_EQ(largo.campos[8], "INVERSIONES Y FIDEICOMISOS DEL NORTE DEL");
}

TEST_F(ValidadorAnexoTest, ThirdCategoryNamesTheAmountOfCode0370)
{
    const struct {
        int campo;
        const char* nombre;
    } casos[] = {{10, "la renta del ejercicio"},
                 {11, "la renta rescatada o redimida"},
                 {12, "la retención de tercera categoría"},
                 {13, "la retención de rentas rescatadas"}};
    for (const auto& c : casos) {
        std::vector<std::string> campos = kBase3ra;
        // Income is set to twelve nines before the field under test gets 13 digits; for field 10
        // that value is then overwritten.
        campos[9] = "999999999999";
        campos[static_cast<std::size_t>(c.campo - 1)] = "1234567890123";
        // A validator of its own, because campoError is read from it after the line is examined
        // and the fixture's examina does not return it.
        ValidadorAnexo v(*registroAnexo(2), referencias, numerador, kRucDeclarante, "2008");
        LineaAnexo r;
        r.examina(unir(campos), v);
        EXPECT_EQ(r.codigo, "0370") << c.campo;
        // All four amounts give the same 0370; only campoError tells which one was too long.
        EXPECT_EQ(v.campoError(), c.nombre);
    }
}

TEST_F(ValidadorAnexoTest, DocumentTypesTwoAndThreeServeBefore2006Only)
{
    const std::string linea = unir({"1", "1", "2", "12345678", "1", "QUISPE", "", "ROSA", "", "1", "1"});
    // The period is the only difference: document type 2 is accepted in 2005 and refused with 0009
    // from 2006.
    EXPECT_TRUE(examina(1, linea, kRucDeclarante, "2005").aceptada);
    EXPECT_EQ(examina(1, linea, kRucDeclarante, "2006").codigo, "0009");
}

TEST_F(ValidadorAnexoTest, DocumentNumbersOfUpToFifteenCharacters)
{
    // A type whose own limit is longer than the work table's column.
    db.execute("UPDATE PARAM SET Funcion = substr(Funcion, 1, 45) || '20' || substr(Funcion, 48) "
               "WHERE Numero = '044' AND Argumento = '7'");
    // References are reloaded so the change takes effect; only validators built with conTipo7 see
    // it.
    const ReferenciasImportacion conTipo7 = ReferenciasImportacion::carga(db);
    const auto examinaNumero = [&](const std::string& numero) {
        ValidadorAnexo v(*registroAnexo(1), conTipo7, numerador, kRucDeclarante, "2008");
        LineaAnexo r;
        r.examina(unir({"1", "1", "7", numero, "1", "QUISPE", "MAMANI", "ROSA", "", "1", "1000"}), v);
        return r;
    };
    const LineaAnexo quince = examinaNumero("ABCDEFGHIJ12345");
    EXPECT_TRUE(quince.aceptada) << quince.codigo;
    // Fifteen characters pass and sixteen give 0010, so the raised type limit does not lift the
    // number past 15.
    EXPECT_EQ(examinaNumero("ABCDEFGHIJ123456").codigo, "0010");
}

TEST_F(ValidadorAnexoTest, TheDeclarantsRucIsRefusedEvenWhenInvalid)
{
    const std::string invalido = "20100000008";
    // The declarant's RUC is given as the same invalid number, and the line gets 0355 instead of
    // the 0010 that a bad check digit gives elsewhere.
    const LineaAnexo r = examina(1, unir({"1", "1", "6", invalido, "2", "", "", "", "EMPRESA", "1", "5"}), invalido);
    EXPECT_EQ(r.codigo, "0355");
}

TEST_F(ValidadorAnexoTest, PersonsWithoutDocumentGetTheNextNumberOfTheNonDomiciledHalf)
{
    // A non-domiciled juridical person with document type 0: whatever field 4 holds is replaced by
    // a generated number.
    const std::string linea = unir({"2", "2", "0", "LO QUE SEA", "2", "", "", "", "ACME LTD", "1", "100"});
    // A fresh numerador gives 00000001: eight digits, zero-padded.
    EXPECT_EQ(examina(1, linea).campos[3], "00000001");
    // With counter 2 set to 41, the next generated number is 42.
    numerador.fija(2, 41);
    EXPECT_EQ(examina(1, linea).campos[3], "00000042");
    numerador.registra(2, "00000042");
    numerador.registra(2, "ABC");   // not a generated number
    numerador.registra(1, "99999999"); // another register
    // Once 42 has been given and recorded under code 2, the next is 43; the text ABC under code 2
    // and 99999999 under code 1 do not raise it further.
    EXPECT_EQ(examina(1, linea).campos[3], "00000043");
    // "00" is not the text "0": no number is generated for it.
    EXPECT_EQ(examina(1, unir({"2", "2", "00", "X", "2", "", "", "", "ACME LTD", "1", "100"})).codigo, "0010");
    // Other registers draw from their own non-domiciled code.
    numerador.fija(9, 7);
    // The other-income line holds its number in field 3, so campos[2]; counter 9 set to 7 gives
    // 00000008.
    EXPECT_EQ(examina(4, unir({"2", "0", "", "2", "", "", "", "ACME", "0", "0", "0", "0", "0", "0", "0", "0", "0"})).campos[2],
              "00000008");
}

} // namespace
