#include "VerificaInformacion.h"

#include "ConsultasDeclaracion.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "Money.h"
#include "OutputFile.h"

#include <exception>
#include <functional>
#include <optional>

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

// The value a read gives, or nullopt when the read failed. A sum that does not fit is
// no failed read but the end of the check: it rises with the total it names.
template <typename T>
std::optional<T> lee(const std::function<T()>& lectura)
{
    try {
        return lectura();
    } catch (const MoneyOverflow&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A box amount against a whole sum: broken when either read failed, when the box is not
// a number, or when they differ.
bool difiere(const std::optional<std::string>& casilla, const std::optional<Money>& suma)
{
    if (!casilla || !suma) return true;
    const auto numero = LegacyNumber::toDouble(*casilla);
    if (!numero) return true;
    return *numero != static_cast<double>(suma->roundedUnits());
}

// A count read as a number is above 0; a failed read or a count that is not a number
// counts as broken.
bool positivo(const std::optional<std::string>& cuenta)
{
    if (!cuenta) return true;
    const auto numero = LegacyNumber::toDouble(*cuenta);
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

} // namespace

ResultadoVerificacion VerificaInformacion(Database& db, const Clock& reloj, SalidaLineas& salida,
                                          std::string_view tipDoc, std::string_view docId,
                                          std::string_view formulario, std::string_view periodo,
                                          const std::filesystem::path& archivo)
{
    ResultadoVerificacion resultado;
    Verificacion v(salida, resultado);

    salida.gDestino = "ARCHIVO";
    try {
        // Written aside: the report appears whole or not at all.
        salida.AbreArchivo(OutputFile::aside(archivo));
    } catch (const std::exception& e) {
        v.falla(e);
    }
    v.linea(reloj.now().format("dd/mm/yyyy") + LegacyText::Space(70) + reloj.now().format("hh:mm:ss"));
    v.linea(" ");
    v.linea(" ");
    v.linea(LegacyText::Space(20) + "Resumen de Inconsistencias en Información a Enviar - Formulario 0747");

    const std::string ejercicio
        = LegacyText::Right(periodo, 2) == "00" ? LegacyText::Left(periodo, 4) : std::string(periodo);
    ConsultasDeclaracion consultas(db, tipDoc, docId, ejercicio, formulario);
    auto casilla = [&consultas](const char* numero) {
        return lee<std::string>([&] { return consultas.ValorCasilla(numero); });
    };

    // Box 005 decides whether the third-category sums are compared; a failed read of
    // it, or of box 871 where that flag decides, breaks both rules.
    bool aplicaR1R2 = false;
    bool rotasR1R2 = false;
    const auto casilla005 = casilla("005");
    if (!casilla005) {
        rotasR1R2 = true;
    } else {
        const std::string valor005 = LegacyNumber::CStr(LegacyNumber::Val(*casilla005));
        if (valor005 == "0") {
            aplicaR1R2 = true;
        } else if (valor005 == "1") {
            const auto casilla871 = casilla("871");
            if (!casilla871) {
                rotasR1R2 = true;
            } else {
                // Flags: second category, third category, dividends, other income.
                const std::string tercera = LegacyText::Mid(*casilla871, 2, 1);
                const bool digito = tercera.size() == 1 && tercera[0] >= '0' && tercera[0] <= '9';
                aplicaR1R2 = !digito || tercera == "1";
            }
        }
    }
    const std::string r1 = ") El valor de la casilla 356 no coincide con la base imponible de " + std::string(kTercera) + ".";
    const std::string r2 = ") El valor de la casilla 359 no coincide con la retención de " + std::string(kTercera) + ".";
    if (rotasR1R2) {
        v.mensaje(r1);
        v.mensaje(r2);
    } else if (aplicaR1R2) {
        const auto sumas = lee<ConsultasDeclaracion::BaseRetencion>([&] { return consultas.SumaBaseRetencion(0); });
        const auto base = sumas ? std::optional<Money>(sumas->base) : std::nullopt;
        const auto retencion = sumas ? std::optional<Money>(sumas->retencion) : std::nullopt;
        if (difiere(casilla("356"), base)) v.mensaje(r1);
        if (difiere(casilla("359"), retencion)) v.mensaje(r2);
    }

    // Counts of the registers against their boxes, compared by their leading numbers.
    for (int r = 1; r <= 5; ++r) {
        const Registro& registro = kRegistros[r - 1];
        const auto valor = casilla(registro.casilla);
        const auto cuenta = lee<std::string>([&] { return consultas.CuentaComprobantes(r); });
        if (!valor || !cuenta || LegacyNumber::Val(*cuenta) != LegacyNumber::Val(*valor))
            v.mensaje(") El número de comprobantes de " + std::string(registro.etiqueta)
                      + " no coincide con el valor de la casilla " + registro.casilla);
    }

    const auto casilla360 = casilla("360");
    const auto rescatada = lee<Money>([&] { return consultas.SumaRescatada(0); });
    if (difiere(casilla360, rescatada))
        v.mensaje(") El valor de la casilla 360 no coincide con las retenciones rescatadas " + std::string(kTercera)
                  + ".");

    if (ejercicio > "2011") {
        for (const char* numero : {"592", "594"}) {
            const auto existe = lee<bool>([&] { return consultas.ExisteCasilla(numero); });
            if (!existe || *existe) v.mensaje(std::string(") Para este periodo no debe existir la casilla ") + numero);
        }
        if (positivo(lee<std::string>([&] { return consultas.CuentaComprobantes(2); })))
            v.mensaje(") Para este periodo no debe tener información de segunda categoría ");
        if (positivo(lee<std::string>([&] { return consultas.CuentaComprobantes(3); })))
            v.mensaje(") Para este periodo no debe tener información de retención de dividendos ");
    }
    if (ejercicio >= "2006") {
        if (positivo(lee<std::string>([&] { return consultas.CuentaCarneFuerzas(); })))
            v.mensaje(") Para este periodo no debe tener información de registros declarados con Carné de Fuerzas "
                      "Armadas y  Carné de fuerzas Policiales ");
    }

    if (resultado.reporteEscrito) {
        try {
            salida.CierraArchivo();
            salida.archivo().commit();
        } catch (const std::exception& e) {
            v.falla(e);
        }
    }
    salida.archivo().discard();
    return resultado;
}
