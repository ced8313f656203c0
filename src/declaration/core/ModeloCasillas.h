#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The boxes (casillas) of form 0747: how each box value is stored in DET.i_valor, where
// the form keeps it, the display form of the debt boxes and the order in which the save
// copies the form's box array. Pure functions over texts; nothing here touches the
// database (GrabadorCasillas writes the rows).

// How a box value is stored in DET.i_valor.
enum class Almacenamiento {
    Crudo,   // the text exactly as handed in ("05", "1.2", "0100")
    Numerico // through the number pattern "###########0"; a text that is not a number unchanged
};

// Where the declaration form keeps a box, and so where a stored value goes back when a
// declaration is opened.
enum class DestinoCasilla {
    TxtValor,       // the box array txtvalor, index = box number (read as a number, then Forma)
    TxtValorCrudo,  // the box array, as stored (209, 225, 226)
    Control,        // a named control or a property of the payment control (`control`)
    Rectificacion,  // 871: optRectifica and the four ChkRectifica
    Ninguno         // not shown (counts, version boxes, key boxes, cheque and bank)
};

struct Casilla {
    int numero = 0;
    const char* significado = "";
    Almacenamiento almacenamiento = Almacenamiento::Numerico;
    DestinoCasilla destino = DestinoCasilla::Ninguno;
    const char* control = ""; // control name when destino is Control
};

// Every box that the form reads or writes, in ascending number.
const std::vector<Casilla>& DiccionarioCasillas();
// The dictionary entry of a box; nullopt for a number the form does not know.
const Casilla* BuscaCasilla(int numero);

// The 14 boxes of the box array that the save copies from txtvalor, in the save's order:
// 356, 359, 360, 520, 521, 522, 523, 524, 208, 209, 211, 212, 225, 226. Box 662 belongs
// to the array but not to this list.
const std::vector<int>& ListaCasillas();
// Every index of the box array txtvalor (the 14 above and 662).
const std::vector<int>& IndicesTxtValor();

// "002" for 2: the box number as DET.CASILLA holds it.
std::string TextoCasilla(int numero);
// The box number of a DET.CASILLA text ("002" -> 2); nullopt unless it is 1 to 3 digits
// giving 1-999.
std::optional<int> NumeroCasilla(std::string_view casilla);

// A value that the save leaves out: empty after trimming, or "________".
bool CasillaVacia(std::string_view valor);

// The text that DET.i_valor receives for a box: raw boxes (209, 225, 226, 721, 871)
// unchanged; every other box through "###########0" ("1,234" -> "1234", "(1,234)" ->
// "-1234", "05" -> "5", "12.5" -> "13"), a text that is not a number unchanged ("E").
std::string FormaAlmacenada(int casilla, std::string_view valor);

// The display form of a txtvalor box after its text has been set (Forma): a text that
// is not a number becomes empty (any box); the debt boxes 520-524 show negatives as
// "(1,234)" and others as "1,234" ("0" stays "0"); the other boxes keep their text.
std::string Forma(int casilla, std::string_view texto);

// The value that a stored DET/HDET row gives its place on the form when a declaration is
// opened: raw boxes as stored; numeric txtvalor boxes read as a number, written as plain
// text and passed through Forma. nullopt when the row is to be ignored: an unknown box,
// a box shown nowhere, or a numeric txtvalor box whose value is not a number.
std::optional<std::string> ValorCargado(int casilla, std::string_view valor);
