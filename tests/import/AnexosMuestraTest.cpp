/*
 * Imports the sample annex files of four annex types in turn: each case copies its file into the
 * import folder, makes the work tables, runs the import, and checks that the run ended complete,
 * which rows were saved, what the error log holds and how many lines were refused.
 */
#include "ImportacionFixture.h"

namespace {

// The annex files that `zelvanto init` puts in the sample folder, imported in turn.
TEST_F(ImportacionFixture, SampleAnnexFilesOfTheStandIn)
{
    // Each case gives the annex type, the rows the import must save in that order, and the error
    // log's lines: the rejected line's number right-aligned in 10 columns, 14 blanks, then the
    // message.
    const struct {
        int tipo;
        std::vector<std::string> filas; // TIP_RETENCION|NUM_DOC_R|MTO_RETENCION|MTO_RETENCION_RR
        std::vector<std::string> errores;
    } casos[] = {
        {1,
         {"1|41237785|1687.50|NULL", "1|40112233|2490.15|NULL", "2|00000001|1260.00|NULL", "2|00000002|748.50|NULL"},
         {"         5              Número de Documento Inválido",
          "         6              La persona ya se encuentra registrada en el anexo",
          "         7              Si es persona jurídica tiene que ser no domiciliada",
          "         8              El monto sólo debe contener números y el punto decimal"}},
        {2,
         {"6|20100000009|15000.00|0.00", "6|20603451288|3600.15|600.00", "7|00000001|2400.00|300.00"},
         {"         4              El RUC no puede ser igual al del declarante",
          "         5              El monto de la renta rescatada debe ser menor o igual al monto de la renta del ejercicio.",
          "         6              El Monto de la renta del ejercicio debe tener doce (12) números enteros"}},
        {3,
         {"4|41237785|615.00|NULL", "5|00000001|10250.00|NULL", "4|10400000005|319.81|NULL"},
         {"         4              Si es persona jurídica tiene que ser no domiciliada",
          "         5              Debe indicar el monto de la renta",
          "         6              Si es domiciliado no puede ingresar este tipo de documento"}},
        {4,
         {"8|20100000009|NULL|NULL", "9|00000001|NULL|NULL", "8|41237785|NULL|NULL"},
         {"         4              Si es domiciliado no puede ingresar este tipo de documento",
          "         5              Faltan campos en su archivo de transferencia",
          "         6              La persona ya se encuentra registrada en el anexo"}},
    };
    for (const auto& c : casos) {
        // The file name joins the fixed prefix, the declarant's RUC and the extension registered
        // for the case's annex type; overwrite_existing lets a rerun replace a copy left in the
        // folder.
        const std::string nombre = "07472008" + std::string(kRucDeclarante) + registroAnexo(c.tipo)->extension;
        std::filesystem::copy_file(std::filesystem::path(ZEL_SOURCE_DIR) / "tools/zelvanto/anexos" / nombre,
                                   carpeta / nombre, std::filesystem::copy_options::overwrite_existing);
        CreaTablas(state.db());
        const ResultadoImportacion r = importa(c.tipo);
        EXPECT_EQ(r.fin, ResultadoImportacion::Fin::Completa);
        EXPECT_EQ(filas("TIP_RETENCION, NUM_DOC_R, MTO_RETENCION, MTO_RETENCION_RR"), c.filas) << nombre;
        EXPECT_EQ(LegacyText::readTextLines(logErrores()), c.errores) << nombre;
        // The refused count must equal the number of error-log lines; type 1, for instance,
        // expects 4 of each.
        EXPECT_EQ(r.rechazados, static_cast<long>(c.errores.size()));
    }
    // Checked once after the loop: none of the four imports may have raised a failure message.
    EXPECT_TRUE(mensajes.failures().empty());
}

} // namespace
