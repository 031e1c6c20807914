#pragma once

// Included by tests (TestStore.hpp includes it): selects the test dependency
// context for the whole process and turns every reported issue that no
// IssueRecorder collects into a GoogleTest failure. Links against GoogleTest.

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <gtest/gtest.h>

#include <source_location>
#include <string_view>

namespace orvane::testing {

inline void failOnIssue(std::string_view message, const std::source_location& location) {
    ADD_FAILURE_AT(location.file_name(), static_cast<int>(location.line())) << "Issue reported: " << message;
}

inline const bool testContextSelected = [] {
    setDefaultDependencyContext(DependencyContext::test);
    setIssueHandler(&failOnIssue);
    return true;
}();

} // namespace orvane::testing
