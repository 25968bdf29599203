#pragma once

#include <QLabel>

// A picture that acts as a button: reports the mouse over it and clicks.
class PictureButton : public QLabel
{
    Q_OBJECT
public:
    PictureButton(int index, const QString& picture, QWidget* parent);

    int index() const { return m_index; }
    void setBorder(bool on);
    bool hasBorder() const { return frameShape() != QFrame::NoFrame; }

signals:
    void hovered(int index);
    void clicked(int index);

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_index;
};
