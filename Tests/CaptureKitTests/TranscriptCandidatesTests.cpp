/*
 * Checks which words of a transcript ConfidenceGate reports as doubtful, and what makes two
 * transcripts compare equal. A table of cases drives one parameterised test, which puts the same
 * words and threshold through the index query and the term query, so that both answers are pinned
 * side by side.
 */
#include "CaptureKit/TranscriptCandidates.hpp"

#include "Support/CaseNames.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace orvane {
namespace {

std::vector<TranscriptWord> words(std::initializer_list<std::pair<const char*, double>> list)
{
    std::vector<TranscriptWord> out;
    for (auto [text, confidence] : list) out.push_back({text, confidence, {}});
    return out;
}

struct GateCase {
    const char* name;
    std::vector<TranscriptWord> words;
    double threshold;
    // Positions count from 0 over the whole list, while terms are lower-cased pieces without outer
    // punctuation, so the sizes can differ: "New  York!" is one index but two terms, and a lone
    // dash is an index with no term.
    std::set<std::size_t> indices;
    std::set<std::string> terms;
};

class ConfidenceGateCases : public ::testing::TestWithParam<GateCase> {};

TEST_P(ConfidenceGateCases, PickDoubtfulWords)
{
    const auto& c = GetParam();
    EXPECT_EQ(ConfidenceGate::lowConfidenceIndices(c.words, c.threshold), c.indices) << c.name;
    EXPECT_EQ(ConfidenceGate::lowConfidenceTerms(c.words, c.threshold), c.terms) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfidenceGateCases,
    ::testing::Values(
        GateCase{"the first word is never reported", words({{"Deploy", 0.2}, {"the", 0.9}, {"Kubernetes,", 0.5}}), 0.75,
                 {2}, {"kubernetes"}},
        GateCase{"a single word reports nothing", words({{"hello", 0.1}}), 0.75, {}, {}},
        GateCase{"the threshold itself is not below", words({{"a", 1}, {"b", 0.75}, {"c", 0.7499}}), 0.75, {2}, {"c"}},
        GateCase{"pieces split at spaces only", words({{"a", 1}, {"New  York!", 0.1}, {"x\ty", 0.1}}), 0.75, {1, 2},
                 {"new", "york", "x\ty"}},
        GateCase{"punctuation only yields no term", words({{"a", 1}, {"\u2014", 0.1}}), 0.75, {1}, {}},
        GateCase{"equal terms collapse", words({{"a", 1}, {"Rust", 0.1}, {"rust.", 0.2}}), 0.75, {1, 2}, {"rust"}},
        GateCase{"NaN is never below", words({{"a", 1}, {"b", std::nan("")}}), 0.75, {}, {}},
        GateCase{"a custom threshold", words({{"a", 1}, {"b", 0.5}, {"c", 0.3}}), 0.4, {2}, {"c"}}),
    testing::CaseName());

TEST(TranscriptCandidates, EqualityKeepsOrder)
{
    TranscriptCandidates a{words({{"x", 0.5}}), {"one", "two"}};
    TranscriptCandidates b{words({{"x", 0.5}}), {"two", "one"}};
    EXPECT_NE(a, b);
    b.hypotheses = {"one", "two"};
    EXPECT_EQ(a, b);
    b.words[0].alternatives = {"y"};
    EXPECT_NE(a, b);
    // NaN is unequal even to itself, and comparing words keeps that, so a word with such a
    // confidence does not equal itself.
    TranscriptWord nan{"x", std::nan(""), {}};
    EXPECT_NE(nan, nan);
}

} // namespace
} // namespace orvane
