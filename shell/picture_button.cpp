/*
 * A QLabel showing a 60 by 60 picture acts as a button. Entering it or moving the mouse over it
 * emits hovered with its index, and a left release emits clicked.
 */
#include "shell/picture_button.h"

#include <QMouseEvent>

#include "ui/artwork.h"

PictureButton::PictureButton(int index, const QString& picture, QWidget* parent)
    : QLabel(parent), m_index(index)
{
    setObjectName(QStringLiteral("Image1(%1)").arg(index));
    setMouseTracking(true);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setPixmap(::artwork(picture, QSize(60, 60)));
    setBorder(false);
}

void PictureButton::setBorder(bool on)
{
    setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
    setLineWidth(1);
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    emit hovered(m_index);
    QLabel::enterEvent(event);
}

void PictureButton::mouseMoveEvent(QMouseEvent* event)
{
    emit hovered(m_index);
    QLabel::mouseMoveEvent(event);
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the picture before release gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_index);
    QLabel::mouseReleaseEvent(event);
}
