/*
 * Applies the send rules to a stored declaration and collects the message of each broken rule in
 * order. Every box value and every sum is fetched through Lector, which passes MoneyOverflow on
 * unchanged. Any other failure becomes a VerificacionFallida, through FallaLectura, naming what
 * was read and the declaration. Boxes 005 and 871 decide whether the third-category sums are
 * compared. Then the row counts and sums from ResumenRegistros are compared with their boxes, and
 * last come the rules that depend on the exercise.
 */
#include "ReglasEnvio.h"

#include "CarneFuerzas.h"
#include "DbErrorText.h"
#include "LegacyNumber.h"
#include "LegacyText.h"

#include <utility>

namespace {

// Used by the messages of R1, R2 and R4.
constexpr std::string_view kTercera = "tercera categoría";

// One register of the count rule: its label in the message and the box that holds its declared
// count.
struct Registro {
    const char* etiqueta;
    const char* casilla;
};

// Register r of the count rule is group r of the row counts.
constexpr Registro kRegistros[] = {
    {"tercera categoría", "593"},
    {"segunda categoría", "592"},
    {"dividendos y cualquier otra forma de retención de utilidades", "594"},
    {"no domiciliados", "595"},
    {"Zoduza y Zorbatemilos", "662"},
};

// What the rules read, told by what it is: a value that cannot be read ends the rules
// with a message naming it.
class Lector {
public:
    // Holds references only, so the declaration and the name must outlive the Lector, as both do
    // within ReglasEnvio.
    Lector(const DeclaracionAlmacenada& declaracion, const std::string& nombre)
        : declaracion_(declaracion), nombre_(nombre)
    {
    }

    // Returns whatever the read returns. It serves the box reads and the two sums, so a sum's
    // stored bad amount, which confirma rethrows, meets the handlers below.
    template <typename Lectura>
    auto lee(const std::string& que, Lectura&& lectura) -> decltype(lectura(std::declval<const DeclaracionAlmacenada&>()))
    {
        try {
            return lectura(declaracion_);
        } catch (const MoneyOverflow&) {
            throw; // a sum that does not fit ends the check naming its total, no failed read
        } catch (const std::exception& e) {
            // FallaLectura is declared noreturn, so no value is needed after this catch.
            FallaLectura(e, que, nombre_);
        }
    }

    std::string casilla(const char* numero)
    {
        // A box row without value throws LegacyError 94, which reaches the user as "No se pudo
        // leer la casilla 005 (DET) de ...".
        return lee(std::string("la casilla ") + numero + " (DET)",
                   [numero](const DeclaracionAlmacenada& d) { return d.casilla(numero); });
    }

private:
    const DeclaracionAlmacenada& declaracion_;
    const std::string& nombre_;
};

// A box amount against a whole sum: broken when the box is not a number or when they
// differ.
bool difiere(const std::string& casilla, const Money& suma)
{
    const auto numero = LegacyNumber::toDouble(casilla);
    if (!numero) return true;
    // The sum is rounded to whole units first: a total of 1234.50 gives 1235, so box "1235"
    // passes.
    return *numero != static_cast<double>(suma.roundedUnits());
}

} // namespace

std::string NombreDeclaracion(std::string_view tipDoc, std::string_view docId, std::string_view formulario,
                              std::string_view periodo)
{
    return "la declaración de tipo de documento \"" + std::string(tipDoc) + "\", número \"" + LegacyText::Trim(docId)
           + "\", formulario \"" + std::string(formulario) + "\" y periodo \"" + std::string(periodo) + "\"";
}

void FallaLectura(const std::exception& e, const std::string& que, const std::string& declaracion)
{
    // A database error gets its user text on a line of its own; any other exception is joined to
    // the sentence by a colon.
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        throw VerificacionFallida("No se pudo leer " + que + " de " + declaracion + ".\n" + userTextOf(*db)
                                  + "\nNo se verificó la información a enviar.");
    throw VerificacionFallida("No se pudo leer " + que + " de " + declaracion + ": " + e.what()
                              + ". No se verificó la información a enviar.");
}

