#include "ResumenEnvio.h"

#include "AlineaDerecha.h"
#include "ConsultasResumen.h"
#include "DbErrorText.h"
#include "ImpLinea.h"
#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "MarcadoReporte.h"
#include "OutputFile.h"
#include "Paths.h"
#include "SalidaLineas.h"
#include "SpoolAndMessages.h"

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

// A file of the summary that cannot be written whole: it ends the summary, never
// skipped.
class FalloEscritura : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a write into a file of the summary; its failure becomes FalloEscritura.
void escribe(const std::function<void()>& accion)
{
    try {
        accion();
    } catch (const FalloEscritura&) {
        throw;
    } catch (const std::exception& e) {
        throw FalloEscritura(e.what());
    }
}

// Runs a step; a failure skips it, but for a file that cannot be written.
void paso(const std::function<void()>& accion)
{
    try {
        accion();
    } catch (const FalloEscritura&) {
        throw;
    } catch (const std::exception&) {
        // A step that fails is passed over: the summary goes on with the next one.
    }
}

// A file of the summary written aside, put in place once whole.
OutputFile aparte(const std::filesystem::path& archivo)
{
    try {
        return OutputFile::aside(archivo);
    } catch (const OutputFile::Error& e) {
        throw FalloEscritura(e.what());
    }
}

// A lookup's value, or its default when it fails.
std::string oDefecto(const std::function<std::string()>& consulta, const std::string& defecto)
{
    try {
        return consulta();
    } catch (const std::exception&) {
        return defecto;
    }
}

// A statement's text with its values written in, as it ran.
std::string literal(const DbValue& v)
{
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) return LegacyNumber::plainText(*d);
    if (const auto* s = std::get_if<std::string>(&v)) return "'" + LegacyText::Replace(*s, "'", "''") + "'";
    return "Null";
}

struct Cabecera {
    std::optional<std::string> efectivo;
    std::optional<std::string> cheque;
    std::optional<std::string> bcolibrad;
    std::optional<std::string> nrocheque;
    std::optional<std::string> rectifica;
};

bool lleno(const std::optional<std::string>& c) { return c && !LegacyText::Trim(*c).empty(); }
bool blanco(const std::optional<std::string>& c) { return c && LegacyText::Trim(*c).empty(); }
// "SI" unless rectifica reads as the number 0 or is Null.
bool rectifica(const std::optional<std::string>& c)
{
    if (!c) return false;
    const auto n = LegacyNumber::toDouble(*c);
    return !n || *n != 0;
}

class Resumen {
public:
    Resumen(EntornoResumen& e, const ParametrosEnvio& p) : e_(e), p_(p)
    {
        const double tipo = LegacyNumber::Val(p.Tip_doc_d);
        tipoNumero_ = tipo == std::floor(tipo) && std::fabs(tipo) < 1e15 ? DbValue(static_cast<std::int64_t>(tipo))
                                                                        : DbValue(tipo);
        tipo16_ = std::fabs(tipo) < 32768 ? static_cast<long>(LegacyNumber::roundHalfEven(tipo)) : 0;
        clave_ = LegacyText::Trim(p.Doc_id_d);
        const bool anual = LegacyText::Right(p.Periodo, 2) == "00";
        periodoConsulta_ = anual ? LegacyText::Left(p.Periodo, 4) : p.Periodo;
        periodoMostrado_ = anual ? LegacyText::Left(p.Periodo, 4)
                                 : LegacyText::Right(p.Periodo, 2) + "/" + LegacyText::Left(p.Periodo, 4);
    }

    // The header query: prepared, bound, and traced with its values.
    Statement consultaCabecera()
    {
        static constexpr std::string_view kSql
            = "SELECT efectivo, cheque, bcolibrad, nrocheque, rectifica FROM CAB WHERE tip_doc_d = ?1 "
              "AND Doc_id_d = ?2 AND Periodo = ?3 AND Formulario = ?4";
        const std::vector<DbValue> valores{tipoNumero_, clave_, periodoConsulta_, p_.Formulario};
        std::string traza(kSql);
        for (int i = 4; i >= 1; --i)
            traza = LegacyText::Replace(traza, "?" + std::to_string(i), literal(valores[static_cast<std::size_t>(i - 1)]));
        anotaTraza(traza);
        Statement s = e_.db.prepare(kSql);
        for (std::size_t i = 0; i < valores.size(); ++i) s.bind(static_cast<int>(i + 1), valores[i]);
        return s;
    }

