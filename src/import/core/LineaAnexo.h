#pragma once

#include <string>
#include <string_view>
#include <vector>

class ValidadorAnexo;

// One line of an annex file cut at its "|" separators and checked field by field.
struct LineaAnexo {
    bool aceptada = false;
    std::string codigo;               // the refusal's code when not accepted
    std::vector<std::string> campos;  // N: the fields as the check left them (after a refused one: empty)

    // Cuts and checks `linea` (as read, without its line end) with the register's
    // check, into this object (whose memory a run reuses line after line): each field
    // before its "|" is upper-cased and trimmed and handed to the check in order; the
    // first refused field refuses the line with the check's code. Fields after the
    // register's count are not read. A line that ends before its last field, or a rest
    // of blanks without a separator, is refused with "0201"; only at the 10th field is
    // such a rest read as an empty field.
    void examina(std::string_view linea, ValidadorAnexo& validador);
};
