#pragma once

#include <string>
#include <vector>

// What a field of an annex line holds; the field checks and the row follow from it.
enum class CampoAnexo {
    TipoPersona,
    Domicilio,
    TipoDocumento,
    NumeroDocumento,
    TipoDescripcion,
    ApellidoPaterno,
    ApellidoMaterno,
    Nombres,
    RazonSocial,
    TipoRenta,       // second category: income kind or letter of the law
    Monto,           // an amount of the second-category, dividends and other-income files
    RentaEjercicio,  // third category: income of the year
    RentaRescatada,  // third category: redeemed income, not above the income of the year
    Retencion,       // third category: withholding, computed when empty
    RetencionRescatada, // third category: withholding on redeemed income, not above the withholding
};

// The four withholding registers that an annex file loads, and everything in which
// their imports differ. One row per register; the run and the field checks read it.
struct RegistroAnexo {
    int tipoImporta;         // 1 second category, 2 third, 3 dividends, 4 other income
    std::string extension;   // ".2da"
    std::vector<CampoAnexo> campos; // in the order of the line; their count is the field count
    bool cuentaSeparadores;  // pre-scan: every line holds exactly campos.size() "|" (else: ends with "|")
    std::string textoPrevio; // message of a failed pre-scan
    std::string tituloPrevio;
    std::string textoCarga;  // loading caption
    int codigoDomiciliado;   // TIP_RETENCION of a domiciled person (domicile "1")
    int codigoNoDomiciliado;
    bool reglaJuridicaDomiciliada; // "0352": a juridical person must not be domiciled
    bool reglaRucDeclarante;       // "0355": the withheld RUC is not the declarant's
    std::string codigoMontoEnCurso; // code an amount check stands on ("0309"; dividends "0354")
    std::string codigoLargoRetencion; // code of a computed withholding too long for its column
    std::string etiqueta;    // Tag of the result dialog: "2DA", "3RA", "DIV", "IFC"
    std::string codRep;      // error report code ZRB005..ZRB008
    std::string tituloReporte;
    int ayuda;               // help context id of the import dialog
    std::string filtroRegistro; // the form's register query after a run

    std::size_t numeroCampos() const { return campos.size(); }
    // Index of the first field of that kind in the line; numeroCampos() when none.
    std::size_t posicion(CampoAnexo campo) const
    {
        std::size_t i = 0;
        while (i < campos.size() && campos[i] != campo) ++i;
        return i;
    }
    int codigoRetencion(bool domiciliado) const { return domiciliado ? codigoDomiciliado : codigoNoDomiciliado; }
};

// The register of gTipoImporta 1..4; nullptr for any other value.
const RegistroAnexo* registroAnexo(int tipoImporta);
