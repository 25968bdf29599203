#include "screens/common/msflexgrid.h"

#include <algorithm>

#include <QHeaderView>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyle>

#include "core/common/colour_number.h"
#include "core/common/font_substitutes.h"
#include "core/common/twips.h"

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
    // Arrows move between cells; Tab goes on to the next control of the screen.
    setTabKeyNavigation(false);

    // The grid's narrow fixed columns ("Items" in 400 twips) are made for this font.
    const QFont font = screenFont(QStringLiteral("MS Sans Serif"), 8);
    setFont(font);
    horizontalHeader()->setFont(font); // headers take a font of their own from the desktop

    QPalette colours = palette();
    colours.setColor(QPalette::Base, colourFromNumber(FlexGridModel::DefaultBackColour));
    colours.setColor(QPalette::Text, colourFromNumber(FlexGridModel::DefaultForeColour));
    setPalette(colours);

    // Row 0 lives in the horizontal header; there is no fixed column.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows, the heading row too, keep their twips height whatever the font's own spacing,
    // so that a grid of ten rows in 2500 twips shows them all without scroll bars.
    verticalHeader()->setMinimumSectionSize(twips::toPixels(RowHeightTwips));
    verticalHeader()->setDefaultSectionSize(twips::toPixels(RowHeightTwips));
    horizontalHeader()->setFixedHeight(twips::toPixels(RowHeightTwips));
    // Columns keep the widths set in twips, the narrow ones too, so that columns made to
    // fit the grid's width do fit it.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionsClickable(false);

    m_colWidths.resize(m_model->columns());
    followCurrentCell();
}

void MSFlexGrid::setFormatString(const QString& format)
{
    QStringList headings = format.split(QLatin1Char('|'));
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

int MSFlexGrid::headingWidth(int col) const
{
    const QHeaderView* header = horizontalHeader();
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return twips::fromPixels(header->fontMetrics().horizontalAdvance(m_model->text(0, col)) +
                             margins);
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

void MSFlexGrid::clear()
{
    m_model->clear();
    m_userRow = m_userCol = -1;
}

std::vector<int> MSFlexGrid::selectedRows() const
{
    // By ranges: a selection down a long list holds a cell index per row and column.
    std::vector<int> rows;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r + 1);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int MSFlexGrid::cellBackColor() const
{
    const int colour = m_model->backColour(m_row, m_col);
    return colour == FlexGridModel::Unset ? 0 : colour;
}

int MSFlexGrid::cellForeColor() const
{
    const int colour = m_model->foreColour(m_row, m_col);
    return colour == FlexGridModel::Unset ? 0 : colour;
}

int MSFlexGrid::SetInTwips::read(int currentPixels) const
{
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
    m_userRow = m_userCol = -1;
    if (m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(this, &MSFlexGrid::syncView, Qt::QueuedConnection);
}

void MSFlexGrid::syncView()
{
    m_syncPending = false;
    const QModelIndex at = m_model->index(m_row - 1, m_col);
    if (!at.isValid() || at == currentIndex())
        return;
    // Writing a row should not scroll away what the user is looking at.
    const bool scroll = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    setAutoScroll(scroll);
}

// Columns made to fit the grid's width no longer fit once a long list brings the vertical
// scroll bar: the last column gives up that much rather than call a horizontal one.
void MSFlexGrid::updateGeometries()
{
    QTableView::updateGeometries();
    const int last = m_model->columns() - 1;
    if (last < 0 || last >= int(m_colWidths.size()) || last >= horizontalHeader()->count() ||
        m_colWidths[last].pixels < 0)
        return;
    const int set = m_colWidths[last].pixels;
    QHeaderView* header = horizontalHeader();
    const int room = viewport()->width() - (header->length() - header->sectionSize(last));
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int width = room < set && room >= set - bar ? room : set;
    if (header->sectionSize(last) != width)
        header->resizeSection(last, width);
}

void MSFlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_userMove && current.isValid())
        userEntered(current);
}

void MSFlexGrid::userEntered(const QModelIndex& cell)
{
    m_row = cell.row() + 1;
    m_col = cell.column();
    if (m_row == m_userRow && m_col == m_userCol)
        return;
    m_userRow = m_row;
    m_userCol = m_col;
    emit EnterCell();
}

void MSFlexGrid::mousePressEvent(QMouseEvent* event)
{
    const QScopedValueRollback user(m_userMove, true);
    QTableView::mousePressEvent(event);
    // A click on the cell that is already current moves nothing in the view.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at == currentIndex())
        userEntered(at);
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
