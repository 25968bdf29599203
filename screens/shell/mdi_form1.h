#pragma once

#include <array>
#include <functional>

#include <QDateTime>
#include <QMainWindow>

class Form1;
class PictureButton;
class QLabel;
class QMdiArea;
class QTimer;
class Screens;

// The main window: picture-button bar, menus, the client area holding every child screen
// and the banner, and the status strip with the lorry.
class MDIForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit MDIForm1(Screens& screens);

    // Moves the lorry, checks the collection alarm and writes the caption; a step that fails
    // ends only this tick.
    void ClockTick();
    // Starts Timer1, the last step of start-up: no tick runs inside the start-up boxes.
    void startClock();

    // Run inside the tick; the courier settings put the collection alarm here.
    void setAlarmCheck(std::function<void()> check) { m_alarmCheck = std::move(check); }
    // Run after the "Set Timer" button's dialog has closed.
    void setAfterTimerDialog(std::function<void()> reload) { m_afterTimer = std::move(reload); }

protected:
    // A dispatch list with consignments whose labels were never printed is asked about
    // first: it lives only in memory.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildMenus();
    void buildButtonBar();
    void buildStatusStrip();
    void buildKeys();
    // Puts the focus on the first (or last) control of the screen in front; false if none is
    // open.
    bool enterFrontScreen(bool first);
    void describeButton(int index);
    void buttonClicked(int index);
    void centreBanner();
    void layOutStrip(const QDateTime& now);
    void openTimerDialog(bool reloadAfter);

    Screens& m_screens;
    QWidget* m_picture1 = nullptr;
    QWidget* m_picture2 = nullptr;
    QMdiArea* m_mdiArea = nullptr;
    QLabel* m_buttonDescription = nullptr;
    std::array<PictureButton*, 8> m_buttons = {};
    QLabel* m_lorry = nullptr;
    QLabel* m_image2 = nullptr;
    QLabel* m_image3 = nullptr;
    QLabel* m_image4 = nullptr;
    QLabel* m_sharedWaiting = nullptr; // the shared history's consignments not yet sent
    QTimer* m_timer = nullptr;
    Form1* m_banner = nullptr;
    std::function<void()> m_alarmCheck;
    std::function<void()> m_afterTimer;
};
