#pragma once

#include "RegistroAnexo.h"

#include <array>
#include <string>

class ReferenciasImportacion;
class NumeradorDocumentos;

// The field check of one register's annex lines: each field of a line, in order, is
// handed to valida() with its 0-based position. The check may rewrite the field (names
// cut and their "Ñ" replaced, a generated document number) and remembers what later
// fields of the same line depend on (person type, domicile, document and description
// types, first surname, the third category's amounts). On a refusal codigo() holds the
// code that the log turns into its message; for "0370" campoError() names the amount.
class ValidadorAnexo {
public:
    ValidadorAnexo(const RegistroAnexo& registro, const ReferenciasImportacion& referencias,
                   const NumeradorDocumentos& numerador, std::string ruc, std::string periodo);

    // Forgets what the previous line left.
    void comienzaLinea();
    // True when the field is accepted; `dato` arrives upper-cased and is trimmed here.
    bool valida(std::string& dato, int posicion);

    const std::string& codigo() const { return codigo_; }
    const std::string& campoError() const { return campoError_; }
    const RegistroAnexo& registro() const { return registro_; }

private:
    bool tipoPersona(const std::string& dato);
    bool domicilio(const std::string& dato);
    bool tipoDocumento(const std::string& dato);
    bool numeroDocumento(std::string& dato);
    bool tipoDescripcion(const std::string& dato);
    bool apellidoPaterno(std::string& dato);
    bool apellidoMaterno(std::string& dato);
    bool nombres(std::string& dato);
    bool razonSocial(std::string& dato);
    bool tipoRenta(const std::string& dato);
    bool monto(const std::string& dato);
    bool montoTercera(const std::string& dato, CampoAnexo campo);
    bool falla(const char* codigo);

    const RegistroAnexo& registro_;
    const ReferenciasImportacion& referencias_;
    const NumeradorDocumentos& numerador_;
    std::string ruc_;
    std::string periodo_;

    std::string codigo_;
    std::string campoError_;
    bool rechazado_ = false;
    // Line state.
    std::string persona_, domicilio_, tipoDoc_, descripcion_, paterno_;
    std::array<double, 4> montos_{}; // income, redeemed income, withholding, withholding on redeemed
};
