// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A grid of text cells with a current cell, on QTableWidget: the code sets
// the current row and column and writes the text of that cell, or writes
// any cell without moving the current one. The first
// FixedRows rows and FixedCols columns are head cells, drawn in the
// button-face colours, the others in the window colours; the lines between
// cells lean a little from the cells' colour towards the text colour, so
// that they follow a dark or high-contrast theme. The values align right.
// Nothing can be edited; cells can be
// selected (mouse, shift+arrows, ctrl+A) and copied with ctrl+C as
// tab-separated lines, so that a table pastes into a spreadsheet.
//
// For screen readers the grid is a table whose current cell is the focused
// one only while the grid has the focus: the view's own current index is
// kept while the grid is focused and empty otherwise, so that filling or
// moving the current cell of a grid the user is not in sends no focus
// events, and a grid left by Tab reports no focused cell. On entering the
// grid the current cell is reported focused, after the grid itself. The
// current cell is framed while the grid has the focus, 2 pixels wide, in a
// colour that stands out 3:1 from the cell beneath it.

#include <QTableWidget>

class QPainter;

namespace kc::platform {

class FlexGrid : public QTableWidget {
    Q_OBJECT

public:
    explicit FlexGrid(QWidget* parent = nullptr);

    int rows() const { return rowCount(); }
    void setRows(int rows);
    int cols() const { return columnCount(); }
    void setCols(int cols);

    int fixedRows() const { return fixedRows_; }
    void setFixedRows(int rows);
    int fixedCols() const { return fixedCols_; }
    void setFixedCols(int cols);
    bool isFixedCell(int row, int col) const { return row < fixedRows_ || col < fixedCols_; }

    // The current cell. Setting it makes it the grid's current cell.
    int row() const { return row_; }
    void setRow(int row);
    int col() const { return col_; }
    void setCol(int col);
    // Both at once: one move, not two.
    void setCurrent(int row, int col);
    using QTableWidget::row; // row(const QTableWidgetItem*)

    // The text of the current cell.
    QString text() const;
    void setText(const QString& text);

    // The text of any cell; empty where nothing was written. Writing it
    // leaves the current cell where it is.
    QString textAt(int row, int col) const;
    void setTextAt(int row, int col, const QString& text);

    // What a screen reader reads for a cell in place of its text (a head's
    // quantity and unit, "年数 20年"); a head in row 0 or column 0 also names
    // the column or row of the cells it heads. Empty: the text itself.
    void setAccessibleTextAt(int row, int col, const QString& text);

    // The selected cells as tab-separated lines: the bounding rectangle of
    // the selection, with empty fields for cells inside it that are not
    // selected. With nothing selected, the current cell.
    QString selectedText() const;
    void copySelection() const;

    // Sizes the columns to their widest texts. Spare width of the grid goes
    // to the value columns; when the texts need more, the grid grows wider
    // so that every text shows whole. Shows the top-left corner and returns
    // the grid's width.
    int fitColumns();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void applyUncoveredColor();
    void applySizes();
    void paintGridLines(QPainter& painter, const QPalette& colours);
    // Where the frame round the current cell lies.
    QRect frameRect(const QModelIndex& index) const;
    void moveCurrent();
    // The view's current index set to the current cell (when it has none)
    // without telling screen readers, which are told by reportCurrent.
    void restoreCurrent();
    void reportCurrent();
    bool validCell(int row, int col) const;
    QTableWidgetItem* cellItem(int row, int col);

    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1;
    int col_ = 1;
    bool quietCurrent_ = false;
    // The current cell was told to screen readers since the grid took the focus.
    bool currentTold_ = false;
};

// The colour of the frame round the current cell on `background`: the
// first of the palette's highlight, text, highlighted text, button text and
// base that stands out 3:1 from it, or the one that stands out most.
QColor CurrentCellFrameColor(const QPalette& palette, const QColor& background);

// Lets a table view draw the lines between its cells in the colour the
// grids use, from its palette, rather than the style's, which vanishes on
// dark themes.
void UsePaletteGridLines(QTableView* view);

} // namespace kc::platform
