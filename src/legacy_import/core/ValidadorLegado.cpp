/*
 * Validates the fields of three older annex line layouts one position at a time, keeping per-line
 * state in members that later positions read. Each entry point trims the field in place,
 * dispatches on its position and sets codigo_ to the rule's code before checking it. A failure
 * goes through falla, which overwrites the code and returns false. The document and name fields
 * share persona and nombre, and the amounts share formaMontoValida. Existe_Ruc and Not_Seek are
 * standalone database lookups.
 */
#include "ValidadorLegado.h"

#include "Fechas.h"
#include "FuncionesComunes.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "ReferenciasImportacion.h"
#include "ReglasCampo.h"

namespace {

constexpr long kLargoNombre = 20;
constexpr long kLargoRazonSocial = 40;
constexpr long kLargoMonto = 15;
constexpr long kEnterosMonto = 12;
constexpr int kMarcaSegunda = 78;
constexpr int kMarcaComprobante = 79;
constexpr int kMarcaTipoComprobante = 62;

} // namespace

ValidadorLegado::ValidadorLegado(const ReferenciasImportacion& referencias, std::string periodo, const Clock& reloj)
    : referencias_(referencias), periodo_(std::move(periodo)), reloj_(reloj)
{
}

bool ValidadorLegado::falla(const char* codigo)
{
    codigo_ = codigo;
    return false;
}

bool ValidadorLegado::formaMontoValida(std::string_view dato, const char* caracter, const char* puntos,
                                       const char* enteros)
{
    const FormaMonto f = formaMonto(dato);
    bool valido = true;
    // Every broken rule calls falla, so the last one wins: "1a.2.3", with a bad character and two
    // points, ends with the points code.
    if (f.caracterInvalido) valido = falla(caracter);
    if (f.puntos > 1)
        valido = falla(puntos);
    else if (f.puntos == 1 && f.antesDelPunto > kEnterosMonto)
        valido = falla(enteros);
    return valido;
}

bool ValidadorLegado::nombre(std::string& dato, int posicion)
{
    // Positions 3 to 6 of the second-category and voucher lines, 2 to 5 of the
    // non-domiciled one: first surname, second surname, names, business name.
    switch (posicion) {
    case 0: {
        codigo_ = "0853";
        bool valido = true;
        // An empty first surname passes here; the second-surname check then reads paterno_ to
        // require at least one surname.
        if (!dato.empty()) {
            if (tipoNombre_ != "1")
                valido = falla("0853");
            else if (!tratamientoNombre(dato, kLargoNombre))
                valido = falla("0239");
        }
        paterno_ = dato;
        return valido;
    }
    case 1:
        // With kind "1", both surnames empty records 0359: paterno_ "" with dato "" fails, while
        // paterno_ "DIAZ" with dato "" passes.
        if (dato.empty()) return tipoNombre_ == "1" && paterno_.empty() ? falla("0359") : true;
        codigo_ = "0854";
        if (tipoNombre_ != "1") return falla("0854");
        return tratamientoNombre(dato, kLargoNombre) ? true : falla("0239");
    case 2:
        codigo_ = "0303";
        if (dato.empty()) return tipoNombre_ == "1" ? falla("0303") : true;
        if (tipoNombre_ != "1") return falla("0303");
        return tratamientoNombre(dato, kLargoNombre) ? true : falla("0239");
    default:
        codigo_ = "0304";
        // The business name is required only for kind "2" and may be up to 40 characters long
        // instead of 20.
        if (dato.empty()) return tipoNombre_ == "2" ? falla("0304") : true;
        if (tipoNombre_ != "2") return falla("0304");
        return tratamientoNombre(dato, kLargoRazonSocial) ? true : falla("0239");
    }
}

bool ValidadorLegado::persona(std::string& dato, int posicion, int marca)
{
    switch (posicion) {
    case 0:
        codigo_ = "0009";
        // marca selects the list flag that admits the document type for this line. The accepted
        // type is kept for the number check at the next position.
        if (dato.empty() || !referencias_.existeTipoDoc(dato, marca, periodo_)) return falla("0009");
        tipoDoc_ = dato;
        return true;
    case 1:
        codigo_ = "0010";
        // Val reads the type as a number, so "06" is also handled as a RUC. Any other type goes
        // only through validaNumDoc.
        if (LegacyNumber::Val(tipoDoc_) != 6) return referencias_.validaNumDoc(tipoDoc_, dato) ? true : falla("0010");
        if (FuncionesComunes::TipoRuc(dato) == FuncionesComunes::kRucRechazado || !referencias_.validaNumDoc("6", dato)
            || !FuncionesComunes::ValidaRuc(dato))
            return falla("0010");
        return true;
    case 2:
        codigo_ = "0302";
        if (dato != "1" && dato != "2") return falla("0302");
        // Kind "2" (business name) needs the document type to be exactly "6".
        if (dato == "2" && tipoDoc_ != "6") return falla("0323");
        tipoNombre_ = dato;
        return true;
    default:
        return nombre(dato, posicion - 3);
    }
}

bool ValidadorLegado::Val_Transf_CVS(std::string& dato, int posicion)
{
    dato = LegacyText::Trim(dato);
    if (posicion >= 0 && posicion <= 6) return persona(dato, posicion, kMarcaSegunda);
    if (posicion == 7) {
        codigo_ = "0305";
        return LegacyText::Len(dato) == 1 && referencias_.existeParam("895", dato, -1) ? true : falla("0305");
    }
    if (posicion == 8) {
        codigo_ = "0306";
        // An empty amount is set to "0" and passes.
        if (dato.empty() || dato == "0") {
            dato = "0";
            return true;
        }
        bool valido = formaMontoValida(dato, "0306", "0307", "0308");
        // The length limit is checked after the form rules and overrides their code.
        if (LegacyText::Len(dato) > kLargoMonto) valido = falla("0357");
        return valido;
    }
    return true;
}

