/*
 * Shows the banner artwork on a fixed-size panel and keeps the picture centred across the panel,
 * 600 twips above its middle, each time the panel is resized.
 */
#include "screens/shell/form1.h"

#include <QLabel>

#include "screens/common/artwork.h"
#include "core/common/maker.h"
#include "screens/common/screen_layout.h"
#include "core/common/twips.h"

Form1::Form1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    paintColours(this, 16777215);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    // The artwork shows the program's name; a screen reader says it.
    m_image->setAccessibleName(applicationTitle());
    // The size is given in twips and converted to pixels. The label is sized to the picture so
    // that resizeEvent can centre it by its own width.
    const QSize size = twips::size(PictureWidthTwips, PictureHeightTwips);
    m_image->setPixmap(artwork(QStringLiteral(":/banner.svg"), size, Qt::white));
    m_image->resize(size);
    resize(twips::size(WidthTwips, HeightTwips));
}

void Form1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_image->hide();
    // For example, a 1000 by 400 pixel form with a 900 by 200 image, where 600 twips come to 40
    // pixels, places the image at (50, 60).
    m_image->move((width() - m_image->width()) / 2,
                  (height() - m_image->height()) / 2 - twips::toPixels(600));
    m_image->show();
}
