/*
 * Turns a word's letters into phone strings by scanning from left to right. A word with a digit is
 * split into letter runs and digit runs, which are voiced separately and joined; other words are
 * stripped to lower-case letters and then either spelled by letter names or read by the spelling
 * rules once per vowel reading. The helpers below the entry point expect lower-case letters or
 * plain digits, already sorted out by their callers. Nothing is kept between calls: the tables are
 * constant, so the result depends on the word alone.
 */
#include "Platform/Speech/LetterToSound.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace orvane {

namespace {

// Counts y as a vowel, so "my" is read by the rules and not spelled out as a word without vowels.
bool isVowel(char c)
{ return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}
// False for '\0' too, which rulesPronunciation uses as the letter past the end of a word.
bool isConsonant(char c) { return c >= 'a' && c <= 'z' && !isVowel(c); }

// The letter must be within a to z, since it indexes the table directly.
const char* letterName(char c)
{
    static const std::array<const char*, 26> names = {
        "EY",      "B IY", "S IY",    "D IY", "IY",     "EH F",    "JH IY", "EY CH", "AY",
        "JH EY",   "K EY", "EH L",    "EH M", "EH N",   "OW",      "P IY",  "K Y UW", "AA R",
        "EH S",    "T IY", "Y UW",    "V IY", "D AH B AH L Y UW", "EH K S", "W AY", "Z IY"};
    return names[static_cast<std::size_t>(c - 'a')];
}

const char* longVowel(char c)
{
    switch (c) {
    case 'a': return "EY";
    case 'e': return "IY";
    case 'i': return "AY";
    case 'o': return "OW";
    case 'u': return "UW";
    default: return "AY";
    }
}

const char* shortVowel(char c)
{
    switch (c) {
    case 'a': return "AE";
    case 'e': return "EH";
    case 'i': return "IH";
    case 'o': return "AA";
    case 'u': return "AH";
    default: return "IH";
    }
}

// One spelling and the phones it gives. The first match in the table wins, so "eigh" has to stand
// before "ei": otherwise "eight" would come out as EY G T.
struct Rule {
    std::string_view letters;
    std::string_view phones;
};

// Longest first within each leading letter; tried before the single-letter rules.
constexpr Rule clusterRules[] = {
    {"tion", "SH AH N"}, {"sion", "ZH AH N"}, {"ough", "AO"}, {"augh", "AO"}, {"eigh", "EY"},
    {"igh", "AY"},       {"tch", "CH"},       {"sch", "S K"}, {"dge", "JH"},  {"ph", "F"},
    {"sh", "SH"},        {"ch", "CH"},        {"th", "TH"},   {"ck", "K"},    {"ng", "NG"},
    {"qu", "K W"},       {"wh", "W"},         {"kn", "N"},    {"wr", "R"},    {"gh", "G"},
    {"ee", "IY"},        {"ea", "IY"},        {"oo", "UW"},   {"ou", "AW"},   {"ow", "OW"},
    {"oi", "OY"},        {"oy", "OY"},        {"ai", "EY"},   {"ay", "EY"},   {"au", "AO"},
    {"aw", "AO"},        {"ei", "EY"},        {"ey", "IY"},   {"ie", "IY"},   {"ue", "UW"},
    {"ew", "UW"},        {"oa", "OW"},        {"er", "ER"},   {"ir", "ER"},   {"ur", "ER"},
    {"ar", "AA R"},      {"or", "AO R"},      {"x", "K S"},
};

// How rulesPronunciation reads a lone vowel. The reduced reading differs from the long one only at
// the first vowel of a word of six letters or more, so shorter words give the same phones for
// both.
enum class VowelReading { short_, longOpen, reducedFirst };

// A final "es" is its own syllable after a hissing sound ("pages", "boxes"); otherwise the e is
// silent and the s is voiced as after any voiced sound ("notes" T S, "lanes" N Z).
bool esIsSyllable(const std::string& w, std::size_t i)
{
    if (i == 0) return true;
    const char before = w[i - 1];
    if (before == 's' || before == 'z' || before == 'x' || before == 'c' || before == 'g') return true;
    return i >= 2 && w[i - 1] == 'h' && (w[i - 2] == 'c' || w[i - 2] == 's');
}

// Asked only after esIsSyllable has said no, so the hissing consonants need no place here.
bool isVoiceless(char c) { return c == 'p' || c == 't' || c == 'k' || c == 'f'; }

// Each pass consumes at least one letter, trying in turn a doubled consonant, a cluster, a vowel
// and a single consonant. "lane" gives L, then EY because the final e lengthens the a, then N, and
// the e itself adds nothing: "L EY N".
std::string rulesPronunciation(const std::string& w, VowelReading reading)
{
    std::string phones;
    auto add = [&](std::string_view p) {
        if (p.empty()) return;
        if (!phones.empty()) phones += ' ';
        phones += p;
    };
    const std::size_t n = w.size();
    // A final silent e lengthens the vowel before a single consonant ("lane", "cube").
    const bool magicE = n >= 3 && w[n - 1] == 'e' && isConsonant(w[n - 2]) && isVowel(w[n - 3]);
    std::size_t i = 0;
    while (i < n) {
        const char c = w[i];
        if (i > 0 && c == w[i - 1] && isConsonant(c)) { ++i; continue; }   // doubled consonant
        bool matched = false;
        for (const auto& rule : clusterRules) {
            // Near the end of the word the compared piece is shorter than the rule's letters and
            // so never equal; no separate bounds check is needed.
            if (w.compare(i, rule.letters.size(), rule.letters) == 0) {
                // "er"/"ar"/"or" before a vowel belong to two syllables ("very", "parent").
                if (rule.letters.size() == 2 && rule.letters[1] == 'r' && i + 2 < n && isVowel(w[i + 2])) break;
                add(rule.phones);
                i += rule.letters.size();
                matched = true;
                break;
            }
        }
        // An r pair given up above arrives here unmatched and is read letter by letter: "very"
        // becomes V EH R IY.
        if (matched) continue;
        const char next = i + 1 < n ? w[i + 1] : '\0';
        if (isVowel(c)) {
            // Two-letter words keep their e, so "me" still has a vowel.
            if (c == 'e' && i == n - 1 && n > 2) { ++i; continue; }   // silent final e
            // The length test leaves "yes" its vowel. The s is consumed together with the e, or
            // the consonant rules would voice it a second time.
            if (c == 'e' && i == n - 2 && next == 's' && n > 3) {
                if (esIsSyllable(w, i)) add("IH Z");
                else add(isVoiceless(w[i - 1]) ? "S" : "Z");
                i += 2;
                continue;
            }
            if (c == 'y') {
                if (i == 0) add("Y");
                else if (i == n - 1) add("IY");
                else add("IH");
                ++i;
                continue;
            }
            // Comes before the choice of reading, so all three readings agree on this vowel.
            if (magicE && i == n - 3) { add(longVowel(c)); ++i; continue; }
            const char afterNext = i + 2 < n ? w[i + 2] : '\0';
            // A vowel is open when one consonant and then another vowel follow. "banana" read
            // short is B AE N AE N AH, read long B EY N EY N EY, and with the first vowel reduced
            // B AH N EY N EY.
            const bool open = isConsonant(next) && isVowel(afterNext) && next != 'r';
            const bool firstVowel = std::none_of(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(i), isVowel);
            if (reading == VowelReading::reducedFirst && firstVowel && n > 5) add("AH");
            else if (reading != VowelReading::short_ && (open || i == n - 1)) add(longVowel(c));
            else if (i == n - 1 && c == 'o') add("OW");
            else if (i == n - 1 && c == 'a') add("AH");
            else add(shortVowel(c));
            ++i;
            continue;
        }
        switch (c) {
        case 'c': add(next == 'e' || next == 'i' || next == 'y' ? "S" : "K"); break;
        case 'g': add(next == 'e' || next == 'i' || next == 'y' ? "JH" : "G"); break;
        case 'j': add("JH"); break;
        case 'q': add("K"); break;
        // A final s is voiced after a vowel letter, as in "logos". In "class" the first s is not
        // the last letter and the second is skipped as doubled, so the sound stays S.
        case 's': add(i == n - 1 && i > 0 && !isConsonant(w[i - 1]) ? "Z" : "S"); break;
        case 'b': add("B"); break;
        case 'd': add("D"); break;
        case 'f': add("F"); break;
        case 'h': add("HH"); break;
        case 'k': add("K"); break;
        case 'l': add("L"); break;
        case 'm': add("M"); break;
        case 'n': add("N"); break;
        case 'p': add("P"); break;
        case 'r': add("R"); break;
        case 't': add("T"); break;
        case 'v': add("V"); break;
        case 'w': add("W"); break;
        case 'z': add("Z"); break;
        // An x never gets this far, because the cluster table always takes it.
        default: break;
        }
        ++i;
    }
    return phones;
}

const char* const units[20] = {"Z IY R OW", "W AH N", "T UW", "TH R IY", "F AO R", "F AY V", "S IH K S", "S EH V AH N",
                               "EY T", "N AY N", "T EH N", "IH L EH V AH N", "T W EH L V", "TH ER T IY N",
                               "F AO R T IY N", "F IH F T IY N", "S IH K S T IY N", "S EH V AH N T IY N",
                               "EY T IY N", "N AY N T IY N"};
// The first two entries are never read: belowHundred takes everything under twenty from the units.
const char* const tens[10] = {"", "", "T W EH N T IY", "TH ER D IY", "F AO R T IY", "F IH F T IY", "S IH K S T IY",
                              "S EH V AH N T IY", "EY T IY", "N AY N T IY"};

// Adds a space only between two non-empty parts, so callers can start from an empty string or pass
// an empty second part, as belowHundred does for 40.
std::string join(std::string a, std::string_view b)
{
    if (b.empty()) return a;
    if (!a.empty()) a += ' ';
    a += b;
    return a;
}

// A number below a hundred as it is said ("sixty four").
std::string belowHundred(int n)
{
    // Expects 0 to 99; a larger number would index past the tens.
    if (n < 20) return units[n];
    return join(tens[n / 10], n % 10 ? units[n % 10] : "");
}

std::string digitByDigit(std::string_view digits)
{
    std::string phones;
    for (char c : digits) phones = join(std::move(phones), units[c - '0']);
    return phones;
}

// A run of digits as people read it inside a name: "8" eight, "64" sixty four, "2024" twenty
// twenty four; leading zeros and long runs digit by digit, which is also the second reading.
std::vector<std::string> digitReadings(std::string_view digits)
{
    // The run must not be empty, as its first digit is read unchecked. The result always holds at
    // least one reading, which mixedPronunciations relies on.
    std::vector<std::string> readings;
    // Longer runs are not converted, which keeps std::stoi from overflowing; the branches that use
    // the value accept at most four digits.
    const int value = digits.size() <= 4 ? std::stoi(std::string(digits)) : -1;
    // "64" is said as a number, and "2024" splits into 20 and 24. "404", "007" and "1905" match
    // neither branch and are only read digit by digit.
    if (digits.size() <= 2 && digits[0] != '0') readings.push_back(belowHundred(value));
    else if (digits.size() == 4 && digits[0] != '0' && digits[2] != '0') {
        readings.push_back(join(belowHundred(value / 100), belowHundred(value % 100)));
    }
    const std::string each = digitByDigit(digits);
    // A single digit sounds the same both ways, so "8" keeps one reading.
    if (std::find(readings.begin(), readings.end(), each) == readings.end()) readings.push_back(each);
    return readings;
}

std::string spelledOut(std::string_view letters)
{
    std::string spelled;
    for (char c : letters) spelled = join(std::move(spelled), letterName(c));
    return spelled;
}

// A word of letters and digits ("k8s", "utf8", "python3"): short letter runs are spelled, longer
// ones read by the rules, and the digits said as a number, or digit by digit as the second reading.
std::vector<std::string> mixedPronunciations(const std::string& word)
{
    // Two whole-word readings grow side by side: one takes each digit run's first reading, the
    // other its last. "x64" ends as "x sixty four" and "x six four"; several digit runs still give
    // at most two results, not every combination.
    std::string first, second;
    bool alternative = false;
    std::size_t i = 0;
    while (i < word.size()) {
        const bool digit = std::isdigit(static_cast<unsigned char>(word[i])) != 0;
        std::string run;
        while (i < word.size() && std::isalnum(static_cast<unsigned char>(word[i])) &&
               (std::isdigit(static_cast<unsigned char>(word[i])) != 0) == digit) {
            run += static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
            ++i;
        }
        // A character that is neither letter nor digit, such as a hyphen, starts no run and must
        // be stepped over, or the loop would never advance.
        if (run.empty()) {
            ++i;
            continue;
        }
        if (digit) {
            const auto readings = digitReadings(run);
            first = join(first, readings[0]);
            second = join(second, readings.back());
            alternative = alternative || readings.size() > 1;
        } else {
            const bool spell = run.size() <= 3 || std::none_of(run.begin(), run.end(), isVowel);
            const std::string phones = spell ? spelledOut(run) : rulesPronunciation(run, VowelReading::short_);
            first = join(first, phones);
            second = join(second, phones);
        }
    }
    std::vector<std::string> result;
    if (!first.empty()) result.push_back(first);
    if (alternative && second != first) result.push_back(second);
    return result;
}

} // namespace

