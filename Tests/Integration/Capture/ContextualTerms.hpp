/*
 * Builds a fixed, repeatable list of exactly 300 terms for exercising the recogniser's contextual
 * words. Hand-picked terms come first, and generated identifiers, file names and flags fill the
 * rest. The order matters to RecognitionMemcheck, which takes the first 150 as its shorter list
 * and so keeps all the hand-picked ones.
 */
#pragma once

// A user's contextual list as the session sends it: tool names, flags, identifiers, file names,
// words with digits, duplicates, empty and absurdly long strings, about 300 in all.

#include <string>
#include <vector>

namespace orvane::testing {

inline std::vector<std::string> everyKindOfContextualTerm()
{
    std::vector<std::string> terms = {
        "Kubernetes", "PostgreSQL", "Docker", "npm", "GitHub", "GitLab", "kubectl", "nginx", "Redis", "Terraform",
        "pytest", "webpack", "TypeScript", "JavaScript", "Python", "Rust", "cargo", "rustc", "clang", "CMake",
        "Ninja", "Grafana", "Prometheus", "Jenkins", "Ansible", "Helm", "Vagrant", "Homebrew", "Postgres", "MySQL",
        "SQLite", "MongoDB", "Kafka", "RabbitMQ", "Elasticsearch", "Orvane", "Zuvav", "Dazav", "tmux", "zsh",
        "--verbose", "--dry-run", "--force", "--help", "--no-verify", "--output", "-rf", "--", "-",
        "parse_config", "API_KEY", "user_id", "account_id", "DATABASE_URL", "MAX_TOKENS", "fetchUser", "parseJSON",
        "XMLHttpRequest", "iOS", "macOS", "main.py", "app.js", "index.ts", "config.yaml", "Dockerfile", "README.md",
        "package.json", "Cargo.toml", "src/main.rs", "./build.sh", "~/notes/todo.md", "k8s", "S3", "R2", "x86_64",
        "v2", "gpt4o", "M1", "ipv6", "utf8", "1234", "3.14", "Docker", "docker", "DOCKER", "npm", "", " ", "  \t ",
        "a", "I", "it's", "don't", "café", "naïve", "日本語", "emoji 🙂 word", "Kubernetes cluster", "pull request",
        "git push --force-with-lease", "npm run build", "rm -rf node_modules", std::string(300, 'x'),
        std::string(5000, 'a'), "supercalifragilisticexpialidociousandthensomemoreletters", "\"quoted\"", "(paren)",
        "semi;colon", "back`tick", "dollar$sign", "percent%", "tab\there", "new\nline",
    };
    const std::vector<std::string> verbs = {"fetch", "parse", "load", "save", "build", "render", "update", "delete"};
    const std::vector<std::string> nouns = {"user", "config", "token", "session", "order", "invoice", "cache",
                                            "widget", "report", "payment", "profile", "event"};
    // The verb changes each round and the noun every eight, so i = 9 gives "parse" and "config",
    // hence "parseConfig". The form follows from i % 4 and so from the verb: "fetch" gets only the
    // underscore form. After 8 * 12 = 96 rounds the terms repeat, which adds duplicates on the way
    // to 300.
    for (std::size_t i = 0; terms.size() < 300; ++i) {
        const auto& verb = verbs[i % verbs.size()];
        const auto& noun = nouns[(i / verbs.size()) % nouns.size()];
        switch (i % 4) {
        case 0: terms.push_back(verb + "_" + noun); break;
        // Raises the first letter by ASCII arithmetic, "user" to "User", so each noun must start
        // with a lower-case ASCII letter.
        case 1: terms.push_back(verb + static_cast<char>(noun[0] - 'a' + 'A') + noun.substr(1)); break;
        case 2: terms.push_back(noun + "_" + verb + ".py"); break;
        default: terms.push_back("--" + verb + "-" + noun); break;
        }
    }
    return terms;
}

} // namespace orvane::testing
