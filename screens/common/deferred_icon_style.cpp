/*
 * Wraps the application's style in a proxy that hands out the two toolbar-extension icons as
 * placeholder engines. Each engine asks the base style for the real icon on its first paint, size
 * or null query. Every other standard icon passes straight to the proxied style. install() makes
 * the proxy the application style unless it already is one.
 */
#include "screens/common/deferred_icon_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>

namespace
{

// Stands for a standard icon of a style and asks the style for it when first used.
class DeferredIconEngine : public QIconEngine
{
public:
    DeferredIconEngine(QStyle* style, QStyle::StandardPixmap which) : m_style(style), m_which(which)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    // A clone starts unlooked and asks the style again on its own first use.
    QIconEngine* clone() const override { return new DeferredIconEngine(m_style, m_which); }

private:
    // Looks only once, even when the lookup yields a null icon: m_looked stops later calls from
    // asking again. A deleted style clears the QPointer and leaves the icon null.
    const QIcon& icon()
    {
        if (!m_looked && m_style)
            m_icon = m_style->standardIcon(m_which);
        m_looked = true;
        return m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QIcon m_icon;
    bool m_looked = false;
};

} // namespace

DeferredIconStyle::DeferredIconStyle() = default;

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton ||
        standardIcon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIconEngine(baseStyle(), standardIcon));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void DeferredIconStyle::install()
{
    // Checking the current style keeps a second call from wrapping the proxy in another proxy.
    if (!qobject_cast<DeferredIconStyle*>(QApplication::style()))
        QApplication::setStyle(new DeferredIconStyle);
}
