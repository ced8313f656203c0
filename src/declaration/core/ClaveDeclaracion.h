#pragma once

#include <string>

// The key of one declaration as the module's tables hold it: the declarant's RUC, the
// exercise "yyyy" and the form number ("0747"); the declarant's document type is always
// 6 (RUC). Values are used as given: callers trim them first, as the save does.
struct ClaveDeclaracion {
    std::string ruc;
    std::string periodo;
    std::string formulario = "0747";

    static constexpr int kTipDocD = 6;
    bool operator==(const ClaveDeclaracion&) const = default;
};
