#include "OrvaneCore/Clients/FeedbackUploader.hpp"

namespace orvane {

std::string_view rawValue(FeedbackSubmission::Kind kind)
{
    switch (kind) {
    case FeedbackSubmission::Kind::suggestion: return "suggestion";
    case FeedbackSubmission::Kind::problem: return "problem";
    case FeedbackSubmission::Kind::praise: return "praise";
    }
    return "suggestion";
}

std::ostream& operator<<(std::ostream& out, const FeedbackSubmission& submission)
{
    return out << "FeedbackSubmission(" << rawValue(submission.kind) << ", " << submission.message.size()
               << " bytes, replyTo " << (submission.replyTo.empty() ? "none" : "given") << ")";
}

} // namespace orvane
