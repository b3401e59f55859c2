#pragma once

class QUrl;

// Edit commands shared by the program's views.
namespace EditAction {

// Puts the link on the clipboard, both as a link and as its text.
void copyLink(const QUrl &url);

} // namespace EditAction
