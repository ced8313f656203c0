#pragma once

#include <string>
#include <string_view>
#include <vector>

// Widths of combo-box drop-down lists, in pixels, from the average character width of
// the form's variable-pitch font. The Qt adapter measures kLetrasDeMedida with the
// form's font and applies the widths; a width below the box's own leaves the list as
// wide as the box.

// The 52 letters whose measured width gives the average character width.
inline constexpr std::string_view kLetrasDeMedida = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Average character width: the measured width of the 52 letters divided by 52 (whole
// part).
int AnchoPromedioCaracter(int anchoDeLasLetras);

// FijaAnchoCombo: n - 2 average characters.
int AnchoFijoCombo(int anchoCaracter, int n);

// AjustaAnchoCombo: the longest item, in characters, minus 2 average characters (an
// empty combo asks for a negative width).
int AnchoAjustadoCombo(int anchoCaracter, const std::vector<std::string>& items);
