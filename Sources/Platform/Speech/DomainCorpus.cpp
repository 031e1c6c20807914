/*
 * Expands templates of things people say to a coding agent into sentences in three forms: the
 * spoken words, the text meant to be typed, and a respelling for a speech synthesiser. Each
 * template is split into tokens; a {slot} token draws a filler and one way of saying it, any other
 * token goes into the first two forms as it is. A template's place in the table decides its part
 * and seeds its generator, so each call gives the same sentences. Pronunciations come from a
 * separate table, whose spelled-out entries are expanded to phones.
 */
#include "Platform/Speech/DomainCorpus.hpp"

#include <cstdint>
#include <map>
#include <set>
#include <string_view>

namespace orvane {

namespace {

// A filler of a template slot: the words said, "|" between ways of saying it, and what is typed.
struct Filler {
    // Kept in lower case with single spaces, because said() later looks up each word of it
    // exactly: "npm" is found in saidTable(), "NPM" would not be.
    std::string spoken;
    // One text for all the ways of saying it: "user underscore id" and "user id" both give
    // "user_id". A bar is not split here, it would be typed as it stands.
    std::string written;
};

// What a {name} in a template can stand for. sentences() draws from the first list in the tuned
// and measured parts, and in the built part from both lists laid end to end, so the second list
// never reaches a sentence that is tuned or measured on.
struct Slot {
    // Compared exactly with the text between the braces. It is a view, so it needs a literal or
    // other text that outlives the table. If two slots shared a name only the first would be used,
    // since sentences() fills its index with emplace(), which leaves an existing key alone.
    std::string_view name;
    // A slot used by a tuned or measured template needs at least one entry here: the draw is a
    // remainder by the number of fillers, and zero would be a division by zero. "path" has none,
    // and the templates that name it are all marked "!".
    std::vector<Filler> fillers;        // every part
    // May be empty, and then the built part draws from the same list as the others. Adding here
    // changes picks in built sentences only; adding to the list above changes the count, and with
    // it the picks, in the three parts alike.
    std::vector<Filler> buildFillers;   // the built part only: what cleanup cannot write without a dictionary
};

// Words said the way people say them at a keyboard. "@" spells the letters that follow.
const std::vector<DomainWord>& pronunciationTable()
{
    // Phones are in ARPAbet style, one space apart and without stress digits, and a word with
    // several ways of saying it lists them one after the other. After "@" only the letters a to z
    // may stand, because words() uses each as an index into 26 letter names. "k8s" and "s3" hold a
    // digit, so their phones are written out in full.
    static const std::vector<DomainWord> table = {
        {"npm", {"@npm"}},
        {"npx", {"@npx"}},
        {"pnpm", {"@pnpm"}},
        {"kubectl", {"K Y UW B K AH N T R OW L", "K UW B K AH N T R OW L", "K Y UW B K AH T AH L", "K Y UW B S IY T IY EH L"}},
        {"k8s", {"K EY EY T EH S", "K EY T S"}},
        {"kubernetes", {"K UW B ER N EH T IY Z", "K Y UW B ER N EH T IY Z"}},
        {"pytest", {"P AY T EH S T"}},
        {"mypy", {"M AY P AY"}},
        {"cmake", {"S IY M EY K"}},
        {"rustc", {"R AH S T S IY"}},
        {"gcc", {"@gcc"}},
        {"terraform", {"T EH R AH F AO R M"}},
        {"ansible", {"AE N S AH B AH L"}},
        {"zsh", {"@zsh", "Z IY SH EH L"}},
        {"ssh", {"@ssh"}},
        {"grep", {"G R EH P"}},
        {"sed", {"S EH D"}},
        {"awk", {"AO K"}},
        {"tmux", {"T IY M AH K S"}},
        {"jq", {"@jq"}},
        {"eslint", {"IY EH S L IH N T", "IY S L IH N T"}},
        {"webpack", {"W EH B P AE K"}},
        {"vite", {"V IY T", "V AY T"}},
        {"vitest", {"V IY T EH S T", "V AY T EH S T"}},
        {"gradle", {"G R EY D AH L"}},
        {"json", {"JH EY S AH N", "JH EY S AA N"}},
        {"yaml", {"Y AE M AH L"}},
        {"yml", {"Y AE M AH L", "@yml"}},
        {"toml", {"T AA M AH L"}},
        {"css", {"@css"}},
        {"cli", {"@cli"}},
        {"env", {"EH N V", "EH N V IY", "@env"}},
        {"os", {"AA S", "@os"}},
        {"sql", {"S IY K W AH L"}},
        {"config", {"K AA N F IH G", "K AH N F IH G"}},
        {"readme", {"R IY D M IY"}},
        {"linter", {"L IH N T ER"}},
        {"dockerfile", {"D AA K ER F AY L"}},
        {"makefile", {"M EY K F AY L"}},
        {"utils", {"Y UW T IH L Z"}},
        {"args", {"AA R G Z"}},
        {"async", {"EY S IH NG K"}},
        {"enum", {"IY N AH M"}},
        {"struct", {"S T R AH K T"}},
        {"const", {"K AA N S T"}},
        {"typescript", {"T AY P S K R IH P T"}},
        {"javascript", {"JH AA V AH S K R IH P T"}},
        {"golang", {"G OW L AE NG"}},
        {"redis", {"R EH D IH S"}},
        {"postgres", {"P OW S T G R EH S"}},
        {"postgresql", {"P OW S T G R EH S K Y UW EH L"}},
        {"nginx", {"EH N JH AH N EH K S"}},
        {"gitlab", {"G IH T L AE B"}},
        {"github", {"G IH T HH AH B"}},
        {"grafana", {"G R AH F AA N AH"}},
        {"localhost", {"L OW K AH L HH OW S T"}},
        {"regex", {"R EH JH EH K S"}},
        {"sudo", {"S UW D UW"}},
        {"chmod", {"CH M AA D", "S IY EY CH M AA D"}},
        {"mkdir", {"M EY K D ER", "M EY K D IH R"}},
        {"rm", {"@rm"}},
        {"pwd", {"@pwd"}},
        {"rebase", {"R IY B EY S"}},
        {"init", {"IH N IH T"}},
        {"refactor", {"R IY F AE K T ER"}},
        {"middleware", {"M IH D AH L W EH R"}},
        {"frontend", {"F R AH N T EH N D"}},
        {"webhook", {"W EH B HH UH K"}},
        {"hotfix", {"HH AA T F IH K S"}},
        {"changelog", {"CH EY N JH L AO G"}},
        {"py", {"P AY"}},
        {"js", {"@js"}},
        {"ts", {"@ts"}},
        {"md", {"@md"}},
        {"rs", {"@rs"}},
        {"cpp", {"@cpp"}},
        {"tsx", {"@tsx"}},
        {"jsx", {"@jsx"}},
        {"sh", {"@sh"}},
        {"db", {"@db"}},
        {"jwt", {"@jwt"}},
        {"uuid", {"@uuid"}},
        {"gpu", {"@gpu"}},
        {"s3", {"EH S TH R IY"}},
        {"deps", {"D EH P S"}},
        {"lodash", {"L OW D AE SH"}},
        {"numpy", {"N AH M P AY"}},
        {"axios", {"AE K S IY OW S"}},
        {"pydantic", {"P AY D AE N T IH K"}},
        {"serde", {"S ER D IY"}},
        {"zod", {"Z AA D"}},
        {"prisma", {"P R IH Z M AH"}},
        {"fastapi", {"F AE S T EY P IY AY"}},
        {"django", {"JH AE NG G OW"}},
        {"kotlin", {"K AA T L IH N"}},
        {"stdout", {"S T AE N D ER D AW T"}},
        {"stderr", {"S T AE N D ER D ER", "S T AE N D ER D EH R ER"}},
        {"monorepo", {"M AA N OW R IY P OW"}},
        {"lockfile", {"L AA K F AY L"}},
        {"repos", {"R IY P OW Z"}},
        {"namespace", {"N EY M S P EY S"}},
        {"boolean", {"B UW L IY AH N"}},
        {"params", {"P ER AE M Z"}},
        {"dotfiles", {"D AA T F AY L Z"}},
        {"timestamp", {"T AY M S T AE M P"}},
        {"linting", {"L IH N T IH NG"}},
        {"elasticsearch", {"IH L AE S T IH K S ER CH"}},
        {"mongodb", {"M AA NG G OW D IY B IY"}},
        {"sqlite", {"EH S K Y UW EH L AY T", "S IY K W AH L AY T"}},
        {"ci", {"@ci"}},
        {"verbose", {"V ER B OW S"}},
        {"debounce", {"D IY B AW N S"}},
        {"bisect", {"B AY S EH K T"}},
        {"docstring", {"D AA K S T R IH NG"}},
        {"summarise", {"S AH M ER AY Z"}},
        {"semicolon", {"S EH M IY K OW L AH N", "S EH M AY K OW L AH N"}},
        {"retries", {"R IY T R AY Z"}},
        {"breakpoint", {"B R EY K P OY N T"}},
        {"callbacks", {"K AO L B AE K S"}},
        {"cors", {"K AO R Z"}},
        {"dropdown", {"D R AA P D AW N"}},
        {"executable", {"EH K S AH K Y UW T AH B AH L", "IH G Z EH K Y AH T AH B AH L"}},
        {"internals", {"IH N T ER N AH L Z"}},
        {"navbar", {"N AE V B AA R"}},
        {"reformat", {"R IY F AO R M AE T"}},
        {"sortable", {"S AO R T AH B AH L"}},
        {"backoff", {"B AE K AO F"}},
        {"docstrings", {"D AA K S T R IH NG Z"}},
        {"idempotent", {"AY D EH M P OW T AH N T", "IH D EH M P AH T AH N T"}},
        {"memoize", {"M EH M OW AY Z"}},
        {"normalise", {"N AO R M AH L AY Z"}},
        {"renames", {"R IY N EY M Z"}},
        {"resumable", {"R IH Z UW M AH B AH L"}},
        {"timeouts", {"T AY M AW T S"}},
        {"tooltip", {"T UW L T IH P"}},
    };
    // A reference to a table that lives until the program ends, with the "@" entries still
    // unexpanded. words() is what turns them into phones, so read the list from there.
    return table;
}

// How a synthesiser is asked to say the words it would otherwise read letter by letter, wrongly or not
// at all.
const std::map<std::string_view, std::string_view>& saidTable()
{
    // The keys are single lower-case words, because said() looks up one word at a time; a key with
    // a space in it would never match. A value may be several words and is not looked up again. A
    // key can have only one value, and the map's order is the order respelled() returns. Changing
    // an entry alters what the synthesiser is given, never the spoken or written text or the
    // random draws.
    static const std::map<std::string_view, std::string_view> table = {
        {"npm", "n p m"}, {"npx", "n p x"}, {"pnpm", "p n p m"}, {"kubectl", "cube control"}, {"k8s", "k eight s"},
        {"pytest", "pie test"}, {"mypy", "my pie"}, {"cmake", "c make"}, {"rustc", "rust c"}, {"gcc", "g c c"},
        {"zsh", "z s h"}, {"ssh", "s s h"}, {"jq", "j q"}, {"tmux", "tee mux"}, {"eslint", "e s lint"},
        {"json", "jay son"}, {"yaml", "yammel"}, {"yml", "yammel"}, {"toml", "tommel"}, {"css", "c s s"},
        {"cli", "c l i"}, {"env", "en v"}, {"readme", "reed me"}, {"dockerfile", "docker file"},
        {"makefile", "make file"}, {"utils", "you tills"}, {"enum", "ee num"}, {"async", "ay sink"},
        {"init", "in it"}, {"regex", "redge ex"}, {"sudo", "sue doo"}, {"chmod", "c h mod"}, {"mkdir", "make dir"},
        {"rm", "r m"}, {"pwd", "p w d"}, {"py", "pie"}, {"js", "j s"}, {"ts", "t s"}, {"md", "m d"},
        {"rs", "r s"}, {"cpp", "c p p"}, {"tsx", "t s x"}, {"jsx", "j s x"}, {"sh", "s h"}, {"db", "d b"},
        {"jwt", "j w t"}, {"uuid", "u u i d"}, {"gpu", "g p u"}, {"s3", "s three"}, {"postgres", "post gress"},
        {"postgresql", "post gress q l"},
        {"redis", "red iss"}, {"nginx", "engine x"}, {"kubernetes", "koober net ease"}, {"golang", "go lang"},
        {"vite", "veet"}, {"vitest", "vee test"}, {"numpy", "num pie"}, {"pydantic", "pie dantic"},
        {"fastapi", "fast ay p i"}, {"stdout", "standard out"}, {"stderr", "standard error"}, {"sqlite", "s q l lite"},
        {"mongodb", "mongo d b"}, {"api", "ay p i"}, {"url", "u r l"}, {"ui", "u i"}, {"id", "i d"}, {"pr", "p r"},
        {"ci", "c i"}, {"cd", "c d"}, {"ls", "l s"}, {"io", "i o"}, {"os", "o s"}, {"sql", "sequel"},
        {"html", "h t m l"}, {"http", "h t t p"}, {"cpu", "c p u"}, {"dns", "d n s"}, {"csv", "c s v"},
        {"xml", "x m l"}, {"args", "args"}, {"deps", "depps"}, {"linter", "linter"}, {"grafana", "gruh fah nuh"},
        {"navbar", "nav bar"}, {"dropdown", "drop down"}, {"breakpoint", "break point"},
        // Words the synthesiser misreads ("git" as "jit", "typescript" as "type ess cript").
        {"git", "ghit"}, {"github", "ghit hub"}, {"gitlab", "ghit lab"}, {"typescript", "type script"},
        {"javascript", "java script"}, {"schema", "skeema"}, {"login", "log in"}, {"changelog", "change log"},
        {"django", "jango"}, {"prometheus", "pruh meeth ee us"}, {"summarise", "summer ize"},
        // ... or with a vowel no speaker uses ("verbose" as "verbus", "timeout" as "tim out", the letter
        // "a" as "uh"), which the recogniser then fails on for the synthesiser's sake alone.
        {"verbose", "ver boce"}, {"todo", "too doo"}, {"debug", "dee bug"}, {"timeout", "time out"},
        {"retries", "ree tries"}, {"gradle", "gray dull"}, {"callback", "call back"},
    };
    // Separate from the pronunciation table: a word added there gets no respelling here, and the
    // other way round. "git" and "api", for example, are respelled but have no phones listed.
    return table;
}

// The first fillers of the "ident" slot, offered in every part. "fetchUser" is the one camelCase
// name among those offered to all parts; the other camelCase names come from
// generatedIdentifiers(false) and are for the built part. slots() copies this list when it is
// first called, so that call has to come after this file's own static objects are initialised.
const std::vector<Filler> userIdentifiers = {
    {"parse underscore config|parse config", "parse_config"}, {"api underscore key|api key", "API_KEY"},
    {"user underscore id|user id", "user_id"}, {"account underscore id|account id", "account_id"},
    {"database underscore url|database url", "DATABASE_URL"}, {"fetch user", "fetchUser"},
    {"migrate underscore db|migrate db", "migrate_db"},
};
// The whole first list of the "flag" slot, so tuned and measured sentences draw {flag} from these
// four alone. Changing the list changes those sentences too, whereas flags added to the slot's
// second list do not.
const std::vector<Filler> userFlags = {
    {"dash dash verbose", "--verbose"}, {"dash dash dry run", "--dry-run"}, {"dash dash help", "--help"},
    {"dash dash force", "--force"},
};
// The first five of the fillers that "file" offers in every part. The written side carries what is
// not heard: "readme dot md" becomes "README.md", and "docker compose yml" gains both its hyphen
// and its dot.
const std::vector<Filler> userFiles = {
    {"main dot py", "main.py"}, {"config dot yaml", "config.yaml"}, {"app dot js", "app.js"},
    {"readme dot md", "README.md"}, {"docker compose yml", "docker-compose.yml"},
};

// Joins two filler lists for one slot, the first list's entries in front. Order matters to the
// result, as a draw is a position: moving an entry changes which sentences a given draw makes.
std::vector<Filler> concat(std::vector<Filler> a, const std::vector<Filler>& b)
{
    // The first list came in by value, so this extends a copy and the shared constant lists stay
    // as they are for their other uses.
    a.insert(a.end(), b.begin(), b.end());
    // Returning a by-value parameter moves it out, so the joined list is not copied a second time.
    return a;
}

// Identifiers joined with "underscore" are written by cleanup without a dictionary; the others
// only when the dictionary has them.
std::vector<Filler> generatedIdentifiers(bool snake)
{
    // With 18 verbs and 24 nouns a call makes 432 names, all nouns of one verb before the next
    // verb: position 0 is "get" with "user", position 24 is "set" with "user". A word added to
    // either list therefore shifts later positions and changes the draws of {ident}.
    static const char* verbs[] = {"get", "set", "load", "save", "parse", "build", "fetch", "update", "delete",
                                  "create", "render", "validate", "send", "read", "write", "handle", "check", "format"};
    // Each noun has to start with a letter from a to z. The camelCase form raises the first letter
    // by the distance between 'a' and 'A', so 'u' becomes 'U' and "get" with "user" gives
    // "getUser"; another character would come out as something unrelated.
    static const char* nouns[] = {"user", "config", "token", "session", "order", "invoice", "cache", "file",
                                  "request", "response", "payload", "event", "item", "page", "report", "profile",
                                  "message", "query", "path", "name", "count", "list", "data", "result"};
    // Filled in the same verb and noun order for both styles, so position 24 is "set_user" in one
    // and "setUser" in the other.
    std::vector<Filler> out;
    // Each word is copied into a std::string because two C strings cannot be joined with +.
    for (const std::string verb : verbs) {
        // Snake names have the joint spoken: "get underscore user" gives "get_user". The other
        // style drops it: "get user" gives "getUser". The cast there is needed because arithmetic
        // on characters yields an int, and a string cannot be joined with an int.
        for (const std::string noun : nouns) {
            // camelCase is said as its words.
            if (snake) out.push_back({verb + " underscore " + noun, verb + "_" + noun});
            else out.push_back({verb + " " + noun, verb + static_cast<char>(noun[0] - 'a' + 'A') + noun.substr(1)});
        }
    }
    // No bars are used in these entries, so alternatives() finds exactly one way of saying each.
    return out;
}

// The filler lists, by the name templates use in braces. Each use of a slot takes two draws
// whatever the size of its lists, so changing one slot reshuffles the picks for that slot only;
// the other slots of the same template keep their draws, and templates without the slot are
// unchanged.
const std::vector<Slot>& slots()
{
    // Built once, on the first call, and never changed after that. sentences() relies on this: it
    // keeps pointers to the slots and views into their text while it works.
    static const std::vector<Slot> table = [] {
        // Order among the slots has no effect on the sentences, since they are found by name.
        // Order inside a filler list does, since fillers are found by position.
        std::vector<Slot> s;
        // 44 tools, each written just as it is spoken. "docker compose" is a single filler of two
        // words, which said() later looks up one by one. The empty list at the end gives the three
        // parts the same choice.
        s.push_back({"tool",
                     {{"git", "git"}, {"npm", "npm"}, {"npx", "npx"}, {"yarn", "yarn"}, {"docker", "docker"},
                      {"kubectl", "kubectl"}, {"pytest", "pytest"}, {"cargo", "cargo"}, {"make", "make"},
                      {"cmake", "cmake"}, {"terraform", "terraform"}, {"helm", "helm"}, {"ansible", "ansible"},
                      {"pip", "pip"}, {"node", "node"}, {"python", "python"}, {"go", "go"}, {"rustc", "rustc"},
                      {"gcc", "gcc"}, {"clang", "clang"}, {"grep", "grep"}, {"sed", "sed"}, {"awk", "awk"},
                      {"curl", "curl"}, {"ssh", "ssh"}, {"tmux", "tmux"}, {"vim", "vim"}, {"jq", "jq"},
                      {"eslint", "eslint"}, {"prettier", "prettier"}, {"webpack", "webpack"}, {"vite", "vite"},
                      {"jest", "jest"}, {"mypy", "mypy"}, {"ruff", "ruff"}, {"black", "black"}, {"gradle", "gradle"},
                      {"maven", "maven"}, {"bash", "bash"}, {"zsh", "zsh"}, {"pnpm", "pnpm"}, {"vitest", "vitest"},
                      {"docker compose", "docker compose"}, {"poetry", "poetry"}},
                     {}});
        // Here the written form often differs in capitals alone, as in "github" and "GitHub",
        // while "postgres", "nginx" and "k8s" stay lower case. "the ci" brings its own article, so
        // "deploy the service to {service}" can read "deploy the service to the CI".
        s.push_back({"service",
                     {{"kubernetes", "Kubernetes"}, {"k8s", "k8s"}, {"redis", "Redis"}, {"postgres", "postgres"},
                      {"github", "GitHub"}, {"gitlab", "GitLab"}, {"grafana", "Grafana"}, {"nginx", "nginx"},
                      {"kafka", "Kafka"}, {"docker", "Docker"}, {"jenkins", "Jenkins"}, {"prometheus", "Prometheus"},
                      {"sentry", "Sentry"}, {"s3", "S3"}, {"sqlite", "SQLite"}, {"mongodb", "MongoDB"},
                      {"elasticsearch", "Elasticsearch"}, {"the ci", "the CI"}, {"staging", "staging"},
                      {"production", "production"}, {"localhost", "localhost"}},
                     {}});
        // 27 names that are written as they are spoken, "source" included. It is only the "path"
        // slot that writes the same word as "src".
        s.push_back({"folder",
                     {{"utils", "utils"}, {"source", "source"}, {"tests", "tests"}, {"lib", "lib"},
                      {"scripts", "scripts"}, {"docs", "docs"}, {"components", "components"}, {"api", "api"},
                      {"config", "config"}, {"build", "build"}, {"migrations", "migrations"}, {"models", "models"},
                      {"views", "views"}, {"services", "services"}, {"helpers", "helpers"}, {"hooks", "hooks"},
                      {"middleware", "middleware"}, {"routes", "routes"}, {"fixtures", "fixtures"},
                      {"assets", "assets"}, {"public", "public"}, {"vendor", "vendor"}, {"tools", "tools"},
                      {"examples", "examples"}, {"frontend", "frontend"}, {"backend", "backend"}, {"auth", "auth"}},
                     {}});
        // The shared files come first, then 21 more, which makes 26 for tuned and measured
        // templates. The three in the second list bring the built part to 29. Fillers that are not
        // file names, such as "the makefile", carry their article, so a template puts none in
        // front of {file}.
        s.push_back({"file",
                     concat(userFiles, {{"utils dot py", "utils.py"}, {"index dot ts", "index.ts"},
                                        {"server dot js", "server.js"}, {"routes dot ts", "routes.ts"},
                                        {"models dot py", "models.py"}, {"schema dot sql", "schema.sql"},
                                        {"styles dot css", "styles.css"}, {"setup dot py", "setup.py"},
                                        {"package dot json", "package.json"}, {"cargo dot toml", "cargo.toml"},
                                        {"test underscore utils dot py", "test_utils.py"},
                                        {"app dot tsx", "app.tsx"}, {"main dot rs", "main.rs"},
                                        {"main dot go", "main.go"}, {"deploy dot sh", "deploy.sh"},
                                        {"settings dot json", "settings.json"}, {"the makefile", "the makefile"},
                                        {"the dockerfile", "the dockerfile"}, {"the readme", "the readme"},
                                        {"the changelog", "the changelog"}, {"the lockfile", "the lockfile"}}),
                     {{"dot env", ".env"}, {"ts config dot json", "tsconfig.json"}, {"button dot tsx", "Button.tsx"}}});
        // Four flags in every part and 21 more in the built one. There the two lists count as one
        // of 25: draw 3 is "--force", the last of the first list, and draw 4 is "--all", the first
        // of the second.
        s.push_back({"flag", userFlags,
                     {{"dash dash all", "--all"}, {"dash dash quiet", "--quiet"}, {"dash dash watch", "--watch"},
                      {"dash dash no verify", "--no-verify"}, {"dash dash version", "--version"},
                      {"dash dash output", "--output"}, {"dash dash debug", "--debug"},
                      {"dash dash recursive", "--recursive"}, {"dash dash amend", "--amend"},
                      {"dash dash save dev", "--save-dev"}, {"dash dash global", "--global"},
                      {"dash dash prune", "--prune"}, {"dash dash force with lease", "--force-with-lease"},
                      {"dash v", "-v"}, {"dash f", "-f"}, {"dash r", "-r"}, {"dash n", "-n"}, {"dash p", "-p"},
                      {"dash x", "-x"}, {"dash dash fix", "--fix"}, {"dash dash coverage", "--coverage"}}});
        // The first list holds the 7 fixed names and 432 snake ones, the second 432 camelCase
        // ones, so a built template chooses among 871. Some words overlap: "parse config" is
        // written "parse_config" by the fixed list and "parseConfig" by the generated one. Within
        // a template the first of the two to be drawn is kept, since sentences are compared by
        // their spoken words.
        s.push_back({"ident", concat(userIdentifiers, generatedIdentifiers(true)), generatedIdentifiers(false)});
        // Branches are written as plain words, without hyphens or slashes: "fix login" stays "fix
        // login". The one entry that changes is "release two point oh", written "release 2.0".
        s.push_back({"branch",
                     {{"fix login", "fix login"}, {"feature search", "feature search"}, {"main", "main"},
                      {"develop", "develop"}, {"release two point oh", "release 2.0"},
                      {"hotfix", "hotfix"}, {"refactor auth", "refactor auth"}, {"update deps", "update deps"},
                      {"add dark mode", "add dark mode"}, {"cleanup", "cleanup"}, {"staging", "staging"},
                      {"fix flaky tests", "fix flaky tests"}, {"new parser", "new parser"}},
                     {}});
        // Counts stay in words here: "forty two" is written "forty two" and "eighty eighty" stays
        // as it is. The exceptions are the two digit strings, "443" and "5432". Which slot a
        // template names therefore decides how a number is typed, as "port" and "line" write the
        // same words in figures.
        s.push_back({"number",
                     {{"one", "one"}, {"two", "two"}, {"three", "three"}, {"four", "four"}, {"five", "five"},
                      {"ten", "ten"}, {"twelve", "twelve"}, {"twenty", "twenty"}, {"thirty", "thirty"},
                      {"forty two", "forty two"}, {"fifty", "fifty"}, {"sixty", "sixty"}, {"a hundred", "a hundred"},
                      {"two hundred", "two hundred"}, {"five hundred", "five hundred"},
                      {"a thousand", "a thousand"}, {"three thousand", "three thousand"},
                      {"eight thousand", "eight thousand"}, {"eighty eighty", "eighty eighty"},
                      {"four four three", "443"}, {"five four three two", "5432"},
                      {"zero", "zero"}, {"seven", "seven"}, {"nineteen", "nineteen"}, {"sixteen", "sixteen"}},
                     {}});
        // Each filler holds both amount and unit, and "a second" or "a day" its article too, so
        // templates use {duration} with nothing before or after it. Amounts stay in words.
        s.push_back({"duration",
                     {{"thirty seconds", "thirty seconds"}, {"five minutes", "five minutes"},
                      {"two hours", "two hours"}, {"ten milliseconds", "ten milliseconds"},
                      {"a second", "a second"}, {"ten seconds", "ten seconds"}, {"one minute", "one minute"},
                      {"a hundred milliseconds", "a hundred milliseconds"}, {"a day", "a day"}},
                     {}});
        // Point versions become figures, "three point eleven" to "3.11", but a bare whole number
        // stays a word: "eighteen" is written "eighteen" here and "18" by "semver".
        s.push_back({"version",
                     {{"two point oh", "2.0"}, {"three point eleven", "3.11"},
                      {"one point two point three", "1.2.3"}, {"eighteen", "eighteen"},
                      {"twenty", "twenty"}, {"version two", "version 2"}, {"zero point nine", "0.9"},
                      {"four point one", "4.1"}},
                     {}});
        // Capitals differ by entry: "typescript" is written "TypeScript" and "sql" is written
        // "SQL", while "python" and "rust" stay in lower case.
        s.push_back({"lang",
                     {{"python", "python"}, {"typescript", "TypeScript"}, {"javascript", "JavaScript"},
                      {"rust", "rust"}, {"go", "go"}, {"golang", "golang"}, {"java", "java"}, {"bash", "bash"},
                      {"kotlin", "kotlin"}, {"swift", "swift"}, {"ruby", "ruby"}, {"sql", "SQL"}},
                     {}});
        // 16 packages, written as spoken. Templates such as "use {pkg} instead of {pkg}" draw
        // twice from this list without excluding the first pick, so both places can get the same
        // name.
        s.push_back({"pkg",
                     {{"react", "react"}, {"lodash", "lodash"}, {"numpy", "numpy"}, {"pandas", "pandas"},
                      {"requests", "requests"}, {"express", "express"}, {"flask", "flask"}, {"django", "django"},
                      {"axios", "axios"}, {"pydantic", "pydantic"}, {"serde", "serde"}, {"tokio", "tokio"},
                      {"zod", "zod"}, {"prisma", "prisma"}, {"fastapi", "fastapi"}, {"webpack", "webpack"}},
                     {}});
        // Nouns without an article, so that templates can write "a {thing}" or "the {ident}
        // {thing}" around them. Spoken and written forms are the same.
        s.push_back({"thing",
                     {{"function", "function"}, {"class", "class"}, {"method", "method"}, {"variable", "variable"},
                      {"constant", "constant"}, {"interface", "interface"}, {"struct", "struct"}, {"enum", "enum"},
                      {"test", "test"}, {"module", "module"}, {"component", "component"}, {"hook", "hook"},
                      {"endpoint", "endpoint"}, {"handler", "handler"}, {"migration", "migration"},
                      {"query", "query"}, {"schema", "schema"}, {"type", "type"}, {"field", "field"},
                      {"parameter", "parameter"}, {"argument", "argument"}, {"callback", "callback"},
                      {"middleware", "middleware"}, {"webhook", "webhook"}, {"regex", "regex"}},
                     {}});
        // Each filler starts with its own article, so a template says "throws {error}" and never
        // "a {error}". The words are typed as spoken except for "a four oh four", which becomes "a
        // 404"; "a five hundred" stays in words.
        s.push_back({"error",
                     {{"a null pointer exception", "a null pointer exception"}, {"a type error", "a type error"},
                      {"a timeout", "a timeout"}, {"an import error", "an import error"},
                      {"a segmentation fault", "a segmentation fault"}, {"a merge conflict", "a merge conflict"},
                      {"a syntax error", "a syntax error"}, {"an off by one error", "an off by one error"},
                      {"a race condition", "a race condition"}, {"a memory leak", "a memory leak"},
                      {"a four oh four", "a 404"}, {"a five hundred", "a five hundred"},
                      {"a permission denied error", "a permission denied error"},
                      {"a connection refused error", "a connection refused error"},
                      {"an undefined variable", "an undefined variable"}},
                     {}});
        // Said and typed alike, and used as a modifier, as in "the {script} script". That is also
        // why "test" or "build" can stand here as well as in other slots or plain template words
        // without a clash: slots are drawn from separately.
        s.push_back({"script",
                     {{"deploy", "deploy"}, {"build", "build"}, {"release", "release"}, {"setup", "setup"},
                      {"install", "install"}, {"migration", "migration"}, {"backup", "backup"}, {"test", "test"},
                      {"lint", "lint"}, {"format", "format"}, {"bootstrap", "bootstrap"}, {"seed", "seed"},
                      {"cleanup", "cleanup"}, {"benchmark", "benchmark"}},
                     {}});
        // Single letters, typed as spoken. saidTable() has no one-letter keys, so the synthesiser
        // is given the letter itself.
        s.push_back({"letter",
                     {{"x", "x"}, {"y", "y"}, {"i", "i"}, {"j", "j"}, {"k", "k"}, {"n", "n"}, {"b", "b"},
                      {"c", "c"}, {"d", "d"}, {"e", "e"}, {"f", "f"}, {"m", "m"}, {"p", "p"}, {"q", "q"},
                      {"r", "r"}, {"s", "s"}, {"t", "t"}, {"v", "v"}, {"z", "z"}},
                     {}});
        // The first list is empty on purpose of the draw: only built templates can use this slot.
        // Without the "!" mark a template naming {path} could land in a tuned or measured part,
        // where the number of fillers would be zero. Symbols are spoken by name and written
        // joined: "dot dot slash config" gives "../config", and "source" becomes "src".
        s.push_back({"path",
                     {},
                     {{"source slash main dot rs", "src/main.rs"}, {"source slash utils", "src/utils"},
                      {"tests slash unit", "tests/unit"}, {"slash user slash local slash bin", "/usr/local/bin"},
                      {"tilde slash projects", "~/projects"}, {"dot slash build dot sh", "./build.sh"},
                      {"lib slash helpers dot ts", "lib/helpers.ts"}, {"slash etc slash hosts", "/etc/hosts"},
                      {"dot dot slash config", "../config"}, {"app slash models dot py", "app/models.py"}}});
        // Spoken as one word and written in capitals: "json" gives "JSON". Because it is one word,
        // saidTable() can respell it, to "jay son" in this case; the same name in "spelled" is a
        // row of letters and passes through unchanged.
        s.push_back({"acronym",
                     {{"api", "API"}, {"url", "URL"}, {"json", "JSON"}, {"yaml", "YAML"}, {"html", "HTML"},
                      {"css", "CSS"}, {"sql", "SQL"}, {"ssh", "SSH"}, {"cli", "CLI"}, {"ui", "UI"}, {"id", "ID"},
                      {"pr", "PR"}, {"ci", "CI"}, {"http", "HTTP"}, {"dns", "DNS"}, {"jwt", "JWT"}, {"csv", "CSV"},
                      {"xml", "XML"}, {"uuid", "UUID"}, {"cpu", "CPU"}, {"gpu", "GPU"}, {"io", "IO"}},
                     {}});
        // Numbers, letters and flags that cleanup writes as meant.
        s.push_back({"port",
                     {{"eight zero eight zero|eighty eighty", "8080"}, {"three thousand|three zero zero zero", "3000"},
                      {"four four three", "443"}, {"five four three two", "5432"}, {"eight thousand", "8000"},
                      {"six three seven nine", "6379"}, {"nine zero nine zero|ninety ninety", "9090"},
                      {"five thousand", "5000"}, {"eighty", "80"}, {"eight zero eight one", "8081"}, {"two two", "22"},
                      {"five one seven three", "5173"}, {"four thousand two hundred", "4200"}},
                     {}});
        // Line numbers in figures: "forty two" gives "42" and "one hundred and five" gives "105".
        // The same spoken "forty two" drawn from "number" would stay in words.
        s.push_back({"line",
                     {{"forty two", "42"}, {"ten", "10"}, {"one hundred and five", "105"}, {"three", "3"},
                      {"twelve", "12"}, {"two hundred", "200"}, {"seven", "7"}, {"eighty", "80"}},
                     {}});
        // Versions with each number in figures. Digits may be spoken singly or as a number: "three
        // point one two" gives "3.12" and "three point eleven" gives "3.11". "oh" stands for zero,
        // as in "one point oh point four" for "1.0.4".
        s.push_back({"semver",
                     {{"two point oh", "2.0"}, {"three point eleven", "3.11"}, {"one point two point three", "1.2.3"},
                      {"zero point nine", "0.9"}, {"four point one", "4.1"}, {"three point one two", "3.12"},
                      {"two point five point one", "2.5.1"}, {"eighteen", "18"}, {"twenty", "20"},
                      {"one point oh point four", "1.0.4"}},
                     {}});
        // "dash" and the letters after it are written as one run without spaces: "dash r f" gives
        // "-rf" and "dash z x v f" gives "-zxvf". Some entries, such as "dash v", also stand in
        // the second list of "flag".
        s.push_back({"shortflag",
                     {{"dash n", "-n"}, {"dash v", "-v"}, {"dash x y z", "-xyz"}, {"dash r f", "-rf"},
                      {"dash l a", "-la"}, {"dash i", "-i"}, {"dash p", "-p"}, {"dash e", "-e"}, {"dash u", "-u"},
                      {"dash f", "-f"}, {"dash s", "-s"}, {"dash x", "-x"}, {"dash c", "-c"}, {"dash z x v f", "-zxvf"}},
                     {}});
        // Flag and value form one filler, so the space is kept between them but not after the
        // dash, and the number goes to figures: "dash n twenty" gives "-n 20", "dash dash port
        // three thousand" gives "--port 3000".
        s.push_back({"flagcount",
                     {{"dash n five", "-n 5"}, {"dash n twenty", "-n 20"}, {"dash j four", "-j 4"},
                      {"dash j eight", "-j 8"}, {"dash dash depth one", "--depth 1"},
                      {"dash dash retries three", "--retries 3"}, {"dash dash workers four", "--workers 4"},
                      {"dash p eight zero eight zero", "-p 8080"}, {"dash n one hundred", "-n 100"},
                      {"dash dash port three thousand", "--port 3000"}},
                     {}});
        // Letters spoken one by one and written together in capitals: "j s o n" gives "JSON". The
        // words are the single letters, so a whole-word entry for "json" in saidTable() does not
        // apply to them.
        s.push_back({"spelled",
                     {{"j s o n", "JSON"}, {"c s v", "CSV"}, {"h t m l", "HTML"}, {"a p i", "API"}, {"u r l", "URL"},
                      {"x m l", "XML"}, {"s q l", "SQL"}, {"c s s", "CSS"}, {"j w t", "JWT"}, {"u u i d", "UUID"},
                      {"h t t p", "HTTP"}, {"d n s", "DNS"}, {"y a m l", "YAML"}, {"p d f", "PDF"},
                      {"t c p", "TCP"}},
                     {}});
        // The extension is spelled and typed in lower case, unlike in "spelled": "data dot c s v"
        // gives "data.csv". "dot" is written as a period with no spaces around it.
        s.push_back({"spelledfile",
                     {{"index dot h t m l", "index.html"}, {"data dot c s v", "data.csv"},
                      {"config dot j s o n", "config.json"}, {"main dot c p p", "main.cpp"},
                      {"app dot t s x", "app.tsx"}, {"styles dot c s s", "styles.css"},
                      {"notes dot t x t", "notes.txt"}, {"schema dot s q l", "schema.sql"},
                      {"feed dot x m l", "feed.xml"}, {"server dot j s", "server.js"}, {"setup dot p y", "setup.py"},
                      {"main dot r s", "main.rs"}, {"build dot s h", "build.sh"}},
                     {}});
        // Names with a spelled piece. Spoken "underscore" is typed as one, and where it is left
        // out, as in "user i d", the text still has it: "user_id". "a p i key" and "a p i
        // underscore key" share the one written form "API_KEY".
        s.push_back({"spelledident",
                     {{"user i d", "user_id"}, {"account i d", "account_id"},
                      {"a p i key|a p i underscore key", "API_KEY"},
                      {"database u r l|database underscore u r l", "DATABASE_URL"},
                      {"session underscore i d", "session_id"}, {"order underscore i d", "order_id"},
                      {"base underscore u r l", "base_url"}, {"j w t underscore secret", "jwt_secret"},
                      {"request underscore i d", "request_id"}, {"max underscore c p u", "max_cpu"}},
                     {}});
        // The finished list moves into the static table; nothing adds to it later.
        return s;
    }();
    // The reference stays valid until the program ends, which is what lets callers keep views of
    // filler text.
    return table;
}

// Instructions to a coding agent, and what people say back to one. Templates are assigned to
// parts in turn (below), so keep adding to the end: inserting in the middle moves later
// templates between parts.
const std::vector<std::string_view>& templates()
{
    // Text is split at spaces, and {name} has to be a token of its own, with at most one comma
    // after it: "{file}." would be taken as plain words. Plain words go into the spoken and the
    // written text alike, so whatever is typed otherwise than it is said must come from a slot. An
    // entry must not be empty, as its first character is read without a check. The index also
    // seeds the draws, so inserting in the middle changes the sentences of later templates as well
    // as their parts.
    static const std::vector<std::string_view> table = {
        "rerun the linter on the {folder} folder",
        "add a flag called {flag} to the {script} script",
        "check out a new branch called {branch}",
        "run the tests in the {folder} folder",
        "run {tool} with {flag}",
        "open {file} and fix the import",
        "rename the {thing} {ident} to {ident}",
        "add a {thing} called {ident} to {file}",
        "the {ident} {thing} throws {error} when the list is empty",
        "write a test for {ident}",
        "commit the changes and push to {branch}",
        "install {pkg} with {tool}",
        "deploy the service to {service}",
        "set the timeout to {duration}",
        "change the port to {number}",
        "bump the version to {version}",
        "move {ident} into {file}",
        "delete the {folder} folder and reinstall",
        "show me the diff before you commit",
        "use {tool} to list the pods",
        "rebase this branch on {branch}",
        "why does {file} fail with {error}",
        "explain what {ident} does",
        "refactor {ident} to use {pkg}",
        "read the {ident} from the environment",
        "add {flag} to the {tool} command",
        "run {tool} on {file}",
        "fix the type error in {file}",
        "convert this {thing} to {lang}",
        "rewrite the {script} script in {lang}",
        "restart the {service} container",
        "check the logs in {service} for errors",
        "open a pull request on {service}",
        "squash the last {number} commits",
        "revert the last commit",
        "stash my changes and switch to {branch}",
        "cherry pick that commit onto {branch}",
        "list every {thing} in the {folder} folder",
        "search the code base for {ident}",
        "grep for {ident} in the {folder} folder",
        "pipe the output through {tool}",
        "make the {ident} {thing} async",
        "add type hints to {file}",
        "the build fails on the {lang} step",
        "the tests pass locally but fail on {service}",
        "print the {acronym} response to the console",
        "parse the {acronym} and return the {ident}",
        "call the {acronym} with the {ident} header",
        "name the loop variable {letter}",
        "the {letter} axis should start at {number}",
        "press {letter} to quit",
        "retry the request {number} times",
        "wait {duration} before the next retry",
        "limit the cache to {number} entries",
        "the {thing} on line {line} is never used",
        "go to line {number} of {file}",
        "use {lang} {version} for this project",
        "pin {pkg} to {version}",
        "upgrade {pkg} to the latest version",
        "remove the unused imports from {file}",
        "format {file} with {tool}",
        "run {tool} {flag} on the {folder} folder",
        "add a {script} target to the makefile",
        "create a new file called {file}",
        "copy {file} into the {folder} folder",
        "add {file} to the git ignore",
        "set {ident} to {number}",
        "log the {ident} before the {thing} returns",
        "handle the case where {ident} is null",
        "return early if {ident} is empty",
        "add error handling around the {acronym} call",
        "wrap the {thing} in a try catch",
        "extract this into a {thing} called {ident}",
        "inline the {ident} {thing}",
        "make {ident} a constant",
        "split {file} into two modules",
        "mock the {acronym} in the {ident} test",
        "skip the flaky test in {file}",
        "run only the failing tests with {flag}",
        "show me the coverage for the {folder} folder",
        "build the docker image and push it to {service}",
        "tag the release as {version}",
        "run the {script} script with {flag}",
        "run {tool} {flag}",
        "what does {flag} do",
        "why is {tool} so slow",
        "kill the process on port {number}",
        "ssh into the {service} box",
        "scale the deployment to {number} replicas",
        "apply the terraform plan for {service}",
        "rotate the {ident}",
        "add a migration that adds a {ident} column",
        "index the {ident} column",
        "write a {acronym} query that counts the users",
        "add a {acronym} endpoint that returns the {ident}",
        "validate the {acronym} before you save it",
        "store the {ident} in the session",
        "add a test for the {ident} field",
        "the {ident} is missing from the {acronym} response",
        "use {tool} to install the dependencies",
        "run the {script} script before you commit",
        "add a pre commit hook that runs {tool}",
        "the {thing} should take {ident} as an argument",
        "sort the results by {ident}",
        "filter out the items where {ident} is zero",
        "cache the result of {ident} for {duration}",
        "debounce the {ident} handler by {duration}",
        "open {file} and look at line {number}",
        "find where {ident} is defined",
        "find every call to {ident}",
        "undo the change to {file}",
        "put the {ident} {thing} back the way it was",
        "compare this branch with {branch}",
        "merge {branch} into this branch",
        "resolve the merge conflict in {file}",
        "push with {flag}",
        "clone the repo and run {tool} install",
        "start the dev server on port {port}",
        "the server crashes with {error}",
        "the {ident} test fails with {error}",
        "add logging to the {script} script",
        "set the {acronym} base {acronym} in {file}",
        "update the readme with the new flags",
        "document the {ident} {thing}",
        "add a comment that explains {ident}",
        "the {thing} {ident} is too long, split it up",
        "use {pkg} instead of {pkg}",
        "replace {pkg} with {pkg} in {file}",
        "run {tool} {flag} {flag}",
        "yes go ahead",
        "no keep the old version",
        "stop and show me the plan first",
        "that looks good now commit it",
        "undo that",
        "try again",
        "that did not work",
        "what went wrong",
        "explain what you changed",
        "keep going",
        "looks good thanks",
        "can you explain how {ident} works",
        "look at the stack trace and tell me why it fails",
        "let me know when the tests pass",
        "do not touch the {folder} folder",
        "leave {file} as it is",
        "only change the {ident} {thing}",
        "make the smallest change that fixes it",
        "is there a simpler way to do this",
        "write the output to {file}",
        "read the settings from {file}",
        "load {file} at startup",
        "the {acronym} returns {error}",
        "print the first {number} lines of {file}",
        "count the lines in {file}",
        "show me the git log for the last week",
        "check the {service} dashboard",
        "connect to the {service} database and run the migration",
        "the {service} pod keeps restarting",
        "describe the {service} deployment",
        "forward port {port} to the {service} service",
        "add {pkg} as a dev dependency",
        "turn on strict mode in {file}",
        "add a {lang} type for the {acronym} payload",
        // Paths and symbols that cleanup does not write: built from, never measured.
        "!open {path}",
        "!move {file} to {path}",
        "!the tests live in {path}",
        "!run {tool} on {path}",
        "!set {ident} equals {number}",
        "!change {ident} equals {number} to {ident} equals {number}",
        "!add a colon after the {ident} key",
        "!put the config in tilde slash dot config",
        "!use the at sign before the decorator",
        "!add a hash before the comment",
        "!wrap {ident} in curly braces",
        "!close the square bracket after {ident}",
        "!add a semicolon at the end of line {number}",
        "!the regex should match dash dash followed by a word",
        "!escape the backslash in {file}",
        "!pipe it into grep dash i {ident}",
        "!run {tool} dash dash {script}",
        "!spell it {letter} {letter} {letter}",
        "!name it {letter} {letter} {number}",
        // More of what people ask agents for, built from only.
        "!get the pods in the {ident} namespace",
        "!show the logs of the {service} pod",
        "!delete the failing pods and watch them come back",
        "!squash these commits into one",
        "!amend the last commit message",
        "!pipe the logs into {tool} and filter by {ident}",
        "!write a script that backs up the database every night",
        "!add a cron job that runs the {script} script",
        "!make the {thing} return a list instead of a dictionary",
        "!change the default value of {ident} to {number}",
        "!add a docstring to every public {thing}",
        "!check if the {acronym} key is set before you start",
        "!explain this error to me",
        "!summarise what this file does",
        "!walk me through the {ident} {thing}",
        "!what is the difference between {pkg} and {pkg}",
        "!which version of {lang} are we using",
        "!why are the tests so slow",
        "!speed up the {script} step on {service}",
        "!add a loading spinner to the {ident} component",
        "!make the button disabled while it is saving",
        "!fix the layout on small screens",
        "!add dark mode to the settings page",
        "!center the modal on the page",
        "!the page flickers when {ident} changes",
        "!add pagination to the {acronym} endpoint",
        "!return a four hundred when {ident} is missing",
        "!log a warning instead of throwing",
        "!catch the exception and retry",
        "!add a unit test and an integration test",
        "!run the whole test suite",
        "!run just this one test",
        "!update the snapshot tests",
        "!regenerate the lockfile",
        "!clear the cache and try again",
        "!build it in release mode",
        "!turn off the warnings for now",
        "!add a feature flag for {ident}",
        "!remove the feature flag and the old code path",
        "!move the constants to the top of {file}",
        "!sort the imports in {file}",
        "!split this {thing} into smaller functions",
        "!give {ident} a better name",
        "!use a map instead of a list for {ident}",
        "!make {ident} thread safe",
        "!add a lock around the {ident} cache",
        "!profile the {script} script and tell me what is slow",
        "!open the pull request and ask for a review",
        "!address the review comments",
        "!reply to the comment on line {number}",
        "!merge the pull request when the checks pass",
        "!tag the commit and push the tag",
        "!write the release notes for {version}",
        "!add {ident} to the changelog",
        "!show me the last {number} commits",
        "!who changed {file} last",
        "!find the commit that broke the build",
        "!bisect between {branch} and {branch}",
        "!reset the branch to origin {branch}",
        "!pull the latest changes from {branch}",
        "!fetch everything and prune the old branches",
        "!delete the {branch} branch",
        "!install the dependencies and run the dev server",
        "!start the database with docker compose",
        "!stop every container",
        "!rebuild the image without the cache",
        "!push the image to the registry",
        "!roll back the deployment on {service}",
        "!check that the health check passes",
        "!open port {number} in the firewall",
        "!set up the environment variables in {file}",
        "!read the {ident} from the config file",
        "!print {ident} and {ident} to standard out",
        "!write the errors to standard error",
        "!exit with code {number} when it fails",
        "!parse the arguments with {pkg}",
        "!add a {flag} option that prints more detail",
        "!make {flag} the default",
        "!the {flag} flag is ignored",
        "!pass {flag} through to {tool}",
        // Letters, numbers and flags said as words, in groups of seven so that each has one
        // measured template (the first), one tuned on (the third) and five built from.
        "run the server on port {port}",
        "listen on port {port}",
        "point the client at port {port}",
        "expose port {port} in the dockerfile",
        "bind the proxy to port {port}",
        "something is already using port {port}",
        "curl localhost on port {port}",
        "convert the {spelled} to {spelled}",
        "return the {spelled} from the handler",
        "read the {spelled} from the request",
        "send the {spelled} to the server",
        "the {spelled} is malformed",
        "log the {spelled} before you parse it",
        "write a {spelled} parser",
        "open {spelledfile} in the browser",
        "create {spelledfile}",
        "delete {spelledfile}",
        "copy {spelledfile} into the {folder} folder",
        "rename {spelledfile} to {spelledfile}",
        "add {spelledfile} to the git ignore",
        "the tests read {spelledfile}",
        "log the {spelledident} of every request",
        "pass the {spelledident} to {ident}",
        "check that the {spelledident} is set",
        "rename {spelledident} to {ident}",
        "print the {spelledident}",
        "the {spelledident} is empty",
        "store the {spelledident} in redis",
        "call {tool} with {shortflag}",
        "run {tool} {shortflag}",
        "try it again with {shortflag}",
        "add {shortflag} to the command",
        "what does {shortflag} do in {tool}",
        "drop the {shortflag} flag",
        "pass {shortflag} to {tool}",
        "run {tool} with {flagcount}",
        "call {tool} {flagcount}",
        "rerun it with {flagcount}",
        "start {tool} with {flagcount}",
        "use {flagcount} this time",
        "set {flagcount} in the script",
        "the docs say to use {flagcount}",
        "upgrade {lang} to version {semver}",
        "pin {pkg} to version {semver}",
        "we are still on version {semver}",
        "install {pkg} version {semver}",
        "bump {pkg} to {semver}",
        "the changelog for version {semver}",
        "release version {semver} today",
        // What people ask agents for across their work, and how they answer them, in the same
        // three parts as the rest.
        "commit these changes with a message that says fix the login redirect",
        "can you show me the diff for {file} before i commit",
        "create a new branch called {branch} off of main",
        "rebase {branch} onto main and fix any conflicts",
        "who last changed line {line} in {file}",
        "stash my changes, then pull the latest from {service}",
        "please review my changes and tell me if anything looks risky",
        "undo the last commit but keep the changes in my working tree",
        "push this branch and open a pull request against {branch}",
        "what changed between version {semver} and the previous release",
        "tag this commit as {semver} and push the tag",
        "cherry pick that fix onto {branch}",
        "there is {error} in the rebase, can you help me resolve it",
        "why does git say my branch has diverged",
        "show me the git log for the {folder} folder over the last week",
        "delete the local branches that are already merged",
        "leave a comment on the pr saying the tests need more coverage",
        "amend the last commit to include {file}",
        "merge {branch} into {branch} without fast forwarding",
        "is this pr safe to merge or should we wait for the ci",
        "revert the commit that broke the build on {service}",
        "why is this test flaky on the ci but passes locally",
        "write a unit test for {ident} that covers the empty case",
        "run {tool} with {flag} so i can see what is going on",
        "the test times out after {duration}, can you find out why",
        "add a breakpoint right before the call to {ident}",
        "i am getting {error} when i call {ident} with an empty list",
        "rerun only the failing tests with {flag}",
        "mock {pkg} so the test does not hit the network",
        "the {thing} returns undefined when the user is not logged in",
        "print the stack trace and tell me where it actually fails",
        "add some logging inside {ident} so we can see the values",
        "can you reproduce the bug with a minimal example",
        "increase the test coverage for the {folder} module to at least eighty percent",
        "skip this test for now and leave a todo explaining why",
        "what does this error message actually mean",
        "the snapshot tests are failing after the update, regenerate them",
        "run {tool} {shortflag} on the whole project",
        "step through {ident} and tell me where the value becomes null",
        "it crashes on startup with {error}",
        "write an integration test that spins up {service} in a container",
        "check whether the fix actually works before we move on",
        "rename {ident} to {ident} everywhere in the project",
        "extract this block into a separate {thing} called {ident}",
        "move {ident} from {file} into the {folder} folder",
        "convert this {lang} file to {lang}",
        "add type hints to every function in {file}",
        "split this {thing} into two smaller ones",
        "replace the callbacks in {file} with async and await",
        "inline this helper, it is only used once",
        "delete the commented out code at the bottom of {file}",
        "can you make this function pure so it is easier to test",
        "add a docstring to {ident} explaining the parameters",
        "change the return type of {ident} to an optional",
        "refactor the {thing} so it does not depend on global state",
        "go to line {line} and wrap that call in a try block",
        "pull the magic numbers out into named constants",
        "simplify the nested if statement on line {line}",
        "make {ident} a private method",
        "use a dictionary here instead of that long chain of ifs",
        "add a new field called {ident} to the {thing}",
        "reformat the whole file, the indentation is all over the place",
        "keep the public interface the same but clean up the internals",
        "install {pkg} and add it to the dependencies",
        "upgrade {pkg} to {semver} and check if anything breaks",
        "which version of {pkg} are we using",
        "the build fails with {error} after the last merge",
        "run {tool} {flag} and paste the output here",
        "remove {pkg}, we do not use it anymore",
        "add a {script} script to {file}",
        "why is the build so slow, it takes {duration} now",
        "pin all the dependencies in {file} to exact versions",
        "set up {tool} so it runs before every commit",
        "clear the cache and build again from scratch",
        "is there a newer version of {tool} that fixes this",
        "add {pkg} as a dev dependency only",
        "the lock file is out of date, regenerate it with {tool}",
        "run the {script} script and tell me if it finishes cleanly",
        "configure {tool} to ignore the {folder} folder",
        "what does {flag} do for {tool}",
        "compile it in release mode with {flagcount}",
        "we need to support {lang} {version} as well",
        "check for dependencies with known vulnerabilities",
        "update the makefile so make test also runs the linter",
        "fix all the warnings {tool} is giving us",
        "deploy the current branch to {service}",
        "roll back {service} to the previous release",
        "how many pods are running in {service} right now",
        "restart the {service} container, it stopped responding",
        "show me the logs for the last {duration}",
        "scale the api deployment to {number} replicas",
        "the pod keeps crashing with {error}",
        "what is listening on port {port}",
        "run {tool} apply but do a dry run first",
        "add a health check to {file}",
        "exec into the {service} container and check the environment variables",
        "the deploy is stuck, can you find out where",
        "tail the logs from {service} and look for errors",
        "expose the service on port {port} inside the cluster",
        "write a dockerfile for this project using a slim base image",
        "stop all running containers and clean up the volumes with {tool}",
        "check if the deploy to {service} succeeded",
        "set the memory limit to {number} megabytes",
        "run the {script} script against {service}",
        "why did the ci pipeline fail on the deploy step",
        "write a query that returns all users created this month",
        "add a migration that adds an index on {ident}",
        "connect to {service} and list all the tables",
        "why is this query taking {duration}",
        "add pagination to the {ident} endpoint",
        "the api returns a four oh four for this route",
        "roll back the last migration on {service}",
        "create an endpoint that returns {spelled} instead of plain text",
        "seed the database with {number} fake users",
        "check the {spelledident} in the environment file",
        "add a foreign key from orders to users",
        "the request fails with {error} when the payload is large",
        "how do i pass the auth token in the header",
        "validate the request body with {pkg}",
        "explain this {acronym} query plan to me",
        "export the results to {spelledfile}",
        "add rate limiting to the public endpoints",
        "what status code should we return when the record is missing",
        "write a schema for the users table with {ident} as the primary key",
        "drop the test database and recreate it",
        "the response is missing the {ident} field",
        "the page is blank after login",
        "center the button horizontally on the page",
        "make the sidebar collapse on small screens",
        "add a loading spinner while {ident} is fetching",
        "create a new {thing} called {ident} in the {folder} folder",
        "the modal in {folder} does not close when i press escape",
        "change the font size of the header to sixteen pixels",
        "why does this component render twice",
        "move the styles into a separate {spelledfile}",
        "the form does not show an error when the email is invalid",
        "use {pkg} for the date picker instead of writing our own",
        "add dark mode support using css variables",
        "the images are stretched on mobile",
        "make the table sortable by clicking the column headers",
        "fix the hydration warning in {file}",
        "add aria labels to all the icon buttons",
        "the state resets every time i switch tabs",
        "open the app on localhost port {port} and tell me what you see",
        "debounce the search input by three hundred milliseconds",
        "show a toast when the save succeeds",
        "the dropdown is hidden behind the navbar",
        "replace the inline styles with classes",
        "list all the files in {folder} sorted by size",
        "find every file that mentions {ident}",
        "create a folder called {folder} and move the scripts into it",
        "delete {file}, we do not need it",
        "how big is the {folder} folder",
        "make the {script} script executable",
        "search for todo comments in {folder}",
        "what is in {file}",
        "count the lines of code in {folder}",
        "write a bash script that backs up the {folder} folder every night",
        "run {tool} {shortflag} in the project root",
        "find all files larger than a hundred megabytes",
        "why does the script say permission denied",
        "rename all the javascript files in {folder} to typescript",
        "unzip the archive into the {folder} folder",
        "add {folder} to the git ignore",
        "show me the environment variables that start with app",
        "kill the process that is using port {port}",
        "what shell am i running right now",
        "set up an alias so i can type less",
        "profile {ident} and tell me where the time goes",
        "this endpoint got slow after the last deploy to {service}",
        "there might be {error} in the worker, can you check",
        "cache the results of {ident} for {duration}",
        "move the secrets out of {file} and into environment variables",
        "make sure we are not logging the {spelledident} anywhere",
        "rotate the api keys for {service}",
        "enable http two in the nginx config",
        "the memory usage keeps growing until it crashes",
        "run the {script} script before and after the change",
        "is this input sanitized or could someone inject sql",
        "set the timeout to {duration} in {file}",
        "add a config option to turn the new feature off",
        "why are we making {number} database calls for one request",
        "use a connection pool instead of opening a new connection every time",
        "check the {spelledident} is not committed anywhere in the history",
        "lower the log level to debug in {file}",
        "add the cors header so the browser stops blocking requests",
        "load the settings from {file} instead of hard coding them",
        "which parts of this can we run in parallel",
        "make the jwt expire after {duration}",
        "scan the docker image for vulnerabilities with {tool}",
        "yes",
        "not yet",
        "stop right there",
        "that is wrong, try something else",
        "perfect, thanks",
        "what would you suggest here",
        "before you change anything, explain your plan",
        "how does this {thing} work",
        "where is {ident} defined",
        "which file in {folder} handles the login flow",
        "can you summarize what you changed",
        "let us do this in small steps",
        "no, keep the old behaviour",
        "okay, now run the tests",
        "sounds good, do it",
        "wait, do not push yet",
        "what are the tradeoffs between {pkg} and {pkg}",
        "is there a simpler way to do this in {lang}",
        "write a plan for migrating from {lang} to {lang}",
        "hmm, that did not work either",
        "actually, use {tool} instead",
        "could you explain that again more simply",
        "why did you change {file}",
        "looks good, commit it",
        // How people think aloud to an agent: what they see, suspect and want, and what they say of
        // its work. Built from only.
        "!the totals on the dashboard look about ten percent too high",
        "!hmm, the login page flashes white for a second before it loads",
        "!it seems like the {thing} gets called twice on every render",
        "!i am seeing {error} whenever i run {tool} with {flag}",
        "!the build passes locally but fails on {service}",
        "!somehow the dates come back one day early for users in asia",
        "!the output from {tool} is empty even though the file clearly has data",
        "!this only happens on the first request after a restart",
        "!i suspect the retry logic is hiding the real error",
        "!my guess is that {ident} returns nothing when the list is empty",
        "!i wonder if the timeout is too short for the big uploads",
        "!i have a feeling the migration ran twice on {service}",
        "!the tests hang for about {duration} and then time out",
        "!looks like {pkg} changed its default behaviour in version {semver}",
        "!the container for {service} starts and then exits straight away",
        "!everything works fine until i add a second user",
        "!the memory keeps climbing the longer the server stays up",
        "!for some reason {file} gets overwritten every time i build",
        "!that warning about {ident} has been there for weeks, can we finally fix it",
        "!the page is fine in chrome but the layout falls apart in safari",
        "!the search returns results but they come back in the wrong order",
        "!the progress bar jumps straight to a hundred and then just sits there",
        "!i think the problem is somewhere in {folder}, not in the handler itself",
        "!probably {spelledident} is not set inside the container",
        "!it might be {error} but i have not managed to reproduce it yet",
        "!the job finished but nothing showed up in the database",
        "!the {script} script works from my home folder but not when cron runs it",
        "!we need the import to be resumable because the files are huge",
        "!i want errors to go to a separate log so ops can alert on them",
        "!the goal here is to cut the cold start time in half",
        "!can we make the {thing} idempotent so retries are safe",
        "!we need to support {lang} as well because half our users write it",
        "!it has to run on the old servers, so no new dependencies please",
        "!i need this working before the demo tomorrow morning",
        "!we are planning to drop {lang} version {semver} next quarter",
        "!the whole point is that nobody should have to edit {file} by hand",
        "!that broke {tool}, can you take another look",
        "!you changed the wrong file, i meant {file}",
        "!nope, still failing with exactly the same error",
        "!better, but now the spacing between the cards is too tight",
        "!almost, the button should be disabled while it is loading",
        "!that fixed it, thanks",
        "!wait, why did you delete that test",
        "!you forgot to update {file} to match",
        "!the rename missed a few places in {folder}",
        "!you only handled the happy path, what about failures",
        "!hmm, that does not look right, the count should be {number}",
        "!you are importing {pkg} twice now",
        "!i did not ask you to touch the styles",
        "!revert that last change, it made things worse",
        "!nice, now do the same for everything in {folder}",
        "!the test passes but only because it never asserts anything",
        "!the new name is fine but the old {thing} is still exported",
        "!right idea, but put it in a separate module",
        "!do not touch anything under {folder}",
        "!keep it under {number} lines if you can",
        "!do not commit anything yet, i want to review it first",
        "!no breaking changes, other teams depend on this library",
        "!only change {file} and nothing else",
        "!make sure it still runs on {lang} version {semver}",
        "!whatever you do, it must not block the main thread",
        "!never push to {branch} directly",
        "!under no circumstances run the migrations against {service}",
        "!without changing the behaviour, split this {thing} into smaller pieces",
        "!and do the same for the tests",
        "!okay, now commit it with a sensible message",
        "!then push it and open a pull request against {branch}",
        "!also check whether anything else calls {ident}",
        "!same thing for the staging config please",
        "!oh and one more thing, log the request id as well",
        "!next, let us look at the failing tests in {folder}",
        "!and what about the edge case where the list is empty",
        "!what changed between {branch} and {branch}",
        "!rebase my branch onto {branch} and sort out any conflicts",
        "!find the commit that introduced {error}",
        "!stash my changes, pull, and then pop them back on",
        "!cherry pick the fix from {branch} into the release branch",
        "!write a commit message that explains why, not just what",
        "!i accidentally committed {file}, can you scrub it from the history",
        "!show me the diff for just the {folder} folder",
        "!tag this as version {semver} and push the tag",
        "!why does git keep saying {branch} has diverged",
        "!resolve the conflict in {file} by keeping both sets of changes",
        "!run only the tests in {folder}",
        "!the tests pass one at a time but fail when they run together",
        "!run {tool} with {flag} and show me what fails",
        "!write unit tests for {ident} that cover the empty and missing cases",
        "!how much of {folder} is actually covered by tests",
        "!the snapshot tests in {folder} are out of date, please regenerate them",
        "!rerun {tool} on just the ones that failed",
        "!put a breakpoint in {ident} and tell me what the arguments are",
        "!walk me through what happens when a request comes in",
        "!where does this value get set in the first place",
        "!why on earth would {ident} be undefined at this point",
        "!print the full stack trace instead of only the message",
        "!i have been staring at this for an hour, what am i missing",
        "!figure out whether the bug is in our code or inside {pkg}",
        "!is this actually {error} or something else entirely",
        "!pull the validation out into its own {thing}",
        "!this {thing} is doing way too much, split it up",
        "!rename {ident} to something that says what it does",
        "!move the helpers from {file} into {folder}",
        "!convert this pile of callbacks in {file} to async and await",
        "!replace the nested ifs with early returns",
        "!port this script from {lang} to {lang}",
        "!review this diff and tell me what you would do differently",
        "!be honest, is this a reasonable design",
        "!look for security holes in {ident}",
        "!write a short readme for the {folder} folder",
        "!add docstrings to the public functions in {file}",
        "!document every environment variable that {file} reads at startup",
        "!update the changelog for version {semver}",
        "!write it so that a new hire could follow it on their first day",
        "!add an example of calling the {acronym} with curl",
        "!upgrade {pkg} to version {semver} and see what breaks",
        "!why do we have two different versions of {pkg} installed",
        "!is {pkg} even still maintained",
        "!check our dependencies for known vulnerabilities",
        "!is there a lighter alternative to {pkg}",
        "!{service} has been red since this morning, find out why",
        "!why does the build take {duration} all of a sudden",
        "!only run the deploy job on {branch}",
        "!the {script} script fails on mac but works on linux",
        "!run the {script} script locally the same way the ci does",
        "!deploy {branch} to {service}",
        "!how do we deploy this without any downtime",
        "!i would rather ship it behind a feature flag first",
        "!the deploy succeeded but the site still shows the old version",
        "!wait {duration} and then check the error rate again",
        "!why is the {service} pod stuck in crash loop back off",
        "!build the image and run it on port {port}",
        "!use a multi stage build in {file}",
        "!show me the logs from the last {duration}",
        "!mount {folder} into the container so i can edit things live",
        "!why can the container not reach {service}",
        "!write a migration that adds an index on the email column",
        "!this query takes {duration}, how do we speed it up",
        "!is it safe to run this migration while people are using the app",
        "!why are there duplicate rows in the {ident} table",
        "!add pagination to the list endpoint",
        "!what does the {acronym} return when the item does not exist",
        "!add rate limiting so a single client cannot flood us",
        "!version the {acronym} so we can change it later without breaking clients",
        "!the modal in {file} does not close when you press escape",
        "!the form loses everything you typed when you go back",
        "!why does the {thing} re render every time i type a letter",
        "!it has to work with the keyboard, not just the mouse",
        "!find every file in {folder} that still imports {pkg}",
        "!how big is {folder} and what is taking up the space",
        "!make {file} executable",
        "!list everything that changed in the last {duration}",
        "!copy {file} into {folder} and keep the permissions",
        "!count how many lines there are in each file under {folder}",
        "!this loop is quadratic, surely we can do better",
        "!the page takes {duration} to load on a slow connection",
        "!batch the {acronym} requests instead of sending them one by one",
        "!memoize {ident}, it keeps getting called with the same arguments",
        "!run the benchmark {number} times and give me the average",
        "!make sure we never write the password to the logs",
        "!the secret is hard coded in {file}, move it into an environment variable",
        "!rotate the keys on {service} and then update the config",
        "!check that the token really expires after {duration}",
        "!we should not be storing the full card number at all",
        "!move all of these settings into {file}",
        "!read the port from an environment variable and fall back to {port}",
        "!why is it ignoring the value i set in {file}",
        "!load {spelledfile} and drop the rows that have no email",
        "!the dates in {spelledfile} are in three different formats, normalise them",
        "!turn the {spelled} output into a table i can paste into the doc",
        "!how many records failed to parse, and why",
        "!write a small {lang} script that renames the photos by the date they were taken",
        "!write a {script} script that stops as soon as any step fails",
        "!schedule {script} to run every night at two",
        "!before you write any code, tell me your plan",
        "!let us think this through before we start changing things",
        "!give me two or three options and the trade offs of each",
        "!i am not convinced this is the right approach, what do you think",
        "!no, leave it as it is",
        "!stop, that is not what i meant",
        "!yep, ship it",
        "!hold on a second",
        "!the {spelledident} is empty by the time the request reaches the server",
        "!open {spelledfile} and tell me what the columns are",
        "!the {spelled} parser chokes on trailing commas",
        "!{spelledfile} has a header row that we need to skip",
        "!why does {tool} need {shortflag} here",
        "!run {tool} {flagcount} and see if that is any faster",
        "!what does {shortflag} actually do when you pass it to {tool}",
        "!does any of this work on {lang} {version}",
        "!is {service} down or is it just me",
        "!point the app at a local {service} instead of the shared one",
        "!i keep getting {error} when two requests arrive at the same time",
        "!this smells like {error} to me",
        "!the retry counter never resets after a successful call",
        "!honestly i do not understand why this ever worked",
        "!so the user clicks save and nothing happens, no error, nothing",
        "!when i run {tool} twice in a row the second run is way faster",
        "!the numbers only go wrong once there are more than {number} items",
        "!if the file is missing, create it instead of crashing",
        "!unless the user is an admin, hide the delete button",
        "!when the queue is empty, sleep for {duration} and try again",
        "!if {ident} throws, log it and carry on with the next item",
        "!go through {folder} and flag anything that looks unused",
        "!can you tell me what {ident} is supposed to return",
        "!how does {pkg} decide which config file to use",
        "!which version of {tool} are we pinned to",
        "!does {tool} respect the proxy settings",
        "!what happens if two people edit the same record at once",
        "!so that support can debug it, include the order id in every log line",
        "!because the api is slow, fetch the prices once and reuse them",
        "!do not bother with tests for this one, it is a throwaway script",
        "!hang on, you are checking the wrong variable in that condition",
        "!the fix looks fine but the test you added does not run on {service}",
        "!you flipped the condition, it should only retry on timeouts",
        "!kill whatever is still running on port {port}",
        "!tail the logs on {service} while i try to log in",
        "!ssh into {service} and check the disk usage",
        "!the health check passes even when the database is down, which is wrong",
        "!the endpoint returns the whole user record including the password hash",
        "!the tooltip covers the very thing it is trying to explain",
        "!make the empty state say something helpful instead of just blank",
        "!why is the bundle suddenly twice the size since we added {pkg}",
        "!add a progress indicator to {ident} so i know it is not stuck",
        "!make the output machine readable so i can pipe it into {tool}",
        "!add a flag to the {script} script so it skips the confirmation prompt",
        "!i would like the {script} script to print each step before it runs it",
        "!read me the last few lines of {file}",
        "!what is in {file} right now",
        "!open {file} and jump to the {ident} {thing}",
        "!summarise what {folder} contains and how it fits together",
        "!explain this {lang} snippet to me line by line",
        "!convert {file} from tabs to spaces",
        "!make {tool} ignore everything in {folder}",
        "!the pre commit hook runs {tool} and it is way too slow, can we trim it",
        "!what would you test first if you were me",
        "!is it worth upgrading to {pkg} {version} now or should we wait",
        "!check the release notes for {pkg} {version} for anything that affects us",
        "!our {acronym} calls are failing with a four oh one since this morning",
        "!add retries with exponential backoff, but cap it at {number} attempts",
        "!the cache key does not include the language, so everyone gets english",
        "!set a timeout of {duration} on the outgoing requests",
    };
    // Indexes into this table are stored in each sentence as templateIndex and count the "!"
    // entries as well.
    return table;
}

// One template in seven is tuned on and one in seven measured on; the rest are built from, and
// those marked "!" always are.
CorpusPart partOf(std::size_t templateIndex)
{
    // Tested before the remainder, so a marked template is built from even at an index like 10,
    // whose remainder is 3. It still takes up its index: setting or removing the mark on one entry
    // moves no other entry, while deleting the entry would.
    if (templates()[templateIndex].front() == '!') return CorpusPart::build;
    // Seven neighbouring templates cover each remainder once, wherever the run starts, so a run
    // without marks has one measured, one tuned and five built. Marked ones that fall on 3 or 5
    // are lost to those parts, which makes their real share smaller than one in seven.
    switch (templateIndex % 7) {
    // Index 3, "run the tests in the {folder} folder", gives 3 and is measured; so is index 10.
    case 3: return CorpusPart::measure;
    // Index 5, "open {file} and fix the import", gives 5 and is tuned on; so is index 12.
    case 5: return CorpusPart::tune;
    // The remaining five: 0, 1, 2, 4 and 6. Index 83, for instance, leaves 6.
    default: return CorpusPart::build;
    }
}

// A small fixed generator, so every build and every measurement sees the same sentences.
struct Random {
    // Must not start at zero: shifts and exclusive ors of zero give zero, and each draw would then
    // pick the first entry. The seed in sentences() meets this.
    std::uint64_t state;
    // An xorshift step on 64 bits. It moves the state on and returns it, so results depend on the
    // order of the calls, and one more or one fewer draw changes everything drawn after it from
    // the same generator.
    std::uint64_t next()
    {
        // The type is unsigned, so the bits shifted out at the top are simply dropped. The three
        // steps and their amounts together define the sequence; altering or swapping them would
        // change the sentences.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Gives 0 to n - 1, and n must not be zero, as the remainder would be undefined. It draws even
    // when n is 1 and the answer is sure to be 0, which keeps the number of draws the same for
    // fillers with one way of saying them and with several.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

// Splits the ways of saying a filler at its bars. The result is never empty: text without a bar
// comes back as its only element, so the caller can always draw from it. The views point into the
// text passed in, which must outlive them; the fillers do, being in the static slot table.
std::vector<std::string_view> alternatives(std::string_view spoken)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // Left from inside, once the last piece has been stored. For "eight zero eight zero|eighty
    // eighty" the bar is found at 21, the first piece is 21 characters long, and the next search
    // starts at 22 and finds no other bar.
    for (;;) {
        const auto bar = spoken.find('|', start);
        // The last piece has no bar to end it, so it takes all that is left. Otherwise the length
        // is the distance from start to the bar, which leaves the bar out.
        out.push_back(spoken.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        // Has to come after the piece is stored, or the last way would be lost, and before start
        // moves on, since npos + 1 would wrap round to 0.
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return out;
}

// Joins words with exactly one space. It is what keeps spoken, written and respelled text free of
// leading and doubled spaces, however the words were cut out.
void append(std::string& text, std::string_view piece)
{
    // Skipping here, before the separator is added, means an empty word leaves no trace, not even
    // a space.
    if (piece.empty()) return;
    if (!text.empty()) text += ' ';
    text += piece;
}

// Expansions attempted per template in each part; duplicates are kept once.
std::size_t expansions(CorpusPart part)
{
    // Attempts and not results: a repeated sentence uses one up and is not drawn again. A template
    // without slots yields one sentence whatever the number, and "rebase this branch on {branch}",
    // with 13 branches, at most 13 from its 120.
    switch (part) {
    // Many more than for the others, since these templates have the larger filler lists to cover,
    // up to 871 names for {ident}.
    case CorpusPart::build: return 120;
    // A small fixed sample. Raising it keeps the sentences a template already gives and adds later
    // ones, as the draws continue from where they were.
    case CorpusPart::tune: return 3;
    // At most five per template: index 3 shows no more than 5 of its 27 folders.
    case CorpusPart::measure: return 5;
    }
    // Reached only for a value outside the three named, which then yields no sentences.
    return 0;
}

} // namespace

// Respells a sentence for the synthesiser one word at a time, and leaves words without an entry as
// they are: "run pytest dash v" becomes "run pie test dash v". Matching is exact, so a word with a
// comma attached would not be found; sentences() passes the spoken text, from which trailing
// commas have been taken off.
std::string DomainCorpus::said(const std::string& spoken)
{
    const auto& table = saidTable();
    std::string out;
    std::size_t start = 0;
    // The start may equal the length, for empty input or after a closing space. The word is then
    // empty and append() drops it, so empty input gives an empty result. The pass that reaches the
    // end sets start to the length plus one, which stops the loop.
    while (start <= spoken.size()) {
        auto end = spoken.find(' ', start);
        // The last word has no space after it, so it ends with the text.
        if (end == std::string::npos) end = spoken.size();
        // A view into the input, so no string is built for the lookup. It is used only within this
        // pass, while the input is still there.
        const std::string_view word(spoken.data() + start, end - start);
        // Looks for the whole word and not a part of it: "git" has an entry of its own and does
        // not affect "github", which has another.
        const auto found = table.find(word);
        // The replacement goes straight to the output and is not split or looked up again, so an
        // entry may contain words that are themselves keys without causing a chain.
        append(out, found == table.end() ? word : found->second);
        // Steps over one space. A second space in a row then gives an empty word, so runs of
        // spaces shrink to one in the result.
        start = end + 1;
    }
    return out;
}

// Lists the words that have an entry in saidTable(), sorted, as the map keeps its keys in order. A
// few entries, such as "args" and "linter", map to themselves, so being listed does not mean that
// a word is said differently.
std::vector<std::string> DomainCorpus::respelled()
{
    std::vector<std::string> out;
    // Only the key is used. In this loop "said" is the name of the map's value and hides the
    // function of that name. The keys are views and are copied into strings the caller owns.
    for (const auto& [word, said] : saidTable()) out.emplace_back(word);
    return out;
}

// Gives the pronunciation table with its "@" entries turned into phones, so the result holds
// nothing but phones. The expansion is done once, on the first call, and later calls return the
// same list; order and number of the words are those of the table.
const std::vector<DomainWord>& DomainCorpus::words()
{
    // A function-local static, so the language sees to it that one thread builds the list while
    // others calling for the first time wait.
    static const std::vector<DomainWord> expanded = [] {
        // The names of the letters in phones, a to z in that order, as the letter's distance from
        // 'a' is the index: 'n' is 13 and gives "EH N". Entries must stay in alphabetical order,
        // and there must be 26.
        static const char* letterPhones[26] = {"EY", "B IY", "S IY", "D IY", "IY", "EH F", "JH IY", "EY CH", "AY",
                                               "JH EY", "K EY", "EH L", "EH M", "EH N", "OW", "P IY", "K Y UW",
                                               "AA R", "EH S", "T IY", "Y UW", "V IY", "D AH B AH L Y UW", "EH K S",
                                               "W AY", "Z IY"};
        std::vector<DomainWord> out;
        for (const auto& entry : pronunciationTable()) {
            // Starts with no pronunciations, since the table's own list may hold "@" entries that
            // must not be passed on.
            DomainWord word{entry.word, {}};
            // Works through the ways in the table's order and adds one for each, so "zsh" keeps
            // its spelled form first and the one ending in "shell" second.
            for (const auto& phones : entry.pronunciations) {
                // The check for empty text comes first so that the first character is looked at
                // only if there is one. Whatever does not begin with "@" is taken to be phones
                // already and is copied.
                if (phones.empty() || phones[0] != '@') {
                    word.pronunciations.push_back(phones);
                    continue;
                }
                std::string spelled;
                // The "@" is cut off first, as it is not a letter. "@npm" leaves n, p and m, and
                // gives "EH N P IY EH M".
                for (char c : phones.substr(1)) {
                    // Needed because a letter name can be several phones: without the space the
                    // end of one and the start of the next would run into a single symbol.
                    if (!spelled.empty()) spelled += ' ';
                    // Nothing checks the range. A digit or capital after "@" would read outside
                    // the array, so such words need their phones written out in the table.
                    spelled += letterPhones[c - 'a'];
                }
                // Goes in at the place the "@" entry had, so "env", with "@env" as its third way,
                // gets "IY EH N V IY" third.
                word.pronunciations.push_back(std::move(spelled));
            }
            out.push_back(std::move(word));
        }
        return out;
    }();
    return expanded;
}

// Expands the whole template table, part by part as partOf() decides, and returns the sentences in
// template order. Each call does the full work again and gives the same result. Repeats are
// removed within a template only: "run git dash v" fits both "run {tool} {flag}" and "run {tool}
// {shortflag}" and may be returned for each.
std::vector<CorpusSentence> DomainCorpus::sentences()
{
    // An index by name, so that a template's slots are found without going through the list. The
    // pointers are good because the slot table is static and constant.
    std::map<std::string_view, const Slot*> slotByName;
    for (const auto& slot : slots()) slotByName.emplace(slot.name, &slot);

    std::vector<CorpusSentence> out;
    const auto& all = templates();
    for (std::size_t t = 0; t < all.size(); ++t) {
        // Settled once per template, so sentences from one template are never spread over several
        // parts.
        const CorpusPart part = partOf(t);
        // A new generator for each template, seeded from its index, so rewording one template
        // leaves the sentences of the others alone. Index 0 gives 0x9E3779B97F4A7C14. The seed is
        // not zero: the constant has its top bit set, and the other operand stays far below that
        // bit for a table of this size.
        Random random{0x9E3779B97F4A7C15ULL ^ (t * 0x100000001B3ULL + 1)};
        // Begins empty for each template, so a sentence counts as a repeat only if this same
        // template has already made it.
        std::set<std::string> seen;
        // The mark is for partOf() and must not reach the text, where it would be spoken and typed
        // as part of the first word.
        const std::string_view text = all[t].front() == '!' ? all[t].substr(1) : all[t];
        // The generator lives outside this loop, so each attempt goes on from the last one's
        // draws; made afresh inside, it would give the same sentence each time.
        for (std::size_t n = 0; n < expansions(part); ++n) {
            CorpusSentence sentence;
            sentence.part = part;
            // The place in the full table, "!" entries counted, and not a position within the
            // part.
            sentence.templateIndex = t;
            std::size_t i = 0;
            while (i < text.size()) {
                // Steps over spaces one by one, so the token taken below has at least one
                // character. append() puts the spaces back.
                if (text[i] == ' ') {
                    ++i;
                    continue;
                }
                std::size_t end = text.find(' ', i);
                // The last token runs to the end of the text.
                if (end == std::string_view::npos) end = text.size();
                std::string_view token = text.substr(i, end - i);
                std::string_view trailing;
                // A comma is typed but not spoken, so it is set aside and later added to the
                // written text only. This has to be done before the test for braces, as "{pkg},"
                // does not end in a brace and would be taken as plain words.
                if (!token.empty() && token.back() == ',') {
                    trailing = ",";
                    token.remove_suffix(1);
                }
                // The size test leaves "{}" as plain text, since it has no name to look up. The
                // braces must enclose the entire token; a slot joined to other characters is
                // copied as it stands.
                if (token.size() > 2 && token.front() == '{' && token.back() == '}') {
                    // For "{folder}", 8 characters, this takes the 6 from position 1. A name with
                    // no slot makes at() throw std::out_of_range, so a misspelt slot ends the call
                    // and does not slip into a sentence.
                    const Slot& slot = *slotByName.at(token.substr(1, token.size() - 2));
                    // The one place where the second list is let in. In the other parts it is left
                    // out of the count as well, so it can grow without changing what is tuned or
                    // measured on.
                    const bool withBuildOnly = part == CorpusPart::build && !slot.buildFillers.empty();
                    // For {flag} this is 4 + 21 = 25 in the built part and 4 in the others. It
                    // must not be zero, which holds as long as a slot with an empty first list is
                    // used in built templates only.
                    const std::size_t count = slot.fillers.size() + (withBuildOnly ? slot.buildFillers.size() : 0);
                    // The first of the two draws for a slot. A slot named twice in a template
                    // draws again here, so "merge {branch} into {branch}" may get the same branch
                    // in both places.
                    const std::size_t pick = random.below(count);
                    // Positions past the first list go on into the second, less the length of the
                    // first: with 4 and 21 flags, 24 is the last of the second list, at its
                    // position 20. A reference is enough, as the fillers are static.
                    const Filler& filler =
                        pick < slot.fillers.size() ? slot.fillers[pick] : slot.buildFillers[pick - slot.fillers.size()];
                    // There is at least one way, so the draw below has something to choose from,
                    // and the views point into the static filler.
                    const auto ways = alternatives(filler.spoken);
                    // The second draw picks how the filler is said. The written text is the same
                    // whichever it is: "three thousand" and "three zero zero zero" both go with
                    // port "3000".
                    append(sentence.spoken, ways[random.below(ways.size())]);
                    // append() sets a space before the whole filler and none inside it, so
                    // "src/main.rs" stays in one piece while the spoken side has "source slash
                    // main dot rs".
                    append(sentence.written, filler.written);
                } else {
                    // A plain word goes to both sides unchanged, and takes no draw, so wording can
                    // be edited without changing the fillers that are picked.
                    append(sentence.spoken, token);
                    append(sentence.written, token);
                }
                // Added without append(), so that no space comes before the comma; the next word
                // brings its own. "remove {pkg}, we do not use it anymore" with numpy is written
                // "remove numpy, we do not use it anymore", and spoken the same without the comma.
                sentence.written += trailing;
                // Goes to the space after the token, or to the end. The end was found before the
                // comma was cut off, so the comma is passed over too.
                i = end;
            }
            // Compares the spoken words only. If two draws sound the same but are written
            // differently, the first is kept and the second dropped. The attempt is spent either
            // way, and respelling is done after this so that repeats cost no lookups.
            if (!seen.insert(sentence.spoken).second) continue;
            // Made from the spoken text, since the written one has symbols and figures in place of
            // words: "remove numpy we do not use it anymore" becomes "remove num pie we do not use
            // it anymore".
            sentence.said = said(sentence.spoken);
            out.push_back(std::move(sentence));
        }
    }
    return out;
}

// The sentences of one part, the same ones and in the same order as in the full list. The full
// list is made on each call and then filtered, so asking for the three parts in turn does the work
// three times.
std::vector<CorpusSentence> DomainCorpus::sentences(CorpusPart part)
{
    std::vector<CorpusSentence> out;
    // Not const, so that the chosen sentences can be moved out. The list being gone through is a
    // temporary that the loop keeps alive to its end, and nothing else refers to it.
    for (auto& sentence : sentences()) {
        if (sentence.part == part) out.push_back(std::move(sentence));
    }
    return out;
}

} // namespace orvane
