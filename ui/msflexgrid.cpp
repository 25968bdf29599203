/*
 * Presents a FlexGridModel as a read-only table whose row 0 is the heading row shown in the
 * header. Setters record the current row and column and queue one view sync per event-loop pass,
 * so bulk writes move the selection once. Sizes and positions are set in twips and read back
 * exactly while their pixels are unchanged. Only mouse and key input counts as a user move, which
 * updates the row and column and emits EnterCell.
 */
#include "ui/msflexgrid.h"

#include <algorithm>

#include <QHeaderView>
#include <QScopedValueRollback>

#include "ui/colour_number.h"
#include "ui/twips.h"

namespace
{

constexpr int RowHeightTwips = 240;

} // namespace

MSFlexGrid::MSFlexGrid(QWidget* parent) : QTableView(parent), m_model(new FlexGridModel(this))
{
    setObjectName(QStringLiteral("MSFlexGrid1"));
    setModel(m_model);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, colourFromNumber(FlexGridModel::DefaultBackColour));
    colours.setColor(QPalette::Text, colourFromNumber(FlexGridModel::DefaultForeColour));
    setPalette(colours);

    // Row 0 lives in the horizontal header; there is no fixed column.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(twips::toPixels(RowHeightTwips));
    horizontalHeader()->setSectionsClickable(false);
    // Narrow columns keep the width they are given, such as a colour swatch of 100 twips.
    horizontalHeader()->setMinimumSectionSize(0);

    // Sizes the width records to the model's column count, so colWidth and setColWidth stay within
    // range.
    m_colWidths.resize(m_model->columns());
    followCurrentCell();
}

void MSFlexGrid::setFormatString(const QString& format)
{
    QStringList headings = format.split(QLatin1Char('|'));
    // A trailing bar leaves an empty last piece, so "A|B|" makes two columns, not three.
    if (format.endsWith(QLatin1Char('|')))
        headings.removeLast();
    m_model->setColumns(int(headings.size()));
    m_colWidths.resize(headings.size());
    for (int c = 0; c < headings.size(); ++c)
        m_model->setText(0, c, headings[c]);
    followCurrentCell();
}

void MSFlexGrid::setColWidth(int col, int width)
{
    if (col < 0 || col >= int(m_colWidths.size()))
        return;
    // Negative widths are clamped to zero; out-of-range columns are ignored.
    width = std::max(0, width);
    const int pixels = twips::toPixels(width);
    horizontalHeader()->resizeSection(col, pixels);
    m_colWidths[col] = {width, pixels};
}

int MSFlexGrid::colWidth(int col) const
{
    if (col < 0 || col >= int(m_colWidths.size()))
        return 0;
    return m_colWidths[col].read(columnWidth(col));
}

void MSFlexGrid::setRows(int rows)
{
    m_model->setRows(rows);
    followCurrentCell();
}

void MSFlexGrid::setRow(int row)
{
    m_row = row;
    followCurrentCell();
}

void MSFlexGrid::setCol(int col)
{
    m_col = col;
    followCurrentCell();
}

int MSFlexGrid::cellBackColor() const
{
    const int colour = m_model->backColour(m_row, m_col);
    // An unset cell colour reads as 0.
    return colour == FlexGridModel::Unset ? 0 : colour;
}

int MSFlexGrid::cellForeColor() const
{
    const int colour = m_model->foreColour(m_row, m_col);
    return colour == FlexGridModel::Unset ? 0 : colour;
}

int MSFlexGrid::SetInTwips::read(int currentPixels) const
{
    // Returning the stored value keeps a set-then-read round trip exact despite pixel rounding;
    // once the widget or section has other pixels, those pixels are converted instead.
    return currentPixels == pixels ? value : twips::fromPixels(currentPixels);
}

void MSFlexGrid::setLeftTwips(int left)
{
    const int pixels = twips::toPixels(left);
    move(pixels, y());
    m_left = {left, pixels};
}

int MSFlexGrid::leftTwips() const
{
    return m_left.read(x());
}

void MSFlexGrid::setTopTwips(int top)
{
    const int pixels = twips::toPixels(top);
    move(x(), pixels);
    m_top = {top, pixels};
}

int MSFlexGrid::topTwips() const
{
    return m_top.read(y());
}

void MSFlexGrid::setWidthTwips(int width)
{
    const int pixels = twips::toPixels(width);
    resize(pixels, height());
    m_width = {width, pixels};
}

int MSFlexGrid::widthTwips() const
{
    return m_width.read(width());
}

void MSFlexGrid::setHeightTwips(int height)
{
    const int pixels = twips::toPixels(height);
    resize(width(), pixels);
    m_height = {height, pixels};
}

int MSFlexGrid::heightTwips() const
{
    return m_height.read(height());
}

// Moving the view's current index costs signals and repaints; a screen writing thousands of
// cells needs it only once, at the end.
void MSFlexGrid::followCurrentCell()
{
    if (m_syncPending)
        return;
    m_syncPending = true;
    // Queued, the sync runs after the current writes finish, and the pending flag drops further
    // requests until then.
    QMetaObject::invokeMethod(this, &MSFlexGrid::syncView, Qt::QueuedConnection);
}

void MSFlexGrid::syncView()
{
    m_syncPending = false;
    // Grid row r is view row r - 1 because row 0 is in the header: Row 1, Col 2 selects view cell
    // (0, 2). An invalid cell, such as one in Row 0, leaves the view alone.
    const QModelIndex at = m_model->index(m_row - 1, m_col);
    if (!at.isValid() || at == currentIndex())
        return;
    // Writing a row should not scroll away what the user is looking at.
    const bool scroll = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    setAutoScroll(scroll);
}

void MSFlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Only changes made while a mouse or key handler runs count; the moves syncView makes do not
    // raise EnterCell.
    if (!m_userMove || !current.isValid())
        return;
    // Clearing the flag lets one input event report at most one cell change.
    m_userMove = false;
    const int row = current.row() + 1;
    if (row == m_row && current.column() == m_col)
        return;
    // Row and Col are updated before EnterCell so its handlers read the new cell.
    m_row = row;
    m_col = current.column();
    emit EnterCell();
}

void MSFlexGrid::mousePressEvent(QMouseEvent* event)
{
    // The rollback restores the flag when the handler returns, even if currentChanged has already
    // cleared it.
    const QScopedValueRollback user(m_userMove, true);
    QTableView::mousePressEvent(event);
}

void MSFlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QScopedValueRollback user(m_userMove, true);
    QTableView::mouseMoveEvent(event);
}

void MSFlexGrid::keyPressEvent(QKeyEvent* event)
{
    const QScopedValueRollback user(m_userMove, true);
    QTableView::keyPressEvent(event);
}
