// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window side of the platform layer: twips to pixels, and the grid with
// a current cell (head colours, read-only cells, selecting and copying, what
// a screen reader hears of it and the frame round its current cell).

#include "Contrast.h"
#include "FlexGrid.h"
#include "Font.h"
#include "ToolkitWarnings.h"
#include "Twips.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

using kc::platform::FlexGrid;
using namespace Qt::StringLiterals;

namespace {

// The cells of `grid` that report themselves focused, as (column, row).
QList<QPoint> focusedCells(QWidget* grid)
{
    QList<QPoint> focused;
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(grid)->tableInterface();
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->cellAt(r, c)->state().focused)
                focused << QPoint(c, r);
    return focused;
}

} // namespace

class TestPlatformUi : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FlexGrid> grid;

    // A 3 x 3 grid with one head row and column, filled through the current cell.
    void fill()
    {
        grid->setRows(3);
        grid->setCols(3);
        grid->setFixedRows(1);
        grid->setFixedCols(1);
        const QStringList texts{QString(), u"c1"_s, u"c2"_s, u"r1"_s, u"a"_s, u"b"_s, u"r2"_s, u"c"_s, u"d"_s};
        for (int r = 0; r < 3; ++r) {
            grid->setRow(r);
            for (int c = 0; c < 3; ++c) {
                grid->setCol(c);
                if (r || c)
                    grid->setText(texts[r * 3 + c]);
            }
        }
        grid->setRow(1);
        grid->setCol(1);
    }

    QPoint cellCentre(int r, int c) const { return grid->visualRect(grid->model()->index(r, c)).center(); }

