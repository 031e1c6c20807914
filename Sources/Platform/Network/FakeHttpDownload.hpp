/*
 * Keeps the answers, the request log and the hook in one mutex-guarded state, shared between this
 * object and the downloaders it makes. A download copies what it needs under the lock, then checks
 * the status, opens the file and passes the body to a DigestingFile piece by piece. Each piece
 * meets the hook, the abort check and the size cap, in that order, before it is appended. Answers
 * are looked up per download, so one set after client() was called still counts.
 */
#pragma once

// An HttpDownloader for tests: serves bodies from a table by address, writes and hashes them in
// the request's chunks like the real one, and records every address asked for. A hook runs before
// each chunk, so a test can move its clock or cancel between chunks.

#include "Platform/Network/DigestingFile.hpp"
#include "Platform/Network/HttpDownload.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane {

class FakeHttpDownloader {
public:
    struct Answer {
        long status = 200;
        std::string body;
    };

    void serve(const std::string& url, std::string body) { set(url, Answer{200, std::move(body)}); }
    void set(const std::string& url, Answer answer)
    {
        std::lock_guard lock(state_->mutex);
        state_->answers[url] = std::move(answer);
    }
    // Runs before each chunk is delivered, with the address and the chunk's index.
    void beforeChunk(std::function<void(const std::string& url, std::size_t index)> hook)
    {
        std::lock_guard lock(state_->mutex);
        state_->beforeChunk = std::move(hook);
    }
    std::vector<std::string> requests() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->requests;
    }

    HttpDownloader client() const
    {
        return {.download = [state = state_](const HttpDownloadRequest& request,
                                             const HttpDownloadHandlers& handlers) -> HttpDownloadOutcome {
            std::optional<Answer> answer;
            std::function<void(const std::string&, std::size_t)> hook;
            {
                // The lock covers only the copying. The hook is called later without it and may
                // itself call set or requests, which would deadlock on this mutex if it were still
                // held.
                std::lock_guard lock(state->mutex);
                state->requests.push_back(request.url);
                if (auto found = state->answers.find(request.url); found != state->answers.end())
                    answer = found->second;
                hook = state->beforeChunk;
            }
            // An address without an answer acts as a 404, so it ends as httpStatus before the file
            // is touched.
            if (!answer)
                answer = Answer{404, ""};
            if (answer->status < 200 || answer->status > 299)
                return HttpDownloadFailure{HttpDownloadFailure::Kind::httpStatus, answer->status, "status"};
            DigestingFile file(request.chunkBytes);
            if (auto error = file.open(request.file))
                return HttpDownloadFailure{HttpDownloadFailure::Kind::cannotOpenFile, 0, *error};
            std::size_t index = 0;
            for (std::size_t at = 0; at < answer->body.size(); at += request.chunkBytes, ++index) {
                if (hook)
                    hook(request.url, index);
                // Asked after the hook, so a cancellation made inside the hook already stops this
                // piece.
                if (handlers.shouldAbort && handlers.shouldAbort())
                    return HttpDownloadFailure{HttpDownloadFailure::Kind::cancelled, 0, "cancelled"};
                const auto piece = std::string_view(answer->body).substr(at, request.chunkBytes);
                // With chunkBytes 4, a cap of 10 and a body of 12, the pieces end at 4, 8 and 12:
                // the third is refused, with 8 bytes already in the file.
                if (request.maximumBytes && static_cast<std::int64_t>(at + piece.size()) > *request.maximumBytes)
                    return HttpDownloadFailure{HttpDownloadFailure::Kind::tooLarge, 0, "too large"};
                if (auto error = file.append(piece.data(), piece.size(), handlers.chunkWritten))
                    return HttpDownloadFailure{HttpDownloadFailure::Kind::writeFailed, 0, *error};
            }
            // A short last piece is still buffered here and is written without a chunkWritten
            // call. An empty body skips the loop and leaves an empty file.
            if (auto error = file.finish())
                return HttpDownloadFailure{HttpDownloadFailure::Kind::writeFailed, 0, *error};
            return HttpDownloadResult{answer->status, file.written(), file.digest()};
        }};
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::map<std::string, Answer> answers;
        std::vector<std::string> requests;
        std::function<void(const std::string&, std::size_t)> beforeChunk;
    };
    // Held by shared pointer so that a downloader keeps working after this object is gone.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace orvane
