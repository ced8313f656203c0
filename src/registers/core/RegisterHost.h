#pragma once

#include "DescripcionRegistro.h"

#include <cstdint>
#include <optional>

// What a withholding dialog needs of the declaration form that opened it: the identity
// of the register grid's current row (the row a modification changes) and a refresh of
// that grid after a save, keeping its current row. The declaration form implements it;
// a dialog opened without one saves new rows and refreshes nothing.
class RegisterHost {
public:
    virtual ~RegisterHost() = default;
    // rowid of the current row of the register's grid in x0747_tmp1; nullopt when the
    // grid has no current row.
    virtual std::optional<std::int64_t> currentRegisterRow(Registro registro) = 0;
    // The register's grid reads the work table again and stays on its current row.
    virtual void refreshRegister(Registro registro) = 0;
};
