#pragma once

// The notice after a crash: the report found at launch, the user's note, and sending the report
// or mailing it. Whatever closes the notice tells the root which report the user has seen, so it
// is not offered again; a line for the user goes to the root's notice.

#include "OrvaneCore/Clients/CrashReportSummary.hpp"
#include "OrvaneCore/Clients/CrashSentinel.hpp"
#include "OrvaneCore/Models/SendState.hpp"
#include "Store/Effect.hpp"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

namespace orvane {

struct CrashNoticeFeature {
    struct State {
        // Written by the root at launch.
        std::optional<CrashSentinel> lastCrash;
        std::optional<CrashReportSummary> report;
        std::string note;
        SendState send = SendState::idle;
        // Moves on with every send and every dismissal; only the answer of the current send counts.
        std::uint64_t draft = 0;

        bool operator==(const State&) const = default;
    };

    struct DismissTapped {
        bool operator==(const DismissTapped&) const = default;
    };
    struct NoteChanged {
        std::string note;
        bool operator==(const NoteChanged&) const = default;
    };
    struct ReportTapped {
        bool operator==(const ReportTapped&) const = default;
    };
    struct UploadFinished { // internal
        bool uploaded = false;
        std::uint64_t send = 0;
        bool operator==(const UploadFinished&) const = default;
    };
    struct EmailTapped {
        bool operator==(const EmailTapped&) const = default;
    };
    struct MailFailed { // internal: no mail app took the link
        bool operator==(const MailFailed&) const = default;
    };

    struct ReportSeen {
        std::string name;
        bool operator==(const ReportSeen&) const = default;
    };
    struct ShowNotice {
        std::string text;
        bool operator==(const ShowNotice&) const = default;
    };
    using DelegateAction = std::variant<ReportSeen, ShowNotice>;
    struct Delegate {
        DelegateAction action;
        bool operator==(const Delegate&) const = default;
    };

    using Action =
        std::variant<DismissTapped, NoteChanged, ReportTapped, UploadFinished, EmailTapped, MailFailed, Delegate>;

    static Effect<Action> reduce(State& state, const Action& action);

    // The mail link for a crash report, or nothing when no support address is configured.
    static std::optional<std::string> mailLink(const CrashReportSummary& report, const std::string& note);
};

std::ostream& operator<<(std::ostream& out, const CrashNoticeFeature::State& state);
std::ostream& operator<<(std::ostream& out, const CrashNoticeFeature::Action& action);

} // namespace orvane
