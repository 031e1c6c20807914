#pragma once

// Byte-level BPE as tokenizer.json describes it: added tokens, an optional NFC normaliser, a
// regular-expression split, the byte-to-character map, ranked merges and the vocabulary.

#include "OrvaneLM/Result.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane {
class Regex;
}

namespace orvane::lm {

class Tokenizer {
public:
    static Result<Tokenizer> parse(std::string_view json);
    static Result<Tokenizer> read(const std::filesystem::path& file);

    // Added tokens in the text become their ids only when allowed; dictated text never may, so it
    // cannot open or close a chat turn.
    std::vector<int> encode(std::string_view text, bool allowAddedTokens = false) const;
    // The same, or nothing once cancelled answers true. It is asked every few thousand steps of the
    // work (a piece of the split, a pair looked up, a merge), so a long text never runs on unasked
    // while a short one is not slowed by asking.
    std::optional<std::vector<int>> encode(std::string_view text, bool allowAddedTokens,
                                           const CancelCheck& cancelled) const;
    // Special added tokens are left out; bytes that do not form UTF-8 become U+FFFD.
    std::string decode(const std::vector<int>& ids) const;

    std::optional<int> tokenId(std::string_view content) const;
    int largestId() const { return largestId_; }

private:
    struct AddedToken {
        int id = 0;
        std::string content;
        bool special = false;
    };
    // Counts the steps of one encoding and asks the cancel check every so many.
    class Steps {
    public:
        explicit Steps(const CancelCheck& cancelled) : cancelled_(cancelled) {}
        // Whether to stop now.
        bool take()
        {
            constexpr unsigned perCheck = 4096;
            return ++count_ % perCheck == 0 && cancelled_ && cancelled_();
        }

    private:
        const CancelCheck& cancelled_;
        unsigned count_ = 0;
    };
    // Both answer false when cancelled.
    bool encodePiece(std::string_view piece, std::vector<int>& out, Steps& steps) const;
    bool encodeOrdinary(std::string_view text, std::vector<int>& out, Steps& steps) const;

    std::unordered_map<std::string, int> vocabulary_;
    std::vector<std::string> tokens_;                 // by id; empty where no token
    std::unordered_map<std::string, int> mergeRanks_;  // "left right" -> rank
    std::vector<AddedToken> added_;                    // longest content first
    std::unordered_map<int, std::size_t> addedById_;
    std::shared_ptr<const Regex> split_;
    bool nfc_ = false;
    bool addPrefixSpace_ = false;
    int largestId_ = -1;
};

} // namespace orvane::lm
