#pragma once

// Texts of the export to Zotero that more than one of its parts use.
namespace FarewellConstant {

// The name of the export's root collection; %1 is the time of the export.
constexpr const char *rootNameTemplate = "Corvanta Library Export - %1";

} // namespace FarewellConstant
