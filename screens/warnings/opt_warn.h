#pragma once

#include <QDialog>

class Screens;

// The chooser of the nine ready-made warnings: a click puts that warning in the
// warning-label editor and closes the chooser. "Save as PDF..." saves the label the editor
// holds into a file.
class OptWarn : public QDialog
{
    Q_OBJECT
public:
    explicit OptWarn(Screens& screens);
};
