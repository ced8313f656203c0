/*
 * Maps each message box button set to the legacy answer codes of its buttons, and names icons and
 * button sets for logs and test reports. answerOfButton, and through it defaultAnswer, reads the
 * static arrays that answersOf returns as spans. describe builds its one-line text from the two
 * toString functions.
 */
#include "MessageService.h"

#include <array>
#include <span>

namespace {

// Answer codes of the buttons of each set, left to right.
std::span<const int> answersOf(MsgButtons buttons)
{
    using namespace MsgAnswer;
    static constexpr std::array<int, 1> ok{OK};
    static constexpr std::array<int, 2> okCancel{OK, Cancel};
    static constexpr std::array<int, 3> abortRetryIgnore{Abort, Retry, Ignore};
    static constexpr std::array<int, 3> yesNoCancel{Yes, No, Cancel};
    static constexpr std::array<int, 2> yesNo{Yes, No};
    static constexpr std::array<int, 2> retryCancel{Retry, Cancel};
    // A value outside the enum reaches the empty span, so answerOfButton answers 0 for every
    // index.
    switch (buttons) {
    case MsgButtons::OK: return ok;
    case MsgButtons::OKCancel: return okCancel;
    case MsgButtons::AbortRetryIgnore: return abortRetryIgnore;
    case MsgButtons::YesNoCancel: return yesNoCancel;
    case MsgButtons::YesNo: return yesNo;
    case MsgButtons::RetryCancel: return retryCancel;
    }
    return {};
}

} // namespace

int MessageBoxRequest::answerOfButton(int index) const
{
    const auto answers = answersOf(buttons);
    // Indexes are 1-based: YesNoCancel with index 2 answers No (7), while 0 or 4 answers 0.
    if (index < 1 || static_cast<std::size_t>(index) > answers.size()) return 0;
    return answers[static_cast<std::size_t>(index) - 1];
}

std::string toString(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return "None";
    case MsgIcon::Critical: return "Critical";
    case MsgIcon::Question: return "Question";
    case MsgIcon::Exclamation: return "Exclamation";
    case MsgIcon::Information: return "Information";
    }
    // Reached only for a value outside the enum.
    return "?";
}

std::string toString(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK: return "OK";
    case MsgButtons::OKCancel: return "OKCancel";
    case MsgButtons::AbortRetryIgnore: return "AbortRetryIgnore";
    case MsgButtons::YesNoCancel: return "YesNoCancel";
    case MsgButtons::YesNo: return "YesNo";
    case MsgButtons::RetryCancel: return "RetryCancel";
    }
    return "?";
}

std::string describe(const MessageBoxRequest& box)
{
    std::string text;
    // Only line feeds and carriage returns are escaped, keeping the description on one line; the
    // title is copied as it is.
    for (char c : box.text) {
        if (c == '\n') text += "\\n";
        else if (c == '\r') text += "\\r";
        else text += c;
    }
    return "[" + toString(box.icon) + "] \"" + box.title + "\": \"" + text + "\" (" + toString(box.buttons) +
           ", default " + std::to_string(box.defaultButton) + ")";
}
