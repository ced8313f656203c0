#include "VerificaInformacion.h"

#include "CarneFuerzas.h"
#include "ConsultasDeclaracion.h"
#include "DbErrorText.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "Money.h"
#include "OutputFile.h"

#include <exception>
#include <utility>

namespace {

constexpr std::string_view kTercera = "tercera categoría";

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

// What the check reads, told by what it is: a read that fails ends the check with a
// message naming it.
class Lector {
public:
    Lector(ConsultasDeclaracion& consultas, std::string declaracion)
        : consultas_(consultas), declaracion_(std::move(declaracion))
    {
    }

    template <typename Lectura>
    auto lee(const std::string& que, Lectura&& lectura) -> decltype(lectura(std::declval<ConsultasDeclaracion&>()))
    {
        try {
            return lectura(consultas_);
        } catch (const MoneyOverflow&) {
            throw; // a sum that does not fit ends the check naming its total, no failed read
        } catch (const std::exception& e) {
            if (const auto* db = dynamic_cast<const DbError*>(&e))
                throw VerificacionFallida("No se pudo leer " + que + " de " + declaracion_ + ".\n" + userTextOf(*db) +
                                          "\nNo se verificó la información a enviar.");
            throw VerificacionFallida("No se pudo leer " + que + " de " + declaracion_ + ": " + e.what()
                                      + ". No se verificó la información a enviar.");
        }
    }

    std::string casilla(const char* numero)
    {
        return lee(std::string("la casilla ") + numero + " (DET)",
                   [numero](ConsultasDeclaracion& c) { return c.ValorCasilla(numero); });
    }

    const std::string& declaracion() const { return declaracion_; }

private:
    ConsultasDeclaracion& consultas_;
    std::string declaracion_;
};

// A box amount against a whole sum: broken when the box is not a number or when they
// differ.
bool difiere(const std::string& casilla, const Money& suma)
{
    const auto numero = LegacyNumber::toDouble(casilla);
    if (!numero) return true;
    return *numero != static_cast<double>(suma.roundedUnits());
}

// A count read as a number is above 0; a count that is not a number counts as broken.
bool positivo(const std::string& cuenta)
{
    const auto numero = LegacyNumber::toDouble(cuenta);
    return !numero || *numero > 0;
}

class Verificacion {
public:
    Verificacion(SalidaLineas& salida, ResultadoVerificacion& resultado) : salida_(salida), resultado_(resultado) {}

    void linea(const std::string& texto)
    {
        if (!resultado_.reporteEscrito) return;
        try {
            salida_.EnviaLinea(texto);
        } catch (const std::exception& e) {
            falla(e);
        }
    }

    void mensaje(const std::string& texto)
    {
        resultado_.consistente = false;
        ++contador_;
        std::string numerada = LegacyNumber::Format(static_cast<double>(contador_), "000") + texto;
        linea(numerada);
        resultado_.mensajes.push_back(std::move(numerada));
    }

