// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The result, table and version windows: what they show, one instance each,
// the table window's modality and closing order (run under AddressSanitizer
// too: 終了 deletes the result window under its waiting handler), the end of
// the program, the failure messages, what the keyboard and screen readers
// meet, and captions that fit their controls in any font.

#include "FormsFixture.h"
#include "WorkedExample.h"

#include "Controls.h"
#include "FlexGrid.h"
#include "Font.h"
#include "Twips.h"
#include "frmGraph.h"
#include "frmGrowth.h"
#include "frmMain.h"
#include "frmResult.h"
#include "frmVersion.h"

#include <QAccessible>
#include <QAction>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWindow>

#include <cerrno>
#include <vector>

using namespace kc::forms;
using namespace Qt::StringLiterals;

namespace {

QStringList row(const kc::platform::FlexGrid* grid, int r)
{
    QStringList texts;
    for (int c = 0; c < grid->cols(); ++c)
        texts << grid->textAt(r, c);
    return texts;
}

QStringList column(const kc::platform::FlexGrid* grid, int c)
{
    QStringList texts;
    for (int r = 0; r < grid->rows(); ++r)
        texts << grid->textAt(r, c);
    return texts;
}

// A click that goes through the window system, as the user's would, so that
// a modal window can block it (QTest::mouseClick on a widget bypasses modality).
void clickThroughWindow(QWidget* widget)
{
    QWindow* window = widget->window()->windowHandle();
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

// The focus events screen readers are sent while it lives, as (object, child).
class FocusEvents {
public:
    FocusEvents()
    {
        events().clear();
        previous_ = QAccessible::installUpdateHandler(&record);
        QAccessible::setActive(true);
    }
    ~FocusEvents()
    {
        QAccessible::setActive(false);
        QAccessible::installUpdateHandler(previous_);
    }
    FocusEvents(const FocusEvents&) = delete;
    FocusEvents& operator=(const FocusEvents&) = delete;

    static std::vector<std::pair<QObject*, int>>& events()
    {
        static std::vector<std::pair<QObject*, int>> list;
        return list;
    }

private:
    static void record(QAccessibleEvent* event)
    {
        if (event->type() == QAccessible::Focus)
            events().emplace_back(event->object(), event->child());
    }

    QAccessible::UpdateHandler previous_ = nullptr;
};

QAccessibleTableInterface* tableOf(QWidget* grid)
{
    return QAccessible::queryAccessibleInterface(grid)->tableInterface();
}

// The cells of `grid` that report themselves focused, as (column, row).
QList<QPoint> focusedCells(QWidget* grid)
{
    QList<QPoint> focused;
    QAccessibleTableInterface* table = tableOf(grid);
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->cellAt(r, c)->state().focused)
                focused << QPoint(c, r);
    return focused;
}

// The (column, row) of a grid's accessible child; (-1, -1) for the grid itself.
QPoint cellOfChild(QWidget* grid, int child)
{
    QAccessibleInterface* cell = child >= 0 ? QAccessible::queryAccessibleInterface(grid)->child(child) : nullptr;
    QAccessibleTableCellInterface* position = cell ? cell->tableCellInterface() : nullptr;
    return position ? QPoint(position->columnIndex(), position->rowIndex()) : QPoint(-1, -1);
}

QStringList headerNames(const QList<QAccessibleInterface*>& cells)
{
    QStringList texts;
    for (QAccessibleInterface* header : cells)
        texts << header->text(QAccessible::Name);
    return texts;
}

// The window a key or click of the result window leaves behind.
enum class After { Stays, TablesOpened, Closed };

} // namespace

class TestWindows : public QObject {
    Q_OBJECT

private:
    FormsFixture fx;

    frmResult* showWorkedExample()
    {
        ShowResult(kc::testing::WorkedExample());
        frmResult* result = frmResult::Current();
        if (result && !QTest::qWaitForWindowExposed(result))
            return nullptr;
        return result;
    }

private slots:
    void initTestCase() { fx.setUpApplication(); }
    void init() { fx.begin(); }
    void cleanup()
    {
        fx.end();
        // A test may have given the application another font.
        kc::platform::InstallApplicationFont();
    }

    void japaneseFontResolves()
    {
        const QFont font = kc::platform::JapaneseFont();
        QCOMPARE(font.family(), u"ＭＳ Ｐゴシック"_s);
        QCOMPARE(font.pointSize(), 9);
        QCOMPARE(QFontInfo(font).family(), u"IPAPGothic"_s);
        QCOMPARE(QFontInfo(QApplication::font()).family(), u"IPAPGothic"_s);
        frmMain* main = frmMain::Show();
        QCOMPARE(QFontInfo(main->Label7->font()).family(), u"IPAPGothic"_s);
        QCOMPARE(QFontInfo(main->menuBar()->font()).family(), u"IPAPGothic"_s);
    }

    void resultShowsPlanAndStaysUntilClosed()
    {
        frmResult* result = showWorkedExample();
        QVERIFY(result);
        QCOMPARE(result->windowTitle(), u"結論"_s);
        QCOMPARE(result->txtRemoney->text(), u"1552823"_s);
        QCOMPARE(QApplication::focusWidget(), result->txtMonth);

        // A later calculation brings the open window to the front with its answer.
        kc::CalcDataType later = kc::testing::WorkedExample();
        later.Remoney = 42;
        ShowResult(later);
        QCOMPARE(frmResult::Current(), result);
        QCOMPARE(result->txtRemoney->text(), u"42"_s);

        // Typing into a result box changes nothing that the tables read.
        FormsFixture::type(result->txtSave, u"99"_s);
        frmGraph* graph = frmGraph::Open(result, result->Plan());
        QVERIFY(graph);
        QCOMPARE(graph->MSFlexGrid1->textAt(2, 0), u"10000"_s);
        graph->close();

        QTest::mouseClick(result->cmdCancel, Qt::LeftButton);
        FormsFixture::flushDeletes();
        QVERIFY(!frmResult::Current());
        ShowResult(later);
        QVERIFY(frmResult::Current());
        QCOMPARE(frmResult::Current()->txtRemoney->text(), u"42"_s);
    }

