#pragma once

#include <QLabel>

// A picture that acts as a button: reports the mouse over it and clicks. It takes the focus
// by Tab, Space or Enter press it, and a screen reader meets it as a button.
class PictureButton : public QLabel
{
    Q_OBJECT
public:
    PictureButton(int index, const QString& picture, QWidget* parent);

    int index() const { return m_index; }
    void setBorder(bool on);
    void click() { emit clicked(m_index); }

signals:
    void hovered(int index);
    void clicked(int index);

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_index;
};
