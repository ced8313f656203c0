#pragma once

#include <string>
#include <string_view>

// The text right-aligned in a field of `ancho` characters: blanks in front of a shorter
// text (at most 80 of them, the run the reports take them from), a text as long as the
// field or longer returned unchanged, never cut.
std::string AlineaDerecha(std::string_view texto, long ancho);
// The same appended to `destino`.
void AlineaDerecha(std::string_view texto, long ancho, std::string& destino);
