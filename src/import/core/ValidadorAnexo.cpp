/*
 * Checks the fields of one annex line in order: valida trims the field, picks the check from the
 * register's field layout at that position and answers through rechazado_. Each check first sets
 * codigo_ to its default code; falla then overwrites it and marks the field refused, and a later
 * falla in the same call overwrites again, so the last refusal reached names the code. Checks
 * store what later fields of the line read (person type, domicile, document and description types,
 * first surname, third-category amounts), so fields must come in layout order with comienzaLinea
 * between lines. Positions outside the layout are accepted unchecked.
 */
#include "ValidadorAnexo.h"

#include "FuncionesComunes.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "NumeradorDocumentos.h"
#include "ParamLookups.h"
#include "ReferenciasImportacion.h"
#include "ReglasCampo.h"

#include <cmath>

namespace {

// Maximum lengths in characters: names, business names, amounts overall, integer digits of an
// amount, document numbers.
constexpr long kLargoNombre = 20;
constexpr long kLargoRazonSocial = 40;
constexpr long kLargoMonto = 15;
constexpr long kEnterosMonto = 12;
constexpr long kLargoNumDoc = 15;

// Text that campoError_ takes for a 0370 refusal; the default branch covers RetencionRescatada.
std::string_view nombreMonto(CampoAnexo campo)
{
    switch (campo) {
    case CampoAnexo::RentaEjercicio: return "la renta del ejercicio";
    case CampoAnexo::RentaRescatada: return "la renta rescatada o redimida";
    case CampoAnexo::Retencion: return "la retención de tercera categoría";
    default: return "la retención de rentas rescatadas";
    }
}

} // namespace

ValidadorAnexo::ValidadorAnexo(const RegistroAnexo& registro, const ReferenciasImportacion& referencias,
                               const NumeradorDocumentos& numerador, std::string ruc, std::string periodo)
    : registro_(registro), referencias_(referencias), numerador_(numerador), ruc_(std::move(ruc)),
      periodo_(std::move(periodo))
{
}

// codigo_ and rechazado_ are kept; valida resets rechazado_ for each field.
void ValidadorAnexo::comienzaLinea()
{
    persona_.clear();
    domicilio_.clear();
    tipoDoc_.clear();
    descripcion_.clear();
    paterno_.clear();
    montos_ = {};
    campoError_.clear();
}

// Answers false so a check can end with return falla(...).
bool ValidadorAnexo::falla(const char* codigo)
{
    codigo_ = codigo;
    rechazado_ = true;
    return false;
}

bool ValidadorAnexo::valida(std::string& dato, int posicion)
{
    // Blanks trimmed in place, as Trim does.
    const std::size_t ultimo = dato.find_last_not_of(' ');
    // Right blanks then left blanks are removed; an all-blank field becomes empty.
    dato.erase(ultimo == std::string::npos ? 0 : ultimo + 1);
    dato.erase(0, dato.find_first_not_of(' ') == std::string::npos ? dato.size() : dato.find_first_not_of(' '));
    if (posicion < 0 || static_cast<std::size_t>(posicion) >= registro_.campos.size()) return true;
    // Reset per field so one refusal never carries into the next field.
    rechazado_ = false;
    switch (registro_.campos[static_cast<std::size_t>(posicion)]) {
    case CampoAnexo::TipoPersona: tipoPersona(dato); break;
    case CampoAnexo::Domicilio: domicilio(dato); break;
    case CampoAnexo::TipoDocumento: tipoDocumento(dato); break;
    case CampoAnexo::NumeroDocumento: numeroDocumento(dato); break;
    case CampoAnexo::TipoDescripcion: tipoDescripcion(dato); break;
    case CampoAnexo::ApellidoPaterno: apellidoPaterno(dato); break;
    case CampoAnexo::ApellidoMaterno: apellidoMaterno(dato); break;
    case CampoAnexo::Nombres: nombres(dato); break;
    case CampoAnexo::RazonSocial: razonSocial(dato); break;
    case CampoAnexo::TipoRenta: tipoRenta(dato); break;
    case CampoAnexo::Monto: monto(dato); break;
    case CampoAnexo::RentaEjercicio:
    case CampoAnexo::RentaRescatada:
    case CampoAnexo::Retencion:
    case CampoAnexo::RetencionRescatada:
        montoTercera(dato, registro_.campos[static_cast<std::size_t>(posicion)]);
        break;
    }
    return !rechazado_;
}

