// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The input window driven through its real widgets: enabling by mode, the
// tab order, keys that must do nothing, the three modes from typed texts to
// the result window, and the messages of failed calculations.

#include "FormsFixture.h"

#include <QClipboard>

#include "frmMain.h"
#include "frmResult.h"
#include "frmVersion.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

using namespace kc::forms;
using namespace Qt::StringLiterals;

// Qt Test case class whose slots run in declaration order. Each test gets a freshly shown input
// window from init and a fixture teardown in cleanup, so no test depends on another's widgets or
// record.
class TestFrmMain : public QObject {
    Q_OBJECT

private:
    // Shared fixture. It collects the message boxes the program would show in fx.messages, so the
    // tests read them instead of waiting on a modal dialog.
    FormsFixture fx;
    // The input window under test. It is reset by init before each test; after a test closes it,
    // the pointer may dangle, so frmMain::Current() is what tells whether the window is still
    // open.
    frmMain* main = nullptr;

    // Maps 1 and 2 to their option buttons; any other value, 0 or 4 included, gives Option3.
    QRadioButton* option(int mode) const
    {
        return mode == 1 ? main->Option1 : mode == 2 ? main->Option2 : main->Option3;
    }

    // Selects the row by mouse, types its four texts and presses the button.
    void calculate(int mode, const QStringList& texts)
    {
        // The row must be selected first, because only the selected row's boxes are enabled and
        // typing into a disabled box would leave it empty.
        QTest::mouseClick(option(mode), Qt::LeftButton);
        // The boxes come in the row's own order, the same order the tab walk visits them: for row
        // 2 that is rate, years, final amount, months. This is why texts[0] of a mode 2 row is the
        // rate.
        const auto boxes = main->rowBoxes(mode);
        for (int i = 0; i < 4; ++i)
            FormsFixture::type(boxes[static_cast<std::size_t>(i)], texts[i]);
        QTest::mouseClick(main->cmdCalc, Qt::LeftButton);
    }

    QList<QLineEdit*> allBoxes() const
    {
        // Gathers the boxes of all three rows, enabled or not, for checks that hold on every box.
        QList<QLineEdit*> boxes;
        for (int mode = 1; mode <= 3; ++mode)
            for (QLineEdit* box : main->rowBoxes(mode))
                boxes << box;
        return boxes;
    }

private slots:
    // The application is set up once for the whole run; the per-test state is handled by begin and
    // end.
    void initTestCase() { fx.setUpApplication(); }

    void init()
    {
        // begin comes before Show so that whatever the fixture resets is in place before the
        // window reads it.
        fx.begin();
        main = frmMain::Show();
        // Waiting for activation matters for the key and focus tests: key clicks and focusWidget
        // only behave once the window holds keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(main));
    }

    void cleanup() { fx.end(); }

    void startsInRowOne()
    {
        QVERIFY(main->Option1->isChecked());
        // Mode picks the calculation and Choice records the selected option; both start at 0 or 1
        // as checked here, before any click.
        QCOMPARE(kc::CalcData.Mode, 1);
        QCOMPARE(kc::CalcData.Choice, 0);
        for (int mode = 1; mode <= 3; ++mode)
            for (QLineEdit* box : main->rowBoxes(mode))
                QCOMPARE(box->isEnabled(), mode == 1);
        QCOMPARE(main->txtMonth1->text(), QStringLiteral("1"));
        // Rows 2 and 3 start with a full-width one in their month box while row 1 starts with an
        // ASCII one. The end-to-end rows show both are read as 1 month.
        QCOMPARE(main->txtMonth2->text(), QStringLiteral("１"));
        QCOMPARE(main->txtMonth3->text(), QStringLiteral("１"));
        for (QLineEdit* box : {main->txtSave1, main->txtSpread1, main->txtYear1, main->txtSpread2, main->txtYear2,
                               main->txtRemoney2, main->txtSave3, main->txtYear3, main->txtRemoney3})
            QVERIFY(box->text().isEmpty());
        // The first box of the selected row holds the focus when the window opens, so a user can
        // type at once.
        QCOMPARE(QApplication::focusWidget(), main->txtMonth1);
    }

