#include "Base/ProductFolder.hpp"

namespace orvane {

FolderEnvironment FolderEnvironment::current() { return {}; }
std::optional<std::filesystem::path> homeFolder(const FolderEnvironment&) { return std::nullopt; }
std::filesystem::path productFolderPath(const FolderEnvironment&) { return {}; }
std::filesystem::path diagnosticReportsFolderPath(const FolderEnvironment&) { return {}; }
std::filesystem::path productFolder(const FolderEnvironment& env) { return productFolderPath(env); }
std::filesystem::path productFolder() { return productFolder(FolderEnvironment::current()); }
std::filesystem::path diagnosticReportsFolder(const FolderEnvironment& env) { return diagnosticReportsFolderPath(env); }
std::filesystem::path diagnosticReportsFolder() { return diagnosticReportsFolder(FolderEnvironment::current()); }

} // namespace orvane
