/*
 * Turns any exception a handler throws into one critical box with an OK button.
 * describeCurrentException rethrows the active exception to pick its text by type, and guarded
 * shows that text.
 */
#include "guarded.h"

#include "Database.h"
#include "DbErrorText.h"
#include "LegacyError.h"

#include <exception>
#include <iostream>

std::string describeCurrentException()
{
    try {
        // Rethrowing needs an exception being handled; called outside a catch block, this
        // terminates the program.
        throw;
    } catch (const LegacyError& e) {
        // The description, then a line feed, a space and the error number.
        return e.description() + "\n" + " " + std::to_string(e.number());
    } catch (const DbError& e) {
        std::string text = userTextOf(e);
        if (e.legacyNumber() != 0) text += "\n " + std::to_string(e.legacyNumber());
        return text;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Error desconocido";
    }
}

bool guarded(MessageService& messages, const std::string& title, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (...) {
        const std::string text = describeCurrentException();
        try {
            messages.show(text, title, MsgIcon::Critical, MsgButtons::OK, 1);
        } catch (const std::exception& boxError) {
            // The box itself failed: the error stream is all that is left.
            std::cerr << title << ": " << text << " (" << boxError.what() << ")\n";
        }
        return false;
    }
}
