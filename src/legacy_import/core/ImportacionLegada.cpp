/*
 * Loads a legacy text file of second-category or non-domiciled withholdings into the work table
 * x0747_tmp1. ejecuta reads the whole file, checks every line with revisionPrevia, then loads the
 * reference tables and the logs. Each line is split on '|' and every field is validated in turn. A
 * valid line whose key is not yet known is inserted with its descriptions, joined name and
 * amounts. A rejected line goes to CorridaImportacion with its code. The key set starts from rows
 * already in the table and grows with each insert, so duplicates are caught both within the file
 * and against earlier loads.
 */
#include "ImportacionLegada.h"

#include "BitacoraImportacion.h"
#include "CorridaImportacion.h"
#include "FilaTrabajo.h"
#include "LegacyError.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "Paths.h"
#include "ProgramState.h"
#include "ReferenciasImportacion.h"
#include "ValidadorLegado.h"

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

constexpr const char* kFaltanCampos = "0201";
constexpr const char* kDuplicado = "0228";
constexpr const char* kTextoPrevio = "Cada línea del archivo debe terminar con el separador |";

// The numbered parameters ?1 to ?3 take document type, number and income type, in the order
// Not_Seek1 passes them.
constexpr const char* kConsultaSegunda = "SELECT count(*) FROM x0747_tmp1 WHERE TIP_RETENCION = 1 AND TIP_DOC_R = ?1 "
                                         "AND NUM_DOC_R = ?2 AND TIP_RENTA = ?3";
constexpr const char* kConsultaNoDomiciliados =
    "SELECT count(*) FROM x0747_tmp1 WHERE TIP_RETENCION = 2 AND TIP_PERSONA = ?1 AND NOMBRE_RS = ?2";

constexpr const char* kInserta =
    "INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, DES_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, DES_DOC_R, "
    "DES_RENTA, DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, NOMBRE_RS, MTO_PAGADO, MTO_RETENCION) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";

// A row's key in its register: second category (document type, number, income type),
// non-domiciled (person type, name).
using Clave = std::tuple<std::int64_t, std::string, std::int64_t>;

// Val reads the leading number, so "12B" gives 12 and "" gives 0. The cast then drops any
// fraction.
std::int64_t entero(std::string_view t) { return static_cast<std::int64_t>(LegacyNumber::Val(t)); }

