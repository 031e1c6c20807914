/*
 * Builds a crash report mail link for notes full of link, shell and non-ASCII characters and takes
 * the link apart again. Each link is cut at the first "&body=", both halves are checked for
 * characters that need encoding, and the decoded halves must equal the expected subject and body.
 */
#include "OrvaneCore/Features/CrashNoticeFeature.hpp"

#include "Support/PercentDecoded.hpp"

#include "Support/SampleCrashReport.hpp"

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {


// The link's query holds exactly a subject and a body, whatever the note says.
TEST(CrashMailLink, NotesWithLinkCharactersTravelEncodedAndComeBackIntact)
{
    for (const std::string note : {"", "a&body=injected", "what? #1 100% + more", "line\nbreak\r\n",
                                    "$(touch pwned); `id` 'q' \"d\"", "caf\u00e9 \u2014 ok"}) {
        const auto link = CrashNoticeFeature::mailLink(sampleCrashReport(), note);
        ASSERT_TRUE(link) << note;
        const std::string prefix = "mailto:support@zudavezovav.ai?subject=";
        ASSERT_TRUE(link->starts_with(prefix)) << *link;
        const std::string query = link->substr(prefix.size());
        const auto bodyAt = query.find("&body=");
        ASSERT_NE(bodyAt, std::string::npos) << *link;
        // The 6 is the length of "&body=". A note that got through unencoded would leave its own
        // "&" in the body half and fail the character check below.
        const std::string subject = query.substr(0, bodyAt), body = query.substr(bodyAt + 6);
        for (const std::string& part : {subject, body})
            EXPECT_EQ(part.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
                      std::string::npos) << *link;
        EXPECT_EQ(percentDecoded(subject), "Orvane 1.2 (45) crash");
        // An empty note leaves the report text alone, with no blank line before it.
        EXPECT_EQ(percentDecoded(body), note.empty() ? sampleCrashReport().emailBody() : note + "\n\n" + sampleCrashReport().emailBody());
    }
}

} // namespace
} // namespace orvane::testing
