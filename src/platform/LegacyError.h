#pragma once

#include <stdexcept>
#include <string>

// A numbered run-time error of the legacy system (number and description as the
// system shows them), with the routine that raised it.
class LegacyError : public std::runtime_error {
public:
    LegacyError(long number, std::string description, std::string routine = {})
        : std::runtime_error(description), number_(number), description_(std::move(description)),
          routine_(std::move(routine)) {}

    long number() const { return number_; }
    const std::string& description() const { return description_; }
    const std::string& routine() const { return routine_; }

private:
    long number_;
    std::string description_;
    std::string routine_;
};