    void resultTabOrder()
    {
        frmResult* result = showWorkedExample();
        QVERIFY(result);
        const QStringList order{u"txtMonth"_s,   u"txtSave"_s, u"txtSpread"_s, u"txtYear"_s,
                                u"txtRemoney"_s, u"cmdHyou"_s, u"cmdCancel"_s};
        QStringList walked{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, order);
    }

    // Enter presses the focused button as Space does, and only that; Esc
    // closes the window, as in every other window of the program.
    void resultKeys_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("after");
        QTest::newRow("Enter in a box: nothing") << u"txtSave"_s << int(Qt::Key_Return) << int(After::Stays);
        QTest::newRow("keypad Enter in a box: nothing") << u"txtRemoney"_s << int(Qt::Key_Enter) << int(After::Stays);
        QTest::newRow("Enter on 一覧表") << u"cmdHyou"_s << int(Qt::Key_Return) << int(After::TablesOpened);
        QTest::newRow("keypad Enter on 一覧表") << u"cmdHyou"_s << int(Qt::Key_Enter) << int(After::TablesOpened);
        QTest::newRow("Space on 一覧表, as before") << u"cmdHyou"_s << int(Qt::Key_Space) << int(After::TablesOpened);
        QTest::newRow("Enter on キャンセル") << u"cmdCancel"_s << int(Qt::Key_Return) << int(After::Closed);
        QTest::newRow("Esc in a box") << u"txtMonth"_s << int(Qt::Key_Escape) << int(After::Closed);
        QTest::newRow("Esc on 一覧表") << u"cmdHyou"_s << int(Qt::Key_Escape) << int(After::Closed);
    }

    void resultKeys()
    {
        QFETCH(QString, target);
        QFETCH(int, key);
        QFETCH(int, after);
        QPointer<frmResult> result = showWorkedExample();
        QVERIFY(result);
        auto* widget = result->findChild<QWidget*>(target);
        QVERIFY(widget);
        widget->setFocus();
        bool tablesOpened = false;
        FormsFixture::whenWaiting([&] {
            if (frmGraph* graph = frmGraph::Current()) {
                tablesOpened = true;
                graph->close();
            }
        });
        QTest::keyClick(widget, static_cast<Qt::Key>(key));
        FormsFixture::flushDeletes();
        QCOMPARE(tablesOpened, after == int(After::TablesOpened));
        QCOMPARE(!result, after == int(After::Closed));
        QVERIFY(fx.messages.isEmpty());
    }

    void tableWindowShowsWorkedExample()
    {
        frmResult* result = showWorkedExample();
        QVERIFY(result);
        frmGraph* graph = frmGraph::Open(result, result->Plan());
        QVERIFY(graph);
        QCOMPARE(graph->windowTitle(), u"一覧表"_s);
        QCOMPARE(graph->parentWidget(), result);
        // The grids take the focus in the order they stand, top to bottom.
        QList<QWidget*> grids;
        for (QWidget* w = graph->nextInFocusChain(); w != graph; w = w->nextInFocusChain())
            if (w == graph->MSFlexGrid1 || w == graph->MSFlexGrid2 || w == graph->MSFlexGrid3)
                grids << w;
        QCOMPARE(grids, (QList<QWidget*>{graph->MSFlexGrid1, graph->MSFlexGrid2, graph->MSFlexGrid3}));

        QCOMPARE(row(graph->MSFlexGrid1, 0), (QStringList{QString(), u"5"_s, u"10"_s, u"15"_s, u"20"_s, u"25"_s}));
        QCOMPARE(column(graph->MSFlexGrid1, 0),
                 (QStringList{QString(), u"5000"_s, u"10000"_s, u"15000"_s, u"20000"_s, u"25000"_s}));
        QCOMPARE(row(graph->MSFlexGrid1, 1),
                 (QStringList{u"5000"_s, u"340030"_s, u"776411"_s, u"1336444"_s, u"2055168"_s, u"2977548"_s}));
        QCOMPARE(row(graph->MSFlexGrid1, 5),
                 (QStringList{u"25000"_s, u"1700152"_s, u"3882056"_s, u"6682223"_s, u"10275841"_s, u"14887742"_s}));
        QCOMPARE(row(graph->MSFlexGrid2, 0),
                 (QStringList{QString(), u"5000"_s, u"10000"_s, u"15000"_s, u"20000"_s, u"25000"_s}));
        QCOMPARE(column(graph->MSFlexGrid2, 0),
                 (QStringList{QString(), u"2.5"_s, u"5"_s, u"7.5"_s, u"10"_s, u"12.5"_s}));
        QCOMPARE(row(graph->MSFlexGrid2, 1),
                 (QStringList{u"2.5"_s, u"680859"_s, u"1361719"_s, u"2042579"_s, u"2723438"_s, u"3404298"_s}));
        QCOMPARE(row(graph->MSFlexGrid3, 0), (QStringList{QString(), u"2.5"_s, u"5"_s, u"7.5"_s, u"10"_s, u"12.5"_s}));
        QCOMPARE(row(graph->MSFlexGrid3, 5),
                 (QStringList{u"25"_s, u"4161752"_s, u"5955097"_s, u"8772608"_s, u"13268334"_s, u"20539165"_s}));
        for (kc::platform::FlexGrid* grid : {graph->MSFlexGrid1, graph->MSFlexGrid2, graph->MSFlexGrid3}) {
            QCOMPARE(grid->textAt(2, 2), u"1552822"_s);
            // The first value is current: Enter opens a plan the user has heard of.
            QCOMPARE(grid->row(), 1);
            QCOMPARE(grid->col(), 1);
            // Every cell shows whole, with no scroll bar.
            QVERIFY(!grid->horizontalScrollBar()->isVisible());
            QVERIFY(!grid->verticalScrollBar()->isVisible());
            for (int c = 0; c < grid->cols(); ++c)
                for (int r = 0; r < grid->rows(); ++r)
                    QVERIFY(grid->fontMetrics().horizontalAdvance(grid->textAt(r, c)) < grid->columnWidth(c) - 4);
        }

        QCOMPARE(graph->Label4->text(), u"年利   5%に固定されています"_s);
        QCOMPARE(graph->Label5->text(), u"年数   10年に固定されています"_s);
        QCOMPARE(graph->Label6->text(), u"積立額   10000円に固定されています"_s);
        QCOMPARE(graph->Label7->text(), u"縦軸： 積立額\n横軸； 年数"_s);
        QCOMPARE(graph->Label8->text(), u"縦軸； 金利\n横軸； 積立額"_s);
        QCOMPARE(graph->Label9->text(), u"縦軸； 年数\n横軸； 金利"_s);
        // Auto-size: the place stays, the size follows the caption on one line.
        QCOMPARE(graph->Label4->pos(), QPoint(1800 / 15, 120 / 15));
        QCOMPARE(graph->Label4->size(), graph->Label4->sizeHint());
        QVERIFY(graph->Label4->width() > 495 / 15);
        QCOMPARE(graph->Label4->height(), graph->Label4->fontMetrics().height());

        QCOMPARE(graph->menuBar()->actions(),
                 (QList<QAction*>{graph->mnuPrint, graph->mnuEnd, graph->mnuGrowth, graph->mnuPdf}));
        QCOMPARE(graph->mnuPrint->text(), u"印刷"_s);
        QCOMPARE(graph->findChild<QAction*>(u"mnuPrint"_s), graph->mnuPrint);
        QCOMPARE(graph->findChild<QAction*>(u"mnuEnd"_s), graph->mnuEnd);
        QCOMPARE(graph->centralWidget()->height(), 6615 / 15);
    }

    void longFixedLineWidensItsLabel()
    {
        kc::CalcDataType plan = kc::testing::WorkedExample();
        plan.Spread = 0.0500000247275;
        ShowResult(plan);
        frmGraph* graph = frmGraph::Open(frmResult::Current(), plan);
        QVERIFY(graph);
        QCOMPARE(graph->Label4->text(), u"年利   5.00000247275%に固定されています"_s);
        QCOMPARE(graph->Label4->x(), 1800 / 15);
        QVERIFY(graph->Label4->width() >= graph->fontMetrics().horizontalAdvance(graph->Label4->text()));
    }

    // No digit of a result box is ever hidden: a box keeps its layout width
    // while its number fits and widens (with its window, the labels moving
    // right) when it does not.
    void resultBoxesShowWholeNumbers_data()
    {
        QTest::addColumn<kc::CalcDataType>("plan");
        QTest::addColumn<bool>("widens");
        kc::CalcDataType plan = kc::testing::WorkedExample();
        QTest::newRow("worked example: the layout holds") << plan << false;
        plan.Remoney = 152602016;
        QTest::newRow("9-digit final amount") << plan << true;
        plan.Remoney = std::numeric_limits<kc::Int32>::min();
        plan.Save = kc::Currency::fromRaw(std::numeric_limits<std::int64_t>::min());
        plan.Spread = -12345678901234.5;
        plan.Month = std::numeric_limits<kc::Int16>::min();
        plan.Year = std::numeric_limits<kc::Int16>::min();
        QTest::newRow("longest negative values") << plan << true;
    }

    void resultBoxesShowWholeNumbers()
    {
        QFETCH(kc::CalcDataType, plan);
        QFETCH(bool, widens);
        ShowResult(plan);
        frmResult* result = frmResult::Current();
        QVERIFY(result && QTest::qWaitForWindowExposed(result));

        const QList<QLineEdit*> boxes{result->txtMonth, result->txtSave, result->txtSpread, result->txtYear,
                                      result->txtRemoney};
        const QList<QLabel*> labels{result->Label1, result->Label2, result->Label3, result->Label4, result->Label5};
        QCOMPARE(result->txtRemoney->width() > 1035 / 15, widens);
        for (int i = 0; i < boxes.size(); ++i) {
            QLineEdit* box = boxes[i];
            // With the cursor at the end the text has not scrolled: it starts where it did.
            const auto cursor = [box] { return box->inputMethodQuery(Qt::ImCursorRectangle).toRect(); };
            box->setCursorPosition(0);
            const int start = cursor().center().x();
            box->end(false);
            const int end = cursor().center().x();
            QVERIFY2(end - start >= box->fontMetrics().horizontalAdvance(box->text()) - 1, qPrintable(box->text()));
            QVERIFY2(cursor().right() <= box->contentsRect().right(), qPrintable(box->text()));
            // The line still reads box, then label, inside the window.
            QVERIFY(labels[i]->x() > box->geometry().right());
            QVERIFY(result->rect().contains(labels[i]->geometry()));
            QVERIFY(result->rect().contains(box->geometry()));
        }
        if (!widens)
            QCOMPARE(result->size(), QSize(2805 / 15, 2955 / 15));
    }

    // Every head and cell of the three grids shows whole, without hovering:
    // columns fit their widest text, the grids and the window grow with them.
    void gridsShowEveryTextWhole_data()
    {
        QTest::addColumn<kc::CalcDataType>("plan");
        QTest::addColumn<bool>("grows");
        kc::CalcDataType plan = kc::testing::WorkedExample();
        QTest::newRow("worked example: the layout holds") << plan << false;
        plan.Spread = 0.0500000247275;
        QTest::newRow("mode 3: rate heads of 15 digits") << plan << true;
        plan = kc::testing::WorkedExample();
        plan.Save = kc::Currency::fromRaw(64398849);
        QTest::newRow("mode 2: installment heads with decimals") << plan << true;
        plan.Save = kc::Currency::fromRaw(1000002500);
        plan.Spread = 0.1;
        plan.Year = 100;
        QTest::newRow("exponent cells (100.00025 yen at 10 % for 100 years)") << plan << true;
    }

    void gridsShowEveryTextWhole()
    {
        QFETCH(kc::CalcDataType, plan);
        QFETCH(bool, grows);
        ShowResult(plan);
        frmGraph* graph = frmGraph::Open(frmResult::Current(), plan);
        QVERIFY(graph && QTest::qWaitForWindowExposed(graph));
        auto* client = graph->findChild<QWidget*>(u"client"_s);
        QVERIFY(client);
        for (kc::platform::FlexGrid* grid : {graph->MSFlexGrid1, graph->MSFlexGrid2, graph->MSFlexGrid3}) {
            QCOMPARE(grid->width() > 5655 / 15, grows);
            QCOMPARE(grid->textElideMode(), Qt::ElideNone);
            QVERIFY(!grid->horizontalScrollBar()->isVisible());
            int total = 0;
            for (int c = 0; c < grid->cols(); ++c) {
                total += grid->columnWidth(c);
                for (int r = 0; r < grid->rows(); ++r)
                    QVERIFY2(grid->fontMetrics().horizontalAdvance(grid->textAt(r, c)) + 4 < grid->columnWidth(c),
                             qPrintable(grid->textAt(r, c)));
            }
            QVERIFY(total <= grid->viewport()->width());
            QVERIFY(client->rect().contains(grid->geometry()));
        }
        // The axis notes stay right of their grids, inside the window.
        QVERIFY(graph->Label7->x() > graph->MSFlexGrid1->geometry().right());
        for (QLabel* label : {graph->Label4, graph->Label5, graph->Label6, graph->Label7, graph->Label8, graph->Label9})
            QVERIFY(client->rect().contains(label->geometry()));
        // The whole window lies on the screen; it only moved where it had to.
        const QRect screen = graph->screen()->availableGeometry();
        QVERIFY2(screen.contains(graph->frameGeometry()),
                 qPrintable(u"%1,%2 %3x%4 in %5x%6"_s.arg(graph->frameGeometry().x())
                                .arg(graph->frameGeometry().y())
                                .arg(graph->frameGeometry().width())
                                .arg(graph->frameGeometry().height())
                                .arg(screen.width())
                                .arg(screen.height())));
        if (!grows)
            QCOMPARE(client->mapToGlobal(QPoint(0, 0)), QPoint(2565 / 15, 1785 / 15));
        // Scrolling sideways, the scroll bar takes its own room: it hides no
        // row of the third grid unless the window scrolls down to it too.
        auto* scroller = graph->findChild<QScrollArea*>(u"scroller"_s);
        QVERIFY(scroller);
        if (scroller->horizontalScrollBar()->isVisible())
            QVERIFY(scroller->verticalScrollBar()->isVisible() || scroller->viewport()->height() >= client->height());
    }

    // A window whose layout place lies (partly) off the screen moves onto it;
    // one larger than the screen keeps its left and top edges on it.
    void windowsKeptOnScreen_data()
    {
        QTest::addColumn<QRect>("inside");
        QTest::addColumn<QRect>("expected"); // relative to the available area's top-left
        QTest::newRow("inside: unchanged") << QRect(10, 20, 100, 50) << QRect(10, 20, 100, 50);
        QTest::newRow("past the bottom: moved up") << QRect(10, 5000, 100, 50) << QRect(10, -50, 100, 50);
        QTest::newRow("past the right: moved left") << QRect(5000, 20, 100, 50) << QRect(-100, 20, 100, 50);
        QTest::newRow("larger than the screen: left and top win")
            << QRect(300, 300, 10000, 10000) << QRect(0, 0, 10000, 10000);
    }

    void windowsKeptOnScreen()
    {
        QFETCH(QRect, inside);
        QFETCH(QRect, expected);
        QWidget window;
        const QRect available = window.screen()->availableGeometry();
        QRect want = expected;
        if (want.x() < 0)
            want.moveLeft(available.width() + want.x());
        if (want.y() < 0)
            want.moveTop(available.height() + want.y());
        QCOMPARE(kc::platform::KeepOnScreen(&window, inside.translated(available.topLeft())),
                 want.translated(available.topLeft()));
    }

    void tableWindowIsModalOverEveryWindow()
    {
        frmMain* main = frmMain::Show();
        main->mnuVer->trigger();
        frmResult* result = showWorkedExample();
        QVERIFY(result);
        QSignalSpy calcClicks(main->cmdCalc, &QPushButton::clicked);
        QSignalSpy hyouClicks(result->cmdHyou, &QPushButton::clicked);
        QSignalSpy okClicks(frmVersion::Current()->cmdOk, &QPushButton::clicked);

        // Without the table window the clicks arrive: the clicks are sound.
        FormsFixture::type(main->txtSave1, QString()); // an empty box: cmdCalc shows a message only
        clickThroughWindow(main->cmdCalc);
        QCOMPARE(calcClicks.size(), 1);
        fx.messages.clear();

        frmGraph* graph = frmGraph::Open(result, result->Plan());
        QVERIFY(graph);
        QCOMPARE(graph->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), graph);
        clickThroughWindow(main->cmdCalc);
        clickThroughWindow(result->cmdHyou);
        clickThroughWindow(frmVersion::Current()->cmdOk);
        QCOMPARE(calcClicks.size(), 1);
        QCOMPARE(hyouClicks.size(), 0);
        QCOMPARE(okClicks.size(), 0);
        QVERIFY(fx.messages.isEmpty());
    }

    void hyouWaitsUntilTheTableWindowCloses()
    {
        frmResult* result = showWorkedExample();
        QVERIFY(result);
        bool sawTableWindow = false;
        FormsFixture::whenWaiting([&] {
            frmGraph* graph = frmGraph::Current();
            sawTableWindow = graph && graph->isVisible();
            if (graph) {
                // A transient of the active result window counts as active
                // at once: wait for the focus itself.
                QTRY_COMPARE(QApplication::focusWidget(), graph->MSFlexGrid1);
                // Esc and Enter do not close it; Enter opens the growth view of the current cell.
                QTest::keyClick(graph->MSFlexGrid1, Qt::Key_Escape);
                FormsFixture::whenWaiting([] {
                    if (frmGrowth* growth = frmGrowth::Current())
                        growth->close();
                });
                QTest::keyClick(graph->MSFlexGrid1, Qt::Key_Return);
                QVERIFY(graph->isVisible());
                graph->close(); // through its frame
            }
        });
        QTest::mouseClick(result->cmdHyou, Qt::LeftButton); // returns when the table window has closed
        QVERIFY(sawTableWindow);
        FormsFixture::flushDeletes();
        QVERIFY(!frmGraph::Current());
        QCOMPARE(frmResult::Current(), result);
        QVERIFY(result->isVisible());

        // Again: the same contents, as nothing was calculated in between.
        QString cell;
        FormsFixture::whenWaiting([&] {
            if (frmGraph* graph = frmGraph::Current()) {
                cell = graph->MSFlexGrid1->textAt(2, 2);
                graph->close();
            }
        });
        QTest::mouseClick(result->cmdHyou, Qt::LeftButton);
        QCOMPARE(cell, u"1552822"_s);
    }

    void endClosesTableThenResultUnderTheWaitingHandler()
    {
        frmMain* main = frmMain::Show();
        frmResult* result = showWorkedExample();
        QVERIFY(result);
        QPointer<frmResult> watchedResult = result;
        QPointer<frmGraph> watchedGraph;
        FormsFixture::whenWaiting([&] {
            watchedGraph = frmGraph::Current();
            if (watchedGraph)
                watchedGraph->mnuEnd->trigger();
        });
        // The click's handler is still waiting when both windows are deleted;
        // it must return without touching them (AddressSanitizer watches).
        QTest::mouseClick(result->cmdHyou, Qt::LeftButton);
        FormsFixture::flushDeletes();
        QVERIFY(!watchedGraph);
        QVERIFY(!watchedResult);
        QVERIFY(!frmResult::Current());
        QVERIFY(main->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(fx.messages.isEmpty());
    }

    void tablesThatFailGiveMessageAndNoWindow()
    {
        kc::CalcDataType plan = kc::testing::WorkedExample();
        plan.PerYear = 0; // left by a calculation that failed after deriving it
        ShowResult(plan);
        frmResult* result = frmResult::Current();
        QVERIFY(result);
        QTest::mouseClick(result->cmdHyou, Qt::LeftButton); // returns at once: no modal loop
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages[0].title, u"計算エラー"_s);
        QVERIFY2(fx.messages[0].text.contains(u"0で割る"_s), qPrintable(fx.messages[0].text));
        QVERIFY(!frmGraph::Current());
        QVERIFY(result->isVisible());
        QCOMPARE(result->txtRemoney->text(), u"1552823"_s);
    }

    void printOutcomesTellTheUser_data()
    {
        using kc::report::PrintStatus;
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("maybeQueued");
        QTest::addColumn<QString>("title"); // empty: no message
        QTest::addColumn<QString>("text");
        QTest::newRow("printed") << int(PrintStatus::Printed) << u"q"_s << false << QString() << QString();
        QTest::newRow("cancelled") << int(PrintStatus::Cancelled) << QString() << false << QString() << QString();
        QTest::newRow("file not begun") << int(PrintStatus::NotStarted) << u"/x/page.pdf"_s << false << u"印刷エラー"_s
                                        << u"「/x/page.pdf」で印刷を始められませんでした。何も印刷していません。"_s;
        QTest::newRow("queue refuses jobs")
            << int(PrintStatus::NotAccepting) << u"office"_s << false << u"印刷エラー"_s
            << u"プリンター「office」が印刷を受け付けていないため、印刷できませんでした。\n"
               u"プリンターの設定を確かめてから、もう一度印刷してください。"_s;
        QTest::newRow("no answer before sending")
            << int(PrintStatus::NoAnswer) << QString() << false << u"印刷エラー"_s
            << u"印刷サービスが応答しないため、印刷できませんでした。\nしばらくしてから、もう一度印刷してください。"_s;
        QTest::newRow("no answer while sending")
            << int(PrintStatus::NoAnswer) << u"office"_s << true << u"印刷エラー"_s
            << u"印刷サービスが応答しません。「office」へ送った一覧表が印刷されるかどうか分かりません。\n"
               u"プリンターの状態を確かめてください。"_s;
        QTest::newRow("earlier job still being sent")
            << int(PrintStatus::Busy) << QString() << false << u"印刷エラー"_s
            << u"前の印刷をまだプリンターへ送っています。終わってから、もう一度印刷してください。"_s;
        QTest::newRow("page too small") << int(PrintStatus::PageTooSmall) << QString() << false << u"印刷エラー"_s
                                        << u"用紙が小さすぎて一覧表が入らないため、印刷しませんでした。"_s;
        QTest::newRow("tables failed") << int(PrintStatus::CalcFailed) << QString() << false << u"計算エラー"_s
                                       << u"一覧表を印刷できませんでした。\n年数が扱える範囲を超えています。"_s;
        QTest::newRow("PDF file not saved, full disk")
            << int(PrintStatus::NotSaved) << u"/x/page.pdf"_s << false << u"保存エラー"_s
            << u"「/x/page.pdf」に保存できませんでした。\nファイルを最後まで書き込めませんでした："
               u"ディスクの空き容量が足りません（No space left on device）。\n元のファイルは変更していません。"_s;
        QTest::newRow("job file not written, full disk")
            << int(PrintStatus::NotSpooled) << u"office"_s << false << u"印刷エラー"_s
            << u"印刷用の一時ファイルを書き込めなかったため、「office」へは何も送っていません。\n"
               u"「/x/page.pdf」に保存できませんでした。\nファイルを最後まで書き込めませんでした："
               u"ディスクの空き容量が足りません（No space left on device）。\nファイルは作られていません。"_s;
    }

    void printOutcomesTellTheUser()
    {
        QFETCH(int, status);
        QFETCH(QString, printer);
        QFETCH(bool, maybeQueued);
        QFETCH(QString, title);
        QFETCH(QString, text);
        kc::report::PrintOutcome outcome;
        outcome.status = static_cast<kc::report::PrintStatus>(status);
        outcome.printer = printer;
        outcome.maybeQueued = maybeQueued;
        if (outcome.status == kc::report::PrintStatus::CalcFailed)
            outcome.error = kc::CalcError(kc::Failure::Overflow, kc::Quantity::Year);
        // What a full disk gives the one save path.
        outcome.save = {kc::platform::SaveStep::Write, ENOSPC, u"No space left on device"_s, u"/x/page.pdf"_s, true};
        ShowPrintOutcome(nullptr, outcome);
        if (title.isEmpty()) {
            QVERIFY(fx.messages.isEmpty());
            return;
        }
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages[0].title, title);
        QCOMPARE(fx.messages[0].text, text);
    }

    void versionWindowShowsNameAndCloses()
    {
        frmVersion* version = frmVersion::Show();
        QVERIFY(QTest::qWaitForWindowActive(version));
        QCOMPARE(version->windowTitle(), u"Ver 3.0"_s);
        QCOMPARE(version->Label1->text(), u"KOBUTA－Calc VER1.1"_s);
        QVERIFY(!version->Label2->text().isEmpty());
        QVERIFY(!version->windowIcon().isNull());
        QCOMPARE(QApplication::focusWidget(), version->cmdOk);
        QTest::mouseClick(version->cmdOk, Qt::LeftButton);
        FormsFixture::flushDeletes();
        QVERIFY(!frmVersion::Current());
    }

    // Enter presses the focused OK, as Space does; Esc closes the window too.
    void versionWindowClosesByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }

    void versionWindowClosesByKeys()
    {
        QFETCH(int, key);
        frmVersion* version = frmVersion::Show();
        QVERIFY(QTest::qWaitForWindowActive(version));
        QTest::keyClick(version->cmdOk, static_cast<Qt::Key>(key));
        FormsFixture::flushDeletes();
        QVERIFY(!frmVersion::Current());
    }

    // What a screen reader hears: the grids' heads as row and column
    // headers, the result and version windows as windows, the table window
    // as modal.
    void screenReadersHearHeadsRolesAndModality()
    {
        frmResult* result = showWorkedExample();
        QVERIFY(result);
        frmVersion* version = frmVersion::Show();
        frmGraph* graph = frmGraph::Open(result, result->Plan());
        QVERIFY(graph);

        const auto roleOf = [](QWidget* window) { return QAccessible::queryAccessibleInterface(window)->role(); };
        QCOMPARE(roleOf(result), QAccessible::Window);
        QCOMPARE(roleOf(version), QAccessible::Dialog);
        QCOMPARE(roleOf(graph), QAccessible::Window);
        QVERIFY(QAccessible::queryAccessibleInterface(graph)->state().modal);
        QVERIFY(!QAccessible::queryAccessibleInterface(result)->state().modal);
        QVERIFY(!QAccessible::queryAccessibleInterface(version)->state().modal);

        QAccessibleTableInterface* table = tableOf(graph->MSFlexGrid1);
        QVERIFY(table);
        // The empty corner names no header, not the hidden header's "1".
        QAccessibleTableCellInterface* head = table->cellAt(1, 0)->tableCellInterface();
        QVERIFY(head);
        QCOMPARE(headerNames(head->columnHeaderCells()), QStringList{QString()});
    }

    // The heads are read with their quantity and unit, the values as amounts;
    // each table names what it holds fixed and its axes after its name.
    void gridsReadTheirAxes_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("columnHead"); // of column 5
        QTest::addColumn<QString>("rowHead");    // of row 5
        QTest::addColumn<QString>("cell");       // (5, 5)
        QTest::addColumn<QString>("description");
        QTest::newRow("rate fixed: years across, installments down")
            << 0 << u"年数 25年"_s << u"積立額 25000円"_s << u"14887742円"_s
            << u"年利   5%に固定されています。縦軸： 積立額、横軸； 年数"_s;
        QTest::newRow("years fixed: installments across, rates down")
            << 1 << u"積立額 25000円"_s << u"年利 12.5%"_s << u"5922836円"_s
            << u"年数   10年に固定されています。縦軸； 金利、横軸； 積立額"_s;
        QTest::newRow("installment fixed: rates across, years down")
            << 2 << u"年利 12.5%"_s << u"年数 25年"_s << u"20539165円"_s
            << u"積立額   10000円に固定されています。縦軸； 年数、横軸； 金利"_s;
    }

    void gridsReadTheirAxes()
    {
        QFETCH(int, table);
        QFETCH(QString, columnHead);
        QFETCH(QString, rowHead);
        QFETCH(QString, cell);
        QFETCH(QString, description);
        frmResult* result = showWorkedExample();
        QVERIFY(result);
        frmGraph* graph = frmGraph::Open(result, result->Plan());
        QVERIFY(graph);
        kc::platform::FlexGrid* grids[] = {graph->MSFlexGrid1, graph->MSFlexGrid2, graph->MSFlexGrid3};
        kc::platform::FlexGrid* grid = grids[table];
        QAccessibleInterface* value = tableOf(grid)->cellAt(5, 5);
        QCOMPARE(value->text(QAccessible::Name), cell);
        QCOMPARE(headerNames(value->tableCellInterface()->columnHeaderCells()), QStringList{columnHead});
        QCOMPARE(headerNames(value->tableCellInterface()->rowHeaderCells()), QStringList{rowHead});
        // The head cells read alike, though they show the bare number.
        QCOMPARE(tableOf(grid)->cellAt(0, 5)->text(QAccessible::Name), columnHead);
        QCOMPARE(tableOf(grid)->cellAt(5, 0)->text(QAccessible::Name), rowHead);
        QCOMPARE(grid->textAt(5, 5) + u"円"_s, cell);
        QCOMPARE(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Description), description);
    }

    // Opening the table window fills 108 cells: a screen reader hears only
    // the focus the window gives, on the first grid and then its first value
    // with its heads. A grid without the focus reports no focused cell, and
    // Tab moves the focus and the reported cell together. The events are
    // sent only where a screen reader's bridge is on: tst_windows_atspi runs
    // this under Xvfb with AT-SPI; offscreen, the states are checked.
    void tableWindowOpensWithoutFocusEventsForItsFilling()
    {
        frmResult* result = showWorkedExample();
        QVERIFY(result);
        // Run with the bridge (tst_windows_atspi), the bridge must be on.
        if (qEnvironmentVariableIsSet("KC_SCREEN_READER_BRIDGE"))
            QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        FocusEvents focus;
        frmGraph* graph = frmGraph::Open(result, result->Plan());
        QVERIFY(graph);
        QTRY_COMPARE(QApplication::focusWidget(), graph->MSFlexGrid1);
        QTRY_COMPARE(focusedCells(graph->MSFlexGrid1), QList<QPoint>{QPoint(1, 1)});
        QVERIFY(focusedCells(graph->MSFlexGrid2).isEmpty());
        QVERIFY(focusedCells(graph->MSFlexGrid3).isEmpty());
        if (QAccessible::isActive()) {
            QTRY_COMPARE(FocusEvents::events().size(), std::size_t{2});
            QTest::qWait(20); // and no more
            const auto& events = FocusEvents::events();
            QCOMPARE(events.size(), std::size_t{2});
            QCOMPARE(events[0], (std::pair<QObject*, int>{graph->MSFlexGrid1, -1}));
            QCOMPARE(events[1].first, graph->MSFlexGrid1);
            QCOMPARE(cellOfChild(graph->MSFlexGrid1, events[1].second), QPoint(1, 1));
        }

        QTest::keyClick(graph->MSFlexGrid1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), graph->MSFlexGrid2);
        QVERIFY(focusedCells(graph->MSFlexGrid1).isEmpty());
        QCOMPARE(focusedCells(graph->MSFlexGrid2), QList<QPoint>{QPoint(1, 1)});
        if (!QAccessible::isActive())
            QSKIP("No screen reader's bridge: the events are counted by tst_windows_atspi");
        const auto& events = FocusEvents::events();
        QTRY_COMPARE(events.size(), std::size_t{4});
        QCOMPARE(events[2], (std::pair<QObject*, int>{graph->MSFlexGrid2, -1}));
        QCOMPARE(cellOfChild(graph->MSFlexGrid2, events[3].second), QPoint(1, 1));
    }

    // Tab goes round the three grids only (the scroll area round them is no
    // stop), and the window shows the focus from the start.
    void tableWindowTabCycleAndVisibleFocus()
    {
        frmResult* result = showWorkedExample();
        QVERIFY(result);
        frmGraph* graph = frmGraph::Open(result, result->Plan());
        QVERIFY(graph);
        QTRY_COMPARE(QApplication::focusWidget(), graph->MSFlexGrid1);
        QList<QWidget*> walked;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget();
        }
        QCOMPARE(walked, (QList<QWidget*>{graph->MSFlexGrid2, graph->MSFlexGrid3, graph->MSFlexGrid1}));
        for (QWidget* window : {static_cast<QWidget*>(graph), static_cast<QWidget*>(result)})
            QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));
    }

    // A focused button shows its focus before the first Tab: it draws
    // differently from the same button unfocused.
    void focusShowsBeforeTheFirstTab()
    {
        frmResult* result = showWorkedExample();
        QVERIFY(result);
        QVERIFY(QTest::qWaitForWindowActive(result));
        result->cmdHyou->setFocus(Qt::OtherFocusReason);
        QVERIFY(result->cmdHyou->hasFocus());
        const QImage focused = result->cmdHyou->grab().toImage();
        result->cmdCancel->setFocus(Qt::OtherFocusReason);
        QVERIFY(focused != result->cmdHyou->grab().toImage());
    }

    void windowsCarryTheIcon()
    {
        frmMain* main = frmMain::Show();
        frmResult* result = showWorkedExample();
        frmGraph* graph = frmGraph::Open(result, result->Plan());
        QVERIFY(graph);
        for (QWidget* window :
             {static_cast<QWidget*>(main), static_cast<QWidget*>(result), static_cast<QWidget*>(graph)}) {
            const QIcon icon = window->windowIcon();
            QVERIFY(!icon.pixmap(16, 16).isNull());
            QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
        }
    }

    // The layout holds for the font it was drawn for; a larger font grows
    // it (before the windows open, or after, as a desktop's settings may
    // arrive): every caption fits its control, every number its box, no
    // control hides another, the grids show their heads whole. With the
    // program's own font, every character is drawn by that font itself.
    void captionsFitTheirControls_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<bool>("afterOpening");
        QFont font = kc::platform::JapaneseFont();
        QTest::newRow("the program's font") << font << false;
        font.setPointSize(14);
        QTest::newRow("14 points") << font << false;
        QTest::newRow("14 points, after the windows opened") << font << true;
        font.setPointSize(20);
        QTest::newRow("20 points") << font << false;
        // A desktop's own font without Japanese: other fonts fill in its kana and kanji.
        QFont latin(u"DejaVu Sans"_s, 11);
        QTest::newRow("DejaVu Sans 11, after the windows opened") << latin << true;
    }

    void captionsFitTheirControls()
    {
        QFETCH(QFont, font);
        QFETCH(bool, afterOpening);
        const bool ownFont = font == kc::platform::JapaneseFont();
        if (!afterOpening)
            QApplication::setFont(font);
        frmMain* main = frmMain::Show();
        frmVersion::Show();
        frmResult* result = showWorkedExample();
        QVERIFY(result);
        frmGraph* graph = frmGraph::Open(result, result->Plan());
        QVERIFY(graph);
        if (afterOpening) {
            QApplication::setFont(font);
            // The layout follows once every control has its font.
            QTRY_VERIFY(main->txtMonth1->height() > 270 / 15 && graph->MSFlexGrid1->rowHeight(0) > 17);
            QTest::qWait(10);
        }
        QVERIFY(QFontInfo(main->Label1->font()).pointSize() == font.pointSize());

        const QWidgetList windows = QApplication::topLevelWidgets();
        int checked = 0;
        for (QWidget* window : windows) {
            const QString where = window->objectName() + u": "_s;
            QList<QWidget*> controls;
            for (QLabel* label : window->findChildren<QLabel*>()) {
                if (label->window() != window)
                    continue; // the table window is also a child of the result window
                const QFontMetrics metrics(label->font());
                const QStringList lines = label->text().split(QLatin1Char('\n'));
                for (const QString& line : lines)
                    QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                             qPrintable(where + label->objectName() + u": "_s + line));
                QVERIFY2(metrics.height() + (lines.size() - 1) * metrics.lineSpacing() <=
                             label->contentsRect().height(),
                         qPrintable(where + label->objectName()));
                if (ownFont)
                    for (char32_t ch : label->text().remove(QLatin1Char('\n')).toUcs4())
                        QVERIFY2(metrics.inFontUcs4(ch), qPrintable(label->objectName()));
                controls << label;
                ++checked;
            }
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                if (button->window() != window)
                    continue;
                const int margin = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
                QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + margin <= button->width(),
                         qPrintable(where + button->objectName()));
                QVERIFY(button->fontMetrics().height() <= button->height());
                if (ownFont)
                    for (char32_t ch : button->text().toUcs4())
                        QVERIFY2(button->fontMetrics().inFontUcs4(ch), qPrintable(button->objectName()));
                controls << button;
                ++checked;
            }
            for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
                if (box->window() != window)
                    continue;
                QVERIFY2(WidthForWholeText(box) <= box->width(), qPrintable(where + box->objectName()));
                QVERIFY2(box->fontMetrics().height() + 4 <= box->height(), qPrintable(where + box->objectName()));
                controls << box;
            }
            // The option buttons show their circles only, whatever the font.
            for (QRadioButton* option : window->findChildren<QRadioButton*>()) {
                const int room = option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option) +
                    option->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option);
                QVERIFY2(option->width() <= room, qPrintable(where + option->objectName()));
                controls << option;
            }
            for (auto* grid : window->findChildren<kc::platform::FlexGrid*>()) {
                // Every cell, heads first, inside the grid without scrolling.
                QVERIFY(!grid->horizontalScrollBar()->isVisible() && !grid->verticalScrollBar()->isVisible());
                for (int r = 0; r < grid->rows(); ++r)
                    for (int c = 0; c < grid->cols(); ++c) {
                        const QRect cell = grid->visualRect(grid->model()->index(r, c));
                        QVERIFY2(grid->viewport()->rect().contains(cell),
                                 qPrintable(where + grid->objectName() + u" %1,%2"_s.arg(r).arg(c)));
                        QVERIFY(grid->fontMetrics().horizontalAdvance(grid->textAt(r, c)) + 4 <= cell.width());
                        QVERIFY(grid->fontMetrics().height() <= cell.height());
                    }
                controls << grid;
            }
            // No control hides another: a label by the text it draws.
            const auto drawn = [](QWidget* control) {
                auto* label = qobject_cast<QLabel*>(control);
                if (!label)
                    return control->geometry();
                const QSize text = label->fontMetrics().size(0, label->text());
                return QRect(label->geometry().topLeft() + label->contentsRect().topLeft(), text);
            };
            for (int i = 0; i < controls.size(); ++i)
                for (int j = i + 1; j < controls.size(); ++j)
                    if (controls[i]->parentWidget() == controls[j]->parentWidget())
                        QVERIFY2(
                            !drawn(controls[i]).intersects(drawn(controls[j])),
                            qPrintable(where + controls[i]->objectName() + u" and "_s + controls[j]->objectName()));
            // And the window holds them all.
            for (QWidget* control : std::as_const(controls))
                QVERIFY2(control->parentWidget()->rect().contains(drawn(control)),
                         qPrintable(where + control->objectName()));
        }
        // Every label (12, 5, 9 and 2) and button (2, 2 and 1) of the four windows.
        QCOMPARE(checked, 28 + 5);
    }

    // Runs the application's own loop: it must end when the last window
    // closes, and not before, whichever window that is.
    void programEndsWhenLastWindowCloses()
    {
        QApplication::setQuitOnLastWindowClosed(true);
        frmMain* main = frmMain::Show();
        main->mnuVer->trigger();
        QStringList steps;
        QTimer::singleShot(0, qApp, [&] {
            QTest::mouseClick(main->cmdEnd, Qt::LeftButton);
            QTimer::singleShot(50, qApp, [&] {
                steps << u"version open"_s;
                if (frmVersion* version = frmVersion::Current())
                    QTest::mouseClick(version->cmdOk, Qt::LeftButton);
            });
        });
        QTimer guard;
        guard.callOnTimeout(qApp, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        const int code = QApplication::exec();
        QApplication::setQuitOnLastWindowClosed(false);
        QCOMPARE(code, 0);
        QCOMPARE(steps, QStringList{u"version open"_s});
        FormsFixture::flushDeletes();
        QVERIFY(!frmMain::Current());
        QVERIFY(!frmVersion::Current());
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
