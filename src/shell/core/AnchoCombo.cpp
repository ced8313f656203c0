/*
 * Turns an average character width into combo drop-down widths in pixels, using whole-number
 * arithmetic.
 */
#include "AnchoCombo.h"

#include "LegacyText.h"

#include <algorithm>

int AnchoPromedioCaracter(int anchoDeLasLetras)
{
    return anchoDeLasLetras / static_cast<int>(kLetrasDeMedida.size());
}

int AnchoFijoCombo(int anchoCaracter, int n) { return anchoCaracter * (n - 2); }

int AnchoAjustadoCombo(int anchoCaracter, const std::vector<std::string>& items)
{
    long mayor = 0;
    for (const auto& item : items) mayor = std::max(mayor, LegacyText::Len(item));
    // For example, items "AB" and "ABCDE" at width 7 give 7 * (5 - 2) = 21.
    return anchoCaracter * (static_cast<int>(mayor) - 2);
}