bool ValidadorAnexo::tipoPersona(const std::string& dato)
{
    codigo_ = "0350";
    // One character, present in parameter table "010" and passing valorByte; persona_ is only kept
    // when all three hold.
    if (LegacyText::Len(dato) != 1 || !referencias_.existeParam("010", dato, 0) || !valorByte(dato))
        return falla("0350");
    persona_ = dato;
    return true;
}

bool ValidadorAnexo::domicilio(const std::string& dato)
{
    codigo_ = "0351";
    // Stored even when refused, so later fields of the line still see it.
    domicilio_ = dato;
    if (LegacyText::Len(dato) != 1 || !referencias_.existeParam("047", dato, 0)) falla("0351");
    // Under reglaJuridicaDomiciliada, person type "2" with domicile "1" is refused with 0352,
    // replacing 0351.
    if (registro_.reglaJuridicaDomiciliada && persona_ == "2" && dato == "1") falla("0352");
    return !rechazado_;
}

bool ValidadorAnexo::tipoDocumento(const std::string& dato)
{
    codigo_ = "0009";
    const auto valor = LegacyNumber::toDouble(dato);
    // A non-numeric type is refused at once; a zero type skips the table lookup but must match the
    // domicile: domicile "1" refuses zero (0358), domicile "2" requires it (0353).
    if (dato.empty() || !valor) return falla("0009");
    const bool cero = *valor == 0;
    if (!(referencias_.existeTipoDoc(dato, kTipoDocRetenido, periodo_) || cero) || !valorByte(dato)) falla("0009");
    if (domicilio_ == "1" && cero) falla("0358");
    if (domicilio_ == "2" && !cero) falla("0353");
    tipoDoc_ = dato;
    return !rechazado_;
}

bool ValidadorAnexo::numeroDocumento(std::string& dato)
{
    codigo_ = "0010";
    // Compared as a number, so "06" also takes the RUC path; a non-numeric type gives -1 and never
    // matches.
    if (LegacyNumber::toDouble(tipoDoc_).value_or(-1) == 6) {
        if (FuncionesComunes::TipoRuc(dato) == FuncionesComunes::kRucRechazado || !referencias_.validaNumDoc("6", dato)
            || !FuncionesComunes::ValidaRuc(dato))
            falla("0010");
        if (registro_.reglaRucDeclarante && dato == ruc_) falla("0355");
    } else if (tipoDoc_ == "0") {
        // Type "0" discards the typed number and puts the numerator's next number for the
        // register's non-domiciled code in its place.
        dato = numerador_.siguiente(registro_.codigoNoDomiciliado);
    } else if (!referencias_.validaNumDoc(tipoDoc_, dato)) {
        falla("0010");
    }
    // Applied to the generated number as well as the typed one.
    if (!rechazado_ && LegacyText::Len(dato) > kLargoNumDoc) falla("0010");
    return !rechazado_;
}

bool ValidadorAnexo::tipoDescripcion(const std::string& dato)
{
    codigo_ = "0302";
    if (dato != "1" && dato != "2") return falla("0302");
    // Description "2" is only allowed with document types "0" or "6"; descripcion_ is stored even
    // when 0323 refuses it.
    if (dato == "2" && tipoDoc_ != "0" && tipoDoc_ != "6") falla("0323");
    descripcion_ = dato;
    return !rechazado_;
}

bool ValidadorAnexo::apellidoPaterno(std::string& dato)
{
    codigo_ = "0853";
    // Kept before the checks so an empty first surname is still seen by the second surname; taken
    // again after tratamientoNombre so it holds what that left in dato.
    paterno_ = dato;
    if (dato.empty()) return true;
    if (descripcion_ != "1") return falla("0853");
    if (!tratamientoNombre(dato, kLargoNombre)) falla("0239");
    paterno_ = dato;
    return !rechazado_;
}

bool ValidadorAnexo::apellidoMaterno(std::string& dato)
{
    if (dato.empty()) {
        // An empty second surname is refused only for description "1" when the first surname is
        // empty too: at least one surname is required.
        if (descripcion_ == "1" && paterno_.empty()) return falla("0359");
        return true;
    }
    codigo_ = "0854";
    if (descripcion_ != "1") return falla("0854");
    if (!tratamientoNombre(dato, kLargoNombre)) falla("0239");
    return !rechazado_;
}

bool ValidadorAnexo::nombres(std::string& dato)
{
    codigo_ = "0303";
    // Names are required for description "1" and refused for any other description.
    if (dato.empty()) return descripcion_ == "1" ? falla("0303") : true;
    if (descripcion_ != "1") return falla("0303");
    if (!tratamientoNombre(dato, kLargoNombre)) falla("0239");
    return !rechazado_;
}

