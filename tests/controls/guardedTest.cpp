/*
 * Tests guarded, which runs a body and reports whether it succeeded, turning a thrown error into a
 * message box. A body that returns yields true and shows no box. Any throw yields false and
 * exactly one critical OK box titled with the caption, whose text depends on what was thrown.
 */
#include "guarded.h"

#include "Database.h"
#include "LegacyError.h"
#include "ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(guarded, RunsTheBodyAndShowsNothingWhenItSucceeds)
{
    ScriptedMessageService messages;
    int runs = 0;
    EXPECT_TRUE(guarded(messages, "Form", [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(messages.shown().empty());
}

TEST(guarded, TurnsEveryErrorIntoOneCriticalBoxTitledWithTheCaption)
{
    struct Case {
        std::function<void()> body;
        std::string text;
    };
    const Case cases[] = {
        {[] { throw LegacyError(3022, "Clave duplicada", "GrabarForm"); }, "Clave duplicada\n 3022"},
        {[] {
             // The file set on a locked-database error is the path named in the expected text.
             DbError e(5, DbError::kLockedOrCannotOpen, "database is locked");
             e.setFile("/zel/zel.db");
             throw e;
         },
         "El archivo /zel/zel.db se encuentra abierto por otro usuario o programa que lo está modificando.\n"
         "Intente nuevamente por favor.\n 3051"},
        {[] { throw DbError(1, 0, "no such table: X"); },
         "La base de datos no tiene la tabla X que el programa necesita.\nAvise al administrador del sistema."},
        {[] { throw DbError(1, 0, "near \"SELEC\": syntax error"); },
         "La base de datos no pudo completar la operación.\n"
         "Intente nuevamente; si vuelve a ocurrir, avise al administrador del sistema."},
        {[] { throw std::runtime_error("cannot read /x/y.txt"); }, "cannot read /x/y.txt"},
        {[] { throw 42; }, "Error desconocido"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh service, so the expected box and the shown count belong to that
        // case alone.
        ScriptedMessageService messages;
        messages.expectBox({c.text, "Declaración", MsgIcon::Critical, MsgButtons::OK, 1});
        EXPECT_FALSE(guarded(messages, "Declaración", c.body));
        // An empty failures list means the one box matched the expected text, title, icon and
        // buttons; streaming the text names the failing case.
        EXPECT_TRUE(messages.failures().empty()) << c.text;
        EXPECT_EQ(messages.shown().size(), 1u);
    }
}
