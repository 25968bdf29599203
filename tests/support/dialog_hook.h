#pragma once

#include <functional>

class QDialog;
class QString;

// Runs once, as soon as a modal dialog is showing, so a test can drive it while exec()
// holds the caller. The hook must close the dialog (or another hook must).
void whenDialogShows(std::function<void(QDialog*)> hook);

// As above, but waits for the dialog of that object name, for a dialog that opens while
// another is already up.
void whenDialogShows(const QString& objectName, std::function<void(QDialog*)> hook);