bool ValidadorAnexo::razonSocial(std::string& dato)
{
    codigo_ = "0304";
    // The business name mirrors the names: required for description "2", refused otherwise.
    if (dato.empty()) return descripcion_ == "2" ? falla("0304") : true;
    if (descripcion_ != "2") return falla("0304");
    if (!tratamientoNombre(dato, kLargoRazonSocial)) falla("0239");
    return !rechazado_;
}

bool ValidadorAnexo::tipoRenta(const std::string& dato)
{
    bool valido = true;
    // Person "2" with domicile "2" takes the kind from table "940"; person "1" with domicile "1"
    // allows only "1" or "2"; other pairs accept any text that passes the byte check.
    if (persona_ == "2" && domicilio_ == "2")
        valido = LegacyText::Len(dato) == 1 && referencias_.existeParam("940", dato, -1);
    else if (persona_ == "1" && domicilio_ == "1")
        valido = dato == "1" || dato == "2";
    // The income kind is kept in a byte column: a value that does not fit is refused
    // here rather than failing when the row is saved.
    if (!dato.empty() && !valorByte(dato)) valido = false;
    return valido ? true : falla("0305");
}

bool ValidadorAnexo::monto(const std::string& dato)
{
    // The code named by the register is the default for any refusal of this amount.
    codigo_ = registro_.codigoMontoEnCurso;
    if (dato.empty()) return falla("0354");
    // A plain "0" is accepted before any form check.
    if (dato == "0") return true;
    const FormaMonto f = formaMonto(dato);
    if (f.caracterInvalido) falla("0306");
    if (f.puntos > 1)
        falla("0307");
    else if (f.puntos == 1 && f.antesDelPunto > kEnterosMonto)
        falla("0308");
    // An amount longer than 15 characters gives 0356, replacing an earlier code.
    if (f.largo > kLargoMonto) falla("0356");
    // What passes the character rules but is no number (a lone ".", a control
    // character) is refused with the code the check stands on.
    if (!rechazado_ && !LegacyNumber::plainNumber(dato)) {
        codigo_ = registro_.codigoMontoEnCurso;
        rechazado_ = true;
    }
    return !rechazado_;
}

bool ValidadorAnexo::montoTercera(const std::string& dato, CampoAnexo campo)
{
    const bool retencion = campo == CampoAnexo::Retencion || campo == CampoAnexo::RetencionRescatada;
    // Maps RentaEjercicio through RetencionRescatada to 0 through 3, which needs those four values
    // consecutive and in montos_'s order.
    const std::size_t indice = static_cast<std::size_t>(campo) - static_cast<std::size_t>(CampoAnexo::RentaEjercicio);
    const char* enCurso = retencion ? "0313" : "0309";
    codigo_ = enCurso;
    // Cleared first, so a refused or empty amount counts as zero in the later comparisons.
    montos_[indice] = 0;
    // An empty withholding is accepted; an empty income is refused with 0354.
    if (dato.empty()) return retencion ? true : falla("0354");
    if (dato == "0") return true;
    const FormaMonto f = formaMonto(dato);
    if (f.caracterInvalido) falla(retencion ? "0310" : "0306");
    if (f.puntos > 1) {
        falla(retencion ? "0311" : "0307");
    } else if (f.puntos == 1 && f.antesDelPunto > kEnterosMonto) {
        falla(retencion ? "0312" : "0308");
    } else if (f.puntos == 0 && f.largo > kEnterosMonto) {
        falla("0370");
        campoError_ = nombreMonto(campo);
    }
    if (!rechazado_) {
        // The value is stored only when the text parses as a plain number; otherwise the field
        // takes its default code.
        if (const auto valor = LegacyNumber::plainNumber(dato))
            montos_[indice] = *valor;
        else
            falla(enCurso);
    }
    // A redeemed income above the income (0363), or a withholding on redeemed income above the
    // withholding (0362), is refused; both compare with amounts stored earlier in the line.
    if (!rechazado_ && campo == CampoAnexo::RentaRescatada && montos_[1] > montos_[0]) falla("0363");
    if (!rechazado_ && campo == CampoAnexo::RetencionRescatada && montos_[3] > montos_[2]) falla("0362");
    // Checked even after an earlier refusal, so an overlong amount always ends with 0361 or 0356.
    if (f.largo > kLargoMonto) falla(retencion ? "0361" : "0356");
    return !rechazado_;
}
