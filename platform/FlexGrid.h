// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A grid of text cells with a current cell, on QTableWidget: the code sets
// the current row and column and writes the text of that cell. The first
// FixedRows rows and FixedCols columns are head cells, drawn in the
// button-face colours, the others in the window colours; the lines between
// cells lean a little from the cells' colour towards the text colour, so
// that they follow a dark or high-contrast theme. The values align right.
// Nothing can be edited; cells can be
// selected (mouse, shift+arrows, ctrl+A) and copied with ctrl+C as
// tab-separated lines, so that a table pastes into a spreadsheet.

#include <QTableWidget>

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
    using QTableWidget::row; // row(const QTableWidgetItem*)

    // The text of the current cell.
    QString text() const;
    void setText(const QString& text);

    // The text of any cell; empty where nothing was written.
    QString textAt(int row, int col) const;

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

private:
    void applyUncoveredColor();
    void applySizes();
    void moveCurrent();

    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1;
    int col_ = 1;
};

// Lets a table view draw the lines between its cells in the colour the
// grids use, from its palette, rather than the style's, which vanishes on
// dark themes.
void UsePaletteGridLines(QTableView* view);

} // namespace kc::platform