std::string leeArchivo(const std::filesystem::path& ruta)
{
    std::ifstream in(ruta, std::ios::binary);
    if (!in) {
        // A missing file (53) is told apart from other open failures (75) only after opening has
        // failed.
        if (!std::filesystem::exists(ruta)) throw LegacyError(53, "File not found");
        throw LegacyError(75, "Path/File access error");
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The plain decimal text of an amount ("1234.50" -> "1234.5").
std::string formaSimple(std::string_view texto) { return LegacyNumber::CStr(LegacyNumber::Val(texto)); }

} // namespace

bool Not_Seek1(Database& db, int nTipo_Doc, std::string_view sNum_doc, int nTipo_renta)
{
    // No result counts as zero matches, so the answer is then true.
    return db.queryInt(kConsultaSegunda, nTipo_Doc, sNum_doc, nTipo_renta).value_or(0) == 0;
}

bool Not_Seek2(Database& db, int nTipo_per, std::string_view sNombre_rs)
{
    return db.queryInt(kConsultaNoDomiciliados, nTipo_per, sNombre_rs).value_or(0) == 0;
}

ImportacionLegada::ImportacionLegada(ProgramState& state, MessageService& mensajes, const Clock& reloj)
    : state_(state), mensajes_(mensajes), reloj_(reloj)
{
}

ResultadoImportacion ImportacionLegada::Transferencia_2da_Ant(const std::filesystem::path& carpeta,
                                                              const TasasAntiguas& tasas,
                                                              const ImportacionAnexo::Avance& avance)
{
    return ejecuta(Formato::SegundaAntigua, carpeta, tasas, avance);
}

ResultadoImportacion ImportacionLegada::Transferencia_ndo(const std::filesystem::path& carpeta,
                                                          const ImportacionAnexo::Avance& avance)
{
    return ejecuta(Formato::NoDomiciliados, carpeta, TasasAntiguas{}, avance);
}

ResultadoImportacion ImportacionLegada::ejecuta(Formato formato, const std::filesystem::path& carpeta,
                                                const TasasAntiguas& tasas, const ImportacionAnexo::Avance& avance)
{
    const bool segunda = formato == Formato::SegundaAntigua;
    // A second-category line carries nine fields; a non-domiciled line carries eight.
    const std::size_t numeroCampos = segunda ? 9 : 8;
    // The field read as empty when only blanks follow the last separator (1-based).
    const std::size_t campoOpcional = 8;
    ResultadoImportacion r;
    Database& db = state_.db();
    // The logs outlive the run's transaction: they are written once it has ended.
    std::optional<ReferenciasImportacion> referencias;
    std::optional<BitacoraImportacion> bitacora;
    CorridaImportacion corrida(mensajes_, avance, r);
    try {
        // An empty folder is refused before any path is built. The catch below hands the error to
        // corrida.falla.
        if (carpeta.empty()) throw LegacyError(5, "Invalid procedure call or argument");
        r.archivo = Paths::joinPlain(carpeta, state_.gFormulario + state_.gPeriodo + state_.gRuc
                                                  + (segunda ? ".2da" : ".ndo"));
        r.logErrores = BitacoraImportacion::rutaErrores(state_.gRptDir, state_.gRuc);
        const std::string bytes = leeArchivo(Paths::resolve(r.archivo));
        const std::vector<std::string> lineas = LegacyText::splitLines(LegacyText::decodeFileText(bytes));
        // revisionPrevia runs over all lines before any row is written. On failure the run ends as
        // PrevioFallido without touching the table.
        if (!revisionPrevia(lineas, 0)) {
            mensajes_.show(kTextoPrevio,
                           segunda ? "Error al cargar archivo de segunda categoría"
                                   : "Error al cargar archivo de no domiciliados",
                           MsgIcon::Critical);
            r.fin = ResultadoImportacion::Fin::PrevioFallido;
            return r;
        }

        referencias.emplace(ReferenciasImportacion::carga(db));
        bitacora.emplace(BitacoraImportacion::rutaPlano(state_.gRptDir, state_.gRuc), r.logErrores, *referencias);
        ValidadorLegado validador(*referencias, state_.gPeriodo, reloj_);
        // When the run cannot start, r is returned as CorridaImportacion left it.
        if (!corrida.empieza(db, static_cast<std::int64_t>(bytes.size()), *bitacora)) return r;

        // Existing keys are loaded so that a line repeating an earlier load is also rejected.
        // Non-domiciled keys use 0 as the third part.
        std::set<Clave> claves;
        {
            Statement s = db.prepare(segunda ? "SELECT TIP_DOC_R, NUM_DOC_R, TIP_RENTA FROM x0747_tmp1 WHERE TIP_RETENCION = 1"
                                             : "SELECT TIP_PERSONA, NOMBRE_RS, 0 FROM x0747_tmp1 WHERE TIP_RETENCION = 2");
            while (s.step()) claves.emplace(entero(s.text(0)), s.text(1), entero(s.text(2)));
        }
        Statement inserta = db.prepare(kInserta);
        const auto tasa = [](double v) { return LegacyNumber::decimalForm(v); };

        long numeroLinea = 0;
        for (const std::string& linea : lineas) {
            ++numeroLinea;
            std::vector<std::string> campos;
            std::string codigo;
            std::string_view resto(linea);
            // Fields are cut one separator at a time, upper-cased and validated at their 0-based
            // index. Cutting stops when the count is reached or a code is set. Text after the last
            // expected field is ignored.
            while (codigo.empty() && campos.size() < numeroCampos) {
                std::string campo;
                const std::size_t p = resto.find('|');
                if (p != std::string_view::npos) {
                    campo = LegacyText::UCase(resto.substr(0, p));
                    resto.remove_prefix(p + 1);
                } else if (campos.size() + 1 != campoOpcional || (resto.empty() && segunda)) {
                    codigo = kFaltanCampos;
                    break;
                }
                // A refused field is still stored. Its code stops the loop at the next check.
                const bool valido = segunda ? validador.Val_Transf_CVS(campo, static_cast<int>(campos.size()))
                                            : validador.Val_Transf_ndo(campo, static_cast<int>(campos.size()));
                if (!valido) codigo = validador.codigo();
                campos.push_back(std::move(campo));
            }
            if (codigo.empty()) {
                // The name: the business name, or the surnames and names joined by blanks.
                const bool razonSocial = segunda ? campos[2] == "2" : campos[1] == "2";
                const std::size_t paterno = segunda ? 3 : 2;
                // With paterno 3, "PEREZ", "DIAZ" and "ANA" give "PEREZ DIAZ ANA". A business name
                // is taken from campos[6] (campos[5] for non-domiciled).
                const std::string nombreRs = razonSocial ? campos[paterno + 3]
                                                         : campos[paterno] + " " + campos[paterno + 1] + " "
                                                               + campos[paterno + 2];
                // The second-category key is document type, number and income type. The
                // non-domiciled key is person type, joined name and 0, the same shape as the
                // preload query.
                Clave clave = segunda ? Clave{entero(campos[0]), campos[1], entero(campos[7])}
                                      : Clave{entero(campos[0]), nombreRs, 0};
                if (claves.count(clave)) {
                    codigo = kDuplicado;
                } else {
                    // Resetting before binding lets the one prepared statement serve every line.
                    inserta.reset();
                    inserta.bind(1, segunda ? 1 : 2);
                    if (segunda) {
                        inserta.bind(4, entero(campos[0]));
                        inserta.bind(5, campos[1]);
                        inserta.bind(6, entero(campos[7]));
                        // The lookup argument is the number's text after Val, not the field
                        // exactly as typed.
                        inserta.bind(7, referencias->leeParam("044", LegacyNumber::plainText(LegacyNumber::Val(campos[0])),
                                                             10, 32));
                        inserta.bind(8, referencias->leeParam("895", referencias->buscaArgumento("895", campos[7]), 7, 1));
                    } else {
                        inserta.bind(2, entero(campos[0]));
                        inserta.bind(3, referencias->leeParam("010", LegacyNumber::plainText(LegacyNumber::Val(campos[0])),
                                                             20, 1));
                    }
                    for (std::size_t i = 0; i < 3; ++i)
                        inserta.bind(static_cast<int>(9 + i), razonSocial ? std::string(" ") : campos[paterno + i]);
                    inserta.bind(12, nombreRs);
                    const std::string& pagado = campos[segunda ? 8 : 6];
                    inserta.bind(13, formaSimple(pagado));
                    if (segunda) {
                        const auto monto = LegacyNumber::decimalForm(LegacyNumber::Val(pagado));
                        // The withheld amount is derived from the paid amount and rates picked by
                        // income type. Types 1 and 3 use two rates each and type 2 uses one, all
                        // passed through decimalForm like the amount.
                        if (campos[7] == "1")
                            inserta.bind(14, formatoRetencion(monto, {tasa(tasas.gFactorRenta1), tasa(tasas.gTasaRenta1)}));
                        else if (campos[7] == "2")
                            inserta.bind(14, formatoRetencion(monto, {tasa(tasas.gTasaRenta2)}));
                        else if (campos[7] == "3")
                            inserta.bind(14, formatoRetencion(monto, {tasa(tasas.gTasaRenta3), tasa(tasas.gTasaRenta1)}));
                    } else {
                        // Non-domiciled lines carry the withheld amount themselves, in campos[7].
                        inserta.bind(14, formaSimple(campos[7]));
                    }
                    inserta.run();
                    // The key joins the set only after the insert has run, so a later repeat in
                    // the same file gets 0228.
                    claves.insert(std::move(clave));
                    corrida.guardada(linea);
                }
            }
            // If CorridaImportacion does not accept a rejection, the run ends early and returns r.
            // Otherwise progress advances once per line, accepted or rejected.
            if (!codigo.empty() && !corrida.rechazada(linea, codigo, "", numeroLinea)) return r;
            corrida.avanza();
        }
        corrida.termina();
    } catch (const std::exception& e) {
        corrida.falla(e);
    }
    return r;
}
