/*
 * Gives root feature tests a fixture that makes a TestStore over fakes and a clock the test moves
 * by hand, plus shared sample apps and permissions. A test calls start before it touches the
 * store, which is null until then.
 */
#pragma once

#include "Support/RootFakes.hpp"
#include "OrvaneCore/Features/RootFeature.hpp"
#include "Store/TestClock.hpp"
#include "Store/TestStore.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::testing {

using Feature = AppFeature;
using State = AppFeature::State;

inline const TargetApp editor{"org.gnome.TextEditor", "Text Editor", 4242, std::nullopt};
inline const TargetApp ownApp{DictationFeature::State::ownBundleID(), "Orvane Dazav", 77, std::nullopt};

inline PermissionsSnapshot allGranted()
{
    return {{CaptureAuthorization::Status::granted, CaptureAuthorization::Status::granted}, true};
}

class RootTest : public ::testing::Test {
protected:
    RootFakes fakes;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    // Declared after the fakes and the clock, so it is destroyed before them.
    std::unique_ptr<TestStore<Feature>> store;

    void start(State initial = AppFeature::initialState())
    {
        store = std::make_unique<TestStore<Feature>>(std::move(initial), [this](DependencyValues& values) {
            fakes.install(values);
            values.set<Clock>(clock);
        });
    }
};

} // namespace orvane::testing