    void falla(const std::exception& e)
    {
        if (!resultado_.reporteEscrito) return;
        resultado_.reporteEscrito = false;
        resultado_.errorReporte = e.what();
    }

private:
    SalidaLineas& salida_;
    ResultadoVerificacion& resultado_;
    long contador_ = 0;
};

// The messages of the broken rules, in the order the rules run (without their numbers).
std::vector<std::string> reglas(Lector& lector, const std::string& ejercicio)
{
    std::vector<std::string> rotas;
    const std::string tercera(kTercera);

    // Box 005 decides whether the third-category sums are compared.
    bool aplicaR1R2 = false;
    const std::string valor005 = LegacyNumber::CStr(LegacyNumber::Val(lector.casilla("005")));
    if (valor005 == "0") {
        aplicaR1R2 = true;
    } else if (valor005 == "1") {
        // Flags: second category, third category, dividends, other income.
        const std::string casilla871 = lector.casilla("871");
        const std::string flag = LegacyText::Mid(casilla871, 2, 1);
        const bool digito = flag.size() == 1 && LegacyText::allDigits(flag);
        aplicaR1R2 = !digito || flag == "1";
    }
    if (aplicaR1R2) {
        const auto sumas = lector.lee("las sumas de bases y retenciones de tercera categoría (F747ZORBATE2)",
                                      [](ConsultasDeclaracion& c) { return c.SumaBaseRetencion(0); });
        if (difiere(lector.casilla("356"), sumas.base))
            rotas.push_back(") El valor de la casilla 356 no coincide con la base imponible de " + tercera + ".");
        if (difiere(lector.casilla("359"), sumas.retencion))
            rotas.push_back(") El valor de la casilla 359 no coincide con la retención de " + tercera + ".");
    }

    // Counts of the registers against their boxes, compared by their leading numbers.
    for (int r = 1; r <= 5; ++r) {
        const Registro& registro = kRegistros[r - 1];
        const std::string valor = lector.casilla(registro.casilla);
        const std::string cuenta = lector.lee("el número de comprobantes de " + std::string(registro.etiqueta)
                                                  + " (F747ZORBATE2)",
                                              [r](ConsultasDeclaracion& c) { return c.CuentaComprobantes(r); });
        if (LegacyNumber::Val(cuenta) != LegacyNumber::Val(valor))
            rotas.push_back(") El número de comprobantes de " + std::string(registro.etiqueta)
                            + " no coincide con el valor de la casilla " + registro.casilla);
    }

    const std::string casilla360 = lector.casilla("360");
    const Money rescatada = lector.lee("la suma de retenciones rescatadas de tercera categoría (F747ZORBATE2)",
                                       [](ConsultasDeclaracion& c) { return c.SumaRescatada(0); });
    if (difiere(casilla360, rescatada))
        rotas.push_back(") El valor de la casilla 360 no coincide con las retenciones rescatadas " + tercera + ".");

    if (ejercicio > "2011") {
        for (const char* numero : {"592", "594"}) {
            if (lector.lee(std::string("la casilla ") + numero + " (DET)",
                           [numero](ConsultasDeclaracion& c) { return c.ExisteCasilla(numero); }))
                rotas.push_back(std::string(") Para este periodo no debe existir la casilla ") + numero);
        }
        if (positivo(lector.lee("el número de comprobantes de segunda categoría (F747ZORBATE2)",
                                [](ConsultasDeclaracion& c) { return c.CuentaComprobantes(2); })))
            rotas.push_back(") Para este periodo no debe tener información de segunda categoría ");
        if (positivo(lector.lee("el número de comprobantes de dividendos (F747ZORBATE2)",
                                [](ConsultasDeclaracion& c) { return c.CuentaComprobantes(3); })))
            rotas.push_back(") Para este periodo no debe tener información de retención de dividendos ");
    }
    if (!CarneFuerzas::admitido(ejercicio)) {
        if (positivo(lector.lee("el número de registros declarados con Carné de Fuerzas Armadas o Policiales "
                                "(F747ZORBATE2)",
                                [](ConsultasDeclaracion& c) { return c.CuentaCarneFuerzas(); })))
            rotas.push_back(") Para este periodo no debe tener información de registros declarados con Carné de "
                            "Fuerzas Armadas y  Carné de fuerzas Policiales ");
    }
    return rotas;
}

} // namespace

ResultadoVerificacion VerificaInformacion(Database& db, const Clock& reloj, SalidaLineas& salida,
                                          std::string_view tipDoc, std::string_view docId,
                                          std::string_view formulario, std::string_view periodo,
                                          const std::filesystem::path& archivo)
{
    const std::string ejercicio
        = LegacyText::Right(periodo, 2) == "00" ? LegacyText::Left(periodo, 4) : std::string(periodo);
    const std::string declaracion = "la declaración de tipo de documento \"" + std::string(tipDoc) + "\", número \""
                                    + LegacyText::Trim(docId) + "\", formulario \"" + std::string(formulario)
                                    + "\" y periodo \"" + std::string(periodo) + "\"";
    // Every read is made before the report is written: a read that fails leaves no report.
    // The reads' statements end with them, so no lock on the database is held while the
    // report is written (a stopped or slow write would keep every save waiting).
    const std::vector<std::string> rotas = [&] {
        ConsultasDeclaracion consultas(db, tipDoc, docId, ejercicio, formulario);
        Lector lector(consultas, declaracion);

        // A key that names no declaration would pass every rule: it is no finding either.
        if (!lector.lee("las casillas y los registros (DET y F747ZORBATE2)",
                        [](ConsultasDeclaracion& c) { return c.TieneFilas(); }))
            throw VerificacionFallida("No existe " + declaracion
                                      + ": la base de datos no tiene ninguna casilla (DET) ni ningún registro "
                                        "(F747ZORBATE2) de ella. No se verificó la información a enviar.");
        return reglas(lector, ejercicio);
    }();

    ResultadoVerificacion resultado;
    Verificacion v(salida, resultado);

    salida.gDestino = "ARCHIVO";
    try {
        // An earlier run's report does not stand for this one: it goes before this one is
        // written, so that nothing needs removing after a report that fails (a report
        // another run puts in place meanwhile is that run's, and stays).
        std::error_code ec;
        if (std::filesystem::is_regular_file(archivo, ec)) std::filesystem::remove(archivo);
        // Written aside: the report appears whole or not at all.
        salida.AbreArchivo(OutputFile::aside(archivo));
    } catch (const std::exception& e) {
        v.falla(e);
    }
    v.linea(reloj.now().format("dd/mm/yyyy") + LegacyText::Space(70) + reloj.now().format("hh:mm:ss"));
    v.linea(" ");
    v.linea(" ");
    v.linea(LegacyText::Space(20) + "Resumen de Inconsistencias en Información a Enviar - Formulario 0747");
    for (const std::string& rota : rotas) v.mensaje(rota);

    if (resultado.reporteEscrito) {
        try {
            salida.CierraArchivo();
            // A consistent declaration has no report: what was written is not put in place.
            if (!resultado.consistente) salida.archivo().commit();
        } catch (const std::exception& e) {
            v.falla(e);
        }
    }
    salida.archivo().discard();
    return resultado;
}
