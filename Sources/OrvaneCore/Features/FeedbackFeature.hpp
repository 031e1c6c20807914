#pragma once

// The feedback sheet: whether it shows, the form, and its one upload at a time. It sends nothing
// upward; the root only embeds it.

#include "OrvaneCore/Clients/FeedbackUploader.hpp"
#include "OrvaneCore/Models/SendState.hpp"
#include "Store/Effect.hpp"

#include <cstdint>
#include <ostream>
#include <variant>

namespace orvane {

struct FeedbackFeature {
    struct State {
        bool showing = false;
        FeedbackSubmission form;
        SendState send = SendState::idle;
        // Whether the form has an address to send to; read each time the form opens.
        bool hasAddress = true;
        // Moves on with every send and every discarded draft. A send is tagged with the number it
        // made, and only an answer whose tag is still current reaches the state: a late answer
        // never lands on a newer draft or send.
        std::uint64_t draft = 0;

        bool operator==(const State&) const = default;
    };

    struct SetShowing {
        bool showing = false;
        bool operator==(const SetShowing&) const = default;
    };
    struct FormChanged {
        FeedbackSubmission form;
        bool operator==(const FormChanged&) const = default;
    };
    struct SendTapped {
        bool operator==(const SendTapped&) const = default;
    };
    struct UploadFinished { // internal
        bool uploaded = false;
        std::uint64_t send = 0; // which send it answers
        bool operator==(const UploadFinished&) const = default;
    };
    using Action = std::variant<SetShowing, FormChanged, SendTapped, UploadFinished>;

    static Effect<Action> reduce(State& state, const Action& action);
};

std::ostream& operator<<(std::ostream& out, const FeedbackFeature::State& state);
std::ostream& operator<<(std::ostream& out, const FeedbackFeature::Action& action);

} // namespace orvane
