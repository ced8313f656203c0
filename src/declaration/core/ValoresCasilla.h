#pragma once

#include "MessageService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the boxes of the box array txtvalor do to their own texts: the debt arithmetic
// (521 from 359, 360 and 520; 523 from 521 and 522; the payment control's `importe` from
// 524), the form of a box while it has the focus and after it loses it, and the checks
// that run while a RUC is typed. Pure functions of the box texts; the form sets the
// answers into its controls (a change of 359, 360 or 520 -> CalcularB into 521; a change
// of 521 or 522 -> CalcularD into 523; a change of 524 -> CalcularImporteTotal into the
// payment control).

// The box text is empty after trimming.
bool Vacio(std::string_view texto);
// The box value as a whole number: 0 for a blank text; separators and parentheses are
// understood ("(1,234)" is -1234) and decimals round halves away from zero ("1,234.50" is
// 1235). A text that is not a number (which typing cannot produce) counts 0.
std::int64_t Vale(std::string_view texto);

// Box 521 "SALDO A PAGAR": "" when 359, 360 and 520 are all blank; else
// Vale(359) - Vale(360) - Vale(520) in display form ("(700)").
std::string CalcularB(std::string_view t359, std::string_view t360, std::string_view t520);
// Box 523 "TOTAL DE DEUDA TRIBUTARIA": "" when 521 and 522 are both blank; else the greater
// of 0 and Vale(522) + Vale(521), in display form.
std::string CalcularD(std::string_view t521, std::string_view t522);
// Whether an amount to pay `t524` is a payment in excess of the debt `t523` (as whole
// numbers): 524 > 523, unless 523 < 0 and 524 = 0.
bool PagoEnExceso(std::string_view t523, std::string_view t524);
// The payment control's `importe` from box 524: "" when blank, else "###,###,###,##0"
// ("1234" -> "1,234", "0" -> "0").
std::string CalcularImporteTotal(std::string_view t524);

// The text and maximum length of a box at a focus change. maxLength 0 means no limit;
// nullopt leaves the current limit.
struct EstadoCaja {
    std::string texto;
    std::optional<int> maxLength;
    bool operator==(const EstadoCaja&) const = default;
};
// The document length of a legal representative's document-type item (characters 68-69
// of the combo item); 0 when absent.
int LargoDocumento(std::string_view itemTipoDoc);
// Focus entering an unlocked box: 208 max 11, digits without leading zeros; 211 and 212
// max 12, unchanged; 226 max the document length of the chosen type (8 when none);
// every other box (the amounts 520, 522, 524) max 12 and a non-blank text as a plain
// whole number ("1,500" -> "1500").
EstadoCaja AlEntrarCasilla(int casilla, std::string_view texto, std::string_view itemTipoDoc);
// Focus leaving an unlocked box: 208 nothing; 211 and 212 max 11, digits without
// leading zeros; 226 max the document length (0, no limit, when no type is chosen); the
// amounts max 15 and a non-blank text in "###,###,###,##0" ("1500" -> "1,500").
EstadoCaja AlSalirCasilla(int casilla, std::string_view texto, std::string_view itemTipoDoc);

// The messages (critical, form caption) that typing a RUC into box 208 or 226 shows, in
// order, once the form has loaded: box 208 with exactly 11 characters: "El RUC no es
// Válido." when ValidaRuc refuses it, then "El RUC no puede ser igual al RUC del
// Contribuyente." when it is the declarant's; box 226 with a document type "06" and 11
// characters: "El RUC no es válido." when ValidaRuc refuses it. After any of them the form
// selects tab 6 and puts the focus back on the box.
std::vector<std::string> MensajesRucAlEscribir(int casilla, std::string_view texto, std::string_view rucDeclarante,
                                               std::string_view itemTipoDoc);

// The accountant's C.P.C. number (211) and C.M.A. number (212) exclude each other.
// pTemCasillas(index, indexSgt) runs when box `index` changes: when either box is empty
// nothing happens (nullopt); otherwise it asks (question, Yes/No, form caption) "Las
// casillas 211 y 212 son excluyentes." LF "¿Desea registrar información en la casilla
// 211?." and answers the box to empty and the box to take the focus: Yes empties
// indexSgt and focuses index, No the reverse.
struct DecisionExcluyentes {
    int vaciar = 0;
    int foco = 0;
    bool operator==(const DecisionExcluyentes&) const = default;
};
std::optional<DecisionExcluyentes> pTemCasillas(MessageService& mensajes, std::string_view titulo, int index,
                                                int indexSgt, std::string_view textoIndex,
                                                std::string_view textoSgt);
