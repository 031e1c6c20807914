/*
 * Runs a parameterised suite once per kernel path. SetUp either skips a missing path or opens a
 * KernelPathScope that lasts for the test body, and TearDown ends it. A suite derives from the
 * fixture and is instantiated through the macro.
 */
#pragma once

// Tests that run once on every kernel path, skipping the paths this processor lacks.

#include "OrvaneLM/WeightMatrix.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace orvane::lm {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KernelPath.
inline void PrintTo(KernelPath path, std::ostream* out) { *out << kernelPathName(path); }

namespace testing {

class OnEveryKernelPath : public ::testing::TestWithParam<KernelPath> {
protected:
    void SetUp() override
    {
        if (!kernelPathSupported(GetParam()))
            GTEST_SKIP() << "This processor or system lacks " << kernelPathName(GetParam()) << ".";
        scope_.emplace(GetParam());
    }
    // TearDown runs after a skip too, when the optional is still empty and reset does nothing.
    void TearDown() override { scope_.reset(); }

private:
    std::optional<KernelPathScope> scope_;
};

inline std::string kernelPathTestName(const ::testing::TestParamInfo<KernelPath>& info)
{
    switch (info.param) {
    case KernelPath::scalar: return "Scalar";
    case KernelPath::avx2: return "Avx2";
    case KernelPath::avx512: return "Avx512";
    }
    return "Unknown";
}

#define ORVANE_ON_EVERY_KERNEL_PATH(fixture)                                                                             \
    INSTANTIATE_TEST_SUITE_P(Kernels, fixture,                                                                           \
                             ::testing::Values(KernelPath::scalar, KernelPath::avx2, KernelPath::avx512),               \
                             kernelPathTestName)

} // namespace testing
} // namespace orvane::lm
