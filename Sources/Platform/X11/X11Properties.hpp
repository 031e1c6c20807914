#pragma once

// Window property reads; nothing when the property is missing, of another type or the window is gone.

#include "Platform/X11/X11Connection.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::x11 {

std::optional<Window> windowProperty(const Connection& x, Window window, const char* name);
std::optional<std::uint32_t> cardinalProperty(const Connection& x, Window window, const char* name);
std::vector<Window> windowListProperty(const Connection& x, Window window, const char* name);
// UTF8_STRING or STRING.
std::optional<std::string> textProperty(const Connection& x, Window window, const char* name);

struct ClassHint {
    std::string instance;
    std::string className;
};
std::optional<ClassHint> classHint(const Connection& x, Window window);

} // namespace orvane::x11
