/*
 * Holds one fixed row for each of the four annex registers and finds a register by its
 * gTipoImporta value. Each row gives the fields in line order, the pre-scan kind and its messages,
 * the pair of TIP_RETENCION codes, the per-register rules and codes, the report data and the
 * form's query. The rows live in a static array, so the pointer returned stays valid for the whole
 * program.
 */
#include "RegistroAnexo.h"

namespace {

using C = CampoAnexo;

// The pre-scan message shared by the three registers whose lines must end with "|".
const std::string kSeparador = "Cada línea del archivo debe terminar con el separador |";

// Only the third-category row counts separators, so its lines need exactly 13 "|". The ".ifc" row
// has no TipoPersona, so posicion(TipoPersona) gives numeroCampos() for it. Its nine amounts are
// all Monto, and posicion finds only the first.
const RegistroAnexo kRegistros[] = {
    {1, ".2da",
     {C::TipoPersona, C::Domicilio, C::TipoDocumento, C::NumeroDocumento, C::TipoDescripcion, C::ApellidoPaterno,
      C::ApellidoMaterno, C::Nombres, C::RazonSocial, C::TipoRenta, C::Monto},
     false, kSeparador, "Error al cargar archivo de segunda categoría", "Cargando archivo texto de segunda categoría", 1,
     2, true, true, "0309", "0356", "2DA", "ZRB005", "REPORTE DE ERRORES DE IMPORTACIÓN DE SEGUNDA CATEGORÍA", 1004,
     "Select * FROM x0747_tmp1 where TIP_RETENCION =1 or TIP_RETENCION =2"},
    {2, ".3ra",
     {C::TipoPersona, C::Domicilio, C::TipoDocumento, C::NumeroDocumento, C::TipoDescripcion, C::ApellidoPaterno,
      C::ApellidoMaterno, C::Nombres, C::RazonSocial, C::RentaEjercicio, C::RentaRescatada, C::Retencion,
      C::RetencionRescatada},
     true, "El archivo de importación no tiene el número de campos correctos", "Importar",
     "Cargando archivo texto de tercera categoría", 6, 7, false, true, "0309", "0361", "3RA", "ZRB006",
     "REPORTE DE ERRORES DE IMPORTACIÓN DE TERCERA CATEGORÍA", 1005,
     "Select * FROM x0747_tmp1 where TIP_RETENCION =6 or TIP_RETENCION =7"},
    {3, ".div",
     {C::TipoPersona, C::Domicilio, C::TipoDocumento, C::NumeroDocumento, C::TipoDescripcion, C::ApellidoPaterno,
      C::ApellidoMaterno, C::Nombres, C::RazonSocial, C::Monto},
     false, kSeparador, "Error al cargar archivo de dividendos", "Cargando archivo texto de dividendos", 4, 5, true,
     true, "0354", "0356", "DIV", "ZRB007", "REPORTE DE ERRORES DE IMPORTACIÓN DE DIVIDENDOS", 1003,
     "Select * FROM x0747_tmp1 where TIP_RETENCION =4 or TIP_RETENCION =5"},
    {4, ".ifc",
     {C::Domicilio, C::TipoDocumento, C::NumeroDocumento, C::TipoDescripcion, C::ApellidoPaterno, C::ApellidoMaterno,
      C::Nombres, C::RazonSocial, C::Monto, C::Monto, C::Monto, C::Monto, C::Monto, C::Monto, C::Monto, C::Monto,
      C::Monto},
     false, kSeparador, "Error al cargar archivo de Otras Rentas y/o Pérdidas Atribuidas",
     "Cargando archivo texto de Otras Rentas y/o Pérdidas Atribuidas", 8, 9, false, false, "0309", "0356", "IFC",
     "ZRB008", "REPORTE DE ERRORES DE IMPORTACIÓN DE OTRAS RENTAS Y/O PÉRDIDAS ATRIBUIDAS", 1002,
     "Select * FROM x0747_tmp1 where TIP_RETENCION =8 or TIP_RETENCION =9"},
};

} // namespace

const RegistroAnexo* registroAnexo(int tipoImporta)
{
    // A linear search over four rows; nullptr for any other value.
    for (const auto& r : kRegistros)
        if (r.tipoImporta == tipoImporta) return &r;
    return nullptr;
}