// Digits are looked for first, since the path below keeps letters only and would drop them. Other
// characters are discarded there, so "don't" is read as "dont".
std::vector<std::string> LetterToSound::pronunciations(const std::string& word)
{
    if (std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) return mixedPronunciations(word);

    std::string letters;
    bool allUpper = true;
    for (char c : word) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            if (!std::isupper(u)) allUpper = false;
            letters += static_cast<char>(std::tolower(u));
        }
    }
    if (letters.empty()) return {};
    // Short words without a vowel letter ("npm", "ssh") are said letter by letter too.
    const bool noVowel = letters.size() == word.size() && std::none_of(letters.begin(), letters.end(), isVowel);
    // These words get their spelled form alone: "HTTP" and "https" never reach the rules.
    if ((allUpper && letters.size() <= 4) || (noVowel && letters.size() <= 5)) return {spelledOut(letters)};
    std::vector<std::string> result;
    for (auto reading : {VowelReading::short_, VowelReading::longOpen, VowelReading::reducedFirst}) {
        std::string phones = rulesPronunciation(letters, reading);
        // Readings often coincide, and repeats are dropped while the order is kept: "lane" yields
        // one pronunciation, "banana" three.
        if (!phones.empty() && std::find(result.begin(), result.end(), phones) == result.end()) result.push_back(phones);
    }
    return result;
}

} // namespace orvane
