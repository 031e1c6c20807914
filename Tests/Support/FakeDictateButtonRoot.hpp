#pragma once

#include "OrvaneCore/Presentation/DictateButtonPresenter.hpp"

#include <functional>
#include <string>
#include <vector>

namespace orvane::testing {

// The root's side of the dictate button: remembers what was sent and stores a moved placement in its
// settings, then hands them to `save`, as the real root does.
struct FakeDictateButtonRoot {
    OrvaneSettings settings = OrvaneSettings::defaults();
    DictationFeature::Phase phase;
    std::vector<std::string> sent;
    std::function<void(const OrvaneSettings&)> save = [](const OrvaneSettings&) {};

    DictateButtonRoot root()
    {
        return {[this] { return settings; }, [this] { return phase; }, [this] { sent.push_back("start"); },
                [this] { sent.push_back("stop"); },
                [this](Point p) {
                    sent.push_back("moved");
                    settings.dictateButtonPlacement.origin = p;
                    save(settings);
                }};
    }
};

} // namespace orvane::testing
