/*
 * Makes the live and inert values that name the holder of secure input and word the notice about
 * it. Both take the wording from the same probe function and differ only in how they find the
 * holder.
 */
#include "OrvaneCore/Clients/SecureInputClient.hpp"

#include "InsertionKit/SecureInputProbe.hpp"

namespace orvane {

SecureInputClient SecureInputClient::live(std::shared_ptr<Accessibility> accessibility,
                                          std::shared_ptr<Workspace> workspace)
{
    return {
        .holderName = [accessibility, workspace] {
            // Both layers are dereferenced on each call, so neither may be null.
            return SecureInputProbe::secureInputOwnerName(*accessibility, *workspace);
        },
        .advice = [](const std::optional<std::string>& holder) { return SecureInputProbe::explanation(holder); },
    };
}

SecureInputClient SecureInputClient::inert()
{
    return {
        .holderName = []() -> std::optional<std::string> { return std::nullopt; },
        .advice = [](const std::optional<std::string>& holder) { return SecureInputProbe::explanation(holder); },
    };
}

} // namespace orvane