    void selectingRowEnablesItsBoxesAndKeepsTexts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("option 1") << 1;
        QTest::newRow("option 2") << 2;
        QTest::newRow("option 3") << 3;
    }

    void selectingRowEnablesItsBoxesAndKeepsTexts()
    {
        QFETCH(int, mode);
        // Text typed into row 1 before switching checks that disabling a row keeps its contents.
        FormsFixture::type(main->txtSave1, QStringLiteral("10000"));
        QTest::mouseClick(option(3), Qt::LeftButton); // away first, so that every row is a change
        QTest::mouseClick(option(mode), Qt::LeftButton);

        QVERIFY(option(mode)->isChecked());
        QCOMPARE(kc::CalcData.Choice, mode);
        QCOMPARE(kc::CalcData.Mode, mode);
        for (int row = 1; row <= 3; ++row)
            for (QLineEdit* box : main->rowBoxes(row))
                QCOMPARE(box->isEnabled(), row == mode);
        // The row 1 text survives its row being disabled, and row 2's default month is untouched
        // by being enabled.
        QCOMPARE(main->txtSave1->text(), QStringLiteral("10000"));
        QCOMPARE(main->txtMonth2->text(), QStringLiteral("１"));
        // Selecting a row alone never calculates or warns.
        QVERIFY(!frmResult::Current());
        QVERIFY(fx.messages.isEmpty());
    }

    void arrowKeysSelectRows()
    {
        // Arrow keys move the checked state among the exclusive options. Each key is sent to the
        // option that holds the focus after the previous move.
        main->Option1->setFocus();
        QTest::keyClick(main->Option1, Qt::Key_Down);
        QVERIFY(main->Option2->isChecked());
        QCOMPARE(kc::CalcData.Mode, 2);
        QVERIFY(main->txtSpread2->isEnabled() && !main->txtMonth1->isEnabled());
        QTest::keyClick(main->Option2, Qt::Key_Down);
        QCOMPARE(kc::CalcData.Mode, 3);
        QTest::keyClick(main->Option3, Qt::Key_Up);
        // Two Up presses from Option3 go back through Option2 to Option1, re-enabling row 1's
        // boxes and disabling row 3's.
        QTest::keyClick(main->Option2, Qt::Key_Up);
        QCOMPARE(kc::CalcData.Mode, 1);
        QVERIFY(main->txtMonth1->isEnabled() && !main->txtMonth3->isEnabled());
    }

    void tabWalksRowThenOptionsThenButtons_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("order");
        // After the four boxes and the selected option, the focus always goes to the two buttons.
        // Disabled rows and unchecked options are skipped.
        const QStringList tail{u"cmdCalc"_s, u"cmdEnd"_s};
        QTest::newRow("row 1")
            << 1 << (QStringList{u"txtMonth1"_s, u"txtSave1"_s, u"txtSpread1"_s, u"txtYear1"_s, u"Option1"_s} + tail);
        QTest::newRow("row 2")
            << 2
            << (QStringList{u"txtSpread2"_s, u"txtYear2"_s, u"txtRemoney2"_s, u"txtMonth2"_s, u"Option2"_s} + tail);
        QTest::newRow("row 3")
            << 3 << (QStringList{u"txtMonth3"_s, u"txtSave3"_s, u"txtYear3"_s, u"txtRemoney3"_s, u"Option3"_s} + tail);
    }

    void tabWalksRowThenOptionsThenButtons()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, order);
        QTest::mouseClick(option(mode), Qt::LeftButton);
        // The walk starts from the row's first box. Each list has seven names, so six Tab presses
        // follow.
        main->rowBoxes(mode)[0]->setFocus();
        QStringList walked{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < order.size(); ++i) {
            // Each Tab is sent to whatever widget holds focus now, as a real keyboard would
            // deliver it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, order);
        // And round again to the row's first box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), main->rowBoxes(mode)[0]);
    }

    // Enter presses the focused button, as Space does; in a box or on an
    // option it does nothing (the window has no default button), and Esc
    // does nothing anywhere: the input window stays.
    void enterPressesOnlyTheFocusedButton_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after"); // nothing, calculated, closed
        // The target column names the widget by objectName, and the after column is one of the
        // three outcomes listed.
        QTest::newRow("Enter in a box") << u"txtSave1"_s << int(Qt::Key_Return) << u"nothing"_s;
        QTest::newRow("keypad Enter in a box") << u"txtYear1"_s << int(Qt::Key_Enter) << u"nothing"_s;
        QTest::newRow("Enter on an option") << u"Option1"_s << int(Qt::Key_Return) << u"nothing"_s;
        QTest::newRow("Esc in a box") << u"txtMonth1"_s << int(Qt::Key_Escape) << u"nothing"_s;
        QTest::newRow("Esc on なんぼやねん！！") << u"cmdCalc"_s << int(Qt::Key_Escape) << u"nothing"_s;
        QTest::newRow("Esc on 終了") << u"cmdEnd"_s << int(Qt::Key_Escape) << u"nothing"_s;
        QTest::newRow("Enter on なんぼやねん！！") << u"cmdCalc"_s << int(Qt::Key_Return) << u"calculated"_s;
        QTest::newRow("keypad Enter on なんぼやねん！！") << u"cmdCalc"_s << int(Qt::Key_Enter) << u"calculated"_s;
        QTest::newRow("Space on なんぼやねん！！, as before") << u"cmdCalc"_s << int(Qt::Key_Space) << u"calculated"_s;
        QTest::newRow("Enter on 終了") << u"cmdEnd"_s << int(Qt::Key_Return) << u"closed"_s;
    }

    void enterPressesOnlyTheFocusedButton()
    {
        QFETCH(QString, target);
        QFETCH(int, key);
        QFETCH(QString, after);
        // Row 1 gets valid texts, so any outcome other than calculated comes from the key alone
        // and not from bad input.
        const QStringList texts{u"1"_s, u"10000"_s, u"5"_s, u"10"_s};
        for (int i = 0; i < 4; ++i)
            FormsFixture::type(main->rowBoxes(1)[static_cast<std::size_t>(i)], texts[i]);
        // Neither default nor autoDefault is set. A press of Enter in a box therefore has no
        // button to fall through to.
        QVERIFY(!main->cmdCalc->isDefault() && !main->cmdCalc->autoDefault());
        auto* widget = main->findChild<QWidget*>(target);
        QVERIFY(widget);
        widget->setFocus();
        QTest::keyClick(widget, static_cast<Qt::Key>(key));
        // Deleting a closed window is deferred. Flushing the queue first lets Current() report
        // null for a window the key closed.
        FormsFixture::flushDeletes();
        QVERIFY(fx.messages.isEmpty());
        QCOMPARE(frmResult::Current() != nullptr, after == u"calculated"_s);
        QCOMPARE(frmMain::Current() == nullptr, after == u"closed"_s);
        // When the input window stays open, its typed text must survive the key.
        if (frmMain::Current())
            QCOMPARE(main->txtSave1->text(), u"10000"_s);
    }

    void modesEndToEnd_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("shown"); // txtMonth, txtSave, txtSpread, txtYear, txtRemoney

        // The final amount is what 10000 a month at 5/12 % a month over 120 months grows to with
        // each payment made at the end of its month: 10000 × (1.0041667^120 − 1) / 0.0041667 ≈
        // 1552823.
        QTest::newRow("mode 1, final amount") << 1 << QStringList{u"1"_s, u"10000"_s, u"5"_s, u"10"_s}
                                              << QStringList{u"1"_s, u"10000"_s, u"5"_s, u"10"_s, u"1552823"_s};
        // This is the inverse of the row above. 1000000 / 155.28 ≈ 6439.9 is shown as 6440, and
        // the month box's full-width one is read as 1.
        QTest::newRow("mode 2, installment rounded to 6440")
            << 2 << QStringList{u"5"_s, u"10"_s, u"1000000"_s, u"１"_s}
            << QStringList{u"1"_s, u"6440"_s, u"5"_s, u"10"_s, u"1000000"_s};
        QTest::newRow("mode 3, rate shown as 5") << 3 << QStringList{u"１"_s, u"10000"_s, u"10"_s, u"1552823"_s}
                                                 << QStringList{u"1"_s, u"10000"_s, u"5"_s, u"10"_s, u"1552823"_s};
        // Every 3 months gives 4 payments a year, at 0.5 % each over 80 payments: 30000 ×
        // (1.005^80 − 1) / 0.005 ≈ 2942031.
        QTest::newRow("mode 1, every 3 months") << 1 << QStringList{u"3"_s, u"30000"_s, u"2"_s, u"20"_s}
                                                << QStringList{u"3"_s, u"30000"_s, u"2"_s, u"20"_s, u"2942031"_s};
        // This row and the next pin the rounding of the shown installment to the even whole yen
        // (1234.5 to 1234, 1235.5 to 1236). The final amount still uses the unrounded value:
        // 1234.5 × 12 = 14814.
        QTest::newRow("mode 1, installment 1234.5 shown 1234")
            << 1 << QStringList{u"1"_s, u"1234.5"_s, u"0"_s, u"1"_s}
            << QStringList{u"1"_s, u"1234"_s, u"0"_s, u"1"_s, u"14814"_s};
        QTest::newRow("mode 1, installment 1235.5 shown 1236")
            << 1 << QStringList{u"1"_s, u"1235.5"_s, u"0"_s, u"1"_s}
            << QStringList{u"1"_s, u"1236"_s, u"0"_s, u"1"_s, u"14826"_s};
        // 3000000000 does not fit in 32 bits but is still taken as an installment. With 0 years
        // the final amount is 0.
        QTest::newRow("mode 1, installment beyond 32 bits")
            << 1 << QStringList{u"1"_s, u"3000000000"_s, u"0"_s, u"0"_s}
            << QStringList{u"1"_s, u"3000000000"_s, u"0"_s, u"0"_s, u"0"_s};
    }

    void modesEndToEnd()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, shown);
        calculate(mode, texts);

        // value(0) gives an empty message when the list is empty, so the failure text can be built
        // without indexing past the end.
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.value(0).text));
        frmResult* result = frmResult::Current();
        QVERIFY(result);
        QVERIFY(result->isVisible());
        // The result window has no parent, so it is a window of its own that can outlive the input
        // window.
        QVERIFY(!result->parentWidget());
        const QStringList actual{result->txtMonth->text(), result->txtSave->text(), result->txtSpread->text(),
                                 result->txtYear->text(), result->txtRemoney->text()};
        QCOMPARE(actual, shown);
        // Mode stays as selected even though the result shows all five fields filled in from the
        // calculation.
        QCOMPARE(kc::CalcData.Mode, mode); // the calculation leaves Mode alone
        QVERIFY(main->isVisible() && main->isEnabled());
    }

    void rateShownInHundredthsTiesToEven_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("shown");
        // 5.125, 0.125 and 0.375 are exact in binary, so these are real ties. They go to the even
        // hundredth: 5.12, 0.12, 0.38.
        QTest::newRow("5.125 tie down to 5.12") << u"5.125"_s << u"5.12"_s;
        QTest::newRow("0.125 tie down to 0.12") << u"0.125"_s << u"0.12"_s;
        QTest::newRow("0.375 tie up to 0.38") << u"0.375"_s << u"0.38"_s;
        QTest::newRow("3.3456 to 3.35") << u"3.3456"_s << u"3.35"_s;
        QTest::newRow("negative -1.5") << u"-1.5"_s << u"-1.5"_s;
        QTest::newRow("zero") << u"0"_s << u"0"_s;
        // 327.67 is 32767 hundredths. The next two rows show that the display does not clip to 16
        // bits even though the rows are named after that range.
        QTest::newRow("327.67, the largest 16-bit") << u"327.67"_s << u"327.67"_s;
        QTest::newRow("-327.68, the smallest 16-bit") << u"-327.68"_s << u"-327.68"_s;
        QTest::newRow("400 beyond 16 bits") << u"400"_s << u"400"_s;
    }

    void rateShownInHundredthsTiesToEven()
    {
        QFETCH(QString, entered);
        QFETCH(QString, shown);
        // 0 years: every rate gives a plan (of 0 yen).
        calculate(1, {QStringLiteral("1"), QStringLiteral("10000"), entered, QStringLiteral("0")});
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.value(0).text));
        QVERIFY(frmResult::Current());
        QCOMPARE(frmResult::Current()->txtSpread->text(), shown);
    }

    void failedCalculationsTellTheUser_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");

        const QString calcError = QStringLiteral("計算エラー");
        // Both empty boxes produce a single message, and it is the input message rather than the
        // calculation one.
        QTest::newRow("two empty boxes, one message")
            << 1 << QStringList{u"1"_s, u""_s, u"5"_s, u""_s} << u"入力情報エラー"_s << u"入力情報が足りません"_s;
        QTest::newRow("row 2 with the empty rate box") << 2 << QStringList{u""_s, u"10"_s, u"1000000"_s, u"１"_s}
                                                       << u"入力情報エラー"_s << u"入力情報が足りません"_s;
        // A lone space counts as filled in, so it passes the empty check and fails as a number
        // instead.
        QTest::newRow("blank year is not a number")
            << 1 << QStringList{u"1"_s, u"10000"_s, u"5"_s, u" "_s} << calcError << u"年数が数値として読めません。"_s;
        QTest::newRow("letters for the installment") << 3 << QStringList{u"１"_s, u"abc"_s, u"10"_s, u"1552823"_s}
                                                     << calcError << u"積立額が数値として読めません。"_s;
        // With 24 months, whole payments a year come to 12 / 24 = 0, which would be a divide by
        // zero.
        QTest::newRow("24 months, no installments a year")
            << 1 << QStringList{u"24"_s, u"10000"_s, u"5"_s, u"10"_s} << calcError
            << u"月数の値では0で割ることになり、計算できません。"_s;
        QTest::newRow("0 months") << 2 << QStringList{u"5"_s, u"10"_s, u"1000000"_s, u"0"_s} << calcError
                                  << u"月数の値では0で割ることになり、計算できません。"_s;
        // 2731 years at 12 payments a year is 32772 periods, past 32767. 2730 years would give
        // 32760 and fit.
        QTest::newRow("2731 years, periods beyond 16 bits") << 1 << QStringList{u"1"_s, u"10000"_s, u"5"_s, u"2731"_s}
                                                            << calcError << u"年数が扱える範囲を超えています。"_s;
        // With nothing paid and nothing to reach, every rate gives 0 = 0. This is why the rate
        // cannot be pinned to one value.
        QTest::newRow("nothing paid, nothing to reach: every rate fits")
            << 3 << QStringList{u"１"_s, u"0"_s, u"10"_s, u"0"_s} << calcError
            << u"この条件ではどの年利でも成り立つため、年利がひとつに決まりません。"_s;
        QTest::newRow("0 years, no rate reaches the amount")
            << 3 << QStringList{u"１"_s, u"10000"_s, u"0"_s, u"1552823"_s} << calcError
            << u"この条件では計算の結果が求まりません。"_s;
        // The installment fits, but 100000000 × 120 months is 12000000000, beyond 2147483647.
        QTest::newRow("final amount beyond 32 bits") << 1 << QStringList{u"1"_s, u"100000000"_s, u"0"_s, u"10"_s}
                                                     << calcError << u"最終金額が扱える範囲を超えています。"_s;
        // The month box itself is checked: 32768 is one past the largest 16-bit value, and -32769
        // below is one past the smallest.
        QTest::newRow("month box beyond 16 bits") << 1 << QStringList{u"32768"_s, u"10000"_s, u"5"_s, u"10"_s}
                                                  << calcError << u"月数が扱える範囲を超えています。"_s;
        QTest::newRow("year box beyond 16 bits") << 2 << QStringList{u"5"_s, u"-32769"_s, u"1000000"_s, u"1"_s}
                                                 << calcError << u"年数が扱える範囲を超えています。"_s;
        // 2147483648 is one past the largest 32-bit value.
        QTest::newRow("final amount box beyond 32 bits")
            << 3 << QStringList{u"1"_s, u"10000"_s, u"10"_s, u"2147483648"_s} << calcError
            << u"最終金額が扱える範囲を超えています。"_s;
        QTest::newRow("installment box beyond the currency range")
            << 1 << QStringList{u"1"_s, u"922337203685477.58075"_s, u"5"_s, u"10"_s} << calcError
            << u"積立額が扱える範囲を超えています。"_s;
        // Four hundred nines is far above the largest double, about 1.8e308.
        QTest::newRow("rate box beyond the double range")
            << 1 << QStringList{u"1"_s, u"10000"_s, QString(400, u'9'), u"10"_s} << calcError
            << u"年利が扱える範囲を超えています。"_s;
        QTest::newRow("installment for 0 years has no result")
            << 2 << QStringList{u"5"_s, u"0"_s, u"1000000"_s, u"1"_s} << calcError
            << u"年数の値では計算の結果が求まりません。"_s;
        QTest::newRow("final amount below the installment: no rate")
            << 3 << QStringList{u"1"_s, u"10000"_s, u"10"_s, u"5000"_s} << calcError
            << u"この条件では計算の結果が求まりません。"_s;
        // The message names the rate, not the years, even though a huge rate over 10 years would
        // also overflow the years' arithmetic.
        QTest::newRow("rate of 1000000 % for the installment: the rate, not the years")
            << 2 << QStringList{u"1000000"_s, u"10"_s, u"1000000"_s, u"1"_s} << calcError
            << u"年利が扱える範囲を超えています。"_s;
        QTest::newRow("rate of -200 % a year for the installment: no result, the rate")
            << 2 << QStringList{u"-200"_s, u"10"_s, u"1000000"_s, u"12"_s} << calcError
            << u"年利の値では計算の結果が求まりません。"_s;
        // A rate just beyond -200 % makes the solved installment too large for the currency, so
        // the message names the installment.
        QTest::newRow("installment found beyond the currency range")
            << 2 << QStringList{u"-200.00001"_s, u"2"_s, u"2000000000"_s, u"12"_s} << calcError
            << u"積立額が扱える範囲を超えています。"_s;
    }

    void failedCalculationsTellTheUser()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, texts);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // A record filled with recognisable values. After a failure the record must equal it field
        // by field, which proves nothing was written partway.
        kc::CalcDataType before;
        before.Save = kc::Currency::fromYen(777);
        before.Spread = 0.07;
        before.Year = 7;
        before.Remoney = 7777;
        before.Month = 7;
        before.PerYear = 2;
        kc::CalcData = before;

        calculate(mode, texts);
        // Selecting the row is the only change the failed run may leave, so Mode and Choice are
        // set to match before comparing.
        before.Mode = static_cast<kc::Int16>(mode);
        before.Choice = static_cast<kc::Int16>(mode);

        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages[0].title, title);
        QCOMPARE(fx.messages[0].text, text);
        QVERIFY(kc::CalcData == before);
        QVERIFY(!frmResult::Current());
        // Still usable: the next calculation goes through.
        fx.messages.clear();
        // The row 1 boxes are cleared, because some data rows left bad text in them and type may
        // not replace existing text.
        for (QLineEdit* box : main->rowBoxes(1))
            box->clear();
        calculate(1, {u"1"_s, u"10000"_s, u"5"_s, u"10"_s});
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.value(0).text));
        // The global record is written by the successful run, which shows the earlier failure left
        // nothing blocking.
        QCOMPARE(kc::CalcData.Remoney, 1552823);
        QVERIFY(frmResult::Current());
        QCOMPARE(frmResult::Current()->txtRemoney->text(), u"1552823"_s);
    }

    // A record whose Mode names no row: the button calculates nothing and says nothing.
    // A pasted number longer than the toolkit's default limit of 32767
    // characters is taken whole, never cut short without a word.
    // The open result window is the answer to the latest successful
    // calculation; a failed one leaves it as it was.
    void resultRefilledByEveryCalculation()
    {
        calculate(1, {u"1"_s, u"10000"_s, u"5"_s, u"10"_s});
        frmResult* result = frmResult::Current();
        QVERIFY(result);
        QCOMPARE(result->txtRemoney->text(), u"1552823"_s);

        calculate(1, {u"3"_s, u"30000"_s, u"2"_s, u"20"_s});
        // The second run refills the same window rather than opening another one.
        QCOMPARE(frmResult::Current(), result);
        const QStringList second{result->txtMonth->text(), result->txtSave->text(), result->txtSpread->text(),
                                 result->txtYear->text(), result->txtRemoney->text()};
        QCOMPARE(second, (QStringList{u"3"_s, u"30000"_s, u"2"_s, u"20"_s, u"2942031"_s}));

        calculate(1, {u"3"_s, u"x"_s, u"2"_s, u"20"_s});
        QCOMPARE(fx.messages.size(), 1);
        // The failed third run shows one message and keeps the second answer in place.
        QCOMPARE(result->txtRemoney->text(), u"2942031"_s);
    }

    // A box too narrow for its text shows it from its first character once
    // the focus has left, and the whole text as its tooltip.
    void longEntryShownFromItsStart_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        // Both texts are wider than their boxes; the third row fits and so must get no tooltip.
        QTest::newRow("rate 12.3456789012345") << u"txtSpread1"_s << u"12.3456789012345"_s << false;
        QTest::newRow("months 2147483647") << u"txtMonth1"_s << u"2147483647"_s << false;
        QTest::newRow("rate 5 fits") << u"txtSpread1"_s << u"5"_s << true;
    }

    void longEntryShownFromItsStart()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(bool, fits);
        auto* edit = main->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        edit->setFocus();
        FormsFixture::type(edit, text);
        // While typing, the cursor stays at the end. Only when the focus leaves is the box
        // scrolled back to its start.
        QCOMPARE(edit->cursorPosition(), text.size()); // typing goes on at the end
        // Tab moves the focus on to the next widget, which triggers the scroll back and the
        // tooltip.
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(!edit->hasFocus());
        QCOMPARE(edit->cursorPosition(), 0);
        QCOMPARE(edit->toolTip(), fits ? QString() : text);

        // Set by the program, the text starts at its first character too.
        edit->setText(text + u"1"_s);
        QCOMPARE(edit->cursorPosition(), 0);
        QCOMPARE(edit->toolTip(), fits ? QString() : text + u"1"_s);
    }

    void longPasteIsTakenWhole()
    {
        // 32767 zeros then a 5 make 32768 characters, whose value is simply 5. If the paste were
        // cut short, the rate would read as 0 and the amount would differ.
        const QString rate = QString(32767, QLatin1Char('0')) + u"5"_s;
        QTest::mouseClick(option(1), Qt::LeftButton);
        const auto boxes = main->rowBoxes(1);
        // boxes[1] and boxes[3] are row 1's installment and years. The month box keeps its
        // starting 1, so the run repeats the 5 % case.
        boxes[1]->setText(u"10000"_s);
        boxes[3]->setText(u"10"_s);
        QApplication::clipboard()->setText(rate);
        boxes[2]->clear();
        boxes[2]->setFocus();
        // The platform's paste shortcut is used rather than setText, so the box's input path
        // handles the length.
        QTest::keySequence(boxes[2], QKeySequence::Paste);
        QCOMPARE(boxes[2]->text().size(), rate.size());
        QTest::mouseClick(main->cmdCalc, Qt::LeftButton);
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.value(0).text));
        // 1552823 matches the plain 5 % run, which shows all the leading zeros were read.
        QCOMPARE(kc::CalcData.Remoney, 1552823);
    }

    void buttonWithoutModeDoesNothing()
    {
        // Row 1 would calculate.
        FormsFixture::type(main->txtSave1, u"10000"_s);
        FormsFixture::type(main->txtSpread1, u"5"_s);
        FormsFixture::type(main->txtYear1, u"10"_s);
        // Mode is set to 0 in the record directly, without any option click. The snapshot is taken
        // after that, so the comparison checks that the click changed nothing.
        kc::CalcData.Mode = 0;
        const kc::CalcDataType before = kc::CalcData;
        QTest::mouseClick(main->cmdCalc, Qt::LeftButton);
        QVERIFY(fx.messages.isEmpty());
        QVERIFY(kc::CalcData == before);
        QVERIFY(!frmResult::Current());
    }

    void boxesTellWhatTheyHold()
    {
        // Every box in all three rows must carry an accessible name and ask for a numeric input
        // method, whether it is enabled or not.
        for (QLineEdit* box : allBoxes()) {
            QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(box->objectName()));
            QVERIFY(box->inputMethodHints().testFlag(Qt::ImhPreferNumbers));
        }
        QCOMPARE(main->txtSave1->accessibleName(), QStringLiteral("積立額（円）"));
        QCOMPARE(main->txtRemoney3->accessibleName(), QStringLiteral("最終金額（円）"));
    }

    void placedInTwips()
    {
        QWidget* client = main->centralWidget();
        // Every expected value is a twips figure divided by 15 with integer division: the client
        // area starts at (126, 287) on screen and is 586 by 120 pixels.
        QCOMPARE(client->mapToGlobal(QPoint(0, 0)), QPoint(1890 / 15, 4305 / 15));
        QCOMPARE(client->size(), QSize(8790 / 15, 1800 / 15));
        // The button sits at (8, 88), 481 by 25. The row 3 final amount box is at (376, 56), 49 by
        // 18.
        QCOMPARE(main->cmdCalc->geometry(), QRect(120 / 15, 1320 / 15, 7215 / 15, 375 / 15));
        QCOMPARE(main->txtRemoney3->geometry(), QRect(5640 / 15, 840 / 15, 735 / 15, 270 / 15));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(main->minimumSize(), main->maximumSize());
        QVERIFY(main->menuBar()->geometry().bottom() < client->geometry().top());
        QCOMPARE(main->mnuVer->text(), QStringLiteral("バージョン"));
        // The version entry is a plain action on the bar and opens no drop-down menu.
        QVERIFY(!main->mnuVer->menu());
    }

    void optionButtonsShowOnlyTheirCircle()
    {
        for (int mode = 1; mode <= 3; ++mode) {
            QRadioButton* button = option(mode);
            // The text is set but cannot be seen: the width must leave room for the circle and at
            // most the gap before a label, so the label is clipped.
            QCOMPARE(button->text(), QStringLiteral("Option%1").arg(mode));
            const int indicator = button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button);
            const int spacing = button->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
            QVERIFY(button->width() >= indicator);
            QVERIFY(button->width() <= indicator + spacing);
        }
    }

    void versionMenuShowsOneWindowAndLeavesInputUsable()
    {
        // Triggering twice must reuse the open window, and exactly one top-level window of that
        // type may exist.
        main->mnuVer->trigger();
        frmVersion* version = frmVersion::Current();
        QVERIFY(version && version->isVisible());
        main->mnuVer->trigger();
        QCOMPARE(frmVersion::Current(), version);
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget* w) { return qobject_cast<frmVersion*>(w) != nullptr; }),
                 1);
        QVERIFY(!version->parentWidget());
        // Without a parent or modality, the version window does not block the input window, so the
        // calculation below goes through while it is open.
        QVERIFY(!version->isModal());

        calculate(1, {QStringLiteral("1"), QStringLiteral("10000"), QStringLiteral("5"), QStringLiteral("10")});
        QVERIFY(frmResult::Current());

        QTest::mouseClick(version->cmdOk, Qt::LeftButton);
        // OK closes the window and deletes it later; after the flush Current() is null and the
        // menu opens a new one.
        FormsFixture::flushDeletes();
        QVERIFY(!frmVersion::Current());
        main->mnuVer->trigger();
        QVERIFY(frmVersion::Current());
        QCOMPARE(frmVersion::Current()->Label1->text(), QStringLiteral("KOBUTA－Calc VER1.1"));
    }

    // F10 selects the menu bar as Alt does; the entry that Return runs shows
    // highlighted although it opens no menu.
    void f10SelectsTheMenuBarWithItsEntryHighlighted()
    {
        QMenuBar* bar = main->menuBar();
        // Compares the bar's rendered pixels inside the entry's rectangle with the palette's
        // highlight colour. For a 60 by 20 entry, more than 600 pixels must match.
        const auto highlighted = [&] {
            // The grabbed image and actionGeometry are both in the bar's own coordinates, so the
            // rectangle indexes the image directly.
            const QImage image = bar->grab().toImage();
            const QRect entry = bar->actionGeometry(main->mnuVer);
            const QColor highlight = bar->palette().color(QPalette::Highlight);
            int count = 0;
            for (int y = entry.top(); y <= entry.bottom(); ++y)
                for (int x = entry.left(); x <= entry.right(); ++x)
                    count += image.pixelColor(x, y) == highlight;
            return count > entry.width() * entry.height() / 2;
        };
        // Before F10 the entry must not look selected, so the later check is not passing on its
        // idle look.
        QVERIFY(!highlighted());

        QTest::keyClick(main, Qt::Key_F10);
        QVERIFY(bar->hasFocus());
        QCOMPARE(bar->activeAction(), main->mnuVer);
        QVERIFY(highlighted());

        // Esc leaves the bar, drops the highlight and opens nothing.
        QTest::keyClick(bar, Qt::Key_Escape);
        QVERIFY(!bar->hasFocus());
        QVERIFY(!highlighted());
        QVERIFY(!frmVersion::Current());

        QTest::keyClick(main, Qt::Key_F10);
        // Return on the highlighted entry runs it and opens the version window. Afterwards the bar
        // no longer shows the highlight.
        QTest::keyClick(bar, Qt::Key_Return);
        QVERIFY(frmVersion::Current());
        QVERIFY(!highlighted());
    }

    void quitClosesOnlyTheInputWindow()
    {
        // A result window and a version window are opened first, so the check covers windows the
        // input window created.
        calculate(1, {QStringLiteral("1"), QStringLiteral("10000"), QStringLiteral("5"), QStringLiteral("10")});
        main->mnuVer->trigger();
        QTest::mouseClick(main->cmdEnd, Qt::LeftButton);
        // The flush lets the deferred deletion of the input window take place before Current() is
        // read.
        FormsFixture::flushDeletes();
        QVERIFY(!frmMain::Current());
        // Both other windows are still open and visible after the input window has closed.
        QVERIFY(frmResult::Current() && frmResult::Current()->isVisible());
        QVERIFY(frmVersion::Current() && frmVersion::Current()->isVisible());
    }
};

QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
