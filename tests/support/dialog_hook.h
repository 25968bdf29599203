#pragma once

#include <functional>

class QDialog;

// Runs once, as soon as a modal dialog is showing, so a test can drive it while exec()
// holds the caller. The hook must close the dialog (or another hook must).
void whenDialogShows(std::function<void(QDialog*)> hook);
