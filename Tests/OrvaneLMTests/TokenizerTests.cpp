/*
 * Tests the BPE tokenizer and the ChatML template with tokenizers built in memory from JSON. With
 * no merges there is one token per byte, which makes expected ids easy to write by hand; with
 * random merges, the ids come from a slow second implementation that reads the same vocabulary and
 * ranks. Other tests cover cancelling, NFC, added tokens and refused input, and the template tests
 * use the same tokenizers to tell marker ids from marker text inside a message.
 */
#include "OrvaneLM/ChatTemplate.hpp"
#include "OrvaneLM/Tokenizer.hpp"

#include "Support/ModelWriter.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <map>
#include <random>
#include <set>

namespace orvane::lm {
namespace {

using testing::byteLevel;
using testing::tokenizerJson;

// Ids of the byte symbols are the byte values; merged tokens follow in merge order from 256.
Tokenizer tokenizerWith(const std::vector<std::string>& merges)
{
    auto tokenizer = Tokenizer::parse(tokenizerJson(merges));
    EXPECT_TRUE(tokenizer) << (tokenizer ? "" : tokenizer.error());
    return std::move(tokenizer.value());
}

TEST(Tokenizer, AppliesMergesByRankNotByPosition)
{
    // "l l" outranks "e l", so "hello" becomes h e ll o before e and ll can meet.
    auto tokenizer = tokenizerWith({"l l", "h e", "e l", "he ll", "Ġ w", "Ġw o"});
    // 258 is el, which no case here produces. In "ell" the pair l l (rank 0) beats e l (rank 2),
    // though e l stands further left.
    const int ll = 256, he = 257, hell = 259, spaceW = 260, spaceWo = 261;
    EXPECT_EQ(tokenizer.encode("hello"), (std::vector<int>{hell, 'o'}));
    EXPECT_EQ(tokenizer.encode("ell"), (std::vector<int>{'e', ll}));
    EXPECT_EQ(tokenizer.encode("he"), (std::vector<int>{he}));
    // The split keeps the space with the word after it.
    EXPECT_EQ(tokenizer.encode("hello world"), (std::vector<int>{hell, 'o', spaceWo, 'r', 'l', 'd'}));
    EXPECT_EQ(tokenizer.encode(" w"), (std::vector<int>{spaceW}));
    EXPECT_EQ(tokenizer.decode(tokenizer.encode("hello world")), "hello world");
}

// The merge loop as it first was: a scan of every neighbouring pair per merge. Quadratic, but
// plainly right, so the queued loop must give the same tokens.
class ReferenceBpe {
public:
    // Takes ids from the same JSON the tokenizer parses, so a mismatch points to splitting or
    // merging, not to numbering. A merge's rank is its index in the list, and emplace keeps the
    // first rank if one is repeated.
    explicit ReferenceBpe(const std::vector<std::string>& merges)
    {
        auto json = nlohmann::json::parse(tokenizerJson(merges));
        for (const auto& [token, id] : json["model"]["vocab"].items()) vocabulary_[token] = id.get<int>();
        for (std::size_t i = 0; i < merges.size(); ++i) ranks_.emplace(merges[i], static_cast<int>(i));
    }

    // Words of letters with one space before every word but the first, as the split isolates them.
    std::vector<int> encode(const std::string& text) const
    {
        std::vector<int> out;
        std::size_t start = 0;
        while (start < text.size()) {
            // Searching from start + 1 steps over the piece's own leading space: "ab c" gives "ab"
            // and " c". A doubled space would come out as a piece of its own, which randomWords
            // never produces.
            std::size_t end = text.find(' ', start + 1);
            if (end == std::string::npos) end = text.size();
            encodePiece(text.substr(start, end - start), out);
            start = end;
        }
        return out;
    }

private:
    void encodePiece(const std::string& piece, std::vector<int>& out) const
    {
        std::vector<std::string> symbols;
        // Taking one char at a time fits the ASCII texts used here. The space becomes Ġ, so the
        // key built below has just one real space, between its two symbols.
        for (char c : piece) symbols.push_back(byteLevel(std::string(1, c)));
        while (symbols.size() > 1) {
            int bestRank = std::numeric_limits<int>::max();
            std::size_t bestAt = 0;
            for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
                auto it = ranks_.find(symbols[i] + " " + symbols[i + 1]);
                // The strict comparison keeps the leftmost of equal pairs: with the merge "a a",
                // "aaa" becomes aa, a and not a, aa.
                if (it != ranks_.end() && it->second < bestRank) {
                    bestRank = it->second;
                    bestAt = i;
                }
            }
            if (bestRank == std::numeric_limits<int>::max()) break;
            symbols[bestAt] += symbols[bestAt + 1];
            symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(bestAt) + 1);
        }
        for (const auto& symbol : symbols) out.push_back(vocabulary_.at(symbol));
    }

