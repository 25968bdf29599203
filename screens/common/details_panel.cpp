/*
 * Builds a grid's details panel from a table of boxes, each a framed label with an optional
 * right-aligned caption. It fills the shown boxes from the grid's selected row. Labels are stored
 * by their table index, so text(index) can read any of them, hidden fixed boxes too.
 */
#include "screens/common/details_panel.h"

#include <QLabel>

#include "core/common/twips.h"
#include "screens/common/msflexgrid.h"

DetailsPanel::DetailsPanel(QWidget* parent, std::span<const DetailBox> boxes, double fit)
    : QGroupBox(QStringLiteral("Click the above grid to see details below."), parent),
      m_boxes(boxes)
{
    setObjectName(QStringLiteral("details"));
    // fit scales only horizontal twips, the lefts and widths, never the tops or the 300-twip
    // height. With fit 0.8, a captioned box at left 1000 lands at (1000+1500)*0.8 = 2000.
    auto across = [fit](int t) { return int(t * fit); };
    int captions = 0;
    for (const DetailBox& d : boxes) {
        auto* box = new QLabel(this);
        box->setObjectName(QStringLiteral("Label2(%1)").arg(d.index));
        box->setFrameShape(QFrame::Box);
        // Typed text is shown as typed: "<b>Acme</b>" is not markup.
        box->setTextFormat(Qt::PlainText);
        // Indexes need not be dense or in order. Gaps stay null, and text() returns an empty
        // string for them and for indexes past the end.
        if (m_labels.size() <= d.index)
            m_labels.resize(d.index + 1);
        m_labels[d.index] = box;
        if (d.column < 0) {
            box->setText(QString::fromLatin1(d.fixed));
            box->hide();
            continue;
        }
        const int width = d.caption ? 2400 : 4800;
        box->setGeometry(
            twips::rect(across(d.left + (d.caption ? 1500 : 0)), d.top, across(width), 300));
        if (d.caption) {
            auto* caption = new QLabel(QString::fromLatin1(d.caption), this);
            caption->setObjectName(QStringLiteral("Label3(%1)").arg(captions++));
            caption->setGeometry(twips::rect(across(d.left), d.top, across(1440), 300));
            caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A screen reader tells the value with its caption.
            caption->setBuddy(box);
        }
    }
}

void DetailsPanel::showSelectedRow(const MSFlexGrid& grid)
{
    const int r = grid.rowSel();
    for (const DetailBox& d : m_boxes) {
        if (d.column >= 0)
            m_labels[d.index]->setText(grid.textMatrix(r, d.column));
    }
}

void DetailsPanel::clear()
{
    for (const DetailBox& d : m_boxes) {
        if (d.column >= 0)
            m_labels[d.index]->clear();
    }
}

QString DetailsPanel::text(int index) const
{
    return m_labels.value(index) ? m_labels[index]->text() : QString();
}
