/*
 * Joins a name onto the product folder's path; an absolute name would replace that folder.
 */
#include "OrvaneCore/Clients/SupportFolder.hpp"

#include "Base/ProductFolder.hpp"

namespace orvane {

std::filesystem::path supportFileURL(std::string_view name)
{
    return productFolder() / std::filesystem::path(name);
}

} // namespace orvane
