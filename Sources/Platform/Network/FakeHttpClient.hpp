#pragma once

// An HttpClient for tests: records every request and answers from a script, refusing a scripted
// body past the request's size limit as the real one does.

#include "Platform/Network/HttpClient.hpp"

#include <deque>
#include <memory>
#include <mutex>

namespace orvane {

class FakeHttpClient {
public:
    // Answers are used in order; the last one repeats. Without any, requests fail as transport errors.
    void enqueue(HttpResult result)
    {
        std::lock_guard lock(state_->mutex);
        state_->answers.push_back(std::move(result));
    }

    std::vector<HttpRequest> requests() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->requests;
    }

    HttpClient client() const
    {
        return HttpClient{.send = [state = state_](const HttpRequest& request, const HttpAbortCheck&) -> HttpResult {
            std::lock_guard lock(state->mutex);
            state->requests.push_back(request);
            if (state->answers.empty())
                return HttpFailure{HttpFailure::Kind::transport, "no scripted answer"};
            HttpResult answer = state->answers.front();
            if (state->answers.size() > 1)
                state->answers.pop_front();
            const auto* response = std::get_if<HttpResponse>(&answer);
            if (response && request.responseSizeLimit && response->body.size() > *request.responseSizeLimit)
                return HttpFailure{HttpFailure::Kind::tooLarge, "The answer is too large."};
            return answer;
        }};
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<HttpRequest> requests;
        std::deque<HttpResult> answers;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace orvane
