#pragma once

#include "ClaveDeclaracion.h"
#include "Database.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the declaration form reads while it loads, besides the boxes and the registers.

// The header of the opened declaration as the form takes it: the order number (sent
// view) and the payment control's values. Each member set is written into its place, in
// the order formapago, numcheque, banco; unset members are left as they are.
struct CabeceraCargada {
    bool existe = false;
    std::optional<std::string> txtOrden;  // sent view: norden, "0" when it is NULL
    std::optional<std::string> norden;    // sent view: norden as stored (nullopt when NULL)
    std::optional<std::string> formapago; // "X", then "E" or "C"
    std::optional<std::string> numcheque;
    std::optional<std::string> banco;
};
// CargarCab: the CAB row of the declaration (document type 6) or, with `correl`, the HCAB
// row of that sending. When it exists: formapago "X"; a NULL nrocheque means cash unless
// the control's cheque number (`numchequeActual`) and the cheque column are both empty
// (then nothing more), and cash empties the cheque number; a stored nrocheque means a
// cheque with the stored bank and number, unless the bank is blank, as the save writes
// it for cash and for no payment form: then formapago "" (box 599, read later, gives the
// stored form; a declaration saved with none has no box 599 and so reopens with none).
CabeceraCargada CargarCab(Database& db, const ClaveDeclaracion& clave, const std::optional<std::string>& correl,
                          std::string_view numchequeActual);

// The header CargarCab reads is stored: the declaration (or that sending) is there.
bool ExisteCabecera(Database& db, const ClaveDeclaracion& clave, const std::optional<std::string>& correl);

// CargaZonas: the items of the accountant's zone list (PARAM 030 in the order stored):
// first 115 blanks (no zone), then per row the first 15 characters of Funcion, 100
// blanks and Argumento, so that the code is the item's last two characters.
std::vector<std::string> CargaZonas(Database& db);
// The characters of a zone item that the list shows (the zone's name).
constexpr std::size_t kVisiblesZona = 15;

// CAB holds the declaration (RUC, exercise and form; with `conTipoDoc` also the
// document type 6, as the exercise check asks).
bool ExisteDeclaracion(Database& db, const ClaveDeclaracion& clave, bool conTipoDoc);