    static Cabecera leeCabecera(Statement& s)
    {
        return {s.getText(0), s.getText(1), s.getText(2), s.getText(3), s.getText(4)};
    }

    std::string abreviatura()
    {
        return oDefecto([&] { return ConsultasResumen::AbrevDocumento(e_.db, tipo16_); }, "RUC");
    }
    std::string nombre()
    {
        return oDefecto([&] { return ConsultasResumen::NombreContribuyente(e_.db, tipo16_, p_.Doc_id_d); }, "");
    }
    std::string banco(const std::string& codigo)
    {
        return oDefecto([&] { return ConsultasResumen::NombreBanco(e_.db, codigo); }, "");
    }

    // Amounts 523 and 524 from the declaration's box rows, converted to currency; the
    // last row read for a box wins and a value that is not a number leaves its amount as
    // it was. A value beyond the currency range cannot be converted: LegacyError 6 names
    // the box and its value.
    void leeMontos()
    {
        Statement s = e_.db.prepare("SELECT CASILLA, i_valor FROM DET WHERE tip_doc_d = ?1 AND Doc_id_d = ?2 "
                                    "AND Periodo = ?3 AND Formulario = ?4 AND CASILLA IN ('523', '524')");
        s.bindAll(tipoNumero_, clave_, periodoConsulta_, p_.Formulario);
        while (s.step()) {
            const double casilla = LegacyNumber::Val(s.text(0));
            const auto valor = s.getText(1);
            if (!valor || !LegacyNumber::parseDecimal(*valor)) continue;
            LegacyNumber::DecimalNumber monto;
            try {
                monto = LegacyNumber::CCur(*valor);
            } catch (const LegacyError& e) {
                throw LegacyError(e.number(),
                                  "El importe de la casilla " + LegacyText::Trim(s.text(0)) + " (\"" + *valor
                                      + "\") no cabe en el rango de los importes (" + e.description() + ")",
                                  "ResumenEnvio");
            }
            if (casilla == 523) monto523_ = monto;
            if (casilla == 524) monto524_ = monto;
        }
    }

    // Appends a line to Trace.txt; a trace that cannot be written is passed over, its
    // reason kept for the run to tell. Once passed over, the run's later lines are passed
    // over at once (a trace held by a stopped program costs the run one wait, not one
    // per line), and counted for the run to tell.
    void anotaTraza(const std::string& linea)
    {
        if (!trazaOmitida_.empty()) {
            ++lineasOmitidas_;
            return;
        }
        try {
            GrabaTraza(e_.traza, linea);
        } catch (const std::exception& e) {
            trazaOmitida_ = e.what();
        }
    }
    // Why the trace was passed over, naming its first line not written and how many more.
    std::string trazaOmitida() const
    {
        if (lineasOmitidas_ == 0) return trazaOmitida_;
        return trazaOmitida_ + ", and " + std::to_string(lineasOmitidas_)
               + (lineasOmitidas_ == 1 ? " more line after it" : " more lines after it");
    }

