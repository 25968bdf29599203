/*
 * Holds the grid's cells for a Qt item view. Stored cells sit row-major in m_cells for the heading
 * row and the rows after any RowSource's rows. Each cell's text is an offset and length into the
 * shared m_chars buffer, whose unused characters are counted in m_waste until compactIfWasteful
 * packs them. Each setter records its cell in m_changed through changed(), and one queued
 * announceChanges later turns the block into header and data signals. Grid row r shows as model
 * row r - 1.
 */
#include "core/common/flex_grid_model.h"

#include <algorithm>

#include <QColor>

#include "core/common/colour_number.h"

namespace
{

// Ten grid rows are the heading plus nine model rows.
constexpr int InitialRows = 10;
constexpr int InitialColumns = 2;
// Rewritten texts leave their old characters behind; the buffer is packed once they
// outweigh the live ones, so rewriting costs amortised constant time and bounded memory.
constexpr std::size_t MinimumWasteToPack = 4096;

// What the rows of a source show once the grid is cleared.
class EmptyRows : public FlexGridModel::RowSource
{
public:
    // Every cell reads empty and unset, so cleared source rows cost nothing per row.
    QString text(int, int) const override { return {}; }
    int backColour(int, int) const override { return FlexGridModel::Unset; }
    int alignment(int, int) const override { return FlexGridModel::Unset; }
};

} // namespace

// With no source every row is stored, so there are rows * columns cells.
FlexGridModel::FlexGridModel(QObject* parent)
    : QAbstractTableModel(parent), m_rows(InitialRows), m_columns(InitialColumns),
      m_cells(std::size_t(InitialRows) * InitialColumns)
{
}

// Source rows have no stored cell, so they give null and writes to them are dropped. For example,
// with 5 source rows and 3 columns, grid row 7 is stored row 2, cell index 6 + col.
const FlexGridModel::Cell* FlexGridModel::cell(int row, int col) const
{
    return isCell(row, col) && !fromSource(row) ? &m_cells[storedRow(row) * m_columns + col]
                                                : nullptr;
}

FlexGridModel::Cell* FlexGridModel::cell(int row, int col)
{
    return isCell(row, col) && !fromSource(row) ? &m_cells[storedRow(row) * m_columns + col]
                                                : nullptr;
}

void FlexGridModel::setRows(int rows)
{
    rows = std::max(1, rows);
    if (rows == m_rows)
        return;
    if (rows > m_rows) {
        // Grid rows m_rows to rows - 1 are model rows m_rows - 1 to rows - 2. For example, growing
        // from 10 to 12 inserts model rows 9 and 10.
        beginInsertRows({}, m_rows - 1, rows - 2);
        m_rows = rows;
        m_cells.resize(storedRows() * m_columns);
        endInsertRows();
        return;
    }
    beginRemoveRows({}, rows - 1, m_rows - 2);
    // Source rows past the new end go, but the heading row always stays.
    m_sourceRows = std::min(m_sourceRows, rows - 1);
    // Cleared rows of a source become stored rows again once the grid is made smaller.
    if (m_sourceCleared && m_sourceRows > 0) {
        // Cleared source rows are inserted as empty stored rows just after the heading's cells, so
        // storedRow stays right once m_sourceRows is 0.
        m_cells.insert(m_cells.begin() + m_columns, std::size_t(m_sourceRows) * m_columns, Cell{});
        m_sourceRows = 0;
    }
    if (m_sourceRows == 0) {
        m_source.reset();
        m_sourceCleared = false;
    }
    m_rows = rows;
    const std::size_t cells = storedRows() * m_columns;
    // Texts of the cut rows are counted as waste before their cells go.
    std::for_each(m_cells.begin() + cells, m_cells.end(), [this](const Cell& c) { release(c); });
    m_cells.resize(cells);
    compactIfWasteful();
    endRemoveRows();
}

