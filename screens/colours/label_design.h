#pragma once

#include <QWidget>

class QButtonGroup;
class Screens;
class SampleLabel;

// The label colour selector: a sample label in the colour being tried, which is also the
// custom label colour the entry screen's "Custom" takes.
class LabelDesign : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StartColour = 8454016;

    explicit LabelDesign(Screens& screens);

    int CustomLabelColour() const;
    void setCustomLabelColour(int colour);

private:
    void customClicked();

    SampleLabel* m_shape = nullptr;
    // What the colour dialog holds between openings: black until something is picked.
    int m_dialogColour = 0;
};

// The custom label colour; opens the selector (maximized) when it is not open.
int customLabelColour(Screens& screens);
