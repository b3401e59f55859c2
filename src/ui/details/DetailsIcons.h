#pragma once

// The icons of the details pane's field editors (":/icons/16x16/actions/..."),
// registered once on first use: they live in the core library.
namespace DetailsIcons {

void ensureRegistered();

} // namespace DetailsIcons
