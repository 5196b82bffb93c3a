// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the growth view says about one plan with its conditions, as plain
// data: the answer's sentence, its three headline figures, the figures of
// the conditions, the lines of the model, NISA and iDeCo, and the
// conditions in force. The window only puts it into its labels; copies,
// files, pictures and pages read the same data, so that a figure never says
// one thing on screen and another on paper. No widget is involved.

#include "Growth.h"
#include "GrowthExport.h"
#include "GrowthPage.h"
#include "GrowthSettings.h"
#include "GrowthWords.h"
#include "Lifecycle.h"
#include "Risk.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace kc::forms {

// The simulation of a plan with its conditions as read: the one place
// that forms it, for the view and for its pins alike.
RiskInput RiskInputOf(const GrowthPlan& plan, const GrowthSettings& settings);

// The plan in one line: 「積立額 30,000円（年12回）・年利 3%・10年」.
QString GrowthPlanText(const GrowthPlan& plan);

// The words of a schedule that ended early; empty for a complete one.
QString GrowthEndText(const GrowthSchedule& schedule);

// One of the three large figures under the answer: as the sentence rounds
// it, and exact for paper (the same text where the shown one is exact).
struct HeadlineFigure {
    QString head;
    QString text;
    QString exact;
    // The tooltip and the accessible description: the exact amount where
    // the shown one is rounded.
    QString Tip() const;
};

// One figure of the conditions: its head and its short text on screen, the
// text copies, files and print carry (a chance with its standard error),
// the details of its tooltip, and whether it shows. A figure not shown has
// empty texts.
struct ScenarioFigure {
    const char* label = ""; // object name of the label that shows it
    QString head;
    QString text;
    QString full;
    QString detail;
    bool shown = false;
};

// A line of words under the figures: shown when it has something to say.
struct ScenarioLine {
    QString text;
    QString tip;
    bool shown = false;
};

struct GrowthScenario {
    QString plan;       // the plan in one line
    QString convention; // how the amounts are computed
    QString end;        // why the schedule ends early; empty when it does not
    QString answer;     // the answer's sentence; empty: none
    std::array<HeadlineFigure, 3> headline;
    // The plan's own end of saving, in the money of the rows: the pins are
    // set beside these, whatever the headline shows.
    std::vector<report::GrowthPageFigure> saving;
    // The figures of the conditions, in the order of the view's flow.
    std::vector<ScenarioFigure> figures;
    ScenarioLine nisa;
    ScenarioLine ideco;
    ScenarioLine model;
    ScenarioLine conditions;
    QList<words::ConditionItem> items; // the conditions in force; empty when off
    QString nisaRules;                 // NISA's rules with their source; empty without NISA
    QString caveat;                    // what kind of figures a picture that travels alone shows

    // The figure its label shows; null for a name of none.
    const ScenarioFigure* Figure(const char* label) const;
    // The plan's own figure under a head of the pins' table, in full; 「―」
    // where the view shows none.
    QString OwnOutcome(const QString& pinHead) const;
    // The answer's figures exact, then the other figures shown, in full.
    std::vector<report::GrowthPageFigure> PaperFigures() const;
    // The model, NISA and iDeCo lines shown, and NISA's rules, as one text.
    QString PaperModel() const;
    // The conditions in force as 「name value」.
    QStringList PaperConditions() const;
    // The conditions in force as lines of fields (「条件」, name, value), with
    // NISA's rules and what did not fit, and iDeCo's figures: the first
    // lines of a file and of a copy; none when off.
    QList<QStringList> ConditionLines() const;
    // What a picture says around its chart.
    report::GrowthPictureTexts PictureTexts() const;
    // The answer and the first figures, as a reader hears them when they change.
    QString Description() const;
};

// What the view shows of `schedule` with `settings` as read. `life` is the
// life those settings give (none when the conditions are off), `risk` the
// complete or failed simulation of exactly those conditions (none while it
// runs, or without risk), `savedModelVersion` the model's version of the
// figures of the plan file the view opened with.
GrowthScenario ScenarioOf(const GrowthSchedule& schedule, const GrowthSettings& settings,
                          const std::optional<Lifecycle>& life, const std::optional<RiskResult>& risk,
                          int savedModelVersion = RiskModelVersion);

} // namespace kc::forms
