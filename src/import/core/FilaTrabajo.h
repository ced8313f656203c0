#pragma once

#include "Database.h"
#include "LegacyNumber.h"
#include "RecalculoRetenciones.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ProgramState;
struct RegistroAnexo;
class ReferenciasImportacion;

// The columns of the work table x0747_tmp1 that an imported row fills, in the table's
// order. A column the register does not write stays NULL.
enum class ColumnaTrabajo {
    TIP_PERSONA, DES_PERSONA, TIP_RETENCION, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, DES_RENTA, DES_DOC_R, NOMBRE_RS,
    DES_RAZON, DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, MTO_PAGADO, MTO_RETENCION, MTO_PAGADO_RR,
    MTO_RETENCION_RR, mto_ret2da_RE, mto_ret2da_RI, mto_ret2da_PC, mto_ret3ra_NE, mto_ret3ra_RE, mto_ret3ra_RI,
    mto_ret3ra_PN, mto_rfe_RN, mto_rfe_IR,
};
constexpr std::size_t kColumnasTrabajo = 26;
const std::array<const char*, kColumnasTrabajo>& nombresColumnasTrabajo();

// The withholding rates an import multiplies by (list 941, as the program state holds
// them), kept as exact decimals.
struct TasasImportacion {
    LegacyNumber::DecimalNumber pnDom1, pnDom2, pnNoDom, tercera, dividendos;
    static TasasImportacion de(const ProgramState& state);
};

// One accepted line as the row it becomes.
struct FilaTrabajo {
    std::array<DbValue, kColumnasTrabajo> valores;
    int tipRetencion = 0;
    int tipDocR = 0;
    std::string numDocR;

    const DbValue& operator[](ColumnaTrabajo c) const { return valores[static_cast<std::size_t>(c)]; }
    DbValue& operator[](ColumnaTrabajo c) { return valores[static_cast<std::size_t>(c)]; }
};

// Makes `fila` the row of a line whose fields the register's check accepted (as it left
// them), or answers the code that refuses the line when a value would not fit its
// column (a computed withholding longer than 15 characters); "" when the row is made.
// `fila` may hold an earlier row: its texts' memory is reused, and every column this
// row does not write is left NULL. After a refusal `fila` holds no usable row.
std::string_view armaFilaTrabajo(FilaTrabajo& fila, const RegistroAnexo& registro, const std::vector<std::string>& campos,
                                 const ReferenciasImportacion& referencias, const TasasImportacion& tasas,
                                 const std::string& periodo);