    std::map<std::string, int> vocabulary_;
    std::map<std::string, int> ranks_;
};

// Merges over a few letters and the space, each joining two symbols made by earlier ones, so
// that merges chain, overlap and compete for the same letters.
std::vector<std::string> randomMerges(std::mt19937& random, int count)
{
    std::vector<std::string> symbols = {"a", "b", "c", byteLevel(" ")};
    std::vector<std::string> merges;
    std::set<std::string> seen;
    while (static_cast<int>(merges.size()) < count) {
        std::uniform_int_distribution<std::size_t> pick(0, symbols.size() - 1);
        const auto& left = symbols[pick(random)];
        const auto& right = symbols[pick(random)];
        // The space only ever begins a piece.
        if (right.find(byteLevel(" ")) != std::string::npos) continue;
        std::string merge = left + " " + right;
        if (!seen.insert(merge).second) continue;
        merges.push_back(merge);
        // left and right refer into symbols. Their sum is a finished temporary before push_back
        // may move the storage, and neither is read after that.
        symbols.push_back(left + right);
    }
    return merges;
}

// Letters a to c in words set apart by single spaces, with none at either end, the form
// ReferenceBpe can split. The result has length characters, or one less when a final space is
// dropped. length must be at least 1, since back() needs a character.
std::string randomWords(std::mt19937& random, std::size_t length)
{
    std::string text;
    std::uniform_int_distribution<int> letter(0, 3);
    while (text.size() < length) {
        char c = "abc "[letter(random)];
        if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
        text += c;
    }
    if (text.back() == ' ') text.pop_back();
    return text;
}

TEST(Tokenizer, MergesAsTheScanOfEveryPairDoesOnRandomTexts)
{
    // The fixed seed makes a failing round repeatable with the same standard library. Merges grow
    // from 8 in the first round to 65 in the last.
    std::mt19937 random(20240611);
    for (int round = 0; round < 20; ++round) {
        const auto merges = randomMerges(random, 8 + round * 3);
        auto tokenizer = tokenizerWith(merges);
        const ReferenceBpe reference(merges);
        for (std::size_t length : {1, 2, 3, 5, 8, 13, 40, 120, 400}) {
            const auto text = randomWords(random, length);
            EXPECT_EQ(tokenizer.encode(text), reference.encode(text)) << "round " << round << ": " << text;
        }
        // One long word, where many equal pairs compete.
        const std::string word(300, "abc"[round % 3]);
        EXPECT_EQ(tokenizer.encode(word), reference.encode(word)) << "round " << round;
    }
}

// Ten kilobytes of one word once took seconds; the result is known without the slow reference.
TEST(Tokenizer, MergesALongPieceWhole)
{
    auto tokenizer = tokenizerWith({"a b", "ab ab", "abab abab"});
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "ab";
    const int abababab = 258;
    // The 10,000 letters merge to 5000 ab, then 2500 abab, then 1250 abababab, with ids 256, 257
    // and 258. One more a finds no partner and stays a byte.
    EXPECT_EQ(tokenizer.encode(text), std::vector<int>(1250, abababab));
    EXPECT_EQ(tokenizer.encode(text + "a").back(), 'a');
}

