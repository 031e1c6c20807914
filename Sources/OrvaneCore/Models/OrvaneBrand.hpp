#pragma once

#include "OrvaneCore/Models/Rgba.hpp"

#include <optional>
#include <string>
#include <string_view>

// The product's identity in one place: its name, colour, maker, addresses, version and the support mail link.
namespace orvane::OrvaneBrand {

inline constexpr const char* appName = "Orvane Dazav";
inline constexpr Rgba accent{0.102, 0.659, 0.78, 1.0};
inline constexpr const char* companyName = "Halvick";
inline constexpr const char* websiteURL = "https://zudavezovav.ai";
// Where crash reports and support mails go by hand.
inline constexpr const char* supportAddress = "support@zudavezovav.ai";

// "Version 1.4 (212)"; a missing version shows as an em dash, a missing build number is left out
// ("Version 1.4").
std::string versionText(const std::optional<std::string>& shortVersion, const std::optional<std::string>& build);
// The version text of this build.
std::string versionText();
// This build's short version ("1.4") and build number, each nothing when the build has none.
std::optional<std::string> shortVersion();
std::optional<std::string> buildNumber();

// The computer's model as its firmware names it; "unknown computer" when it cannot be read.
std::string machineModel(const std::optional<std::string>& firmwareProductName);
std::string machineModel();

// The operating system as support needs it: the distribution and the kernel's version numbers,
// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0".
std::string systemLine(const std::optional<std::string>& prettyName, std::string_view kernelRelease);
std::string systemLine();

// The prepared body: two line breaks, "---", then the version, system and model lines.
std::string supportMailBody(std::string_view versionText, std::string_view systemLine, std::string_view model);
// mailto:<address>?subject=…&body=…, both values percent-encoded; the plain mailto:<address> when the
// address cannot stand in a link.
std::string supportMailURL(std::string_view address, std::string_view body);
// The link for this build and computer.
std::string supportMailURL();

// Percent-encodes everything but the unreserved characters of URIs.
std::string percentEncoded(std::string_view text);
// One "@" with something on both sides, and nothing that would end the address inside a link.
bool isMailAddress(std::string_view address);

} // namespace orvane::OrvaneBrand