private slots:
    void initTestCase()
    {
        kc::platform::InstallApplicationFont();
        kc::testing::DropOffscreenRaiseWarning();
    }

    void init()
    {
        kc::testing::FailOnWarnings();
        grid = std::make_unique<FlexGrid>();
        grid->resize(300, 120);
        fill();
        grid->show();
        grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
        grid->setFocus();
        QVERIFY(grid->hasFocus());
        QApplication::clipboard()->clear();
    }

    void cleanup() { grid.reset(); }

    void twipsToPixels_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pixels");
        QTest::newRow("15 twips a pixel at 96 DPI") << 15 << 96 << 1;
        QTest::newRow("an inch at 96 DPI") << 1440 << 96 << 96;
        QTest::newRow("input window width") << 8790 << 96 << 586;
        QTest::newRow("half a pixel rounds up") << 8 << 96 << 1;
        QTest::newRow("under half rounds down") << 7 << 96 << 0;
        QTest::newRow("an inch at 120 DPI") << 1440 << 120 << 120;
        QTest::newRow("grid width at 144 DPI") << 5655 << 144 << 566;
    }

    void twipsToPixels()
    {
        QFETCH(int, twips);
        QFETCH(int, dpi);
        QFETCH(int, pixels);
        QCOMPARE(kc::platform::TwipsToPixels(twips, dpi), pixels);
    }

    // The layout's places hold for the program's font; a larger one grows
    // them, across by the widest caption's ratio and down by the font's
    // height, and a change of font lays the client out again.
    void layoutGrowsWithTheFont_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<double>("across"); // at least
        QTest::addColumn<double>("down");   // at least
        QFont font = kc::platform::JapaneseFont();
        QTest::newRow("the program's font: the places as they are") << font << 1.0 << 1.0;
        font.setPointSize(18);
        QTest::newRow("twice the size") << font << 1.95 << 1.95;
        font.setPointSize(6);
        QTest::newRow("smaller: the places as they are") << font << 1.0 << 1.0;
        // A Latin font of the same size draws its kana from another font and
        // its Latin letters about as wide, but its lines are taller.
        QTest::newRow("a Latin font of the same size") << QFont(u"DejaVu Sans"_s, 9) << 1.0 << 1.05;
    }

    void layoutGrowsWithTheFont()
    {
        QFETCH(QFont, font);
        QFETCH(double, across);
        QFETCH(double, down);
        QWidget client;
        client.setFont(font);
        auto* label = new QLabel(u"ヶ月毎に"_s, &client);
        label->setObjectName(u"Label1"_s);
        auto* button = new QPushButton(u"OK"_s, &client);
        button->setObjectName(u"cmdOk"_s);
        static constexpr kc::platform::ControlPlace places[] = {{"Label1", {120, 240, 855, 255}},
                                                                {"cmdOk", {120, 600, 1035, 375}}};
        kc::platform::PlaceControls(&client, places);
        const kc::platform::LayoutScale scale = kc::platform::ScaleOf(&client);
        QVERIFY2(scale.x >= across && scale.y >= down, qPrintable(u"%1 x %2"_s.arg(scale.x).arg(scale.y)));
        if (across == 1.0 && down == 1.0) {
            QCOMPARE(scale.x, 1.0);
            QCOMPARE(scale.y, 1.0);
            QCOMPARE(label->geometry(), QRect(8, 16, 57, 17));
        }
        // Edges outwards: the places round down, the far edges up.
        QCOMPARE(label->x(), qFloor(8 * scale.x + 1e-9));
        QCOMPARE(label->y(), qFloor(16 * scale.y + 1e-9));
        QCOMPARE(label->geometry().right() + 1, qCeil((8 + 57) * scale.x - 1e-9));
        QCOMPARE(kc::platform::TwipsToPixels(&client, {0, 0, 1440, 1440}).size(),
                 QSize(qCeil(96 * scale.x - 1e-9), qCeil(96 * scale.y - 1e-9)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        QVERIFY(label->fontMetrics().height() <= label->height());
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) <= button->width());

        // A new font, as a desktop's settings give it after the start.
        int refits = 0;
        kc::platform::WhenLaidOutAgain(&client, [&] { ++refits; });
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() * 2);
        client.setFont(larger);
        QTRY_COMPARE(refits, 1);
        QVERIFY(kc::platform::ScaleOf(&client).x > scale.x);
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        QVERIFY(label->fontMetrics().height() <= label->height());
    }

    void currentCellTakesText()
    {
        QCOMPARE(grid->textAt(0, 0), QString());
        QCOMPARE(grid->textAt(1, 2), u"b"_s);
        grid->setRow(2);
        grid->setCol(0);
        QCOMPARE(grid->text(), u"r2"_s);
        QCOMPARE(grid->currentRow(), 2);
        QCOMPARE(grid->currentColumn(), 0);
        // Moving the current cell leaves no selection showing.
        QVERIFY(grid->selectionModel()->selectedIndexes().isEmpty());
    }

    void headCellsInButtonColours()
    {
        grid->setRow(2);
        grid->setCol(2);
        grid->clearFocus();
        const QImage image = grid->grab().toImage();
        const QPalette palette = grid->palette();
        QCOMPARE(image.pixelColor(cellCentre(0, 0) + grid->viewport()->pos()), palette.color(QPalette::Button));
        QCOMPARE(image.pixelColor(cellCentre(1, 0) + grid->viewport()->pos() + QPoint(-12, 0)),
                 palette.color(QPalette::Button));
        QCOMPARE(image.pixelColor(cellCentre(1, 1) + grid->viewport()->pos() + QPoint(-12, 0)),
                 palette.color(QPalette::Base));
    }

    // Lines and the area beyond the cells follow the palette: the light look
    // (light grey lines, black round heads, dark grey beyond the cells) and
    // a dark theme where the lines still show and nothing bright appears.
    void coloursFollowThePalette_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QColor>("cellLine");
        QTest::addColumn<QColor>("headLine");
        QTest::addColumn<QColor>("uncovered");
        QTest::newRow("light") << QApplication::palette() << QColor(0xc7, 0xc7, 0xc7) << QColor(Qt::black)
                               << QColor(Qt::darkGray);
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::ButtonText, Qt::white);
        QTest::newRow("dark") << dark << QColor(0x54, 0x54, 0x54) << QColor(Qt::white) << QColor(0x12, 0x12, 0x12);
    }

    void coloursFollowThePalette()
    {
        QFETCH(QPalette, palette);
        QFETCH(QColor, cellLine);
        QFETCH(QColor, headLine);
        QFETCH(QColor, uncovered);
        grid->setPalette(palette);
        grid->clearFocus();
        grid->clearSelection();
        const QImage image = grid->grab().toImage();
        const QPoint origin = grid->viewport()->pos();
        const auto rightEdge = [&](int c) { return grid->columnViewportPosition(c) + grid->columnWidth(c) - 1; };
        const auto bottomEdge = [&](int r) { return grid->rowViewportPosition(r) + grid->rowHeight(r) - 1; };
        // Between the value cells (1, 1) and (1, 2), and below the head (0, 1).
        QCOMPARE(image.pixelColor(origin + QPoint(rightEdge(1), cellCentre(1, 1).y())), cellLine);
        QCOMPARE(image.pixelColor(origin + QPoint(cellCentre(0, 1).x(), bottomEdge(0))), headLine);
        QCOMPARE(image.pixelColor(origin + QPoint(grid->viewport()->width() - 2, grid->viewport()->height() - 2)),
                 uncovered);
        QCOMPARE(image.pixelColor(cellCentre(2, 2) + origin + QPoint(-12, 0)), palette.color(QPalette::Base));
    }

    // Values align right in their cells, so that place values line up;
    // heads keep their place at the left.
    void valuesAlignRight_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("right");
        QTest::newRow("value cell") << 1 << 1 << true;
        QTest::newRow("another value cell") << 2 << 2 << true;
        QTest::newRow("row head") << 1 << 0 << false;
        QTest::newRow("column head") << 0 << 1 << false;
    }

    void valuesAlignRight()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(bool, right);
        grid->setRow(row);
        grid->setCol(col);
        grid->setText(u"7"_s);
        grid->setColumnWidth(col, 80);
        grid->setRow(0);
        grid->setCol(0);
        grid->clearFocus();
        grid->clearSelection();
        const QImage image = grid->viewport()->grab().toImage();
        const QRect cell = grid->visualRect(grid->model()->index(row, col)).adjusted(1, 1, -2, -2);
        const QColor background = image.pixelColor(cell.topLeft() + QPoint(1, 1));
        int left = cell.right();
        int rightmost = cell.left();
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y) != background) {
                    left = std::min(left, x);
                    rightmost = std::max(rightmost, x);
                }
        QVERIFY(rightmost > left); // the digit was drawn
        QCOMPARE(left > cell.center().x(), right);
    }

    void cellsCannotBeEdited()
    {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, 1));
        QTest::keyClicks(grid.get(), u"9"_s);
        QTest::keyClick(grid.get(), Qt::Key_F2);
        QVERIFY(!grid->findChild<QLineEdit*>()); // no editor opened
        QCOMPARE(grid->textAt(1, 1), u"a"_s);
        QVERIFY(!(grid->item(1, 1)->flags() & Qt::ItemIsEditable));
    }

    void tabLeavesTheGrid() { QVERIFY(!grid->tabKeyNavigation()); }

    // Writing cells leaves the current cell; a grid without the focus moves
    // no current index (each move of it is a focus event for screen readers)
    // and reports no focused cell; on the focus its current cell is current.
    void currentCellIsReportedOnlyWhileFocused()
    {
        auto* other = new QLineEdit(grid.get());
        other->move(0, grid->height() - other->height());
        other->show();
        other->setFocus();
        QVERIFY(other->hasFocus());
        QSignalSpy moves(grid->selectionModel(), &QItemSelectionModel::currentChanged);

        grid->setTextAt(2, 2, u"x"_s);
        QCOMPARE(grid->row(), 1);
        QCOMPARE(grid->col(), 1);
        grid->setCurrent(2, 1);
        grid->setRow(1);
        grid->setCol(2);
        QCOMPARE(grid->text(), u"b"_s);
        QCOMPARE(moves.size(), 0);
        QVERIFY(!grid->currentIndex().isValid());
        QVERIFY(focusedCells(grid.get()).isEmpty());

        grid->setFocus(Qt::TabFocusReason);
        QCOMPARE(moves.size(), 1);
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, 2));
        QCOMPARE(focusedCells(grid.get()), QList<QPoint>{QPoint(2, 1)});

        // An arrow key is the user's move.
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(focusedCells(grid.get()), QList<QPoint>{QPoint(2, 2)});
        QCOMPARE(grid->row(), 2);

        // Left by Tab: no cell stays focused, and the place is kept.
        other->setFocus(Qt::TabFocusReason);
        QVERIFY(focusedCells(grid.get()).isEmpty());
        QCOMPARE(grid->row(), 2);
        QCOMPARE(grid->col(), 2);
        grid->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(grid->currentIndex(), grid->model()->index(2, 2));
    }

    // A head's words name the rows and columns it heads; its cell reads them too.
    void headsNameTheirRowsAndColumns()
    {
        grid->setAccessibleTextAt(0, 1, u"年数 5年"_s);
        grid->setAccessibleTextAt(2, 0, u"年利 2.5%"_s);
        grid->setAccessibleTextAt(2, 1, u"123円"_s);
        QCOMPARE(grid->textAt(0, 1), u"c1"_s); // the screen shows the number only
        QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(grid.get())->tableInterface();
        QAccessibleInterface* cell = table->cellAt(2, 1);
        QCOMPARE(cell->text(QAccessible::Name), u"123円"_s);
        const auto names = [](const QList<QAccessibleInterface*>& heads) {
            QStringList texts;
            for (QAccessibleInterface* head : heads)
                texts << head->text(QAccessible::Name);
            return texts;
        };
        QCOMPARE(names(cell->tableCellInterface()->columnHeaderCells()), QStringList{u"年数 5年"_s});
        QCOMPARE(names(cell->tableCellInterface()->rowHeaderCells()), QStringList{u"年利 2.5%"_s});
        QCOMPARE(table->cellAt(0, 1)->text(QAccessible::Name), u"年数 5年"_s);
        // Without words of its own a head is read as it shows.
        QCOMPARE(names(table->cellAt(1, 2)->tableCellInterface()->rowHeaderCells()), QStringList{u"r1"_s});
        // A head written after its words keeps them.
        grid->setTextAt(0, 1, u"c9"_s);
        QCOMPARE(names(cell->tableCellInterface()->columnHeaderCells()), QStringList{u"年数 5年"_s});
    }

    // The current cell is framed 2 pixels wide while the grid has the focus,
    // standing out 3:1 from the cell beneath it, on light and dark palettes,
    // on a value, a selected value and a head.
    void currentCellFramedWithContrast_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("selected");
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::ButtonText, Qt::white);
        dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        // A pale highlight that would vanish on white: the frame takes the text colour.
        QPalette pale = QApplication::palette();
        pale.setColor(QPalette::Highlight, QColor(0xcc, 0xe4, 0xf7));
        pale.setColor(QPalette::HighlightedText, Qt::black);
        for (const auto& [name, palette] : {std::pair{"light", QApplication::palette()}, std::pair{"dark", dark},
                                            std::pair{"pale highlight", pale}}) {
            QTest::addRow("%s, value", name) << palette << 1 << 1 << false;
            QTest::addRow("%s, selected value", name) << palette << 2 << 2 << true;
            QTest::addRow("%s, head", name) << palette << 0 << 2 << false;
        }
    }

    void currentCellFramedWithContrast()
    {
        QFETCH(QPalette, palette);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(bool, selected);
        grid->setPalette(palette);
        grid->setCurrent(row, col);
        if (selected)
            QTest::keyClick(grid.get(), Qt::Key_Space, Qt::ControlModifier); // ctrl+space selects the current cell
        QCOMPARE(grid->selectionModel()->isSelected(grid->currentIndex()), selected);

        const QRect cell = grid->visualRect(grid->currentIndex());
        // The frame lies on the lines round the cell, within the grid.
        const QRect frame = cell.adjusted(-1, -1, 1, 1).intersected(grid->viewport()->rect());
        const QColor beneath = selected ? palette.color(QPalette::Highlight)
            : row == 0                  ? palette.color(QPalette::Button)
                                        : palette.color(QPalette::Base);
        const auto frameAt = [&](const QImage& image) {
            // Both pixels of the frame's width on each side, midway along it.
            const QList<QPoint> points{{frame.left(), frame.center().y()},       {frame.left() + 1, frame.center().y()},
                                       {frame.right() - 1, frame.center().y()},  {frame.right(), frame.center().y()},
                                       {frame.center().x(), frame.top()},        {frame.center().x(), frame.top() + 1},
                                       {frame.center().x(), frame.bottom() - 1}, {frame.center().x(), frame.bottom()}};
            QList<QColor> colours;
            for (const QPoint& point : points)
                colours << image.pixelColor(point);
            return colours;
        };
        const QList<QColor> focused = frameAt(grid->viewport()->grab().toImage());
        for (const QColor& colour : focused) {
            QCOMPARE(colour, focused.first());
            QVERIFY2(kc::platform::ContrastRatio(colour, beneath) >= 3.0, qPrintable(colour.name()));
        }
        QCOMPARE(focused.first(), kc::platform::CurrentCellFrameColor(palette, beneath));
        // The inside of the cell keeps its own colour, and its text its room.
        QCOMPARE(grid->viewport()->grab().toImage().pixelColor(cell.left() + 2, cell.top() + 2), beneath);

        // Without the focus, no frame.
        grid->clearFocus();
        const QImage unfocused = grid->viewport()->grab().toImage();
        QVERIFY(unfocused.pixelColor(frame.left() + 1, frame.center().y()) != focused.first());
    }

    void contrastRatios_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same colour") << QColor(0x30, 0x8c, 0xc6) << QColor(0x30, 0x8c, 0xc6) << 1.0;
        QTest::newRow("#777 on white, just under 4.5") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("either order") << QColor(Qt::white) << QColor(0x76, 0x76, 0x76) << 4.54;
    }

    void contrastRatios()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(kc::platform::ContrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(kc::platform::ContrastRatio(a, b))));
    }

    void copySelection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("copied");
        QTest::newRow("nothing selected: the current cell") << u"none"_s << u"a\n"_s;
        QTest::newRow("shift+arrows from a cell") << u"keys"_s << u"a\tb\nc\td\n"_s;
        QTest::newRow("ctrl+A: heads and the empty corner") << u"all"_s << u"\tc1\tc2\nr1\ta\tb\nr2\tc\td\n"_s;
        QTest::newRow("mouse, head to cell") << u"mouse"_s << u"c1\na\nc\n"_s;
        QTest::newRow("ctrl+click, gaps empty") << u"ctrl"_s << u"r1\t\tb\n"_s;
    }

    void copySelection()
    {
        QFETCH(QString, how);
        QFETCH(QString, copied);
        if (how == u"keys"_s) {
            QTest::keyClick(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
        } else if (how == u"all"_s) {
            QTest::keyClick(grid.get(), Qt::Key_A, Qt::ControlModifier);
        } else if (how == u"mouse"_s) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(0, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(2, 1));
        } else if (how == u"ctrl"_s) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(1, 2));
        }
        QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), copied);
        QCOMPARE(grid->textAt(1, 1), u"a"_s);
    }

    void columnsFitTheirTexts_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("grows");
        QTest::newRow("fits: spare width to the value columns") << u"25000"_s << u"20539165"_s << false;
        QTest::newRow("long head: the grid grows") << u"2.50000123637691"_s << u"20539165"_s << true;
        QTest::newRow("exponent cells: the grid grows") << u"5000"_s << u"-1.23456789012345E+15"_s << true;
    }

    void columnsFitTheirTexts()
    {
        QFETCH(QString, head);
        QFETCH(QString, cell);
        QFETCH(bool, grows);
        grid->resize(240, 120);
        grid->setCol(0);
        for (int r = 1; r < grid->rows(); ++r) {
            grid->setRow(r);
            grid->setText(head);
        }
        for (int c = 1; c < grid->cols(); ++c) {
            grid->setCol(c);
            grid->setText(cell);
        }
        const int width = grid->fitColumns();
        QCOMPARE(width, grid->width());
        QCOMPARE(grid->width() > 240, grows);

        const QFontMetrics metrics = grid->fontMetrics();
        int total = 0;
        for (int c = 0; c < grid->cols(); ++c)
            total += grid->columnWidth(c);
        QCOMPARE(total, grid->maximumViewportSize().width()); // no gap, no scrolling
        // Every text whole inside its cell's text room, never elided.
        for (int c = 0; c < grid->cols(); ++c)
            for (int r = 0; r < grid->rows(); ++r)
                QVERIFY(metrics.horizontalAdvance(grid->textAt(r, c)) + 8 <= grid->columnWidth(c));
        QCOMPARE(grid->textElideMode(), Qt::ElideNone);
    }
};

QTEST_MAIN(TestPlatformUi)
#include "tst_platform_ui.moc"