void FlexGridModel::setColumns(int columns)
{
    columns = std::max(0, columns);
    if (columns == m_columns)
        return;
    if (columns > m_columns)
        beginInsertColumns({}, m_columns, columns - 1);
    else
        beginRemoveColumns({}, columns, m_columns - 1);
    // Each stored row keeps its first kept cells, with their offsets still pointing into m_chars.
    // The cells past the new width are released.
    const int kept = std::min(columns, m_columns);
    std::deque<Cell> cells(storedRows() * columns);
    for (std::size_t r = 0; r < storedRows(); ++r) {
        const auto from = m_cells.begin() + std::ptrdiff_t(r) * m_columns;
        std::copy(from, from + kept, cells.begin() + std::ptrdiff_t(r) * columns);
        std::for_each(from + kept, from + m_columns, [this](const Cell& c) { release(c); });
    }
    // This is taken before m_columns changes, so the end call matches the begin call.
    const bool grew = columns > m_columns;
    m_cells.swap(cells);
    m_columns = columns;
    compactIfWasteful();
    if (grew)
        endInsertColumns();
    else
        endRemoveColumns();
}

QString FlexGridModel::text(int row, int col) const
{
    if (fromSource(row))
        return isCell(row, col) ? m_source->text(row - 1, col) : QString();
    const Cell* c = cell(row, col);
    if (!c || c->length == 0)
        return {};
    // The text is copied out of the shared buffer; an empty cell never touches it.
    QString text(c->length, Qt::Uninitialized);
    const auto from = m_chars.begin() + c->offset;
    std::copy(from, from + c->length, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

void FlexGridModel::setText(int row, int col, const QString& text)
{
    Cell* c = cell(row, col);
    if (!c)
        return;
    const auto* chars = reinterpret_cast<const char16_t*>(text.constData());
    const auto length = std::uint32_t(text.size());
    // A text no longer than the old one overwrites it in place, and the leftover counts as waste.
    // For example, "abcd" at offset 10 becoming "ab" keeps offset 10 and adds 2 to m_waste. A
    // longer text is appended at the end, and the old one is released.
    if (length <= c->length) {
        std::copy(chars, chars + length, m_chars.begin() + c->offset);
        m_waste += c->length - length;
    } else {
        release(*c);
        c->offset = std::uint32_t(m_chars.size());
        m_chars.insert(m_chars.end(), chars, chars + length);
    }
    c->length = length;
    // This comes after the length is set, because packing copies each cell's current length and
    // may move its offset.
    compactIfWasteful();
    changed(row, col);
}

int FlexGridModel::backColour(int row, int col) const
{
    if (fromSource(row))
        return isCell(row, col) ? m_source->backColour(row - 1, col) : Unset;
    const Cell* c = cell(row, col);
    return c ? c->back : Unset;
}

void FlexGridModel::setBackColour(int row, int col, int colour)
{
    if (Cell* c = cell(row, col)) {
        c->back = colour;
        changed(row, col);
    }
}

int FlexGridModel::foreColour(int row, int col) const
{
    // The source has no fore colour, so source rows read Unset.
    const Cell* c = cell(row, col);
    return c ? c->fore : Unset;
}

void FlexGridModel::setForeColour(int row, int col, int colour)
{
    if (Cell* c = cell(row, col)) {
        c->fore = colour;
        changed(row, col);
    }
}

int FlexGridModel::alignment(int row, int col) const
{
    if (fromSource(row))
        return isCell(row, col) ? m_source->alignment(row - 1, col) : Unset;
    const Cell* c = cell(row, col);
    return c ? c->alignment : Unset;
}

void FlexGridModel::setAlignment(int row, int col, int alignment)
{
    if (alignment != AlignLeftCentred && alignment != AlignCentred)
        return;
    if (Cell* c = cell(row, col)) {
        c->alignment = std::int8_t(alignment);
        changed(row, col);
    }
}

void FlexGridModel::clear()
{
    // Emptying m_chars leaves every zero-length cell valid at offset 0.
    std::fill(m_cells.begin(), m_cells.end(), Cell{});
    m_chars.clear();
    m_waste = 0;
    // The source's rows stay, empty, without a cell stored for each.
    if (m_sourceRows > 0) {
        m_source = std::make_shared<EmptyRows>();
        m_sourceCleared = true;
    }
    if (m_columns > 0) {
        // Marking the two corners widens the changed block to the whole grid.
        changed(0, 0);
        changed(m_rows - 1, m_columns - 1);
    }
}

void FlexGridModel::setRowSource(std::shared_ptr<const RowSource> source, int count)
{
    beginResetModel();
    // Only the heading row's cells stay stored; the texts of all other stored rows become waste.
    std::for_each(m_cells.begin() + m_columns, m_cells.end(),
                  [this](const Cell& c) { release(c); });
    m_cells.resize(std::size_t(m_columns));
    // The count is capped at INT_MAX - 1, so m_rows = count + 1 cannot overflow. A null source or
    // a count of zero or less leaves only the heading row.
    m_sourceRows = source ? std::max(0, std::min(count, INT_MAX - 1)) : 0;
    m_source = m_sourceRows > 0 ? std::move(source) : nullptr;
    m_sourceCleared = false;
    m_rows = m_sourceRows + 1;
    compactIfWasteful();
    endResetModel();
}

void FlexGridModel::changed(int row, int col)
{
    m_changed.top = std::min(m_changed.top, row);
    m_changed.bottom = std::max(m_changed.bottom, row);
    m_changed.left = std::min(m_changed.left, col);
    m_changed.right = std::max(m_changed.right, col);
    if (m_announcePending)
        return;
    // The first change queues one announcement, and later ones only widen the block until it runs.
    m_announcePending = true;
    QMetaObject::invokeMethod(this, &FlexGridModel::announceChanges, Qt::QueuedConnection);
}

void FlexGridModel::announceChanges()
{
    m_announcePending = false;
    // Rows or columns may have gone since the cells changed.
    const Block block{m_changed.top, m_changed.left, std::min(m_changed.bottom, m_rows - 1),
                      std::min(m_changed.right, m_columns - 1)};
    m_changed = {};
    if (block.top > block.bottom || block.left > block.right)
        return;
    // Heading row 0 is the header; grid rows from 1 shift down one. For example, block rows 0 to 5
    // and columns 1 to 2 signal header sections 1 to 2 and model cells (0,1) to (4,2).
    if (block.top == 0)
        emit headerDataChanged(Qt::Horizontal, block.left, block.right);
    if (block.bottom > 0)
        emit dataChanged(index(std::max(block.top, 1) - 1, block.left),
                         index(block.bottom - 1, block.right));
}

void FlexGridModel::compactIfWasteful()
{
    // Packing happens only once the waste is at least 4096 characters and at least half the
    // buffer. For example, 5000 of 8000 packs, but 5000 of 12000 does not.
    if (m_waste < MinimumWasteToPack || m_waste * 2 < m_chars.size())
        return;
    std::deque<char16_t> packed;
    // Live texts are copied in cell order, and each offset is rewritten to where its text lands.
    for (Cell& c : m_cells) {
        const auto from = m_chars.begin() + c.offset;
        c.offset = std::uint32_t(packed.size());
        packed.insert(packed.end(), from, from + c.length);
    }
    m_chars.swap(packed);
    m_waste = 0;
}

int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    // The heading row is the header, not a model row.
    return parent.isValid() ? 0 : m_rows - 1;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

namespace
{

QVariant alignmentFlags(int alignment)
{
    // Anything but AlignCentred, Unset included, shows left-aligned and vertically centred.
    const Qt::Alignment flags = alignment == FlexGridModel::AlignCentred
                                    ? Qt::AlignCenter
                                    : Qt::AlignLeft | Qt::AlignVCenter;
    return int(flags);
}

} // namespace

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    // Model row r is grid row r + 1; unset colours fall back to the grid's defaults.
    const int row = index.row() + 1;
    const int col = index.column();
    if (!index.isValid() || !isCell(row, col))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(row, col);
    case Qt::BackgroundRole: {
        const int back = backColour(row, col);
        return colourFromNumber(back == Unset ? DefaultBackColour : back);
    }
    case Qt::ForegroundRole: {
        const int fore = foreColour(row, col);
        return colourFromNumber(fore == Unset ? DefaultForeColour : fore);
    }
    case Qt::TextAlignmentRole:
        return alignmentFlags(alignment(row, col));
    default:
        return {};
    }
}

// Heading cells that were never given a colour or alignment keep the header's own look.
QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal sections have heading cells; vertical ones and sections past the last column
    // get the base header.
    const Cell* c = orientation == Qt::Horizontal ? cell(0, section) : nullptr;
    if (!c)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return text(0, section);
    case Qt::BackgroundRole:
        return c->back == Unset ? QVariant() : QVariant(colourFromNumber(c->back));
    case Qt::ForegroundRole:
        return c->fore == Unset ? QVariant() : QVariant(colourFromNumber(c->fore));
    case Qt::TextAlignmentRole:
        return c->alignment == Unset ? QVariant() : alignmentFlags(c->alignment);
    default:
        return {};
    }
}
