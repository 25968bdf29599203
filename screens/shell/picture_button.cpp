/*
 * A QLabel holding a 60 by 60 picture is made to act as a button: mouse entry, movement and
 * keyboard focus emit hovered with its index, and a left release inside it, or Space, Return,
 * Enter or Select, emits clicked. The first PictureButton built installs an accessibility factory,
 * so each one is reported as a button whose press action calls click(). While it has the focus, a
 * focus rectangle is painted over the picture.
 */
#include "screens/shell/picture_button.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "screens/common/artwork.h"

namespace
{

// Told to a screen reader as a button that can be pressed, not as a picture.
class AccessiblePictureButton : public QAccessibleWidget
{
public:
    explicit AccessiblePictureButton(PictureButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QStringList actionNames() const override
    {
        // Press comes first, so it is the default action; the widget's own actions follow.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            static_cast<PictureButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("PictureButton"))
        return new AccessiblePictureButton(static_cast<PictureButton*>(object));
    // For every other class, returning nullptr leaves the choice to Qt's other factories.
    return nullptr;
}

} // namespace

PictureButton::PictureButton(int index, const QString& picture, QWidget* parent)
    : QLabel(parent), m_index(index)
{
    // A function-local static is set up only once, so the factory is installed once per process,
    // however many buttons are built.
    static const bool factory = (QAccessible::installFactory(accessibleFor), true);
    Q_UNUSED(factory);
    setObjectName(QStringLiteral("Image1(%1)").arg(index));
    setMouseTracking(true);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setPixmap(::artwork(picture, QSize(60, 60)));
    // Starts with no frame; the frame is a box only while setBorder(true) holds.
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
    // A press dragged off the picture before release does not click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_index);
    QLabel::mouseReleaseEvent(event);
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // Holding a key down gives a single click. These keys are still consumed, so the label
        // never sees them.
        if (!event->isAutoRepeat())
            emit clicked(m_index);
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void PictureButton::focusInEvent(QFocusEvent* event)
{
    // Reached by the keyboard, it is described as under the mouse.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason)
        emit hovered(m_index);
    QLabel::focusInEvent(event);
    // Repaints so the focus rectangle is drawn now.
    update();
}

void PictureButton::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    // Repaints so the focus rectangle is taken away.
    update();
}

void PictureButton::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Drawn 2 pixels inside the contents, on top of the picture the label has just painted.
    option.rect = contentsRect().adjusted(2, 2, -2, -2);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}
