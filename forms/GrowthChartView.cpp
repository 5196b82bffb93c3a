// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthChartView.h"

#include "GrowthChart.h"
#include "GrowthTexts.h"
#include "GrowthWords.h"
#include "WindowAccessibility.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace kc::forms {

namespace {

using report::YenText;

} // namespace

GrowthChartView::GrowthChartView(const GrowthSchedule& schedule, QWidget* parent) : QWidget(parent), schedule_(schedule)
{
    // Readers skip a plain widget ("filler"): the chart is a picture. Set
    // before the name, whose change may already ask for the interface.
    platform::SetAccessibleWindowRole(this, QAccessible::Graphic);
    setObjectName(QStringLiteral("chartGrowth"));
    data_.Schedule = schedule_;
    setAccessibleName(QStringLiteral("積立の推移のグラフ"));
    QString description = QStringLiteral("年ごとの残高を積立元本と運用収益に分けて積み上げた棒グラフ。");
    if (!schedule_.Rows.empty()) {
        const GrowthRow& last = schedule_.Rows.back();
        description += QStringLiteral("%1年目の残高 %2（積立元本 %3、運用収益 %4）。")
                           .arg(report::YearText(last.YearHalves), YenText(last.Balance), YenText(last.Principal),
                                YenText(last.Gains));
    }
    description += QStringLiteral("年ごとの数値は右の表にあります。");
    setAccessibleDescription(description);
    // Small enough for any screen; sizeHint asks for a readable size.
    setMinimumSize(200, 140);
    setMouseTracking(true);
}

QSize GrowthChartView::sizeHint() const
{
    return {560, 340};
}

QRectF GrowthChartView::chartArea() const
{
    const double margin = fontMetrics().averageCharWidth();
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

int GrowthChartView::rowAt(double x) const
{
    return report::GrowthChartRowAt(chartArea(), QFontMetricsF(font(), this), devicePixelRatioF(), data_, x);
}

QString GrowthChartView::tipText(int row) const
{
    if (data_.Conditions) {
        const LifeRow& r = data_.Rows[static_cast<std::size_t>(row)];
        QString tip = QStringLiteral("%1年目\n積立元本 %2\n残高 %3")
                          .arg(words::MonthsText(r.Months), YenText(r.Principal), YenText(r.Balance));
        if (data_.CurrentAge > 0) {
            LifeConditions age;
            age.CurrentAge = data_.CurrentAge;
            tip.replace(0, tip.indexOf(u'\n'), words::MonthsAgeSaid(r.Months, AgeAt(age, r.Months)));
        }
        if (r.Withdrawn > 0)
            tip += QStringLiteral("\n取り崩し額 %1").arg(YenText(r.Withdrawn));
        if (r.Income > 0)
            tip += QStringLiteral("\n収入 %1").arg(YenText(r.Income));
        if (r.Events != 0)
            tip += QStringLiteral("\n一時的な収支 %1").arg(YenText(r.Events));
        if (r.Shortfall > 0)
            tip += QStringLiteral("\n不足 %1").arg(YenText(r.Shortfall));
        return tip;
    }
    const GrowthRow& r = schedule_.Rows[static_cast<std::size_t>(row)];
    return QStringLiteral("%1年目\n積立元本 %2\n運用収益 %3\n残高 %4")
        .arg(report::YearText(r.YearHalves), YenText(r.Principal), YenText(r.Gains), YenText(r.Balance));
}

void GrowthChartView::setChartData(report::GrowthChartData data)
{
    data_ = std::move(data);
    if (!description_.isEmpty() || report::GrowthChartDrawsLife(data_)) {
        // A screen reader hears what the lines are, as the legend shows them.
        if (description_.isEmpty())
            description_ = accessibleDescription();
        if (!report::GrowthChartDrawsLife(data_)) {
            setAccessibleDescription(description_);
        } else {
            QString text = QStringLiteral("残高の推移の折れ線グラフ（想定利回りどおり）。");
            if (!data_.Bands.empty())
                text += QStringLiteral("ばらつきの中央値、25〜75%と5〜95%の幅。");
            if (data_.WithdrawalStartMonths)
                text += QStringLiteral("%1年目から取り崩し、年ごとの取り崩し額を棒で表示。")
                            .arg(words::MonthsText(*data_.WithdrawalStartMonths));
            // Each one-off event, as the marks on the line show it.
            QStringList events;
            for (const LifeRow& r : data_.Rows)
                if (r.Events != 0)
                    events << QStringLiteral("%1年目に%2 %3")
                                  .arg(words::MonthsText(r.Months),
                                       r.Events > 0 ? QStringLiteral("収入") : QStringLiteral("支出"),
                                       YenText(r.Events > 0 ? r.Events : -r.Events));
            if (!events.isEmpty())
                text += QStringLiteral("一時的な収支：%1。").arg(events.join(QStringLiteral("、")));
            if (data_.CurrentAge > 0)
                text += QStringLiteral("年の下に年齢（始まりで%1歳）。").arg(data_.CurrentAge);
            for (std::size_t i = 0; i < std::min(data_.Pins.size(), report::GrowthChartMaxPins); ++i)
                text += QStringLiteral("比較：%1。").arg(data_.Pins[i].Name);
            if (data_.TodaysMoney)
                text += QStringLiteral("金額は今の価値。");
            text += QStringLiteral("年ごとの数値は右の表にあります。");
            setAccessibleDescription(text);
        }
    }
    update();
}

void GrowthChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // On the ground its colours were chosen against, whatever lies behind.
    const report::GrowthChartColors colors = report::GrowthChartColorsFor(palette());
    painter.fillRect(rect(), colors.ground);
    painter.setFont(font());
    report::DrawGrowthChart(painter, chartArea(), data_, colors);
}

bool GrowthChartView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAt(help->pos().x());
        if (row >= 0)
            QToolTip::showText(help->globalPos(), tipText(row), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace kc::forms
