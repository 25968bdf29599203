#pragma once

#include <QScrollArea>

// Holds a child screen inside its frame. Screens place their controls at fixed positions, or
// by a layout; where the main window is too small for them the screen keeps the size its
// controls need and scrolls, and the control with the focus is scrolled into view. Where the
// screen fits it fills the frame as before and nothing scrolls.
class ScreenScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit ScreenScrollArea(QWidget* screen);
    ~ScreenScrollArea() override;

    // The screen a frame's scroll area holds; nullptr for any other widget.
    static QWidget* screenIn(QWidget* frameWidget);

protected:
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fitScreen();
    void showFocus(QWidget* now);

    QMetaObject::Connection m_focusWatch;
};
