#pragma once

#include <QProxyStyle>

// The application's own style, but the overflow buttons' standard icons are looked up only
// when first drawn. Qt looks them up by reading every image-format plugin, and the menu bar
// asks for one as it is made, though its overflow button shows only on a bar too narrow for
// its menus: start-up would pay for that every time.
class DeferredIconStyle : public QProxyStyle
{
    Q_OBJECT
public:
    DeferredIconStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Makes it the application's style, once.
    static void install();
};
