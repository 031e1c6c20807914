/*
 * Chooses a vocabulary domain for an app and builds the list of terms that goes with it. biasTerms
 * takes the base terms and appends the pack of the domain that domain() picks, first by bundle
 * identifier, then by app category, with coding as the default. The tables are function-local
 * statics, built on first use and handed out by reference, so callers may hold on to them but get
 * a copy only from biasTerms.
 */
#include "OrvaneCore/Models/VocabularyPacks.hpp"

#include "Base/Json.hpp"

#include "Base/Text.hpp"
#include "ZuvavUde/CleanupContextRouter.hpp"

namespace orvane {

namespace {

// terms() returns a reference, so even an empty pack needs an object that outlives the call. One
// shared list serves both coding and prose.
const std::vector<std::string>& noTerms()
{
    static const std::vector<std::string> none;
    return none;
}

// The identifier tables contain mixed case, such as com.grammarly.ProjectLlama, while domain()
// looks up a lower-cased identifier. Without this copy those entries could never match.
std::unordered_set<std::string> lowercasedSet(const std::unordered_set<std::string>& ids)
{
    std::unordered_set<std::string> lowered;
    for (const auto& id : ids)
        lowered.insert(text::lowercased(id));
    return lowered;
}

} // namespace

std::string_view rawValue(VocabularyDomain domain)
{
    switch (domain) {
    case VocabularyDomain::coding: return "coding";
    case VocabularyDomain::meeting: return "meeting";
    case VocabularyDomain::gaming: return "gaming";
    case VocabularyDomain::prose: return "prose";
    }
    return "coding";
}

std::optional<VocabularyDomain> vocabularyDomain(std::string_view raw)
{
    // Compares with rawValue exactly, so a new domain must be in allVocabularyDomains as well as
    // in the switch to be read back.
    for (auto domain : allVocabularyDomains)
        if (rawValue(domain) == raw)
            return domain;
    return std::nullopt;
}

Json toJson(VocabularyDomain domain) { return std::string(rawValue(domain)); }

bool decodeValue(const Json& value, VocabularyDomain& out)
{
    const auto raw = json::asString(value);
    // A value that is not a string and an unknown name are both refused, with out left as it was.
    const auto domain = raw ? vocabularyDomain(*raw) : std::nullopt;
    if (!domain)
        return false;
    out = *domain;
    return true;
}

const std::vector<std::string>& VocabularyPacks::baseTerms()
{
    // These terms lead every result of biasTerms, whatever the app.
    static const std::vector<std::string> terms{"Orvane", "Parakeet"};
    return terms;
}

const std::unordered_set<std::string>& VocabularyPacks::meetingBundleIDs()
{
    // Entries may be written in any case, since domain() compares against a lower-cased copy. This
    // table is consulted before the gaming one, so an identifier in both would count as meeting.
    static const std::unordered_set<std::string> ids{
        "us.zoom.xos",
        "com.microsoft.teams",
        "com.microsoft.teams2",
        "com.google.chrome.app.kjgfgldnnfoeklkmfkjfagphfepbbdan",
        "com.cisco.webexmeetingsapp",
        "com.hnc.discord",
        "com.tinyspeck.slackmacgap",
        "com.loom.desktop",
        "com.grammarly.ProjectLlama",
        // Linux desktop-entry ids of the same apps.
        "zoom",
        "us.zoom.Zoom",
        "teams-for-linux",
        "com.github.IsmaelMartinez.teams_for_linux",
        "discord",
        "com.discordapp.Discord",
        "slack",
        "com.slack.Slack",
    };
    return ids;
}

const std::unordered_set<std::string>& VocabularyPacks::gamingBundleIDs()
{
    static const std::unordered_set<std::string> ids{
        "com.valvesoftware.steam",      "com.epicgames.launcher",       "com.blizzard.worldofwarcraft",
        "com.blizzard.battle.net",      "com.riotgames.leagueoflegends", "com.riotgames.valorant",
        "com.mojang.minecraftlauncher", "com.robloxcorp.robloxplayer",  "com.innersloth.amongus",
        // Linux desktop-entry ids of the same apps.
        "steam",                        "com.valvesoftware.Steam",      "minecraft-launcher",
        "com.mojang.Minecraft",
    };
    return ids;
}

const std::unordered_map<std::string, VocabularyDomain>& VocabularyPacks::categoryDomains()
{
    // Keys must be lower-case here: domain() lower-cases the category but uses this table as it
    // stands. Categories that are absent fall to the suffix test or to coding.
    static const std::unordered_map<std::string, VocabularyDomain> domains{
        {"public.app-category.developer-tools", VocabularyDomain::coding},
        {"public.app-category.utilities", VocabularyDomain::coding},
        {"public.app-category.games", VocabularyDomain::gaming},
        {"public.app-category.business", VocabularyDomain::meeting},
        {"public.app-category.productivity", VocabularyDomain::meeting},
        {"public.app-category.social-networking", VocabularyDomain::meeting},
        {"public.app-category.news", VocabularyDomain::prose},
        {"public.app-category.education", VocabularyDomain::prose},
        {"public.app-category.reference", VocabularyDomain::prose},
        {"public.app-category.lifestyle", VocabularyDomain::prose},
    };
    return domains;
}

const std::vector<std::string>& VocabularyPacks::meetingTerms()
{
    // Only the spelling matters to this code: terms are passed on in this order and with these
    // capitals, without sorting or removing duplicates.
    static const std::vector<std::string> terms{
        "action item", "follow-up",   "standup",     "retro",     "retrospective", "sprint",      "backlog",
        "roadmap",     "blocker",     "blockers",    "stakeholder", "stakeholders", "sync",       "offsite",
        "all-hands",   "one-on-one",  "OKR",         "OKRs",      "KPI",           "KPIs",        "headcount",
        "runway",      "onboarding",  "handoff",     "escalate",  "escalation",    "deliverable", "deliverables",
        "milestone",   "post-mortem", "agenda",      "circle back", "loop in",     "align",       "alignment",
        "bandwidth",   "capacity",    "scope",       "descope",   "timeline",      "ETA",         "quarterly",
        "Q1",          "Q2",          "Q3",          "Q4",        "YoY",           "MoM",         "attendees",
        "recording",   "transcript",  "screen share",
    };
    return terms;
}

const std::vector<std::string>& VocabularyPacks::gamingTerms()
{
    static const std::vector<std::string> terms{
        "GG",      "GLHF",    "respawn", "loadout",   "nerf",   "nerfed", "buff",     "buffed",      "lobby",
        "queue",   "matchmaking", "ranked", "unranked", "clutch", "camping", "spawn",  "spawning",    "cooldown",
        "ult",     "ultimate", "AoE",    "DPS",       "tank",   "healer", "support",  "aggro",       "kite",
        "kiting",  "meta",    "loot",    "drop",      "raid",   "dungeon", "boss",    "wipe",        "farm",
        "farming", "grind",   "XP",      "gank",      "push",   "flank",  "rotate",   "ping",        "lag",
        "FPS",     "hitbox",  "crosshair", "smurf",   "throw",  "carry",  "AFK",      "rez",         "revive",
        "checkpoint", "speedrun",
    };
    return terms;
}

// Prose apps have a domain of their own but no extra terms, so biasTerms gives them the base terms
// alone.
const std::vector<std::string>& VocabularyPacks::proseTerms() { return noTerms(); }

VocabularyDomain VocabularyPacks::domain(const std::optional<std::string>& bundleID,
                                         const std::optional<std::string>& category)
{
    // A listed identifier wins over the category: com.hnc.discord filed under games still gives
    // meeting. An identifier on none of the lists falls through to the category.
    if (bundleID) {
        const std::string id = text::lowercased(*bundleID);
        // The lower-cased sets are made once, on the first call with an identifier, and later
        // calls only look them up.
        static const auto meeting = lowercasedSet(meetingBundleIDs());
        static const auto gaming = lowercasedSet(gamingBundleIDs());
        if (meeting.contains(id))
            return VocabularyDomain::meeting;
        if (gaming.contains(id))
            return VocabularyDomain::gaming;
        // Tested last of the three, so the meeting and gaming tables take precedence over the
        // router's prose list.
        if (CleanupContextRouter::proseBundleIDs().contains(id))
            return VocabularyDomain::prose;
    }
    // Coding is the neutral answer when nothing is known about the app, as its pack is empty.
    if (!category)
        return VocabularyDomain::coding;
    const std::string lowered = text::lowercased(*category);
    if (const auto found = categoryDomains().find(lowered); found != categoryDomains().end())
        return found->second;
    // Catches the finer game categories: public.app-category.action-games is not in the table but
    // ends in "-games". The plain public.app-category.games has a dot before the word, so it needs
    // its table entry.
    if (text::endsWith(lowered, "-games"))
        return VocabularyDomain::gaming;
    return VocabularyDomain::coding;
}

const std::vector<std::string>& VocabularyPacks::terms(VocabularyDomain domain)
{
    switch (domain) {
    case VocabularyDomain::meeting: return meetingTerms();
    case VocabularyDomain::gaming: return gamingTerms();
    case VocabularyDomain::prose: return proseTerms();
    // Coding has no pack and leaves the switch for the shared empty list, as would a value outside
    // the enumeration.
    case VocabularyDomain::coding: break;
    }
    return noTerms();
}

std::vector<std::string> VocabularyPacks::biasTerms(const std::optional<std::string>& bundleID,
                                                    const std::optional<std::string>& category)
{
    // A copy, because the pack is appended to it and the shared base list must not grow with each
    // call.
    std::vector<std::string> result = baseTerms();
    // Binding a reference is enough, since every pack lives until the program ends. For
    // us.zoom.xos the result is Orvane, Parakeet and then the meeting terms; for an unknown app
    // without a category it is just those two.
    const auto& pack = terms(domain(bundleID, category));
    result.insert(result.end(), pack.begin(), pack.end());
    return result;
}

} // namespace orvane
