#pragma once

#include "MessageService.h"

#include <functional>
#include <string>

// The error boundary of the screens' event handlers: runs `body`; a LegacyError, a
// DbError or any other exception becomes one critical message box titled `title`
// (the screen's caption) and never leaves the handler. Answers true when the body
// finished without an error.
bool guarded(MessageService& messages, const std::string& title, const std::function<void()>& body);

// The text of the box shown for the exception currently being handled.
std::string describeCurrentException();