bool ValidadorLegado::Val_Transf_ndo(std::string& dato, int posicion)
{
    dato = LegacyText::Trim(dato);
    switch (posicion) {
    case 0:
        codigo_ = "0202";
        return LegacyText::Len(dato) == 1 && referencias_.existeParam("010", dato, 0) ? true : falla("0202");
    case 1:
        codigo_ = "0302";
        if (dato != "1" && dato != "2") return falla("0302");
        tipoNombre_ = dato;
        return true;
    case 2:
    case 3:
    case 4:
    case 5:
        return nombre(dato, posicion - 2);
    case 6: {
        codigo_ = "0309";
        // Reset first, so a rejected or empty amount paid leaves 0 for position 7.
        montoPagado_ = 0;
        if (dato.empty() || dato == "0") {
            dato = "0";
            return true;
        }
        if (!formaMontoValida(dato, "0306", "0307", "0308")) return false;
        montoPagado_ = LegacyNumber::Val(dato);
        return true;
    }
    case 7:
        codigo_ = "0313";
        if (dato.empty() || dato == "0") {
            dato = "0";
            return true;
        }
        if (!formaMontoValida(dato, "0310", "0311", "0312")) return false;
        // For example, a paid amount of "100.50" with "120" at position 7 records 0314. With an
        // empty paid amount, any positive value here records it.
        return LegacyNumber::Val(dato) > montoPagado_ ? falla("0314") : true;
    default:
        return true;
    }
}

bool ValidadorLegado::Val_Transf_igv(std::string& dato, int posicion)
{
    dato = LegacyText::Trim(dato);
    if (posicion >= 0 && posicion <= 6) return persona(dato, posicion, kMarcaComprobante);
    switch (posicion) {
    case 7:
        codigo_ = "0317";
        // Cleared first, so a rejected type does not carry over into the series check.
        tipoComprobante_.clear();
        // A one-character type is padded on the left before the list lookup, so "1" becomes "01".
        if (LegacyText::Len(dato) == 1) dato = FuncionesComunes::RellenaIzquierdaCon(dato, 2, "0");
        if (!referencias_.existeParam("233", dato, kMarcaTipoComprobante)) return falla("0317");
        tipoComprobante_ = dato;
        return true;
    case 8:
        codigo_ = "0318";
        if (dato.empty()) {
            if (tipoComprobante_ != "11") return falla("0318");
            // Type "11" carries no series, and its empty field is replaced by "XXX".
            dato = "XXX";
            return true;
        }
        if (LegacyText::Len(dato) != 3 || LegacyNumber::Val(dato) <= 0 || tipoComprobante_ == "11"
            || !FuncionesComunes::EsNumerico(dato))
            return falla("0318");
        return true;
    case 9:
        codigo_ = "0319";
        if (dato.empty() || LegacyText::Len(dato) > 15 || LegacyNumber::Val(dato) <= 0
            || !FuncionesComunes::EsNumerico(dato))
            return falla("0319");
        return true;
    case 10: {
        codigo_ = "0320";
        const auto fecha = Fecha::lee(dato);
        if (LegacyText::Len(dato) != 10 || !fecha) return falla("0320");
        if (!FuncionesComunes::FechaEnRango(dato, "01/01/1850", "01/01/2500")) return falla("0320");
        if (!FechaNoPosterior(dato, reloj_)) return falla("0322");
        const double limite = LegacyNumber::Val(periodo_);
        // For example, with period "202403" the date 15/05/2024 gives 202405, which is above the
        // limit, so the code is 0321. A period of "2024" compares the year alone.
        const double valor = LegacyText::Len(periodo_) == 6 ? fecha->anio * 100.0 + fecha->mes : fecha->anio;
        if (valor > limite) return falla("0321");
        const std::string hoy = Fecha::de(reloj_.now()).ddmmyyyy();
        // This last range runs from 01/01/1998 to today; failing it leaves the code at 0320.
        return FuncionesComunes::FechaEnRango(dato, "01/01/1998", hoy) ? true : falla(codigo_.c_str());
    }
    case 11: {
        codigo_ = "0309";
        // Unlike the other amounts, an empty amount here fails with 0309 and is not set to "0".
        if (dato.empty()) return falla("0309");
        if (dato == "0") return true;
        bool valido = formaMontoValida(dato, "0306", "0307", "0308");
        if (LegacyText::Len(dato) > kLargoMonto) valido = falla("0357");
        return valido;
    }
    default:
        return true;
    }
}

bool Existe_Ruc(Database& db, int nTipo, std::string_view sNumRuc)
{
    // True when the lookup returns a row; a query that yields no value counts as not registered.
    return db.queryInt("SELECT 1 FROM F0746_RUC WHERE TIP_DOC_D = ?1 AND DOC_ID_D = ?2 AND IND_ACTIVO = 1 LIMIT 1",
                       nTipo, sNumRuc)
        .has_value();
}

bool Not_Seek(Database& db, std::string_view sNumRuc)
{
    // A count that cannot be read is taken as 0, so the result is true.
    return db.queryInt("SELECT count(*) FROM xCab WHERE Num_Ruc = ?1 AND ind_art33 = '0'", sNumRuc).value_or(0) <= 0;
}
