#pragma once

#include "DescripcionRegistro.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database;

// A stored row of a register as the modify loader reads it: each cell as text ("" for
// an empty cell).
struct FilaGuardada {
    std::string tipDoc;       // TIP_DOC_R
    std::string numDoc;       // NUM_DOC_R
    std::string nombre;       // NOMBRE_RS
    std::string tipRetencion; // TIP_RETENCION
    std::string apePat, apeMat, nombres;
    std::string tipPersona;   // TIP_PERSONA
    std::string tipRenta;     // TIP_RENTA
    std::vector<std::string> montos; // the register's amount columns, in the order of its boxes
};

// The row of that identity when it belongs to the register.
std::optional<FilaGuardada> LeeFilaGuardada(Database& db, const DescripcionRegistro& descripcion,
                                            std::int64_t fila);

// What the modify loader puts into the dialog's controls.
struct ValoresModificacion {
    bool ruc = false;            // "RUC" (else "Otros Documentos")
    std::string codigoTipo;      // two-digit code of the document type to choose ("" none)
    std::string numero;          // into txtNumRuc or TxtNumDoc, as stored
    bool porNombres = false;     // "Nombre " (else "Razón Social")
    std::string apePat, apeMat, nombres, razon;
    std::vector<std::string> montos; // into the amount boxes, as stored
    bool domiciliado = true;
    bool natural = true;
    std::string codigoRenta;     // trimmed income code to choose in the second category
    bool operator==(const ValoresModificacion&) const = default;
};

ValoresModificacion MapeaFila(const DescripcionRegistro& descripcion, const FilaGuardada& fila);

// The first item whose first `ancho` characters, trimmed, equal the code; nullopt when
// none does (the list then keeps no chosen item).
std::optional<int> BuscaItem(const std::vector<std::string>& items, const std::string& codigo, int ancho);
