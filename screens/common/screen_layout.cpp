/*
 * Layout helpers the screens build on. Positions and sizes are given in twips and turned into
 * pixels. The title's width follows the main window through mainWindowWidthTwips, which gives a
 * fixed width until the MDI area is set.
 */
#include "screens/common/screen_layout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>

#include "core/common/colour_number.h"
#include "core/common/font_substitutes.h"
#include "core/common/twips.h"
#include "screens/common/screens.h"

void paintColours(QWidget* widget, int background, int text)
{
    // Without auto-fill the palette's Window colour is never painted, and the parent's background
    // shows through.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colourFromNumber(background));
    p.setColor(QPalette::WindowText, colourFromNumber(text));
    widget->setPalette(p);
}

void centreOnScreen(QWidget* dialog)
{
    // A dialog opens on the screen of the window that owns it.
    const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->geometry();
        const QSize frame = dialog->frameGeometry().size();
        // Centred in whole pixels: a 1920×1080 screen at the origin and a 400×300 frame give a
        // position of 760, 390.
        dialog->move(area.x() + (area.width() - frame.width()) / 2,
                     area.y() + (area.height() - frame.height()) / 2);
    }
}

int mainWindowWidthTwips(const Screens& screens)
{
    const QMdiArea* area = screens.mdiArea();
    // Before setMdiArea is called, the width is a fixed 12000 twips.
    return area ? twips::fromPixels(area->window()->width()) : 12000;
}

QLabel* plainLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* makeScreenTitle(QWidget* screen, const QString& text, const Screens& screens)
{
    auto* title = new QLabel(text, screen);
    title->setObjectName(QStringLiteral("Title"));
    QFont titleFont = screenFont(QStringLiteral("Times New Roman"), 24);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::Box);
    paintColours(title, 16777215);
    // With 12000 twips the title is 11040 twips wide, leaving a margin of 480 twips on each side.
    title->setGeometry(twips::rect(480, 120, mainWindowWidthTwips(screens) - 960, 615));
    return title;
}
