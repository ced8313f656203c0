#include "VerificaInformacion.h"

#include "ConsultasDeclaracion.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "Money.h"
#include "OutputFile.h"

#include <exception>
#include <utility>

namespace {

// Runs one read of the database, naming what it reads should it fail.
template <typename Lectura>
auto lee(const std::string& que, const std::string& declaracion, Lectura&& lectura) -> decltype(lectura())
{
    try {
        return lectura();
    } catch (const std::exception& e) {
        FallaLectura(e, que, declaracion);
    }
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
        std::string numerada = LegacyNumber::Format(static_cast<double>(contador_), "000") + ") " + texto;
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
    const std::string ejercicio
        = LegacyText::Right(periodo, 2) == "00" ? LegacyText::Left(periodo, 4) : std::string(periodo);
    const std::string declaracion = NombreDeclaracion(tipDoc, docId, formulario, periodo);
    // Every read is made before the report is written: a read that fails leaves no report.
    // The reads' statements end with them, so no lock on the database is held while the
    // report is written (a stopped or slow write would keep every save waiting).
    const std::vector<std::string> rotas = [&] {
        ConsultasDeclaracion consultas(db, tipDoc, docId, ejercicio, formulario);

        // A key that names no declaration would pass every rule: it is no finding either.
        if (!lee("las casillas y los registros (DET y F747ZORBATE2)", declaracion,
                 [&] { return consultas.TieneFilas(); }))
            throw VerificacionFallida("No existe " + declaracion
                                      + ": la base de datos no tiene ninguna casilla (DET) ni ningún registro "
                                        "(F747ZORBATE2) de ella. No se verificó la información a enviar.");
        DeclaracionAlmacenada almacenada;
        almacenada.ejercicio = ejercicio;
        almacenada.casillas = lee("las casillas (DET)", declaracion, [&] { return consultas.Casillas(); });
        almacenada.registros = lee("los registros (F747ZORBATE2)", declaracion, [&] { return consultas.Registros(); });
        return ReglasEnvio(almacenada, declaracion);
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
