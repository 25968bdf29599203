#pragma once

#include <span>

#include <QGroupBox>
#include <QList>
#include <QString>

class MSFlexGrid;
class QLabel;

// A value box of a details panel, Label2(index): the grid column it shows, the caption beside
// it and its place, in twips within the panel.
struct DetailBox {
    int index;
    int column; // -1: hidden, holding the fixed value
    const char* caption;
    int left, top;
    const char* fixed = nullptr;
};

// The panel under a grid that shows the clicked row, one labelled box a field ("Click the
// above grid to see details below."). Captions are Label3(0), Label3(1), ... in table order.
class DetailsPanel : public QGroupBox
{
public:
    // fit below 1 draws the columns closer together, for a panel narrower than its table.
    DetailsPanel(QWidget* parent, std::span<const DetailBox> boxes, double fit = 1.0);

    // The grid's selected row.
    void showSelectedRow(const MSFlexGrid& grid);
    void clear();
    QString text(int index) const;

private:
    std::span<const DetailBox> m_boxes;
    QList<QLabel*> m_labels; // by index
};
