// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Contrast.h"

#include <QEvent>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kc::platform {

namespace {

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double ratioOf(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The least ratio of `color` against the grounds' luminances.
double leastRatio(const QColor& color, const std::vector<double>& grounds)
{
    const double luminance = RelativeLuminance(color);
    double least = 21;
    for (double ground : grounds)
        least = std::min(least, ratioOf(luminance, ground));
    return least;
}

// A little above the ratio asked, so that the rounding of a blend on the
// screen never takes a colour below it.
constexpr double Slack = 0.05;

} // namespace

double RelativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    return ratioOf(RelativeLuminance(a), RelativeLuminance(b));
}

QColor Over(const QColor& top, const QColor& ground)
{
    const QColor t = top.toRgb();
    const QColor g = ground.toRgb();
    const double alpha = t.alphaF();
    const auto channel = [alpha](int over, int under) {
        return static_cast<int>(std::lround(over * alpha + under * (1 - alpha)));
    };
    return QColor(channel(t.red(), g.red()), channel(t.green(), g.green()), channel(t.blue(), g.blue()));
}

QColor Mix(const QColor& from, const QColor& to, double t)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

QColor Reaching(const QColor& color, std::initializer_list<QColor> grounds, double ratio)
{
    std::vector<double> luminances;
    for (const QColor& ground : grounds)
        luminances.push_back(RelativeLuminance(ground));
    ratio += Slack;
    QColor start = color.toRgb();
    start.setAlpha(255);
    if (leastRatio(start, luminances) >= ratio)
        return start;
    // Steps of a 255th, the finest a channel takes.
    constexpr int Steps = 255;
    QColor nearest = start;
    double nearestRatio = leastRatio(start, luminances);
    for (int step = 1; step <= Steps; ++step) {
        for (const QColor& end : {QColor(Qt::black), QColor(Qt::white)}) {
            const QColor mixed = Mix(color, end, static_cast<double>(step) / Steps);
            const double least = leastRatio(mixed, luminances);
            if (least >= ratio)
                return mixed;
            if (least > nearestRatio) {
                nearest = mixed;
                nearestRatio = least;
            }
        }
    }
    return nearest;
}

namespace {

// Mixes a readable placeholder into the box's palette whenever the palette
// changes; setting it changes the palette once more, which then holds.
class PlaceholderKeeper : public QObject {
public:
    explicit PlaceholderKeeper(QLineEdit* box) : QObject(box), box_(box) { update(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == box_ && event->type() == QEvent::PaletteChange)
            update();
        return false;
    }

private:
    void update()
    {
        QPalette palette = box_->palette();
        bool changed = false;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor ground = palette.color(group, QPalette::Base);
            const QColor text = palette.color(group, QPalette::Text);
            // From half strength, as Qt draws it, towards the text itself.
            QColor placeholder = text;
            for (int percent = 50; percent <= 100; ++percent) {
                placeholder = Mix(ground, text, percent / 100.0);
                if (ContrastRatio(placeholder, ground) >= TextContrast + Slack)
                    break;
            }
            if (palette.color(group, QPalette::PlaceholderText) != placeholder) {
                palette.setColor(group, QPalette::PlaceholderText, placeholder);
                changed = true;
            }
        }
        if (changed)
            box_->setPalette(palette);
    }

    QLineEdit* box_;
};

} // namespace

void KeepPlaceholderReadable(QLineEdit* box)
{
    box->installEventFilter(new PlaceholderKeeper(box));
}

} // namespace kc::platform
