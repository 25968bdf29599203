/*
 * Builds a colour-picking screen around a sample label. SampleLabel paints a rounded rectangle in
 * a colour number, white caption boxes laid out in twips sit over it, and six colour buttons and a
 * Custom button set that colour. The choice is held only in SampleLabel's colour field:
 * setCustomLabelColour writes it and repaints, and CustomLabelColour reads it back.
 * customLabelColour opens the screen maximized when it is not open yet and returns its current
 * colour, or StartColour when the screen cannot be found.
 */
#include "screens/colours/label_design.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "core/common/colour_number.h"
#include "core/common/font_substitutes.h"
#include "core/common/twips.h"
#include "screens/common/enter_key.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"

// The label background: a rounded rectangle, solid fill, black outline.
class SampleLabel : public QWidget
{
public:
    explicit SampleLabel(QWidget* parent) : QWidget(parent) {}
    // Starts at StartColour, so CustomLabelColour reports that colour until a button is used.
    int colour = LabelDesign::StartColour;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(colourFromNumber(colour));
        // Inset by half a pixel so the 1-pixel antialiased outline lies inside the widget; the
        // corners have a 12-pixel radius.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

namespace
{

// The frame's width, height and top, in the same units as the other twips::rect calls below.
constexpr int FrameWidth = 9840;
constexpr int FrameHeight = 3375;
constexpr int FrameTop = 1080;

struct Option {
    int index;
    const char* caption;
    int colour;
};
// No option has index 5: Yellow gets id 6 and object name Option1(6), while its place in the grid
// comes from its position in the array (i = 5).
constexpr Option Options[] = {{0, "Red", 255}, {1, "Blue", 16711680},  {2, "Green", 65280},
                              {3, "Black", 0}, {4, "White", 16777215}, {6, "Yellow", 65535}};

QLabel* whiteLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                   double points, Qt::Alignment align)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFrameShape(QFrame::Box);
    // Every caption box is painted with 16777215, the number the label drawing code uses for
    // White.
    paintColours(label, 16777215);
    label->setFont(screenFont(QStringLiteral("MS Sans Serif"), points));
    label->setAlignment(align);
    return label;
}

} // namespace

LabelDesign::LabelDesign(Screens& screens)
{
    setWindowTitle(QStringLiteral("Design."));
    setAutoFillBackground(true);
    QLabel* title = makeScreenTitle(this, QStringLiteral("Label Colour Selector."), screens);

    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    // Centres the frame under the title: a title at x 600 and 10800 wide gives 600 + (10800 -
    // 9840) / 2 = 1080.
    const int left =
        twips::fromPixels(title->x()) + (twips::fromPixels(title->width()) - FrameWidth) / 2;
    frame->setGeometry(twips::rect(left, FrameTop, FrameWidth, FrameHeight));

    m_shape = new SampleLabel(frame);
    m_shape->setObjectName(QStringLiteral("Shape1"));
    // The sample covers the left 5415 of the frame's 9840; the colour group box starts at 6000, to
    // its right.
    m_shape->setGeometry(twips::rect(0, 0, 5415, 3375));

    const auto topLeft = Qt::AlignLeft | Qt::AlignTop;
    whiteLabel(frame, "Label7", QStringLiteral("Delivery Address:"),
               twips::rect(240, 240, 3375, 1680), 9.75, topLeft);
    whiteLabel(frame, "Label9", QStringLiteral("Consignment No. "),
               twips::rect(240, 2040, 3375, 495), 8.25, topLeft);
    whiteLabel(frame, "Label8", QStringLiteral("If Undelivered, please return to:"),
               twips::rect(240, 2640, 3375, 495), 8.25, topLeft);
    const char* names[] = {"Label1", "Label2", "Label3", "Label4", "Label5"};
    const char* texts[] = {"3 items", "24 hrs", "50 kg", "Carton", "01/01/04"};
    for (int i = 0; i < 5; ++i) {
        // The boxes are 600 apart starting at 240; the fifth one, the date, uses 13.5 points where
        // the others use 18.
        whiteLabel(frame, names[i], QString::fromLatin1(texts[i]),
                   twips::rect(3720, 240 + 600 * i, 1455, 495), i == 4 ? 13.5 : 18,
                   Qt::AlignCenter);
    }

    auto* design = new QGroupBox(QStringLiteral("Select Color."), frame);
    design->setObjectName(QStringLiteral("designFrame"));
    design->setGeometry(twips::rect(6000, 360, 3840, 1950));
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        const Option& o = Options[i];
        auto* option = new QRadioButton(QString::fromLatin1(o.caption), design);
        option->setObjectName(QStringLiteral("Option1(%1)").arg(o.index));
        // Two columns of three: i / 3 picks a column, 1800 apart, and i % 3 picks a row, 330
        // apart; i = 4 (White) sits at (2040, 630).
        option->setGeometry(twips::rect(240 + 1800 * (i / 3), 300 + 330 * (i % 3), 1600, 330));
        group->addButton(option, o.index);
        // Each button holds its own colour number, so a click sets that colour directly; the
        // group's ids are never read here.
        connect(option, &QRadioButton::clicked, this,
                [this, colour = o.colour] { setCustomLabelColour(colour); });
    }
    auto* custom = new QPushButton(QStringLiteral("Custom Color."), design);
    custom->setObjectName(QStringLiteral("Custom"));
    custom->setGeometry(twips::rect(960, 1500, 1920, 375));
    enterPressesButtons(design);
    connect(custom, &QPushButton::clicked, this, &LabelDesign::customClicked);
}

int LabelDesign::CustomLabelColour() const
{
    return m_shape->colour;
}

void LabelDesign::setCustomLabelColour(int colour)
{
    m_shape->colour = colour;
    m_shape->update();
}

void LabelDesign::customClicked()
{
    // The dialog opens on the last custom colour, which may differ from the colour now shown.
    QColorDialog dialog(colourFromNumber(m_dialogColour), this);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted)
        m_dialogColour = colourNumber(dialog.selectedColor());
    // This also runs when the dialog is cancelled, so Custom then Cancel brings back the last
    // custom colour over any preset chosen since.
    setCustomLabelColour(m_dialogColour);
}

int customLabelColour(Screens& screens)
{
    // The screen is opened only when it is not already open, so an open screen keeps the user's
    // choice.
    const bool wasOpen = screens.isOpen(QStringLiteral("LabelDesign"));
    if (!wasOpen)
        screens.openMaximized(QStringLiteral("LabelDesign"));
    auto* design = screens.ifOpen<LabelDesign>();
    // If the screen still cannot be found, StartColour is returned.
    return design ? design->CustomLabelColour() : LabelDesign::StartColour;
}
