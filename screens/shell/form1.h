#pragma once

#include <QWidget>

class QLabel;

// The banner: a borderless window in the main window's client area, behind every screen.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QWidget* parent);

    static constexpr int WidthTwips = 14625;
    static constexpr int HeightTwips = 5745;
    static constexpr int PictureWidthTwips = 13500;
    static constexpr int PictureHeightTwips = 3000;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_image;
};
