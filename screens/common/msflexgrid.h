#pragma once

#include <vector>

#include <QTableView>

#include "core/common/flex_grid_model.h"

// The text grid of the dispatch list and history screens. Callers work through a current
// cell (setRow, setCol, then text and colours), with rows counted from the fixed heading
// row 0, and positions and sizes in twips.
//
// EnterCell is raised only when the user moves to a cell with the mouse or keys.
// setRow and setCol move it silently: the screens write whole rows through the current
// cell, and a signal per write would refill their details panels for nothing. The view's
// highlight follows those moves once control returns to the event loop. Once the program
// has moved the current cell or cleared the grid, the user's next click enters its cell
// even when it is the cell the program left current, so what the user sees is refreshed.
class MSFlexGrid : public QTableView
{
    Q_OBJECT
public:
    explicit MSFlexGrid(QWidget* parent = nullptr);

    FlexGridModel* gridModel() const { return m_model; }

    // Headings separated by "|". A closing "|" adds no empty column, so
    // "No|Date|" and "No|Date" both give two columns.
    void setFormatString(const QString& format);
    void setColWidth(int col, int width);
    int colWidth(int col) const;
    // The width a column needs to show its heading whole, in twips.
    int headingWidth(int col) const;

    int rows() const { return m_model->rows(); }
    void setRows(int rows);

    // A current cell outside the grid reads empty and unset and ignores writes.
    void setRow(int row);
    void setCol(int col);
    int row() const { return m_row; }
    int col() const { return m_col; }
    int rowSel() const { return m_row; } // one cell is selected at a time: the current one
    // Every row holding a selected cell, in order, for a grid made to select more than one.
    std::vector<int> selectedRows() const;

    QString text() const { return m_model->text(m_row, m_col); }
    void setText(const QString& text) { m_model->setText(m_row, m_col, text); }
    void setCellAlignment(int alignment) { m_model->setAlignment(m_row, m_col, alignment); }
    int cellBackColor() const;
    void setCellBackColor(int colour) { m_model->setBackColour(m_row, m_col, colour); }
    int cellForeColor() const;
    void setCellForeColor(int colour) { m_model->setForeColour(m_row, m_col, colour); }
    QString textMatrix(int row, int col) const { return m_model->text(row, col); }

    void clear();

    void setLeftTwips(int left);
    int leftTwips() const;
    void setTopTwips(int top);
    int topTwips() const;
    void setWidthTwips(int width);
    int widthTwips() const;
    void setHeightTwips(int height);
    int heightTwips() const;

signals:
    void EnterCell();

protected:
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A size given in twips, with the pixels it became: reading it back gives the twips
    // that were set for as long as the widget keeps that pixel size, so layouts that add
    // twips up do not drift by rounding.
    struct SetInTwips {
        int value = 0;
        int pixels = -1;
        int read(int currentPixels) const;
    };

    void followCurrentCell();
    void syncView();
    void userEntered(const QModelIndex& cell);

    FlexGridModel* m_model;
    int m_row = 1;
    int m_col = 0;
    bool m_userMove = false;
    // The cell the user last entered; forgotten when the program moves or clears.
    int m_userRow = -1;
    int m_userCol = -1;
    bool m_syncPending = false;
    SetInTwips m_left, m_top, m_width, m_height;
    std::vector<SetInTwips> m_colWidths;
};
