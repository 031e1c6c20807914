/*
 * Sorts components into missing and outdated and sums up the result as nothing installed, complete
 * or in need of an update. The reader builds that value, and its methods answer from it without
 * looking at the versions again.
 */
#include "OrvaneCore/Models/ProVoiceInstallation.hpp"

namespace orvane {

bool ProVoiceInstallation::hasAnyInstalled() const
{
    if (std::holds_alternative<None>(value))
        return false;
    // Nothing is installed when the missing list equals the full component list, order included.
    if (const auto* update = std::get_if<NeedsUpdate>(&value))
        return update->missing != ProVoice::components();
    return true;
}

std::int64_t ProVoiceInstallation::updateBytes() const
{
    const auto* update = std::get_if<NeedsUpdate>(&value);
    if (!update)
        return 0;
    auto components = update->missing;
    // An outdated component is counted at its download size, just like a missing one.
    components.insert(components.end(), update->outdated.begin(), update->outdated.end());
    return ProVoice::downloadBytes(components);
}

ProVoiceInstallation ProVoiceInstallationReader::read(const std::vector<ProComponent>& components,
                                                      const std::map<ProComponent, std::string>& installedVersions)
{
    if (components.empty())
        return {ProVoiceInstallation::None{}};
    ProVoiceInstallation::NeedsUpdate update;
    for (auto component : components) {
        const auto found = installedVersions.find(component);
        if (found == installedVersions.end())
            update.missing.push_back(component);
        else if (found->second != ProVoice::currentVersion(component))
            update.outdated.push_back(component);
    }
    if (update.missing.empty() && update.outdated.empty())
        return {ProVoiceInstallation::Complete{}};
    // Of two components, both missing gives None, while one missing and one outdated gives
    // NeedsUpdate.
    if (update.outdated.empty() && update.missing.size() == components.size())
        return {ProVoiceInstallation::None{}};
    return {std::move(update)};
}

} // namespace orvane
