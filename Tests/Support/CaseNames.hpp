#pragma once

// Names a parameterised test's cases after their `name` field, so the test list and CTest show
// "aFinalTextWinsOverThePartial" rather than the bytes of the case.

#include <cctype>
#include <string>
#include <string_view>

namespace orvane::testing {

struct CaseName {
    // Letters and digits only, each word after the first capitalised.
    static std::string fromText(std::string_view text)
    {
        std::string name;
        bool capitalise = false;
        for (unsigned char c : text) {
            if (!std::isalnum(c)) {
                capitalise = !name.empty();
                continue;
            }
            name += static_cast<char>(capitalise ? std::toupper(c) : c);
            capitalise = false;
        }
        return name;
    }

    template <class Info>
    std::string operator()(const Info& info) const
    {
        return fromText(info.param.name);
    }
};

} // namespace orvane::testing