    void pasadaSpool(const LocalDateTime& ahora, ResultadoResumen& r)
    {
        // The report is written aside and registered once whole, under the number drawn
        // then.
        ImpLinea out(aparte(e_.dirReportes / "ZRB002.PRN"));
        Statement cab = consultaCabecera();
        while (cab.step()) {
            r.declaracion = true;
            const Cabecera c = leeCabecera(cab);
            auto linea = [&](int y, const std::string& texto) {
                escribe([&] { out.ImprimePos(300, y, texto, false, 10, 0); });
            };
            escribe([&] { CabeceraResumen(out, ahora); });
            linea(1500, "DOCUMENTO       : " + abreviatura() + "  " + clave_);
            linea(1750, "RAZON SOCIAL    : " + nombre());
            linea(2000, "FORMULARIO      : " + p_.Formulario + "-ZEL Zoduza y Zorbatemilos");
            linea(2250, "PERIODO         : " + periodoMostrado_);
            if (lleno(c.efectivo)) linea(2500, "FORMA DE PAGO   : EFECTIVO");
            if (lleno(c.cheque)) {
                const std::string codigo = LegacyText::Trim(c.bcolibrad.value_or(""));
                linea(2500, "FORMA DE PAGO   : CHEQUE");
                linea(2750, "BANCO           : " + codigo + " - " + banco(codigo));
                linea(3000, "NUMERO CHEQUE   : " + LegacyText::Trim(c.nrocheque.value_or("")));
            }
            if (blanco(c.efectivo) && blanco(c.cheque)) linea(2500, "FORMA DE PAGO   : EFECTIVO");
            linea(3250, std::string("RECTIFICATORIA  : ") + (rectifica(c.rectifica) ? "SI" : "NO"));
            linea(3750, "TRIBUTO          IMP.RESULT.     MONTO PAGO");
            texto523_ = ConsultasResumen::FormatoImporte(monto523_);
            texto524_ = ConsultasResumen::FormatoMonto(monto524_);
            linea(4000, "R_3ra " + AlineaDerecha(texto523_, 21) + AlineaDerecha(texto524_, 18));
            linea(4500, "TOTAL " + AlineaDerecha(ConsultasResumen::FormatoImporte(texto523_), 21)
                            + AlineaDerecha(ConsultasResumen::FormatoMonto(texto524_), 18));
            linea(5000, "NC " + p_.ValorNC + "  Fec.Generación: " + ahora.format("dd/mm/yyyy"));
        }
        escribe([&] { out.close(); });
        try {
            r.archivoSpool = RegistraSpool(e_.db, e_.reloj, e_.usuario, e_.dirReportes, out.archivo(), "ZRB002",
                                           p_.Tip_doc_d, p_.Doc_id_d);
        } catch (const LegacyError& e) {
            // The report could not be put in place (a registration refused for another
            // reason, such as numbers used up, passes the step over).
            if (e.number() == 75 || e.number() == 76) throw FalloEscritura(e.description());
            throw;
        }
    }

    void pasadaTexto(const LocalDateTime& ahora, const std::string& base, ResultadoResumen& r)
    {
        SalidaLineas salida;
        salida.gDestino = "ARCHIVO";
        const std::filesystem::path archivo = Paths::resolve(e_.dirReportes / (base + ".PRN"));
        salida.AbreArchivo(aparte(archivo));
        // The plain text is read back by the report file interpreter: its texts are
        // written as the mark-up writes texts.
        auto linea = [&](const std::string& texto) {
            escribe([&] { salida.EnviaLinea(MarcadoReporte::comoTexto(texto)); });
        };
        paso([&] {
            Statement cab = consultaCabecera();
            if (!cab.step()) return;
            r.declaracion = true;
            const Cabecera c = leeCabecera(cab);
            linea("DOCUMENTO      : " + abreviatura() + "  " + clave_);
            linea("RAZON SOCIAL   : " + nombre());
            linea("FORMULARIO     : " + p_.Formulario + "-ZEL Fond.y Zrb.");
            linea("PERIODO        : " + periodoMostrado_);
            if (lleno(c.efectivo)) linea("FORMA DE PAGO  : EFECTIVO");
            if (lleno(c.cheque)) {
                const std::string codigo = LegacyText::Trim(c.bcolibrad.value_or(""));
                linea("FORMA DE PAGO  : CHEQUE");
                linea("BANCO          : " + codigo + " - " + banco(codigo));
                linea("NUMERO CHEQUE  : " + LegacyText::Trim(c.nrocheque.value_or("")));
            }
            if (blanco(c.efectivo) && blanco(c.cheque)) linea("FORMA DE PAGO  : EFECTIVO");
            linea(std::string("RECTIFICATORIA : ") + (rectifica(c.rectifica) ? "SI" : "NO"));
            linea("");
            linea("TRIBUTO    IMP.RESULT.     MONTO PAGO");
            linea("R_3ra " + AlineaDerecha(texto523_, 17) + AlineaDerecha(texto524_, 16));
            linea("TOTAL " + AlineaDerecha(ConsultasResumen::FormatoImporte(texto523_), 17)
                  + AlineaDerecha(ConsultasResumen::FormatoMonto(texto524_), 16));
            linea("");
            linea("NC " + p_.ValorNC + "  Fec.Generación: " + ahora.format("dd/mm/yyyy"));
        });
        escribe([&] {
            r.textoPlano = salida.archivo().written();
            salida.CierraArchivo();
            salida.archivo().commit();
        });
    }

private:
    EntornoResumen& e_;
    const ParametrosEnvio& p_;
    DbValue tipoNumero_;
    long tipo16_ = 0;
    std::string clave_;
    std::string periodoConsulta_;
    std::string periodoMostrado_;
    LegacyNumber::DecimalNumber monto523_;
    LegacyNumber::DecimalNumber monto524_;
    std::string texto523_;
    std::string texto524_;
    std::string trazaOmitida_;
    int lineasOmitidas_ = 0;
};

