#include "screens/warnings/warning_lab.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextEdit>

#include "core/common/job_failure.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/common/number_rules.h"
#include "core/common/twips.h"
#include "core/printing/printer_facility.h"
#include "core/warnings/rich_text_printing.h"
#include "screens/common/combo_name.h"
#include "screens/common/enter_key.h"
#include "screens/common/screens.h"
#include "screens/printing/printer_choice.h"
#include "screens/printing/save_pdf.h"

namespace
{

constexpr int EditorLeft = 100;
constexpr int EditorTop = 1500;
// Margins of the lines laid out on screen, and of the printed page.
constexpr int TargetMargin = 180;
constexpr int PrintLeft = 720;
constexpr int PrintTop = 720;
constexpr int PrintRight = 720;
constexpr int PrintBottom = 50;
// A4 inside the screen's margins, for a desk with no printer to lay the editor out for.
constexpr RichTextArea NoPrinterArea{11906 - 2 * TargetMargin, 16838 - 2 * TargetMargin};

struct ButtonPlace {
    const char* name;
    int left;
    int top;
    const char* caption;
};

constexpr ButtonPlace Buttons[] = {
    {"Command1", 10, 100, "Print"},     {"Command7", 10, 600, "Clear"},
    {"Command2", 800, 600, "Left"},     {"Command3", 1600, 600, "Centre"},
    {"Command4", 2400, 600, "Right"},   {"Command5", 3200, 600, "Font"},
    {"Command6", 4000, 600, "Options"},
};
constexpr int ButtonWidth = 700;
constexpr int ButtonHeight = 380;

// A count of copies as typed: a whole number from 1 up, by the locale's number rules.
std::optional<int> copiesOf(const QString& text, const QLocale& locale)
{
    const std::optional<double> number = numbers::localeNumber(text, locale);
    if (!number || *number < 1 || std::floor(*number) != *number)
        return std::nullopt;
    const std::optional<qint16> count = numbers::toInt16(*number);
    if (!count)
        return std::nullopt;
    return int(*count);
}

} // namespace

QString defaultPrinterLine(PrinterFacility* printers)
{
    const QString name = printers ? printers->DeviceName() : QString();
    return QStringLiteral("Default Printer:  ") +
           (name.isEmpty() ? QStringLiteral("none installed") : name);
}

WarningLab::WarningLab(Screens& screens) : m_screens(screens)
{
    setWindowTitle(QStringLiteral("Warning Labels."));

    // A button is as wide as its caption needs where the font is larger than the one the
    // places were made for; the buttons of a row then move along to keep their gaps.
    int rowTop = -1, rowRight = 0, printRight = 0;
    for (const ButtonPlace& b : Buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        const int text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        const int width = std::max(ButtonWidth, twips::fromPixels(text + 6));
        const int left = b.top == rowTop ? std::max(b.left, rowRight + 90) : b.left;
        button->setGeometry(twips::rect(left, b.top, width, ButtonHeight));
        rowTop = b.top;
        rowRight = left + width;
        if (b.top == Buttons[0].top)
            printRight = rowRight;
    }
    enterPressesButtons(this);
    const int printTop = Buttons[0].top;

    m_combo1 = new QComboBox(this);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setEditable(true);
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 1; i <= 50; ++i)
        m_combo1->addItem(QString::number(i));
    m_combo1->setGeometry(twips::rect(printRight + 100, printTop, 800, ButtonHeight));
    m_combo1->setEditText(QStringLiteral("1"));
    nameComboBox(m_combo1, QStringLiteral("Copies"));

    m_label1 = new QLabel(defaultPrinterLine(screens.seams().printers), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->move(twips::toPixels(printRight + 1000), twips::toPixels(printTop + 75));
    m_label1->adjustSize();

    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("RichTextBox1"));
    m_editor->setAccessibleName(QStringLiteral("Warning label text"));
    // A tab is of no use on a warning label: Tab leaves the editor, as from any other input.
    m_editor->setTabChangesFocus(true);
    const QFont arial(QStringLiteral("Arial"), 10);
    m_editor->document()->setDefaultFont(arial);
    m_editor->setCurrentFont(arial);
    ShowWarning(QStringLiteral("Do\r\nNot\r\nBend"));

    prepareForPrinter();
    // The copies stand beside "Print", before the row of buttons under it.
    setTabOrder(findChild<QPushButton*>(QStringLiteral("Command1")), m_combo1);
    setTabOrder(m_combo1, findChild<QPushButton*>(QStringLiteral("Command7")));

    const auto button = [this](const char* name) {
        return findChild<QPushButton*>(QString::fromLatin1(name));
    };
    connect(button("Command1"), &QPushButton::clicked, this, &WarningLab::printClicked);
    connect(button("Command7"), &QPushButton::clicked, this, &WarningLab::clearClicked);
    connect(button("Command2"), &QPushButton::clicked, this,
            [this] { m_editor->setAlignment(Qt::AlignLeft); });
    connect(button("Command3"), &QPushButton::clicked, this,
            [this] { m_editor->setAlignment(Qt::AlignHCenter); });
    connect(button("Command4"), &QPushButton::clicked, this,
            [this] { m_editor->setAlignment(Qt::AlignRight); });
    connect(button("Command5"), &QPushButton::clicked, this, &WarningLab::fontClicked);
    connect(button("Command6"), &QPushButton::clicked, this,
            [this] { m_screens.execDialog(QStringLiteral("OptWarn")); });
}

