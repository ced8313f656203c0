#pragma once

#include "Clock.h"
#include "Database.h"

#include <string>
#include <string_view>

class ReferenciasImportacion;

// The field checks of the older annex lines: the nine-field second-category line
// (Val_Transf_CVS), the eight-field non-domiciled line (Val_Transf_ndo) and the
// twelve-field voucher line (Val_Transf_igv). Each takes the field's text (trimmed and
// normalised in place: names cut and their "Ñ" replaced, an empty amount set to "0", a
// voucher type padded, an empty series "XXX") and its 0-based position, answers whether
// it passes and leaves the code of the rule applied in codigo(). Later positions of a
// line read what earlier ones left (document type, description kind, first surname,
// voucher type, amount paid); nothing is cleared between lines, as on the import screen.
//
// Choice made here: the voucher date's year and month are compared with the exercise
// as it is written: with a four-digit exercise the date's year must not exceed it, with
// a six-digit period its yyyymm must not exceed it.
class ValidadorLegado {
public:
    ValidadorLegado(const ReferenciasImportacion& referencias, std::string periodo, const Clock& reloj);

    bool Val_Transf_CVS(std::string& dato, int posicion);
    bool Val_Transf_ndo(std::string& dato, int posicion);
    bool Val_Transf_igv(std::string& dato, int posicion);

    // CodigoErrorImportar: the code of the last rule applied.
    const std::string& codigo() const { return codigo_; }
    void fijaCodigo(std::string codigo) { codigo_ = std::move(codigo); }

private:
    // Positions 0 to 6 of the second-category and voucher lines; `marca` is the position
    // of the flag of list 044 that admits the document type.
    bool persona(std::string& dato, int posicion, int marca);
    bool nombre(std::string& dato, int posicion);
    bool falla(const char* codigo);
    // The amount rules with their three codes (invalid character, two points, more than
    // 12 digits before the point); the code set last stays.
    bool formaMontoValida(std::string_view dato, const char* caracter, const char* puntos, const char* enteros);

    const ReferenciasImportacion& referencias_;
    std::string periodo_;
    const Clock& reloj_;
    std::string codigo_;
    // Line state.
    std::string tipoDoc_, tipoNombre_, paterno_, tipoComprobante_;
    double montoPagado_ = 0;
};

// Existe_Ruc: the document number is registered as active in F0746_RUC.
bool Existe_Ruc(Database& db, int nTipo, std::string_view sNumRuc);
// Not_Seek: xCab holds no row of the RUC whose ind_art33 is "0".
bool Not_Seek(Database& db, std::string_view sNumRuc);
