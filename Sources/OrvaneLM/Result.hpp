#pragma once

// A value or the text of what went wrong. Errors inside the engine are values, never exceptions,
// so a malformed model folder reaches the caller as a message.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace orvane::lm {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}            // NOLINT: implicit for `return value;`
    Result(Error error) : value_(std::move(error)) {}        // NOLINT: implicit for `return Error{...};`

    bool ok() const { return std::holds_alternative<T>(value_); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(value_); }
    const T& value() const { return std::get<T>(value_); }
    T* operator->() { return &value(); }
    T& operator*() { return value(); }
    const std::string& error() const { return std::get<Error>(value_).message; }

private:
    std::variant<T, Error> value_;
};

// An operation that answers nothing on success.
using Status = std::optional<Error>;

// Asked between the steps of long work (tokenising, running the model); true stops it.
using CancelCheck = std::function<bool()>;

} // namespace orvane::lm
