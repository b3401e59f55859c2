#pragma once

class QObject;
class QUrl;

// Edit commands shared by the program's views.
namespace EditAction {

enum Action { Cut = 0, Copy = 1, Paste = 2, SelectAll = 3 };

// Puts the link on the clipboard, both as a link and as its text.
void copyLink(const QUrl &url);

// Offers the command to the widget with the keyboard focus inside the window;
// true when that widget has the command as a slot (text fields, item views)
// and took it, false when the window should act itself.
bool performAction(Action action, QObject *window);

} // namespace EditAction