void WarningLab::prepareForPrinter()
{
    RichTextArea area = NoPrinterArea;
    PrinterFacility* printers = m_screens.seams().printers;
    try {
        if (!printers)
            throw JobFailure(QStringLiteral("No printer facility"));
        PrintSurface& printer = printers->surface();
        printer.setOrientation(PrintSurface::Portrait);
        area = SetRichTextTarget(*m_editor->document(), printer, TargetMargin, TargetMargin,
                                 TargetMargin, TargetMargin);
    } catch (const JobFailure&) {
        // No printer to measure for: the editor is laid out for A4 all the same, and the
        // status line says there is none.
        setTargetLineWidth(*m_editor->document(), area.W);
    }
    // The editor keeps the printer's line width however wide its window is.
    m_editor->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_editor->setLineWrapColumnOrWidth(qRound(targetLineWidth(*m_editor->document(), area.W)));
    m_windowTwips = QSize(area.W + 200, area.H + 800);
}

void WarningLab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QMdiSubWindow* frame = Screens::frameOf(this);
    if (m_sized || !frame)
        return;
    m_sized = true;
    // A page taller than the main window's client area would put the lower part of the window
    // out of reach: the window then fits the client area, and the editor scrolls.
    QSize size = twips::size(m_windowTwips.width(), m_windowTwips.height());
    if (const QMdiArea* area = frame->mdiArea())
        size = size.boundedTo(area->viewport()->size());
    frame->resize(size);
}

void WarningLab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = twips::fromPixels(this->width());
    const int height = twips::fromPixels(this->height());
    // As far from the bottom edge as from the sides, so the whole editor shows.
    m_editor->setGeometry(twips::rect(EditorLeft, EditorTop, qMax(0, width - 2 * EditorLeft),
                                      qMax(0, height - EditorTop - EditorLeft)));
}

void WarningLab::ShowWarning(const QString& text)
{
    QTextCursor all(m_editor->document());
    all.select(QTextCursor::Document);
    all.insertText(text, m_editor->currentCharFormat());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    m_editor->setTextCursor(QTextCursor(m_editor->document()));
}

void WarningLab::clearClicked()
{
    m_editor->clear();
    m_editor->setAlignment(Qt::AlignHCenter);
}

void WarningLab::fontClicked()
{
    QFont current = m_editor->currentFont();
    // "Arial" stands in through a substitute, which the dialog's list shows by its own name.
    if (!QFontDatabase::hasFamily(current.family()))
        current.setFamily(QFont::substitute(current.family()));
    QFontDialog dialog(current, this);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setWindowTitle(QStringLiteral("Font"));
    // Cancel leaves the text as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    QTextCharFormat face;
    face.setFontFamilies(QStringList{chosen.family()});
    QTextCursor all(m_editor->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(face);
    QTextCharFormat size = face;
    size.setFontPointSize(chosen.pointSizeF());
    m_editor->mergeCurrentCharFormat(size);
}

void WarningLab::printClicked()
{
    MessageService& messages = m_screens.messages();
    const std::optional<int> copies = copiesOf(m_combo1->currentText(), m_screens.seams().locale);
    if (!copies) {
        messages.show(QStringLiteral("Please enter the number of copies as a whole number, "
                                     "1 or more."),
                      QStringLiteral("Warning Labels."), MessageService::Icon::Exclamation);
        return;
    }
    if (!printingPossible(m_screens))
        return;
    PrintSurface* printer = nullptr;
    try {
        PrinterFacility* printers = m_screens.seams().printers;
        if (!printers)
            throw JobFailure(QStringLiteral("No printer facility"));
        printer = &printers->surface();
        printer->setCopies(*copies);
        const QString queue = printers->DeviceName();
        PrintRichText(*m_editor->document(), *printer, messages, PrintLeft, PrintTop, PrintRight,
                      PrintBottom);
        // The document is in the print queue: the user is told which.
        messages.show(
            *copies == 1
                ? QStringLiteral("The warning label was sent to the printer %1.").arg(queue)
                : QStringLiteral("%1 copies of the warning label were sent to the "
                                 "printer %2.")
                      .arg(*copies)
                      .arg(queue),
            applicationTitle(), MessageService::Icon::Information);
    } catch (const JobFailure&) {
        // A document left open would carry on into the next print.
        if (printer)
            printer->KillDoc();
        messages.show(QStringLiteral("Please check your printer, it may not be connected"),
                      applicationTitle(), MessageService::Icon::None);
    }
}

void WarningLab::saveAsPdf(const QString& path)
{
    Screens& screens = m_screens;
    int paper = PrintSurface::PaperA4;
    if (PrinterFacility* printers = screens.seams().printers) {
        try {
            paper = printers->surface().PaperSize();
        } catch (const JobFailure&) {
            // No printer to ask: A4, as the editor is then laid out for.
        }
    }
    // A copy: saving runs the event loop, and this screen may close meanwhile.
    const std::unique_ptr<QTextDocument> label(m_editor->document()->clone());
    bool drawn = false;
    const bool written =
        savePdf(this, screens, path, SurfaceDevice{}, QStringLiteral("Saving the warning label..."),
                1, [&](PrintSurface& surface) {
                    try {
                        if (surface.offersPaper(paper))
                            surface.setPaperSize(paper);
                        surface.setOrientation(PrintSurface::Portrait);
                        PrintRichText(*label, surface, screens.messages(), PrintLeft, PrintTop,
                                      PrintRight, PrintBottom);
                        drawn = true;
                    } catch (const JobFailure&) {
                        // A cancel has abandoned the document; anything else leaves no file either.
                        surface.KillDoc();
                    }
                });
    if (written && !drawn)
        sayPdfNotWritten(screens, path);
}
