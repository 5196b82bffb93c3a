// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FlexGrid.h"

#include "Contrast.h"
#include "Twips.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kc::platform {

namespace {

// A row: one line of the font and this much room, in pixels.
constexpr int RowRoom = 5;
// A column before it is fitted: the grid control's own default, in twips.
constexpr int DefaultColumnTwips = 960;
// Fitting: no column narrower than this many digits, and room beyond the
// delegate's margins for the lines between cells, in pixels.
constexpr int MinimumColumnDigits = 3;
constexpr int LineRoom = 2;
// How far the lines between cells lean from the cells' colour towards the
// text's, and how dark the area without cells is against the cells.
constexpr double CellLineShare = 0.22;
constexpr double UncoveredShare = 0.5;
// The frame round the current cell: its width in pixels and the contrast it
// keeps with the cell beneath it.
constexpr int FrameWidth = 2;
constexpr double FrameContrast = 3.0;

// Room either side of a cell's text, as the item delegate leaves it.
int textMargin(const QWidget* widget)
{
    return 2 * (widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1);
}

// Head cells in the button-face colours, the others in the window colours.
class FlexGridDelegate : public QStyledItemDelegate {
public:
    explicit FlexGridDelegate(FlexGrid* grid) : QStyledItemDelegate(grid), grid_(grid) { }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QPalette& palette = grid_->palette();
        if (grid_->isFixedCell(index.row(), index.column())) {
            option->backgroundBrush = palette.button();
            option->palette.setBrush(QPalette::Text, palette.buttonText());
        } else {
            option->backgroundBrush = palette.base();
            // Values to the right, so that their place values line up.
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        // The grid frames its current cell itself, in a colour that shows:
        // the style's dotted focus line is too faint on white.
        option->state &= ~QStyle::State_HasFocus;
    }

private:
    FlexGrid* grid_;
};

// t of the way from a to b.
QColor mix(const QColor& a, const QColor& b, double t)
{
    const auto channel = [t](int from, int to) { return static_cast<int>(std::lround(from + (to - from) * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// Lines between cells, a little towards the text colour from the cells':
// light grey on white, mid grey on a dark theme's cells.
QColor cellLineColor(const QPalette& palette)
{
    return mix(palette.color(QPalette::Base), palette.color(QPalette::Text), CellLineShare);
}

// Where no cell covers the grid: the cells' colour at half brightness, dark
// grey under white cells, darker still under dark ones.
QColor uncoveredColor(const QPalette& palette)
{
    return mix(palette.color(QPalette::Base), Qt::black, UncoveredShare);
}

// The style's grid-line colour replaced by the cell-line colour of the
// view's own palette, asked afresh each time the view paints.
class PaletteGridLineStyle : public QProxyStyle {
public:
    explicit PaletteGridLineStyle(QWidget* view) : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
        setParent(view);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Table_GridLineColor && widget)
            return static_cast<int>(cellLineColor(widget->palette()).rgba());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QColor CurrentCellFrameColor(const QPalette& palette, const QColor& background)
{
    // The text colour before the highlighted text's: on a selected cell a
    // dark frame stands out from the highlight and from the cells round it.
    const QPalette::ColorRole roles[] = {QPalette::Highlight, QPalette::Text, QPalette::HighlightedText,
                                         QPalette::ButtonText, QPalette::Base};
    QColor best = palette.color(roles[0]);
    for (const QPalette::ColorRole role : roles) {
        const QColor colour = palette.color(role);
        if (ContrastRatio(colour, background) >= FrameContrast)
            return colour;
        if (ContrastRatio(colour, background) > ContrastRatio(best, background))
            best = colour;
    }
    return best;
}

void UsePaletteGridLines(QTableView* view)
{
    view->setStyle(new PaletteGridLineStyle(view));
}

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab moves to the next control, not to the next cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
    // Columns are sized to their texts: nothing is ever shown cut short.
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setItemDelegate(new FlexGridDelegate(this));

    applyUncoveredColor();

    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
        if (row >= 0 && col >= 0) {
            row_ = row;
            col_ = col;
        }
    });
    applySizes();
}

void FlexGrid::applySizes()
{
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + RowRoom);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(TwipsToPixels(DefaultColumnTwips, logicalDpiX()));
}

void FlexGrid::setRows(int rows)
{
    const int before = rowCount();
    setRowCount(std::max(rows, 0));
    // A row with no head yet has an empty one, not the hidden header's number.
    for (int r = before; r < rowCount(); ++r)
        setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
    row_ = std::min(row_, std::max(rowCount() - 1, 0));
}

void FlexGrid::setCols(int cols)
{
    const int before = columnCount();
    setColumnCount(std::max(cols, 0));
    for (int c = before; c < columnCount(); ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    col_ = std::min(col_, std::max(columnCount() - 1, 0));
}

void FlexGrid::setFixedRows(int rows)
{
    fixedRows_ = std::max(rows, 0);
    viewport()->update();
}

void FlexGrid::setFixedCols(int cols)
{
    fixedCols_ = std::max(cols, 0);
    viewport()->update();
}

void FlexGrid::setRow(int row)
{
    row_ = row;
    moveCurrent();
}

void FlexGrid::setCol(int col)
{
    col_ = col;
    moveCurrent();
}

void FlexGrid::setCurrent(int row, int col)
{
    row_ = row;
    col_ = col;
    moveCurrent();
}

bool FlexGrid::validCell(int row, int col) const
{
    return row >= 0 && row < rowCount() && col >= 0 && col < columnCount();
}

void FlexGrid::moveCurrent()
{
    if (!validCell(row_, col_))
        return;
    // Like the grid control, setting the current cell leaves no selection
    // showing: one current cell is not highlighted, only framed. A grid
    // without the focus has no current index to move: it takes it on focus.
    if (hasFocus())
        setCurrentCell(row_, col_, QItemSelectionModel::Clear);
    else if (selectionModel()->hasSelection())
        clearSelection();
}

void FlexGrid::restoreCurrent()
{
    if (currentIndex().isValid() || !validCell(row_, col_))
        return;
    quietCurrent_ = true;
    selectionModel()->setCurrentIndex(model()->index(row_, col_), QItemSelectionModel::NoUpdate);
    quietCurrent_ = false;
}

void FlexGrid::reportCurrent()
{
    // A click that moved the current cell has told it already.
    if (!QAccessible::isActive() || !hasFocus() || !currentIndex().isValid() || currentTold_)
        return;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    QAccessibleInterface* cell = cells ? cells->cellAt(currentIndex().row(), currentIndex().column()) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(table->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}

QRect FlexGrid::frameRect(const QModelIndex& index) const
{
    return visualRect(index).adjusted(-1, -1, 1, 1).intersected(viewport()->rect());
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The frame lies on the lines round the cells, beyond what the view repaints.
    for (const QModelIndex& index : {previous, current})
        if (index.isValid())
            viewport()->update(frameRect(index));
    // The table view tells screen readers of every move of its current
    // index, focused or not; only the user's moves in the focused grid are told.
    if (quietCurrent_ || !hasFocus()) {
        QAbstractItemView::currentChanged(current, previous);
    } else {
        QTableWidget::currentChanged(current, previous);
        currentTold_ = current.isValid();
    }
}

void FlexGrid::focusInEvent(QFocusEvent* event)
{
    currentTold_ = false;
    restoreCurrent();
    QTableWidget::focusInEvent(event);
    // The grid is reported focused after this event (by QWidget::setFocus):
    // the current cell, with its heads, is told after that.
    QTimer::singleShot(0, this, &FlexGrid::reportCurrent);
}

void FlexGrid::focusOutEvent(QFocusEvent* event)
{
    QTableWidget::focusOutEvent(event);
    // A context menu keeps the user in the grid.
    if (event->reason() == Qt::PopupFocusReason || !currentIndex().isValid())
        return;
    quietCurrent_ = true;
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    quietCurrent_ = false;
}

QTableWidgetItem* FlexGrid::cellItem(int row, int col)
{
    QTableWidgetItem* cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, col, cell);
    }
    return cell;
}

QString FlexGrid::text() const
{
    return textAt(row_, col_);
}

void FlexGrid::setText(const QString& text)
{
    setTextAt(row_, col_, text);
}

void FlexGrid::setTextAt(int row, int col, const QString& text)
{
    if (!validCell(row, col))
        return;
    QTableWidgetItem* cell = cellItem(row, col);
    cell->setText(text);
    // Screen readers name a cell's row and column by the header items: the
    // heads in row 0 and column 0, not the hidden headers' numbers.
    const QString spoken = cell->data(Qt::AccessibleTextRole).toString();
    if (row == 0)
        setHorizontalHeaderItem(col, new QTableWidgetItem(spoken.isEmpty() ? text : spoken));
    if (col == 0)
        setVerticalHeaderItem(row, new QTableWidgetItem(spoken.isEmpty() ? text : spoken));
}

void FlexGrid::setAccessibleTextAt(int row, int col, const QString& text)
{
    if (!validCell(row, col))
        return;
    QTableWidgetItem* cell = cellItem(row, col);
    cell->setData(Qt::AccessibleTextRole, text.isEmpty() ? QVariant() : QVariant(text));
    const QString spoken = text.isEmpty() ? cell->text() : text;
    if (row == 0)
        setHorizontalHeaderItem(col, new QTableWidgetItem(spoken));
    if (col == 0)
        setVerticalHeaderItem(row, new QTableWidgetItem(spoken));
}

QString FlexGrid::textAt(int row, int col) const
{
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text() : QString();
}

QString FlexGrid::selectedText() const
{
    QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty() && validCell(row_, col_))
        indexes.append(model()->index(row_, col_)); // nothing selected: the current cell
    if (indexes.isEmpty())
        return {};
    int top = rowCount(), left = columnCount(), bottom = -1, right = -1;
    for (const QModelIndex& index : indexes) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    QStringList lines;
    for (int r = top; r <= bottom; ++r) {
        QStringList fields;
        for (int c = left; c <= right; ++c)
            fields << (indexes.contains(model()->index(r, c)) ? textAt(r, c) : QString());
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void FlexGrid::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

int FlexGrid::fitColumns()
{
    const QFontMetrics metrics(font());
    const int margin = textMargin(this) + LineRoom;
    const int count = columnCount();
    QList<int> widths(count);
    int total = 0;
    for (int c = 0; c < count; ++c) {
        int width = metrics.horizontalAdvance(QLatin1Char('0')) * MinimumColumnDigits + margin;
        for (int r = 0; r < rowCount(); ++r)
            width = std::max(width, metrics.horizontalAdvance(textAt(r, c)) + margin);
        widths[c] = width;
        total += width;
    }
    // Before the grid is first shown its viewport has no size yet: the frame tells.
    const int available = maximumViewportSize().width();
    if (total > available) {
        // The texts need more: the grid widens to hold every column whole.
        resize(width() + total - available, height());
    } else {
        // Spare width goes to the value columns, so that the heads stay narrow.
        const int spare = available - total;
        const int shared = count - std::min(fixedCols_, count);
        for (int c = fixedCols_; c < count && shared > 0; ++c)
            widths[c] += spare / shared + ((c - fixedCols_) < spare % shared ? 1 : 0);
    }
    for (int c = 0; c < count; ++c)
        setColumnWidth(c, widths[c]);
    scrollToTop();
    return width();
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    // A key for the grid reaches it focused, or sent to it as if it were.
    restoreCurrent();
    if (event == QKeySequence::Copy) {
        copySelection();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void FlexGrid::applyUncoveredColor()
{
    QPalette viewportPalette = viewport()->palette();
    viewportPalette.setColor(QPalette::Base, uncoveredColor(palette()));
    viewport()->setPalette(viewportPalette);
}

void FlexGrid::changeEvent(QEvent* event)
{
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyUncoveredColor();
    // Rows as high as the font needs, whichever font the desktop gives; the
    // columns are fitted to their texts by whoever fills the grid.
    if (event->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + RowRoom);
}

void FlexGrid::paintEvent(QPaintEvent* event)
{
    QTableWidget::paintEvent(event);
    const QPalette& colours = palette();
    QPainter painter(viewport());
    if (showGrid())
        paintGridLines(painter, colours);

    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    // On the lines round the cell, inside the grid: the text keeps its room.
    const QRect cell = frameRect(current);
    const QColor background = selectionModel()->isSelected(current) ? colours.color(QPalette::Highlight)
        : isFixedCell(current.row(), current.column())              ? colours.color(QPalette::Button)
                                                                    : colours.color(QPalette::Base);
    const QColor frame = CurrentCellFrameColor(colours, background);
    painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), FrameWidth), frame);
    painter.fillRect(QRect(cell.left(), cell.bottom() - FrameWidth + 1, cell.width(), FrameWidth), frame);
    painter.fillRect(QRect(cell.left(), cell.top(), FrameWidth, cell.height()), frame);
    painter.fillRect(QRect(cell.right() - FrameWidth + 1, cell.top(), FrameWidth, cell.height()), frame);
}

void FlexGrid::paintGridLines(QPainter& painter, const QPalette& colours)
{
    // The view draws its lines in a colour of the style's that vanishes on
    // dark themes: drawn again over them, in the text colours of the cells
    // they bound, lines round head cells in the heads' text colour.
    const QColor cellLine = cellLineColor(colours);
    const QColor headLine = colours.color(QPalette::ButtonText);
    const int firstRow = std::max(0, rowAt(0));
    const int lastRow = rowAt(viewport()->height() - 1) < 0 ? rowCount() - 1 : rowAt(viewport()->height() - 1);
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            painter.setPen(isFixedCell(r, c) ? headLine : cellLine);
            const int x = columnViewportPosition(c);
            const int y = rowViewportPosition(r);
            const int right = x + columnWidth(c) - 1;
            const int bottom = y + rowHeight(r) - 1;
            painter.drawLine(right, y, right, bottom);
            painter.drawLine(x, bottom, right, bottom);
        }
    }
}

} // namespace kc::platform