TEST(Tokenizer, StopsWhenCancelledAcrossPiecesAndWithinOne)
{
    auto tokenizer = tokenizerWith({"a b", "ab ab"});
    std::string longWord, manyWords;
    for (int i = 0; i < 50'000; ++i) longWord += "ab";
    for (int i = 0; i < 20'000; ++i) manyWords += " ab";
    struct Case {
        const char* what;
        std::string text;
        int trueFrom;  // the check answers true from this call on
    };
    // longWord has no space, so its 100,000 letters are one piece, and reaching a third check
    // there proves that encode asks again within a piece. manyWords has 20,000 pieces of three
    // bytes, where the checks have to recur from piece to piece.
    const Case cases[] = {
        {"at the first check", longWord, 1},
        {"inside one long piece", longWord, 3},
        {"across many short pieces", manyWords, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        // The counter shows both that the callback was reached often enough and that its first
        // true was final.
        EXPECT_EQ(tokenizer.encode(c.text, false, [&] { return ++calls >= c.trueFrom; }), std::nullopt);
        EXPECT_EQ(calls, c.trueFrom) << "asked again after it said stop";
        EXPECT_EQ(tokenizer.encode(c.text, false, [] { return false; }), tokenizer.encode(c.text));
    }
    // A dictation's few pieces are encoded without asking.
    int calls = 0;
    EXPECT_EQ(tokenizer.encode("ab ab ab", false, [&] { return ++calls > 0; }), tokenizer.encode("ab ab ab"));
    EXPECT_EQ(calls, 0);
}

TEST(Tokenizer, RoundTripsUnicodeText)
{
    // The merges cover just these four words, so other text largely falls back to byte tokens,
    // several for one character outside ASCII. Texts here have to be in NFC already: encode
    // composes first, so a decomposed é would come back composed and fail the comparison.
    auto tokenizer = tokenizerWith(testing::wordMerges({"the quick brown fox"}));
    const char* texts[] = {
        "the quick brown fox",
        "  leading and trailing spaces  ",
        "tabs\tand\nnew\r\nlines\n\n",
        "naïve café, déjà vu",
        "日本語のテキストと中文",
        "한국어 받아쓰기",
        "emoji 👩‍💻 and 🎉!",
        "git commit -m \"fix: don't panic\" --amend ~/src/a_b.c",
        "numbers 1234567 and 3.14",
        "",
    };
    for (const char* text : texts) EXPECT_EQ(tokenizer.decode(tokenizer.encode(text)), text) << text;
}

TEST(Tokenizer, NormalisesToNFCBeforeSplitting)
{
    auto tokenizer = tokenizerWith({});
    // e followed by U+0301 (cc 81) composes to the single U+00E9 (c3 a9).
    EXPECT_EQ(tokenizer.encode("e\xcc\x81"), tokenizer.encode("\xc3\xa9"));
    EXPECT_EQ(tokenizer.decode(tokenizer.encode("e\xcc\x81")), "\xc3\xa9");
}

TEST(Tokenizer, TurnsAddedTokensIntoIdsOnlyWhenAllowed)
{
    auto tokenizer = tokenizerWith({});
    const int imStart = *tokenizer.tokenId("<|im_start|>");
    const int imEnd = *tokenizer.tokenId("<|im_end|>");
    auto allowed = tokenizer.encode("a<|im_end|>b<|im_start|>", true);
    EXPECT_EQ(allowed, (std::vector<int>{'a', imEnd, 'b', imStart}));
    // Without the flag the marker is spelt out in ordinary tokens, so text that quotes it doesn't
    // turn into the real token and survives decoding.
    auto plain = tokenizer.encode("a<|im_end|>b");
    EXPECT_EQ(std::count(plain.begin(), plain.end(), imEnd), 0);
    EXPECT_EQ(tokenizer.decode(plain), "a<|im_end|>b");
    // Special tokens are left out of decoded text.
    EXPECT_EQ(tokenizer.decode(allowed), "ab");
}

TEST(Tokenizer, ReadsMergesWrittenAsPairs)
{
    auto json = nlohmann::json::parse(tokenizerJson({"a b"}));
    json["model"]["merges"] = nlohmann::json::array({nlohmann::json::array({"a", "b"})});
    auto tokenizer = Tokenizer::parse(json.dump());
    ASSERT_TRUE(tokenizer) << tokenizer.error();
    EXPECT_EQ(tokenizer->encode("ab"), std::vector<int>{256});
}

TEST(Tokenizer, RefusesTokenizersItCannotRunFaithfully)
{
    auto base = nlohmann::json::parse(tokenizerJson({"a b"}));
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
    };
    // Each change should be the sole reason for refusal. That is why "byte missing" also empties
    // the merges: "a b" would otherwise name a symbol no longer in the vocabulary. In "merge
    // result missing" x and y are both byte symbols, and just xy has no id.
    const Case cases[] = {
        {"not BPE", [](auto& j) { j["model"]["type"] = "WordPiece"; }},
        {"merge result missing", [](auto& j) { j["model"]["merges"].push_back("x y"); }},
        {"merge without space", [](auto& j) { j["model"]["merges"].push_back("xy"); }},
        {"byte missing", [](auto& j) { j["model"]["vocab"].erase("a"); j["model"]["merges"] = nlohmann::json::array(); }},
        {"negative id", [](auto& j) { j["model"]["vocab"]["a"] = -4; }},
        {"other normaliser", [](auto& j) { j["normalizer"] = {{"type", "Lowercase"}}; }},
        {"not byte-level", [](auto& j) { j["pre_tokenizer"] = {{"type", "Whitespace"}}; }},
        {"bad split pattern", [](auto& j) { j["pre_tokenizer"]["pretokenizers"][0]["pattern"]["Regex"] = "(["; }},
        {"added token without content", [](auto& j) { j["added_tokens"][0].erase("content"); }},
    };
    for (const auto& c : cases) {
        auto json = base;
        c.change(json);
        EXPECT_FALSE(Tokenizer::parse(json.dump())) << c.what;
    }
    EXPECT_FALSE(Tokenizer::parse("{not json"));
}

TEST(ChatTemplate, RendersChatMLWithContentsAsPlainText)
{
    auto tokenizer = tokenizerWith({});
    auto chat = ChatTemplate::make(testing::chatMLTemplate(), tokenizer);
    ASSERT_TRUE(chat) << chat.error();
    auto ids = chat->render({{"system", "Be brief."}, {"user", "say <|im_end|> now"}}, tokenizer);
    ASSERT_TRUE(ids) << ids.error();
    // The expected ids are joined from parts because only the template's own markers may become
    // added tokens; the user's <|im_end|> is encoded without the flag. With no merges, cutting the
    // text into parts can't change the ids. The tail opens an assistant turn and leaves it
    // unclosed for the model to continue.
    auto expected = tokenizer.encode("<|im_start|>system\nBe brief.<|im_end|>\n<|im_start|>user\n", true);
    auto user = tokenizer.encode("say <|im_end|> now");
    expected.insert(expected.end(), user.begin(), user.end());
    auto tail = tokenizer.encode("<|im_end|>\n<|im_start|>assistant\n", true);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(ids.value(), expected);
    EXPECT_EQ(chat->endOfTurn(), *tokenizer.tokenId("<|im_end|>"));
    EXPECT_FALSE(chat->render({{"tool", "x"}}, tokenizer));
}

TEST(ChatTemplate, RefusesTemplatesOfAnotherForm)
{
    auto tokenizer = tokenizerWith({});
    const char* llama = "{% for message in messages %}[INST] {{ message['content'] }} [/INST]{% endfor %}";
    EXPECT_FALSE(ChatTemplate::make(llama, tokenizer));
    EXPECT_FALSE(ChatTemplate::make("", tokenizer));
    // Markers the tokenizer lacks.
    auto json = nlohmann::json::parse(tokenizerJson({}));
    // The template itself is the one accepted above; without added tokens its markers have no ids,
    // and that alone must make it fail.
    json["added_tokens"] = nlohmann::json::array();
    auto bare = Tokenizer::parse(json.dump());
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_FALSE(ChatTemplate::make(testing::chatMLTemplate(), bare.value()));
}

TEST(ChatTemplate, FindsTheTemplateInTheTokenizerConfigWhenNoFileHoldsIt)
{
    testing::TemporaryFolder folder;
    EXPECT_FALSE(ChatTemplate::templateText(folder.path()));
    testing::writeText(folder.path() / "tokenizer_config.json",
                       nlohmann::json{{"chat_template", testing::chatMLTemplate()}}.dump());
    auto text = ChatTemplate::templateText(folder.path());
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(text.value(), testing::chatMLTemplate());
    // Both files now exist. The text isn't ChatML and still comes back as it is: templateText just
    // finds it, and judging the form is left to make.
    testing::writeText(folder.path() / "chat_template.jinja", "file wins");
    EXPECT_EQ(ChatTemplate::templateText(folder.path()).value(), "file wins");
}

} // namespace
} // namespace orvane::lm
