#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <memory>

#include <QAbstractTableModel>
#include <QString>

// The cells of the grid, kept lean enough for a history search of a hundred thousand rows:
// small fixed-size cells row by row, and every text in one shared character buffer instead
// of a string allocation per cell. Both are deques, so that adding rows one at a time, as
// the screens do, never moves what is already stored.
//
// Changes are announced once per pass of the event loop, as one block of cells: a screen
// writes thousands of cells in a row, and a signal for each cost more than the writes.
//
// Grid rows and model rows: the public cell API below speaks grid rows, where row 0 is the
// fixed heading row. The item-model side shows row 0 as the horizontal header and grid
// rows 1..rows()-1 as model rows 0..rows()-2, so a view never selects a heading.
class FlexGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Rows made when they are asked for rather than stored: a long search answer keeps each
    // row as where its record lies, and the grid stores nothing for it. Rows count from 0.
    class RowSource
    {
    public:
        virtual ~RowSource() = default;
        virtual QString text(int row, int col) const = 0;
        virtual int backColour(int row, int col) const = 0; // Unset, or a colour number
        virtual int alignment(int row, int col) const = 0;  // Unset, or an alignment
    };

    static constexpr int Unset = -1;                   // colour or alignment never set
    static constexpr int DefaultBackColour = 16777215; // the grid's white
    static constexpr int DefaultForeColour = 0;
    static constexpr int AlignLeftCentred = 1;
    static constexpr int AlignCentred = 4;

    explicit FlexGridModel(QObject* parent = nullptr);

    int rows() const { return m_rows; }
    void setRows(int rows); // at least the heading row; new rows are empty
    int columns() const { return m_columns; }
    void setColumns(int columns); // cells of the columns that stay keep their contents

    bool isCell(int row, int col) const
    {
        return row >= 0 && row < m_rows && col >= 0 && col < m_columns;
    }

    // Reads outside the grid give an empty, unset cell; writes outside it are dropped.
    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    int backColour(int row, int col) const; // Unset, or a colour number
    void setBackColour(int row, int col, int colour);
    int foreColour(int row, int col) const;
    void setForeColour(int row, int col, int colour);
    int alignment(int row, int col) const;              // Unset, AlignLeftCentred or AlignCentred
    void setAlignment(int row, int col, int alignment); // other values are ignored

    // Every cell, headings included, back to empty and unset; rows and columns stay.
    void clear();

    // Shows count rows of the source as rows 1 to count, in place of the rows under the
    // heading: the grid then has count + 1 rows, and setRows adds stored rows after them.
    // Those rows read from the source and ignore writes; clear() or setRows() below them
    // lets them go.
    void setRowSource(std::shared_ptr<const RowSource> source, int count);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Cell {
        std::uint32_t offset = 0; // into m_chars
        std::uint32_t length = 0;
        std::int32_t back = Unset;
        std::int32_t fore = Unset;
        std::int8_t alignment = Unset;
    };

    const Cell* cell(int row, int col) const;
    Cell* cell(int row, int col);
    bool fromSource(int row) const { return row >= 1 && row <= m_sourceRows; }
    // The stored cells hold the heading row and the rows after the source's.
    std::size_t storedRow(int row) const { return row == 0 ? 0 : std::size_t(row - m_sourceRows); }
    std::size_t storedRows() const { return std::size_t(m_rows - m_sourceRows); }
    void changed(int row, int col);
    void announceChanges();
    void release(const Cell& c) { m_waste += c.length; }
    void compactIfWasteful();

    int m_rows = 0;
    int m_columns = 0;
    std::shared_ptr<const RowSource> m_source;
    int m_sourceRows = 0; // grid rows 1 to m_sourceRows come from m_source
    bool m_sourceCleared = false;
    std::deque<Cell> m_cells;
    std::deque<char16_t> m_chars;
    std::size_t m_waste = 0; // characters in m_chars no cell refers to any more

    // The block of grid cells changed since the last announcement; empty when top > bottom.
    struct Block {
        int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
    } m_changed;
    bool m_announcePending = false;
};