std::vector<std::string> ReglasEnvio(const DeclaracionAlmacenada& declaracion, const std::string& nombre)
{
    std::vector<std::string> rotas;
    Lector lector(declaracion, nombre);
    const std::string tercera(kTercera);
    const std::string& ejercicio = declaracion.ejercicio;

    // Box 005 decides whether the third-category sums are compared.
    bool aplicaR1R2 = false;
    // Box 005 is passed through Val and CStr, so that "00" compares as "0".
    const std::string valor005 = LegacyNumber::CStr(LegacyNumber::Val(lector.casilla("005")));
    // A 0 always compares the sums; any value other than 0 or 1 leaves them uncompared.
    if (valor005 == "0") {
        aplicaR1R2 = true;
    } else if (valor005 == "1") {
        // Flags: second category, third category, dividends, other income.
        const std::string casilla871 = lector.casilla("871");
        // Mid from position 2 takes the second character: box 871 "0100" gives flag "1", and the
        // sums are compared; "0200" gives "2", and they are not; a box too short, or a flag that
        // is not a digit, still compares them.
        const std::string flag = LegacyText::Mid(casilla871, 2, 1);
        const bool digito = flag.size() == 1 && LegacyText::allDigits(flag);
        aplicaR1R2 = !digito || flag == "1";
    }
    if (aplicaR1R2) {
        // The base and retention sums are read only when R1 and R2 apply, so a sum that stopped
        // breaks nothing otherwise.
        const auto sumas = lector.lee("las sumas de bases y retenciones de tercera categoría (F747ZORBATE2)",
                                      [](const DeclaracionAlmacenada& d) { return d.registros.baseRetencion(); });
        if (difiere(lector.casilla("356"), sumas.base))
            rotas.push_back("El valor de la casilla 356 no coincide con la base imponible de " + tercera + ".");
        if (difiere(lector.casilla("359"), sumas.retencion))
            rotas.push_back("El valor de la casilla 359 no coincide con la retención de " + tercera + ".");
    }

    // Counts of the registers against their boxes, compared by their leading numbers.
    for (int r = 1; r <= 5; ++r) {
        // r starts at 1 because comprobantes takes the group numbers 1 to 5.
        const Registro& registro = kRegistros[r - 1];
        const std::string valor = lector.casilla(registro.casilla);
        const auto cuenta = declaracion.registros.comprobantes(r);
        // The count is compared with the box's leading number as Val reads it, so a box with no
        // leading number compares as 0.
        if (static_cast<double>(cuenta) != LegacyNumber::Val(valor))
            rotas.push_back("El número de comprobantes de " + std::string(registro.etiqueta)
                            + " no coincide con el valor de la casilla " + registro.casilla);
    }

    // Box 360 is read before the sum, so a box that cannot be read is the failure told even when
    // the sum would fail too.
    const std::string casilla360 = lector.casilla("360");
    const Money rescatada = lector.lee("la suma de retenciones rescatadas de tercera categoría (F747ZORBATE2)",
                                       [](const DeclaracionAlmacenada& d) { return d.registros.rescatada(); });
    if (difiere(casilla360, rescatada))
        rotas.push_back("El valor de la casilla 360 no coincide con las retenciones rescatadas " + tercera + ".");

    // The exercise is compared as text: "2012" applies these rules, "2011" does not.
    if (ejercicio > "2011") {
        for (const char* numero : {"592", "594"}) {
            // Only the presence of a row counts here, whatever its value, so existe is used and no
            // read can fail.
            if (declaracion.existe(numero))
                rotas.push_back(std::string("Para este periodo no debe existir la casilla ") + numero);
        }
        if (declaracion.registros.comprobantes(2) > 0)
            rotas.push_back("Para este periodo no debe tener información de segunda categoría ");
        if (declaracion.registros.comprobantes(3) > 0)
            rotas.push_back("Para este periodo no debe tener información de retención de dividendos ");
    }
    // CarneFuerzas decides, by the exercise, which periods admit these identity cards.
    if (!CarneFuerzas::admitido(ejercicio) && declaracion.registros.carneFuerzas() > 0)
        rotas.push_back("Para este periodo no debe tener información de registros declarados con Carné de "
                        "Fuerzas Armadas y  Carné de fuerzas Policiales ");
    return rotas;
}