// Whether the plain text (<base>.PRN) or its rendering (the name up to its first "."
// and ".txt") would take the name of a report registered in SPOOL: it is never written
// over.
bool deOtroReporte(Database& db, const std::string& base)
{
    const std::string prn = base + ".PRN";
    const std::string txt = prn.substr(0, prn.find('.')) + ".txt";
    return db.queryInt("SELECT count(*) FROM SPOOL WHERE Archivo = ?1 COLLATE NOCASE OR Archivo = ?2 COLLATE NOCASE",
                       prn, txt)
               .value_or(0)
           > 0;
}

} // namespace

void CabeceraResumen(ImpLinea& out, const LocalDateTime& ahora)
{
    out.ImprimeEtiqueta("<!font!>Courier New<!/font!>");
    out.ImprimeEtiqueta("<!nHojas!>1<!/nHojas!>");
    out.ImprimeEtiqueta("<!Orientacion!>V<!/Orientacion!>");
    out.ImprimeEtiqueta("<!Color!>&H80000005&<!/Color!>");
    out.ImprimePos(300, 350, ahora.format("dd/mm/yyyy"), false, 10, 0);
    out.ImprimePos(5500, 350, "Pag. 01/01", false, 10, 0);
    // These two lines spell the bold field in lower case, as the integrator has always
    // read them.
    out.EscribeLinea("pPos|300|600|" + ahora.format("hh:mm:ss") + "|false|10|0|");
    out.EscribeLinea("pPos|1300|1100|Resumen de envío - Formulario 0747|false|10|0|");
}

void GrabaTraza(const std::filesystem::path& traza, const std::string& sentencia)
{
    const std::string linea
        = LegacyText::encodeWindows1252(LegacyText::Replace(LegacyText::Replace(sentencia, "\r", " "), "\n", " ")) + "\r\n";
    // A trace that cannot be opened names the line given up, as one that cannot be written.
    OutputFile archivo(traza, OutputFile::Mode::Append, linea);
    archivo.write(linea);
    archivo.close();
}

ResultadoResumen ResumenEnvio(EntornoResumen& entorno, const ParametrosEnvio& p)
{
    ResultadoResumen r;
    Resumen resumen(entorno, p);
    const LocalDateTime ahora = entorno.reloj.now();
    // The amounts are read once, before anything is registered or written: one that
    // cannot be converted, or box rows that cannot be read, end the summary there (a
    // summary showing 0 for them would be handed over as if it were right).
    try {
        resumen.leeMontos();
    } catch (const LegacyError& e) {
        r.fallo = e.description();
        return r;
    } catch (const DbError& e) {
        r.fallo = std::string("No se pudieron leer los importes de las casillas 523 y 524 (DET): ") + userTextOf(e);
        return r;
    }
    try {
        resumen.pasadaSpool(ahora, r);
    } catch (const FalloEscritura&) {
        throw; // a report that cannot be written whole ends the run, never skipped
    } catch (const std::exception& e) {
        // The spool report is passed over and the plain text made all the same; the run
        // says which step was skipped and why, here and in Trace.txt.
        r.spoolOmitido = "Se omitió el reporte ZRB002 del SPOOL"
                         + (r.archivoSpool.empty() ? std::string() : " (" + r.archivoSpool + ")") + ": " + e.what();
        resumen.anotaTraza(r.spoolOmitido);
    }

    const std::string base = p.Formulario + p.Periodo + p.Semana + p.ValorNC;
    if (ParametrosEnvio::EsNombreSeguro(base) && !deOtroReporte(entorno.db, base)) {
        resumen.pasadaTexto(ahora, base, r);
        r.base = base;
    }
    r.trazaOmitida = resumen.trazaOmitida();
    return r;
}
