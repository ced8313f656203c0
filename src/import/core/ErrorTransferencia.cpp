/*
 * Maps a failure to the number and text of its error box: a LegacyError as given, a DbError by its
 * shown number, anything else 75.
 */
#include "ErrorTransferencia.h"

#include "Database.h"
#include "DbErrorText.h"
#include "LegacyError.h"

ErrorTransferencia ErrorTransferencia::de(const std::exception& e)
{
    if (const auto* l = dynamic_cast<const LegacyError*>(&e)) return {l->number(), l->description()};
    if (const auto* d = dynamic_cast<const DbError*>(&e))
        return {shownNumberOf(*d), userTextOf(*d)};
    return {75, e.what()};
}
