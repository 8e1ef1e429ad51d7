#pragma once
// Where the program's dialogs appear: next to the main window as it stands at the moment a
// dialog is shown (not where it stood when the dialog was made), kept on the main window's
// screen. A dialog is also the main window's transient: a desktop that places windows itself
// (Wayland) puts it over the main window.

class QWidget;

namespace orbelo::app {

enum class Beside {
    Below, // the dialog's top left at the main window's bottom left
    Right, // the dialog's top left at the main window's top right
};

// Places `dialog` beside `main` (when it is not on screen already: a shown dialog stays where
// the user put it), then shows, raises and activates it.
void ShowBeside(QWidget* dialog, QWidget* main, Beside where);

} // namespace orbelo::app
