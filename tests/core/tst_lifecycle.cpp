// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The life of a plan against computations written apart from it: plain
// period-by-period loops in long double and closed forms, a tax worked by
// hand, and the schedule itself where every condition is off.

#include "Growth.h"
#include "Lifecycle.h"
#include "NisaLedger.h"
#include "Plans.h"
#include "Tables.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace kc;

Q_DECLARE_METATYPE(kc::GrowthPlan)
Q_DECLARE_METATYPE(kc::LifeConditions)
Q_DECLARE_METATYPE(kc::LifeFailure)

namespace {

// The growth plans these tests follow.
constexpr auto planOf = &testing::growthOf;

// Nearest, ties to even, as the core rounds.
qint64 nearest(long double value)
{
    return static_cast<qint64>(std::nearbyint(value));
}

// The starting sum and the installments, one period after another.
long double stepwiseSaving(long double rate, long long periods, long double installment, long double start)
{
    long double balance = start;
    for (long long k = 0; k < periods; ++k)
        balance = balance * (1 + rate) + installment;
    return balance;
}

QString differs(qint64 got, long double expected)
{
    return QStringLiteral("%1 against %2").arg(got).arg(static_cast<double>(expected), 0, 'f', 3);
}

// A life's cash flows month by month, written apart from the core for a
// monthly plan: the balance in long double, with no rounding, at the end of
// every month, and the month the spending first took all there was.
struct MonthlyLife {
    std::vector<long double> Balance; // Balance[m]: at the end of month m + 1
    std::vector<long double> NetIn;   // NetIn[m]: all that came in so far less all that was taken out
    long long RunOutMonth = -1;       // months from the start
    long double Lowest = 0;           // the lowest balance any spending or event out would leave, were it paid
};

MonthlyLife monthlyLife(long double yearlyRate, long double installment, int savingYears, const LifeConditions& c,
                        int totalYears)
{
    MonthlyLife life;
    const long double r = yearlyRate / 12;
    const long double inflation = 1 + static_cast<long double>(c.InflationPercent) / 100;
    long double balance = static_cast<long double>(c.StartingSum);
    long double netIn = balance;
    // Money in or out: an amount out takes at most the balance.
    const auto move = [&](long double amount) {
        life.Lowest = std::min(life.Lowest, balance + amount);
        const long double moved = std::max(amount, -balance);
        balance += moved;
        netIn += moved;
    };
    const auto events = [&](int year) {
        for (const EventLine& e : c.Events)
            if (e.Year == year)
                move((e.In ? 1 : -1) * static_cast<long double>(e.Yen));
    };
    events(0);
    long long pensionMonthly = 0;
    if (c.PensionYen > 0) {
        const int early = (65 - c.PensionStartAge) * 12;
        const long double factor = early > 0 ? 1 - 0.004L * early : 1 + 0.007L * -early;
        pensionMonthly = std::llround(static_cast<long double>(c.PensionYen) * factor);
    }
    const int savingMonths = savingYears * 12, holdMonths = c.HoldYears * 12;
    for (int m = 0; m < totalYears * 12; ++m) {
        const int year = m / 12;
        const long double prices = std::pow(inflation, year);
        balance *= 1 + r;
        long double income = 0;
        for (const IncomeLine& line : c.Incomes)
            if (m >= line.FromYear * 12 && (line.ToYear == 0 || m < line.ToYear * 12))
                income += static_cast<long double>(line.MonthlyYen) * (line.FollowsPrices ? prices : 1);
        if (pensionMonthly > 0 && c.CurrentAge * 12 + m >= c.PensionStartAge * 12)
            income += static_cast<long double>(pensionMonthly) * (c.PensionFollowsPrices ? prices : 1);
        if (m < savingMonths) {
            long double paid = installment;
            for (const InstallmentStep& step : c.Steps)
                if (step.Year <= year)
                    paid = static_cast<long double>(step.Yen); // steps in order of their years here
            for (int month : c.BonusMonths)
                if (month == m % 12 + 1)
                    paid += static_cast<long double>(c.BonusYen);
            move(paid + income);
        } else if (m < savingMonths + holdMonths || c.Withdrawal != WithdrawalKind::Fixed) {
            move(income);
        } else {
            const long double spending =
                static_cast<long double>(c.WithdrawalYen) * (c.WithdrawalKeepsValue ? prices : 1);
            const long double net = spending - income;
            if (net > 0 && net >= balance && life.RunOutMonth < 0)
                life.RunOutMonth = m + 1;
            move(-net);
        }
        if ((m + 1) % 12 == 0)
            events((m + 1) / 12);
        life.Balance.push_back(balance);
        life.NetIn.push_back(netIn);
    }
    return life;
}

// 30,000 yen a month at 4 % for 30 years from 35, then 200,000 yen a month
// of spending in today's money at 1.5 % inflation until the money runs out.
GrowthPlan retirementPlan()
{
    return testing::growthOf(30000, 0.04, 30, 12);
}

LifeConditions retirement(int pensionStartAge)
{
    LifeConditions c;
    c.CurrentAge = 35;
    c.InflationPercent = 1.5;
    c.Withdrawal = WithdrawalKind::Fixed;
    c.WithdrawalYen = 200000;
    c.WithdrawalKeepsValue = true;
    c.PensionYen = 150000;
    c.PensionStartAge = pensionStartAge;
    c.PensionFollowsPrices = true;
    return c;
}

} // namespace

class TestLifecycle : public QObject {
    Q_OBJECT

private slots:
    void allOffIsTheSchedule_data();
    void allOffIsTheSchedule();
    void startingSum_data();
    void startingSum();
    void feeLowersTheRate_data();
    void feeLowersTheRate();
    void spendableEmptiesTheBalance_data();
    void spendableEmptiesTheBalance();
    void spendableWithIncome_data();
    void spendableWithIncome();
    void lifespan_data();
    void lifespan();
    void yearsToTarget_data();
    void yearsToTarget();
    void averageCostTaxWorkedByHand();
    void taxOnOneWithdrawal_data();
    void taxOnOneWithdrawal();
    void nisaCaps_data();
    void nisaCaps();
    void nisaPastTheLedgersRange();
    void nisaRowsAreTheLedgers_data();
    void nisaRowsAreTheLedgers();
    void todaysMoney();
    void todaysMoneyAtTheEdge_data();
    void todaysMoneyAtTheEdge();
    void shareWithdrawals();
    void impossibleConditions_data();
    void impossibleConditions();
    void beyondRangeEndsTheRows_data();
    void beyondRangeEndsTheRows();
    void modelStepFollowsTheRows();
    void partYearPlanThenWithdrawals();

    void pensionAdjustment_data();
    void pensionAdjustment();
    void agesAndYears();
    void flowsAgainstAMonthlyLoop_data();
    void flowsAgainstAMonthlyLoop();
    void retirementWorkedByHand_data();
    void retirementWorkedByHand();
    void eventsWorkedByHand();
    void stepsAndBonusInTheirPeriods();
    void modelFlowsFollowTheRows();
    void spendingKeepsItsValueInTodaysMoney();
};

void TestLifecycle::allOffIsTheSchedule_data()
{
    QTest::addColumn<GrowthPlan>("plan");
    QTest::addColumn<LifeConditions>("conditions");

    CalcDataType table;
    table.Save = Currency::fromYen(10000);
    table.Spread = 0.05;
    table.Year = 10;
    table.PerYear = 12;

    // Conditions that change no figure: a fee and inflation of 0, today's
    // money at 0 %, NISA under its caps.
    LifeConditions neutral;
    neutral.FeePercent = 0;
    neutral.InflationPercent = 0;
    neutral.TodaysMoney = true;
    neutral.AccountKind = Account::Nisa;

    const struct {
        const char* name;
        GrowthPlan plan;
    } plans[] = {
        {"worked example", planOf(10000, 0.05, 10, 12)},
        {"quarterly, 2 %, 20 years", planOf(30000, 0.02, 20, 4)},
        {"decimals in the installment", planOf(6439.8849, 0.05, 10, 12)},
        {"negative rate", planOf(10000, -0.2, 15, 6)},
        {"zero rate", planOf(10000, 0, 7, 2)},
        {"what-if cell of 2.5 years, yearly", WhatIfPlan(table, WhatIfTable::RateFixed, 3, 5)},
        {"what-if cell at half the rate", WhatIfPlan(table, WhatIfTable::SaveFixed, 1, 1)},
        {"longest plan", planOf(10000, 0.0001, 32767, 1)},
        {"no years", planOf(10000, 0.05, 0, 12)},
        {"no periods", planOf(10000, 0.05, 10, 0)},
        {"beyond range", planOf(1e9, 2.0, 60, 1)},
    };
    for (const auto& p : plans) {
        QTest::addRow("%s, all off", p.name) << p.plan << LifeConditions{};
        QTest::addRow("%s, fee and inflation at 0", p.name) << p.plan << neutral;
    }
}

void TestLifecycle::allOffIsTheSchedule()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(LifeConditions, conditions);

    const GrowthSchedule schedule = BuildGrowth(plan);
    const LifecycleResult result = BuildLifecycle(plan, conditions);
    QVERIFY(result.ok());
    const Lifecycle& life = result.Life;
    QCOMPARE(life.RatePerPeriod, plan.RatePerPeriod);
    QCOMPARE(life.End, schedule.End);
    QCOMPARE(life.EndMonths, 6 * schedule.EndYearHalves);
    QCOMPARE(life.Rows.size(), schedule.Rows.size());
    for (std::size_t i = 0; i < schedule.Rows.size(); ++i) {
        const GrowthRow& want = schedule.Rows[i];
        const LifeRow& got = life.Rows[i];
        QCOMPARE(got.Phase, LifePhase::Saving);
        QCOMPARE(got.Months, 6 * want.YearHalves);
        QCOMPARE(got.Principal, want.Principal);
        QCOMPARE(got.Gains, want.Gains);
        QCOMPARE(got.Balance, want.Balance);
        QCOMPARE(got.TodayValue, want.Balance);
        // NISA changes no figure but for what did not fit it: a billion a
        // year leaves most of it in the taxable account, whose gains are taxed if sold.
        if (got.TaxableBalance == 0)
            QCOMPARE(got.AfterTax, want.Balance);
        QCOMPARE(got.Withdrawn + got.Tax + got.Received, 0);
        // Beyond the ledger's range (2^53 yen) the rows have no accounts.
        if (conditions.AccountKind == Account::Nisa && life.NisaLedgered)
            QCOMPARE(got.NisaBalance + got.TaxableBalance, got.Balance);
        if (conditions.AccountKind != Account::Nisa)
            QCOMPARE(got.NisaBalance + got.TaxableBalance, 0);
        if (conditions.AccountKind != Account::Nisa)
            QCOMPARE(got.NotFitted, 0);
    }
    QCOMPARE(life.TotalTax, 0);
    QCOMPARE(life.Lasts.State, Lifespan::NotAsked);
    QCOMPARE(life.Reach.State, TargetReach::NotAsked);
}

void TestLifecycle::startingSum_data()
{
    QTest::addColumn<double>("save");
    QTest::addColumn<double>("spread");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("perYear");
    QTest::addColumn<qint64>("start");

    QTest::newRow("1,000,000 then 10,000 a month at 5 %") << 10000.0 << 0.05 << 10 << 12 << 1000000LL;
    QTest::newRow("starting sum alone at 3 %, yearly") << 0.0 << 0.03 << 40 << 1 << 5000000LL;
    QTest::newRow("negative rate") << 20000.0 << -0.04 << 25 << 4 << 3000000LL;
    QTest::newRow("zero rate") << 15000.0 << 0.0 << 12 << 6 << 777777LL;
    QTest::newRow("one yen") << 1.0 << 0.07 << 30 << 12 << 1LL;
}

void TestLifecycle::startingSum()
{
    QFETCH(double, save);
    QFETCH(double, spread);
    QFETCH(int, year);
    QFETCH(int, perYear);
    QFETCH(qint64, start);

    LifeConditions conditions;
    conditions.StartingSum = start;
    const LifecycleResult result = BuildLifecycle(planOf(save, spread, year, perYear), conditions);
    QVERIFY(result.ok());
    QCOMPARE(result.Life.Rows.size(), std::size_t(year));
    const long double rate = static_cast<long double>(spread) / perYear;
    for (int y = 1; y <= year; ++y) {
        const LifeRow& row = result.Life.Rows[std::size_t(y - 1)];
        const long double balance = stepwiseSaving(rate, 1LL * perYear * y, save, start);
        QVERIFY2(std::fabs(row.Balance - balance) <= 0.5L + 1e-9L * std::fabs(balance),
                 qPrintable(differs(row.Balance, balance)));
        QCOMPARE(row.Principal, start + nearest(static_cast<long double>(save) * perYear * y));
        QCOMPARE(row.Gains, row.Balance - row.Principal);
    }
}

void TestLifecycle::feeLowersTheRate_data()
{
    QTest::addColumn<double>("spread");
    QTest::addColumn<double>("fee");
    QTest::addColumn<int>("perYear");

    QTest::newRow("5 % less 1 %, monthly") << 0.05 << 1.0 << 12;
    QTest::newRow("3 % less 0.1 %, quarterly") << 0.03 << 0.1 << 4;
    QTest::newRow("fee above the rate") << 0.01 << 2.5 << 12;
    QTest::newRow("rate less fee exactly -100 %, yearly") << 0.0 << 100.0 << 1;
}

void TestLifecycle::feeLowersTheRate()
{
    QFETCH(double, spread);
    QFETCH(double, fee);
    QFETCH(int, perYear);

    LifeConditions conditions;
    conditions.FeePercent = fee;
    const LifecycleResult result = BuildLifecycle(planOf(10000, spread, 20, perYear), conditions);
    QVERIFY(result.ok());
    const long double rate = (static_cast<long double>(spread) - fee / 100.0L) / perYear;
    QVERIFY(std::fabs(result.Life.RatePerPeriod - rate) <= 1e-15L);
    for (int y = 1; y <= 20; ++y) {
        const long double balance = stepwiseSaving(rate, 1LL * perYear * y, 10000, 0);
        const qint64 got = result.Life.Rows[std::size_t(y - 1)].Balance;
        QVERIFY2(std::fabs(got - balance) <= 0.5L + 1e-9L * std::fabs(balance), qPrintable(differs(got, balance)));
    }
}

void TestLifecycle::spendableEmptiesTheBalance_data()
{
    QTest::addColumn<double>("spread");
    QTest::addColumn<int>("perYear");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("years");

    QTest::newRow("10,000,000 over 30 years at 3 %, monthly") << 0.03 << 12 << 10000000LL << 30;
    QTest::newRow("5,000,000 over 10 years at 0 %") << 0.0 << 12 << 5000000LL << 10;
    QTest::newRow("yearly at 7 %, 25 years") << 0.07 << 1 << 30000000LL << 25;
    QTest::newRow("negative rate, quarterly") << -0.02 << 4 << 8000000LL << 15;
}

void TestLifecycle::spendableEmptiesTheBalance()
{
    QFETCH(double, spread);
    QFETCH(int, perYear);
    QFETCH(qint64, start);
    QFETCH(int, years);

    // One year of saving nothing, the starting sum growing, then withdrawals.
    LifeConditions conditions;
    conditions.StartingSum = start;
    conditions.SpendYears = years;
    conditions.Withdrawal = WithdrawalKind::Fixed;
    conditions.WithdrawalYears = years;
    const GrowthPlan plan = planOf(0, spread, 1, perYear);
    LifecycleResult result = BuildLifecycle(plan, conditions);
    QVERIFY(result.ok());
    const long double b0 = result.Life.BalanceAtWithdrawalStart;
    QCOMPARE(result.Life.BalanceAtWithdrawalStart, result.Life.Rows.front().Balance);

    // Closed form: W = B r / (1 − (1 + r)^−n), or B / n at no rate.
    const long double r = static_cast<long double>(spread) / perYear;
    const long long n = 1LL * perYear * years;
    const long double w = r == 0 ? b0 / n : b0 * r / (1 - std::pow(1 + r, -static_cast<long double>(n)));
    QVERIFY2(std::fabs(result.Life.Spendable - w) <= 0.5L + 1e-9L * w, qPrintable(differs(result.Life.Spendable, w)));

    // Withdrawing it for those years leaves at most the rounding of each period.
    conditions.WithdrawalYen = result.Life.Spendable;
    result = BuildLifecycle(plan, conditions);
    const long double slack = n * std::pow(1 + std::fabs(r), static_cast<long double>(n));
    QVERIFY2(std::fabs(static_cast<long double>(result.Life.FinalBalance)) <= slack,
             qPrintable(QStringLiteral("%1 left").arg(result.Life.FinalBalance)));
    QCOMPARE(result.Life.Rows.size(), std::size_t(1 + years));
    QCOMPARE(result.Life.Rows.back().Months, 12LL * (1 + years));
}

void TestLifecycle::spendableWithIncome_data()
{
    QTest::addColumn<LifeConditions>("conditions");

    // 10,000 yen a month at 5 % for 10 years from 55, then 20 years of spending.
    const auto with = [](auto change) {
        LifeConditions c;
        c.CurrentAge = 55;
        c.StartingSum = 5000000;
        c.SpendYears = 20;
        change(c);
        return c;
    };
    QTest::newRow("a pension from the first year of spending") << with([](LifeConditions& c) {
        c.PensionYen = 100000;
        c.PensionStartAge = 65;
        c.InflationPercent = 1;
    });
    // Before 70 the spending comes from the balance alone; from 70 the
    // pension pays more than it: the money must last to 70.
    QTest::newRow("a pension that starts late and pays all") << with([](LifeConditions& c) {
        c.PensionYen = 300000;
        c.PensionStartAge = 70;
        c.PensionFollowsPrices = false;
    });
    QTest::newRow("rent for some years, an inheritance, a repair") << with([](LifeConditions& c) {
        c.HoldYears = 2;
        c.Incomes = {{50000, 14, 20, true}};
        c.InflationPercent = 2;
        c.Events = {{18, 3000000, true}, {25, 1500000, false}};
    });
    QTest::newRow("an event out beyond all there is") << with([](LifeConditions& c) {
        c.Events = {{12, 900000000, false}};
    });
}

void TestLifecycle::spendableWithIncome()
{
    QFETCH(LifeConditions, conditions);

    // The spending a month that the money lasts the 20 years with: the
    // largest that leaves no month short, found by halving over a plain
    // monthly loop.
    const int savingYears = 10;
    const int years = savingYears + conditions.HoldYears + conditions.SpendYears;
    LifeConditions spending = conditions;
    spending.Withdrawal = WithdrawalKind::Fixed;
    spending.WithdrawalYears = conditions.SpendYears;
    const auto lasts = [&](qint64 yen) {
        spending.WithdrawalYen = yen;
        return monthlyLife(0.05L, 10000, savingYears, spending, years).Lowest >= 0;
    };
    qint64 low = 0, high = 100000000;
    if (!lasts(0))
        high = 0;
    while (high - low > 1) {
        const qint64 middle = (low + high) / 2;
        (lasts(middle) ? low : high) = middle;
    }

    const GrowthPlan plan = planOf(10000, 0.05, savingYears, 12);
    const LifecycleResult result = BuildLifecycle(plan, conditions);
    QVERIFY2(result.ok(), LifeFailureName(result.Failure));
    QVERIFY(!result.Life.SpendableBeyondRange);
    // The loop is not rounded to the yen each month; the rows are.
    QVERIFY2(std::abs(result.Life.Spendable - low) <= 3, qPrintable(differs(result.Life.Spendable, low)));

    // Spent in the rows, it lasts the years: at most the rounding of a yen a month is short.
    if (low == 0)
        return;
    const Lifecycle spent = BuildLifecycle(plan,
                                           [&] {
                                               LifeConditions c = spending;
                                               c.WithdrawalYen = result.Life.Spendable;
                                               return c;
                                           }())
                                .Life;
    QCOMPARE(spent.Rows.size(), std::size_t(years));
    std::int64_t shortfall = 0;
    for (const LifeRow& row : spent.Rows)
        shortfall += row.Shortfall;
    QVERIFY2(shortfall <= 12 * conditions.SpendYears, qPrintable(QString::number(shortfall)));
}

void TestLifecycle::lifespan_data()
{
    QTest::addColumn<double>("spread");
    QTest::addColumn<int>("perYear");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("withdrawal");

    QTest::newRow("no rate, exactly 120 withdrawals") << 0.0 << 12 << 1200000LL << 10000LL;
    QTest::newRow("no rate, a last smaller one") << 0.0 << 12 << 1205000LL << 10000LL;
    QTest::newRow("3 %, 100,000 a month") << 0.03 << 12 << 20000000LL << 100000LL;
    QTest::newRow("5 %, yearly") << 0.05 << 1 << 10000000LL << 800000LL;
    QTest::newRow("withdrawal one yen above the returns") << 0.12 << 12 << 1200000LL << 0LL;
    QTest::newRow("withdrawal equal to the returns: lasting") << 0.12 << 12 << 1200000LL << -1LL;
    QTest::newRow("withdrawal below the returns: lasting") << 0.06 << 12 << 1200000LL << 5000LL;
    QTest::newRow("negative rate") << -0.05 << 4 << 3000000LL << 50000LL;
}

void TestLifecycle::lifespan()
{
    QFETCH(double, spread);
    QFETCH(int, perYear);
    QFETCH(qint64, start);
    QFETCH(qint64, withdrawal);

    // The starting sum is the balance when withdrawals begin: no saving years
    // have no rows, so use one year at no rate, paying nothing.
    LifeConditions conditions;
    conditions.StartingSum = start;
    conditions.Withdrawal = WithdrawalKind::Fixed;
    GrowthPlan plan = planOf(0, 0, 1, perYear);
    plan.RatePerPeriod = spread / perYear;
    const long double r = plan.RatePerPeriod; // the rate per period as the plan forms it
    LifecycleResult result = BuildLifecycle(plan, conditions);
    const long double b0 = result.Life.BalanceAtWithdrawalStart;
    // The returns of one period, and one yen above or equal to them.
    if (withdrawal == 0)
        withdrawal = nearest(b0 * r) + 1;
    else if (withdrawal == -1)
        withdrawal = nearest(b0 * r);
    conditions.WithdrawalYen = withdrawal;
    result = BuildLifecycle(plan, conditions);
    QVERIFY(result.ok());
    const Lifespan& lasts = result.Life.Lasts;

    if (withdrawal <= nearest(b0 * r)) {
        QCOMPARE(lasts.State, Lifespan::Lasting);
        QCOMPARE(result.Life.Rows.back().Months, 12LL * (1 + LastingYearsShown));
        QVERIFY(result.Life.FinalBalance >= b0);
        return;
    }
    // Period by period on whole yen, each period's growth rounded to the
    // nearest as the model keeps its balance: the first period whose grown
    // balance is at most the withdrawal is the last, and takes what is left.
    const long long w = withdrawal;
    long long balance = nearest(b0);
    long long periods = 0;
    long long last = 0;
    for (long long k = 1; k <= 12LL * MaxConditionYears; ++k) {
        balance += nearest(static_cast<long double>(balance) * r);
        if (balance <= w) {
            periods = k;
            last = balance;
            break;
        }
        balance -= w;
    }
    QVERIFY(periods > 0);
    QCOMPARE(lasts.State, Lifespan::Empties);
    QCOMPARE(lasts.Periods, periods);
    QCOMPARE(lasts.Time.Years * 12 + lasts.Time.Months, periods * (12 / perYear));
    QCOMPARE(lasts.LastWithdrawal, last);
    // The rows run until the last withdrawal, which empties the balance.
    QCOMPARE(result.Life.FinalBalance, 0);
    QCOMPARE(result.Life.TotalWithdrawn, (periods - 1) * withdrawal + lasts.LastWithdrawal);
}

void TestLifecycle::yearsToTarget_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("holdYears");
    QTest::addColumn<qint64>("target");

    // The worked example: 10,000 yen a month at 5 % for 10 years.
    QTest::newRow("1,000,000 while saving") << 0LL << 0 << 1000000LL;
    QTest::newRow("the final amount itself") << 0LL << 0 << 1552823LL;
    QTest::newRow("one yen above the final amount: never") << 0LL << 0 << 1552824LL;
    QTest::newRow("starting sum already there") << 2000000LL << 0 << 1500000LL;
    QTest::newRow("reached while holding") << 0LL << 5 << 1900000LL;
    QTest::newRow("the first installment") << 0LL << 0 << 10000LL;
}

void TestLifecycle::yearsToTarget()
{
    QFETCH(qint64, start);
    QFETCH(int, holdYears);
    QFETCH(qint64, target);

    LifeConditions conditions;
    conditions.StartingSum = start;
    conditions.HoldYears = holdYears;
    conditions.Target = target;
    const LifecycleResult result = BuildLifecycle(planOf(10000, 0.05, 10, 12), conditions);
    QVERIFY(result.ok());

    // Period by period in long double, rounded as the rows are.
    const long double r = 0.05L / 12;
    long double balance = start;
    long long found = balance >= target ? 0 : -1;
    for (long long k = 1; found < 0 && k <= 12LL * (10 + holdYears); ++k) {
        balance = balance * (1 + r) + (k <= 120 ? 10000 : 0);
        if (nearest(balance) >= target)
            found = k;
    }
    if (found < 0) {
        QCOMPARE(result.Life.Reach.State, TargetReach::Never);
        return;
    }
    QCOMPARE(result.Life.Reach.State, TargetReach::Reached);
    QCOMPARE(result.Life.Reach.Time.Years, found / 12);
    QCOMPARE(result.Life.Reach.Time.Months, found % 12);
}

void TestLifecycle::averageCostTaxWorkedByHand()
{
    // 1,000,000 yen paid in at the start, yearly at 10 %, one year of saving
    // nothing more: balance 1,100,000, cost basis 1,000,000. Then 110,000 a
    // year is taken out for 3 years from a taxable account. By hand:
    //
    // year 2: grown 1,210,000; gain share 210,000 / 1,210,000;
    //   gain 110,000 × 210,000 / 1,210,000 = 19,090.91 → 19,091
    //   tax 19,091 × 0.20315 = 3,878.34 → 3,878; received 106,122
    //   cost basis 1,000,000 − (110,000 − 19,091) = 909,091; balance 1,100,000
    // year 3: grown 1,210,000; gain 110,000 × 300,909 / 1,210,000 = 27,355.36 → 27,355
    //   tax 27,355 × 0.20315 = 5,557.17 → 5,557; received 104,443
    //   cost basis 909,091 − 82,645 = 826,446
    // year 4: grown 1,210,000; gain 110,000 × 383,554 / 1,210,000 = 34,868.55 → 34,869
    //   tax 34,869 × 0.20315 = 7,083.64 → 7,084; received 102,916
    //   cost basis 826,446 − 75,131 = 751,315
    // at the end, as if sold: gain 1,100,000 − 751,315 = 348,685,
    //   tax 348,685 × 0.20315 = 70,835.36 → 70,835; after tax 1,029,165.
    // Taxes 3,878 + 5,557 + 7,084 = 16,519; received 330,000 − 16,519 = 313,481.
    LifeConditions conditions;
    conditions.StartingSum = 1000000;
    conditions.Withdrawal = WithdrawalKind::Fixed;
    conditions.WithdrawalYen = 110000;
    conditions.WithdrawalYears = 3;
    conditions.AccountKind = Account::Taxable;
    const LifecycleResult result = BuildLifecycle(planOf(0, 0.10, 1, 1), conditions);
    QVERIFY(result.ok());
    const Lifecycle& life = result.Life;
    QCOMPARE(life.Rows.size(), std::size_t(4));
    QCOMPARE(life.Rows[0].Balance, 1100000);
    QCOMPARE(life.Rows[0].AfterTax, 1100000 - 20315); // 100,000 of gains, as if sold
    const qint64 taxes[] = {3878, 5557, 7084};
    for (int y = 0; y < 3; ++y) {
        const LifeRow& row = life.Rows[std::size_t(y + 1)];
        QCOMPARE(row.Phase, LifePhase::Withdrawal);
        QCOMPARE(row.Balance, 1100000);
        QCOMPARE(row.Withdrawn, 110000);
        QCOMPARE(row.Tax, taxes[y]);
        QCOMPARE(row.Received, 110000 - taxes[y]);
        QCOMPARE(row.Gains, 100000 + 110000 * (y + 1));
        QCOMPARE(row.Principal, 1000000 - 110000 * (y + 1)); // paid in, net of what was taken
    }
    QCOMPARE(life.TotalTax, 16519);
    QCOMPARE(life.TotalReceived, 313481);
    QCOMPARE(life.FinalTaxIfSold, 70835);
    QCOMPARE(life.FinalAfterTax, 1029165);

    // The same withdrawals from NISA: no tax at all.
    conditions.AccountKind = Account::Nisa;
    const LifecycleResult nisa = BuildLifecycle(planOf(0, 0.10, 1, 1), conditions);
    QCOMPARE(nisa.Life.TotalTax, 0);
    QCOMPARE(nisa.Life.TotalReceived, 330000);
    QCOMPARE(nisa.Life.FinalAfterTax, 1100000);
}

void TestLifecycle::taxOnOneWithdrawal_data()
{
    QTest::addColumn<qint64>("balance");
    QTest::addColumn<qint64>("costBasis");
    QTest::addColumn<qint64>("withdrawal");
    QTest::addColumn<qint64>("gain");
    QTest::addColumn<qint64>("tax");
    QTest::addColumn<qint64>("costBasisAfter");

    QTest::newRow("half the balance is gains") << 2000000LL << 1000000LL << 200000LL << 100000LL << 20315LL << 900000LL;
    QTest::newRow("at a loss: no tax, basis falls by its share")
        << 800000LL << 1000000LL << 80000LL << -20000LL << 0LL << 900000LL;
    QTest::newRow("gain share ties to even: 0.5 -> 0") << 4LL << 3LL << 2LL << 0LL << 0LL << 1LL;
    QTest::newRow("gain share ties to even: 1.5 -> 2") << 4LL << 1LL << 2LL << 2LL << 0LL << 1LL;
    QTest::newRow("everything taken: the whole gain")
        << 1500000LL << 1000000LL << 1500000LL << 500000LL << 101575LL << 0LL;
    QTest::newRow("nothing taken") << 1500000LL << 1000000LL << 0LL << 0LL << 0LL << 1000000LL;
}

void TestLifecycle::taxOnOneWithdrawal()
{
    QFETCH(qint64, balance);
    QFETCH(qint64, costBasis);
    QFETCH(qint64, withdrawal);
    QFETCH(qint64, gain);
    QFETCH(qint64, tax);
    QFETCH(qint64, costBasisAfter);

    const WithdrawalTax taxed = TaxOnWithdrawal(balance, costBasis, withdrawal);
    QCOMPARE(taxed.Gain, gain);
    QCOMPARE(taxed.Tax, tax);
    QCOMPARE(taxed.CostBasisAfter, costBasisAfter);
}

void TestLifecycle::nisaCaps_data()
{
    QTest::addColumn<double>("save");
    QTest::addColumn<int>("years");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("firstYear"); // did not fit NISA in the first year
    QTest::addColumn<qint64>("total");     // in all

    QTest::newRow("300,000 a month: both yearly frames full") << 300000.0 << 5 << 0LL << 0LL << 0LL;
    QTest::newRow("300,001 a month: 12 yen over each year") << 300001.0 << 4 << 0LL << 12LL << 48LL;
    QTest::newRow("6 years at the yearly frames: the sixth year's 3,600,000 over")
        << 300000.0 << 6 << 0LL << 0LL << 3600000LL;
    // The starting sum is one-off money: only 成長投資枠 takes it, so its one
    // yen leaves one yen of the first year's installments without room; the
    // lifetime limit is then reached exactly.
    QTest::newRow("one yen of starting sum on top of both limits") << 300000.0 << 5 << 1LL << 1LL << 1LL;
    // Once read as 1,520,000 over a flat 3,600,000 a year: a starting sum
    // is one-off money, 成長 only, 2,400,000 a year, so 2,600,000 of it does
    // not fit whatever the installments leave of つみたて投資枠.
    QTest::newRow("5,000,000 starting sum: 2,600,000 does not fit")
        << 10000.0 << 10 << 5000000LL << 2600000LL << 2600000LL;
}

// What did not fit NISA under the rules (RulesFor), year by year; the
// figures of an account with no limits stay the plan's balance.
void TestLifecycle::nisaCaps()
{
    QFETCH(double, save);
    QFETCH(int, years);
    QFETCH(qint64, start);
    QFETCH(qint64, firstYear);
    QFETCH(qint64, total);

    LifeConditions conditions;
    conditions.StartingSum = start;
    conditions.AccountKind = Account::Nisa;
    conditions.StartYear = 2026;
    const GrowthPlan plan = planOf(save, 0.05, years, 12);
    const LifecycleResult result = BuildLifecycle(plan, conditions);
    QVERIFY(result.ok());
    const Lifecycle& life = result.Life;
    QVERIFY(life.NisaLedgered);
    QCOMPARE(life.RulesYear, 2026);
    QCOMPARE(life.Rows.front().NotFitted, firstYear);
    QCOMPARE(life.NotFittedTotal, total);
    conditions.AccountKind = Account::Untaxed;
    const LifecycleResult untaxed = BuildLifecycle(plan, conditions);
    QCOMPARE(untaxed.Life.FinalBalance, life.FinalBalance);
    QCOMPARE(untaxed.Life.NotFittedTotal, 0);
    QCOMPARE(untaxed.Life.RulesYear, 0);
}

// The ledger holds amounts up to 2^53 yen, the rows up to 2^63: 1万 a year
// doubling every year passes 2^53 yen in its 40s. The rows past it hold
// all of the balance in NISA, as the view then says.
void TestLifecycle::nisaPastTheLedgersRange()
{
    LifeConditions conditions;
    conditions.AccountKind = Account::Nisa;
    conditions.StartYear = 2026;
    const GrowthPlan plan = planOf(10000, 1.0, 50, 1);
    const LifecycleResult result = BuildLifecycle(plan, conditions);
    QVERIFY(result.ok());
    const Lifecycle& life = result.Life;
    const NisaLedgerResult ledger = LedgerOfLife(plan, conditions, RulesFor(2026));
    QVERIFY(ledger.BeyondRange);
    QVERIFY(!life.NisaLedgered);
    QVERIFY(ledger.Rows.size() < life.Rows.size());
    QVERIFY(life.Rows.back().Balance > qint64{1} << 53);
    for (std::size_t i = 0; i < life.Rows.size(); ++i) {
        const LifeRow& row = life.Rows[i];
        QCOMPARE(row.NisaBalance + row.TaxableBalance, row.Balance);
        if (i >= ledger.Rows.size()) {
            QCOMPARE(row.TaxableBalance, 0);
            QCOMPARE(row.NotFitted, 0);
        }
    }
}

void TestLifecycle::nisaRowsAreTheLedgers_data()
{
    QTest::addColumn<GrowthPlan>("plan");
    QTest::addColumn<LifeConditions>("conditions");
    QTest::addColumn<qint64>("notFitted"); // in all; −1: not checked apart from the ledger

    LifeConditions base;
    base.AccountKind = Account::Nisa;
    base.StartYear = 2026;
    const auto with = [&](auto change) {
        LifeConditions c = base;
        change(c);
        return c;
    };
    QTest::newRow("31万 a month: 12万 a year to the taxable account")
        << planOf(310000, 0.05, 4, 12) << base << 480000LL;
    QTest::newRow("300万 at once in year 1: 成長 only, 60万 over")
        << planOf(10000, 0.05, 5, 12) << with([](LifeConditions& c) { c.StartingSum = 3000000; }) << 600000LL;
    QTest::newRow("10 years of 30万 a month: the lifetime limit after 5")
        << planOf(300000, 0.05, 10, 12) << base << 18000000LL;
    QTest::newRow("30万 a month, 成長 first, taken from NISA first")
        << planOf(300000, 0.05, 7, 12) << with([](LifeConditions& c) {
               c.NisaFill = FillOrder::GrowthFirst;
               c.NisaTake = TakeOrder::NisaFirst;
               c.Withdrawal = WithdrawalKind::Fixed;
               c.WithdrawalYen = 300000;
               c.WithdrawalYears = 10;
           })
        << 7200000LL;
    QTest::newRow("31万 a month, then withdrawals from the taxable part first: taxed")
        << planOf(310000, 0.05, 6, 12) << with([](LifeConditions& c) {
               c.HoldYears = 3;
               c.Withdrawal = WithdrawalKind::Fixed;
               c.WithdrawalYen = 200000;
               c.WithdrawalYears = 20;
           })
        << 3600000LL + 6 * 120000LL;
    // The frames are full after 5 years; 3,000,000 sold at the end of year
    // 12 frees its book value from year 13, when 3,000,000 comes back as
    // one-off money: 成長 takes what its own limit has free again, the rest
    // goes to the taxable account.
    QTest::newRow("a sale in year 12, its book value reused in year 13")
        << planOf(300000, 0.05, 5, 12) << with([](LifeConditions& c) {
               c.HoldYears = 10;
               c.Events = {{12, 3000000, false}, {13, 3000000, true}};
           })
        << -1LL;
    QTest::newRow("today's money at 2 %") << planOf(310000, 0.05, 6, 12) << with([](LifeConditions& c) {
        c.InflationPercent = 2;
        c.TodaysMoney = true;
        c.HoldYears = 2;
        c.Withdrawal = WithdrawalKind::Share;
        c.WithdrawalPercent = 4;
        c.WithdrawalYears = 10;
    }) << -1LL;
    // Saving that ends part way through a period: the half year pays half
    // an installment of book value; the rows after it count their years
    // from the end of saving.
    const auto halves = [](GrowthPlan plan, std::int64_t yearHalves) {
        plan.YearHalves = yearHalves;
        return plan;
    };
    QTest::newRow("31万 a year for 10.5 years, held 2, then 5 years of withdrawals")
        << halves(planOf(310000, 0.05, 10, 1), 21) << with([](LifeConditions& c) {
               c.HoldYears = 2;
               c.Withdrawal = WithdrawalKind::Fixed;
               c.WithdrawalYen = 400000;
               c.WithdrawalYears = 5;
           })
        << 0LL;
    // 600万 a year: 240万 over in each whole year; the half year's 300万
    // fits (both yearly frames take 360万, and 成長's own limit has 240万 left).
    QTest::newRow("600万 a year for 4.5 years, then until the money runs out: taxed")
        << halves(planOf(6000000, 0.05, 4, 1), 9) << with([](LifeConditions& c) {
               c.Withdrawal = WithdrawalKind::Fixed;
               c.WithdrawalYen = 3000000;
           })
        << 4 * 2400000LL;
    // 150万 every 4 months: 90万 over a year; the last 2 months pay 75万,
    // which つみたて takes whole.
    QTest::newRow("150万 every 4 months for 2.5 years, 4 % a year taken from NISA first")
        << halves(planOf(1500000, 0.05, 2, 3), 5) << with([](LifeConditions& c) {
               c.NisaTake = TakeOrder::NisaFirst;
               c.Withdrawal = WithdrawalKind::Share;
               c.WithdrawalPercent = 4;
               c.WithdrawalYears = 3;
           })
        << 2 * 900000LL;
    // Periods of 2.4 months still end at each year's end; the last is half
    // of one. 80万 five times a year: 40万 over a year, none of the half
    // period's 40万 (its year's frames are empty).
    QTest::newRow("80万 five times a year for 3.5 years")
        << halves(planOf(800000, 0.05, 3, 5), 7) << base << 3 * 400000LL;
    // Whole periods, but the rows after saving are half a year off the
    // calendar: the frames follow the calendar, the rows the end of saving.
    QTest::newRow("31万 a month for 5.5 years, then income paid in while held")
        << halves(planOf(310000, 0.05, 5, 12), 11) << with([](LifeConditions& c) {
               c.HoldYears = 3;
               c.Incomes = {{200000, 6, 8, false}};
           })
        << -1LL;
}

// Each row's accounts, what did not fit and the tax are the ledger's of the
// same periods under the start year's rules; NISA is the rest of the balance.
void TestLifecycle::nisaRowsAreTheLedgers()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(LifeConditions, conditions);
    QFETCH(qint64, notFitted);

    const LifecycleResult result = BuildLifecycle(plan, conditions);
    QVERIFY2(result.ok(), LifeFailureName(result.Failure));
    const Lifecycle& life = result.Life;
    const NisaLedgerResult ledger =
        LedgerOfLife(plan, conditions, RulesFor(2026), conditions.NisaFill, conditions.NisaTake);
    QVERIFY(life.NisaLedgered);
    QCOMPARE(life.RulesYear, 2026);
    QCOMPARE(ledger.Rows.size(), life.Rows.size());
    const auto shown = [&](qint64 nominal, qint64 months) {
        return conditions.TodaysMoney ? *InTodaysMoney(nominal, months, conditions.InflationPercent) : nominal;
    };
    qint64 total = 0, tax = 0;
    for (std::size_t i = 0; i < life.Rows.size(); ++i) {
        const LifeRow& row = life.Rows[i];
        const NisaYear& year = ledger.Rows[i];
        const QByteArray where = QByteArray::number(qint64(i + 1));
        QVERIFY2(row.TaxableBalance == shown(year.Taxable.Balance, row.Months), where);
        QVERIFY2(row.NotFitted == shown(year.PaidTaxable, row.Months), where);
        QVERIFY2(row.Tax == shown(year.Tax, row.Months), where);
        QCOMPARE(row.Received, row.Withdrawn - row.Tax);
        QCOMPARE(row.NisaBalance + row.TaxableBalance, row.Balance);
        // The ledger steps each account to the yen every month; the plan's balance rounds once a row.
        QVERIFY2(std::llabs(row.NisaBalance - shown(year.NisaBalance(), row.Months)) <= 3 * 12 * qint64(i + 1), where);
        const qint64 gain = year.Taxable.Balance - year.Taxable.Book;
        const qint64 ifSold =
            gain > 0 ? TaxOnWithdrawal(year.Taxable.Balance, year.Taxable.Book, year.Taxable.Balance).Tax : 0;
        QVERIFY2(row.AfterTax == row.Balance - shown(ifSold, row.Months), where);
        total += row.NotFitted;
        tax += row.Tax;
    }
    QCOMPARE(life.NotFittedTotal, total);
    QCOMPARE(life.TotalTax, tax);
    if (notFitted >= 0)
        QCOMPARE(total, notFitted);
    if (QByteArray(QTest::currentDataTag()).contains("taxed"))
        QVERIFY(life.TotalTax > 0);
    if (QByteArray(QTest::currentDataTag()).contains("year 12")) {
        QVERIFY(ledger.Rows[11].SoldBook > 0);
        QCOMPARE(life.Rows[11].NotFitted, 0);
        QVERIFY(life.Rows[12].NotFitted > 0 && life.Rows[12].NotFitted < 3000000);
        QCOMPARE(3000000 - life.Rows[12].NotFitted, ledger.Rows[12].PaidGrowth);
    }
}

void TestLifecycle::todaysMoney()
{
    // The worked example, 2 % inflation: each figure ÷ 1.02^years.
    LifeConditions conditions;
    conditions.InflationPercent = 2;
    conditions.Withdrawal = WithdrawalKind::Fixed;
    conditions.WithdrawalYen = 20000;
    conditions.WithdrawalYears = 5;
    conditions.Target = 1200000;
    const GrowthPlan plan = planOf(10000, 0.05, 10, 12);
    const Lifecycle nominal = BuildLifecycle(plan, conditions).Life;
    conditions.TodaysMoney = true;
    const Lifecycle today = BuildLifecycle(plan, conditions).Life;
    QCOMPARE(today.Rows.size(), std::size_t(15));
    QCOMPARE(nominal.Rows.size(), today.Rows.size());
    for (std::size_t i = 0; i < nominal.Rows.size(); ++i) {
        const LifeRow& n = nominal.Rows[i];
        const LifeRow& t = today.Rows[i];
        const long double factor = std::pow(1.02L, static_cast<long double>(n.Months) / 12);
        QCOMPARE(n.TodayValue, nearest(n.Balance / factor));
        QCOMPARE(t.Balance, n.TodayValue);
        QCOMPARE(t.TodayValue, t.Balance);
        QCOMPARE(t.Principal, nearest(n.Principal / factor));
        QCOMPARE(t.Principal + t.Gains, t.Balance);
        QCOMPARE(n.Principal + n.Gains, n.Balance);
        QCOMPARE(t.Withdrawn, nearest(n.Withdrawn / factor));
        QCOMPARE(t.Received, nearest(n.Received / factor));
    }
    // The target counts in the money shown: later in today's money.
    QCOMPARE(nominal.Reach.State, TargetReach::Reached);
    QCOMPARE(today.Reach.State, TargetReach::Reached);
    QVERIFY(today.Reach.Time.Years * 12 + today.Reach.Time.Months >
            nominal.Reach.Time.Years * 12 + nominal.Reach.Time.Months);
    const long double startFactor = std::pow(1.02L, 10);
    QCOMPARE(today.BalanceAtWithdrawalStart, nearest(nominal.BalanceAtWithdrawalStart / startFactor));
}

void TestLifecycle::todaysMoneyAtTheEdge_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<qint64>("months");
    QTest::addColumn<double>("inflationPercent");
    QTest::addColumn<bool>("beyond");
    QTest::addColumn<qint64>("today");

    constexpr qint64 exact = qint64{1} << 53; // the last whole yen a double holds with every one below it
    QTest::newRow("0 yen, 78 years at -99.99 % (a factor of infinity) -> 0") << 0LL << 936LL << -99.99 << false << 0LL;
    QTest::newRow("0 yen, 32767 years at -99.99 % -> 0") << 0LL << 32767LL * 12 << -99.99 << false << 0LL;
    QTest::newRow("1 yen, 78 years at -99.99 % -> beyond") << 1LL << 936LL << -99.99 << true << 0LL;
    QTest::newRow("-1 yen, 78 years at -99.99 % -> beyond") << -1LL << 936LL << -99.99 << true << 0LL;
    QTest::newRow("1,440,000 yen, 4 years at -99.9 % (1.44e18) -> beyond") << 1440000LL << 48LL << -99.9 << true << 0LL;
    QTest::newRow("-1,440,000 yen, 4 years at -99.9 % -> beyond") << -1440000LL << 48LL << -99.9 << true << 0LL;
    QTest::newRow("1,000,000 yen, 4 years at -75 % -> 256,000,000")
        << 1000000LL << 48LL << -75.0 << false << 256000000LL;
    QTest::newRow("2^54 yen, a year at 100 % -> 2^53, the edge") << 2 * exact << 12LL << 100.0 << false << exact;
    QTest::newRow("-2^54 yen, a year at 100 % -> -2^53") << -2 * exact << 12LL << 100.0 << false << -exact;
    QTest::newRow("2^54 + 2 yen, a year at 100 % -> beyond") << 2 * exact + 2 << 12LL << 100.0 << true << 0LL;
    QTest::newRow("2^62 yen, 10 years at 2 % -> beyond") << (qint64{1} << 62) << 120LL << 2.0 << true << 0LL;
    QTest::newRow("2^62 yen at the start -> not converted")
        << (qint64{1} << 62) << 0LL << 2.0 << false << (qint64{1} << 62);
    QTest::newRow("2^62 yen, no inflation -> not converted")
        << (qint64{1} << 62) << 120LL << 0.0 << false << (qint64{1} << 62);
    QTest::newRow("1,000,000 yen, 10 years at 2 %") << 1000000LL << 120LL << 2.0 << false << 820348LL;
    QTest::newRow("1 yen, 1000 years at 2 % -> 0") << 1LL << 12000LL << 2.0 << false << 0LL;
}

void TestLifecycle::todaysMoneyAtTheEdge()
{
    QFETCH(qint64, amount);
    QFETCH(qint64, months);
    QFETCH(double, inflationPercent);
    QFETCH(bool, beyond);
    QFETCH(qint64, today);
    const std::optional<std::int64_t> got = InTodaysMoney(amount, months, inflationPercent);
    QCOMPARE(!got, beyond);
    if (got)
        QCOMPARE(*got, today);
}

void TestLifecycle::shareWithdrawals()
{
    // 4 % a year of the balance, monthly, at 4 % a year: each period takes
    // what it earned, rounded, so the balance barely moves.
    LifeConditions conditions;
    conditions.StartingSum = 12000000;
    conditions.Withdrawal = WithdrawalKind::Share;
    conditions.WithdrawalPercent = 4;
    conditions.WithdrawalYears = 2;
    const LifecycleResult result = BuildLifecycle(planOf(0, 0.0, 1, 12), conditions);
    QVERIFY(result.ok());
    long double balance = 12000000;
    for (int k = 0; k < 24; ++k)
        balance -= nearest(balance * 0.04L / 12);
    QCOMPARE(result.Life.FinalBalance, nearest(balance));
    QCOMPARE(result.Life.Rows.size(), std::size_t(3));
    QCOMPARE(result.Life.Lasts.State, Lifespan::NotAsked);
}

void TestLifecycle::impossibleConditions_data()
{
    QTest::addColumn<GrowthPlan>("plan");
    QTest::addColumn<LifeConditions>("conditions");
    QTest::addColumn<LifeFailure>("failure");

    const GrowthPlan plan = planOf(10000, 0.05, 10, 12);
    const auto with = [](auto change) {
        LifeConditions c;
        change(c);
        return c;
    };
    QTest::newRow("starting sum below zero")
        << plan << with([](LifeConditions& c) { c.StartingSum = -1; }) << LifeFailure::StartingSumNegative;
    QTest::newRow("withdrawal below zero") << plan << with([](LifeConditions& c) {
        c.Withdrawal = WithdrawalKind::Fixed;
        c.WithdrawalYen = -1;
    }) << LifeFailure::WithdrawalNegative;
    QTest::newRow("share below zero") << plan << with([](LifeConditions& c) {
        c.Withdrawal = WithdrawalKind::Share;
        c.WithdrawalPercent = -0.1;
    }) << LifeFailure::WithdrawalShareOutOfRange;
    QTest::newRow("share above all of a period") << plan << with([](LifeConditions& c) {
        c.Withdrawal = WithdrawalKind::Share;
        c.WithdrawalPercent = 1201;
    }) << LifeFailure::WithdrawalShareOutOfRange;
    QTest::newRow("share not a number") << plan << with([](LifeConditions& c) {
        c.Withdrawal = WithdrawalKind::Share;
        c.WithdrawalPercent = std::numeric_limits<double>::quiet_NaN();
    }) << LifeFailure::WithdrawalShareOutOfRange;
    QTest::newRow("fee below zero") << plan << with([](LifeConditions& c) { c.FeePercent = -0.5; })
                                    << LifeFailure::FeeOutOfRange;
    QTest::newRow("fee not a number") << plan << with([](LifeConditions& c) {
        c.FeePercent = std::numeric_limits<double>::infinity();
    }) << LifeFailure::FeeOutOfRange;
    QTest::newRow("fee above 100 %") << plan << with([](LifeConditions& c) { c.FeePercent = 100.5; })
                                     << LifeFailure::FeeOutOfRange;
    QTest::newRow("fee taking -5 % below -100 %")
        << planOf(10000, -0.05, 10, 12) << with([](LifeConditions& c) { c.FeePercent = 95.5; })
        << LifeFailure::FeeBeyondRate;
    QTest::newRow("share above 100 % a year") << plan << with([](LifeConditions& c) {
        c.Withdrawal = WithdrawalKind::Share;
        c.WithdrawalPercent = 100.5;
    }) << LifeFailure::WithdrawalShareOutOfRange;

    QTest::newRow("holding years beyond range")
        << plan << with([](LifeConditions& c) { c.HoldYears = MaxConditionYears + 1; })
        << LifeFailure::HoldYearsOutOfRange;
    QTest::newRow("holding years below zero")
        << plan << with([](LifeConditions& c) { c.HoldYears = -1; }) << LifeFailure::HoldYearsOutOfRange;
    QTest::newRow("withdrawal years beyond range") << plan << with([](LifeConditions& c) {
        c.Withdrawal = WithdrawalKind::Fixed;
        c.WithdrawalYears = MaxConditionYears + 1;
    }) << LifeFailure::WithdrawalYearsOutOfRange;
    QTest::newRow("spending years beyond range")
        << plan << with([](LifeConditions& c) { c.SpendYears = MaxConditionYears + 1; })
        << LifeFailure::SpendYearsOutOfRange;
    QTest::newRow("target below zero") << plan << with([](LifeConditions& c) { c.Target = -1; })
                                       << LifeFailure::TargetNegative;
    QTest::newRow("inflation of -100 %") << plan << with([](LifeConditions& c) { c.InflationPercent = -100; })
                                         << LifeFailure::InflationOutOfRange;
    QTest::newRow("inflation above 100 %")
        << plan << with([](LifeConditions& c) { c.InflationPercent = 100.01; }) << LifeFailure::InflationOutOfRange;
    QTest::newRow("inflation not a number")
        << plan << with([](LifeConditions& c) { c.InflationPercent = std::numeric_limits<double>::quiet_NaN(); })
        << LifeFailure::InflationOutOfRange;
    // A life's cash flows.
    QTest::newRow("age 14") << plan << with([](LifeConditions& c) { c.CurrentAge = 14; }) << LifeFailure::AgeOutOfRange;
    QTest::newRow("age 101") << plan << with([](LifeConditions& c) { c.CurrentAge = 101; })
                             << LifeFailure::AgeOutOfRange;
    QTest::newRow("pension without the age")
        << plan << with([](LifeConditions& c) { c.PensionYen = 100000; }) << LifeFailure::PensionNeedsAge;
    QTest::newRow("pension below zero") << plan << with([](LifeConditions& c) { c.PensionYen = -1; })
                                        << LifeFailure::PensionNegative;
    QTest::newRow("pension from 59") << plan << with([](LifeConditions& c) {
        c.CurrentAge = 40;
        c.PensionYen = 100000;
        c.PensionStartAge = 59;
    }) << LifeFailure::PensionStartOutOfRange;
    QTest::newRow("pension from 76") << plan << with([](LifeConditions& c) { c.PensionStartAge = 76; })
                                     << LifeFailure::PensionStartOutOfRange;
    QTest::newRow("income below zero") << plan << with([](LifeConditions& c) {
        c.Incomes = {{-1, 0, 0, false}};
    }) << LifeFailure::IncomeOutOfRange;
    QTest::newRow("income ending before it starts") << plan << with([](LifeConditions& c) {
        c.Incomes = {{1000, 5, 5, false}};
    }) << LifeFailure::IncomeOutOfRange;
    QTest::newRow("income beyond the years") << plan << with([](LifeConditions& c) {
        c.Incomes = {{1000, 0, MaxConditionYears + 1, false}};
    }) << LifeFailure::IncomeOutOfRange;
    QTest::newRow("event below zero") << plan << with([](LifeConditions& c) {
        c.Events = {{1, -5, true}};
    }) << LifeFailure::EventOutOfRange;
    QTest::newRow("event in year -1") << plan << with([](LifeConditions& c) {
        c.Events = {{-1, 5, true}};
    }) << LifeFailure::EventOutOfRange;
    QTest::newRow("step below zero") << plan << with([](LifeConditions& c) {
        c.Steps = {{1, -1}};
    }) << LifeFailure::StepOutOfRange;
    QTest::newRow("bonus below zero") << plan << with([](LifeConditions& c) { c.BonusYen = -1; })
                                      << LifeFailure::BonusOutOfRange;
    QTest::newRow("bonus in month 13") << plan << with([](LifeConditions& c) {
        c.BonusYen = 1000;
        c.BonusMonths = {6, 13};
    }) << LifeFailure::BonusOutOfRange;
    QTest::newRow("too many events") << plan << with([](LifeConditions& c) {
        c.Events.assign(MaxLifeLines + 1, EventLine{1, 1, true});
    }) << LifeFailure::TooManyLines;
    GrowthPlan partPeriod = planOf(10000, 0.05, 0, 1);
    partPeriod.YearHalves = 5; // 2.5 years of yearly installments
    QTest::newRow("events with 2.5 yearly periods") << partPeriod << with([](LifeConditions& c) {
        c.Events = {{1, 5, true}};
    }) << LifeFailure::FlowsNeedWholePeriods;
    QTest::newRow("income with five installments a year") << planOf(10000, 0.05, 10, 5) << with([](LifeConditions& c) {
        c.Incomes = {{1000, 0, 0, false}};
    }) << LifeFailure::PeriodsNotWholeMonths;
}

void TestLifecycle::impossibleConditions()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(LifeConditions, conditions);
    QFETCH(LifeFailure, failure);

    const LifecycleResult result = BuildLifecycle(plan, conditions);
    QCOMPARE(result.Failure, failure);
    QCOMPARE(CheckConditions(plan, conditions), failure);
    QVERIFY(result.Life.Rows.empty());
    QVERIFY(std::string(LifeFailureName(failure)) != "unknown");
}

void TestLifecycle::beyondRangeEndsTheRows_data()
{
    QTest::addColumn<LifeConditions>("conditions");
    QTest::addColumn<qint64>("endMonths");

    LifeConditions start;
    start.StartingSum = std::numeric_limits<qint64>::max() / 4; // over 2^61: doubles once at 100 %
    QTest::newRow("starting sum beyond 64 bits in the second year") << start << 24LL;
    LifeConditions hold;
    hold.StartingSum =
        std::numeric_limits<qint64>::max() / 16; // about 2^59: 2^61 after saving, beyond in the second year of holding
    hold.HoldYears = 3;
    QTest::newRow("holding beyond 64 bits") << hold << 48LL;
    LifeConditions falling;
    falling.StartingSum = qint64{1} << 51; // 2^53 in today's money after a year, 2^55 after two
    falling.InflationPercent = -50;
    QTest::newRow("today's value beyond 2^53 yen, prices halving each year") << falling << 24LL;
}

void TestLifecycle::beyondRangeEndsTheRows()
{
    QFETCH(LifeConditions, conditions);
    QFETCH(qint64, endMonths);

    // 100 % a year, yearly: the balance doubles each year.
    const LifecycleResult result = BuildLifecycle(planOf(0, 1.0, 2, 1), conditions);
    QVERIFY(result.ok());
    QCOMPARE(result.Life.End, GrowthEnd::BeyondRange);
    QCOMPARE(result.Life.EndMonths, endMonths);
    QCOMPARE(result.Life.Rows.size(), std::size_t(endMonths / 12 - 1));
    for (const LifeRow& row : result.Life.Rows)
        QVERIFY(row.Balance > 0);
}

void TestLifecycle::modelStepFollowsTheRows()
{
    // The step a path simulation reuses, with the deterministic growth
    // factor, stays within the rows' rounding of them.
    LifeConditions conditions;
    conditions.StartingSum = 500000;
    conditions.HoldYears = 2;
    conditions.FeePercent = 0.5;
    conditions.Withdrawal = WithdrawalKind::Fixed;
    conditions.WithdrawalYen = 15000;
    conditions.WithdrawalYears = 5;
    const GrowthPlan plan = planOf(10000, 0.05, 10, 12);
    const LifecycleModel model(plan, conditions);
    const Lifecycle life = BuildLifecycle(plan, conditions).Life;
    QCOMPARE(model.RatePerPeriod(), life.RatePerPeriod);
    QCOMPARE(model.HoldPeriods(), 24);
    QCOMPARE(model.WithdrawalPeriods(), 60);
    QCOMPARE(model.PhaseOf(120), LifePhase::Saving);
    QCOMPARE(model.PhaseOf(121), LifePhase::Holding);
    QCOMPARE(model.PhaseOf(145), LifePhase::Withdrawal);
    QCOMPARE(model.ContributionAt(121), 0.0);
    QCOMPARE(model.WithdrawalAt(145, 1000.0), 1000.0);

    double balance = model.StartingSum();
    for (std::int64_t k = 1; k <= 204; ++k) {
        balance = model.Step(k, balance, 1 + model.RatePerPeriod());
        if (k % 12 == 0) {
            const LifeRow& row = life.Rows[std::size_t(k / 12 - 1)];
            QVERIFY2(std::fabs(row.Balance - balance) <= 0.5 + k * 1.0, qPrintable(differs(row.Balance, balance)));
        }
    }
}

void TestLifecycle::partYearPlanThenWithdrawals()
{
    // A what-if cell of 2.5 yearly periods: holding and withdrawals count
    // whole periods from the end of saving, at 30 months.
    CalcDataType table;
    table.Save = Currency::fromYen(100000);
    table.Spread = 0.04;
    table.Year = 1;
    table.PerYear = 1;
    const GrowthPlan plan = WhatIfPlan(table, WhatIfTable::RateFixed, 2, 5);
    QCOMPARE(plan.YearHalves, 5);
    LifeConditions conditions;
    conditions.HoldYears = 1;
    conditions.Withdrawal = WithdrawalKind::Fixed;
    conditions.WithdrawalYen = 100000;
    const Lifecycle life = BuildLifecycle(plan, conditions).Life;
    const GrowthSchedule schedule = BuildGrowth(plan);
    QCOMPARE(life.Rows.size() > 4, true);
    QCOMPARE(life.Rows[2].Months, 30);
    QCOMPARE(life.Rows[2].Balance, schedule.Rows.back().Balance);
    QCOMPARE(life.Rows[3].Phase, LifePhase::Holding);
    QCOMPARE(life.Rows[3].Months, 42);
    QCOMPARE(life.Rows[3].Balance, nearest(life.Rows[2].Balance * 1.04L));
    QCOMPARE(life.Rows[4].Phase, LifePhase::Withdrawal);
    QCOMPARE(life.Rows[4].Months, 54);
    QCOMPARE(life.Lasts.State, Lifespan::Empties);
    QCOMPARE(life.Rows.back().Months, 42 + 12 * life.Lasts.Periods);
    QCOMPARE(life.FinalBalance, 0);

    const LifecycleModel model(plan, conditions);
    QCOMPARE(model.SavingPeriods(), 2.5);
    QCOMPARE(model.PhaseOf(3), LifePhase::Saving);
    QCOMPARE(model.PhaseOf(4), LifePhase::Holding);
    QCOMPARE(model.PhaseOf(5), LifePhase::Withdrawal);
    QCOMPARE(model.WithdrawalPeriods(), -1);
}

void TestLifecycle::pensionAdjustment_data()
{
    QTest::addColumn<int>("startAge");
    QTest::addColumn<qint64>("monthly");
    // 150,000 yen at 65; 0.4 % a month earlier, 0.7 % a month later.
    QTest::newRow("60: -24 %") << 60 << qint64(114000);
    QTest::newRow("64: -4.8 %") << 64 << qint64(142800);
    QTest::newRow("65") << 65 << qint64(150000);
    QTest::newRow("66: +8.4 %") << 66 << qint64(162600);
    QTest::newRow("70: +42 %") << 70 << qint64(213000);
    QTest::newRow("75: +84 %") << 75 << qint64(276000);
}

void TestLifecycle::pensionAdjustment()
{
    QFETCH(int, startAge);
    QFETCH(qint64, monthly);
    QCOMPARE(PensionAt(150000, (startAge - 65) * 12), monthly);
    QCOMPARE(PensionRules.NormalAge, 65);
    QCOMPARE(PensionAt(1, -7), 1); // 0.972 yen rounds to 1
    QCOMPARE(PensionAt(0, 60), 0);
}

void TestLifecycle::agesAndYears()
{
    LifeConditions c;
    QCOMPARE(AgeAt(c, 120), 0); // no age given
    QCOMPARE(YearOfAge(c, 60), 0);
    c.CurrentAge = 35;
    QCOMPARE(AgeAt(c, 0), 35);
    QCOMPARE(AgeAt(c, 11), 35);
    QCOMPARE(AgeAt(c, 12), 36);
    QCOMPARE(AgeAt(c, 360), 65);
    QCOMPARE(YearOfAge(c, 60), 25);
    QCOMPARE(YearOfAge(c, 30), 0);
    QCOMPARE(AgeOfYear(c, 25), 60);
    QCOMPARE(YearOfAge(c, AgeOfYear(c, 7)), 7);
}

void TestLifecycle::flowsAgainstAMonthlyLoop_data()
{
    QTest::addColumn<LifeConditions>("conditions");
    QTest::addColumn<int>("savingYears");
    QTest::addColumn<int>("years");

    const auto with = [](auto change) {
        LifeConditions c;
        change(c);
        return c;
    };
    QTest::newRow("steps: more at 5, stop at 8, again at 9") << with([](LifeConditions& c) {
        c.Steps = {{5, 50000}, {8, 0}, {9, 20000}};
    }) << 10 << 10;
    QTest::newRow("bonus in June and December") << with([](LifeConditions& c) {
        c.BonusYen = 100000;
        c.BonusMonths = {6, 12};
    }) << 10 << 10;
    QTest::newRow("income while saving and holding") << with([](LifeConditions& c) {
        c.Incomes = {{20000, 3, 12, false}};
        c.HoldYears = 5;
    }) << 10 << 15;
    QTest::newRow("spending that keeps its value, with rent") << with([](LifeConditions& c) {
        c.StartingSum = 3000000;
        c.InflationPercent = 2;
        c.Withdrawal = WithdrawalKind::Fixed;
        c.WithdrawalYen = 60000;
        c.WithdrawalKeepsValue = true;
        c.WithdrawalYears = 20;
        c.Incomes = {{30000, 10, 0, true}};
    }) << 10 << 30;
    QTest::newRow("spending that keeps its value alone, after holding") << with([](LifeConditions& c) {
        c.StartingSum = 2000000;
        c.HoldYears = 3;
        c.InflationPercent = 3;
        c.Withdrawal = WithdrawalKind::Fixed;
        c.WithdrawalYen = 40000;
        c.WithdrawalKeepsValue = true;
        c.WithdrawalYears = 12;
    }) << 10 << 25;
    QTest::newRow("pension not following prices, events in and out") << with([](LifeConditions& c) {
        c.CurrentAge = 55;
        c.InflationPercent = 1;
        c.PensionYen = 100000;
        c.PensionStartAge = 67;
        c.PensionFollowsPrices = false;
        c.Withdrawal = WithdrawalKind::Fixed;
        c.WithdrawalYen = 180000;
        c.WithdrawalYears = 25;
        c.Events = {{0, 500000, true}, {3, 200000, false}, {12, 2000000, true}, {20, 1000000, false}};
    }) << 10 << 35;
    QTest::newRow("an out-event beyond the balance") << with([](LifeConditions& c) {
        c.Events = {{2, 99000000, false}};
    }) << 10 << 10;
}

void TestLifecycle::flowsAgainstAMonthlyLoop()
{
    QFETCH(LifeConditions, conditions);
    QFETCH(int, savingYears);
    QFETCH(int, years);

    const GrowthPlan plan = planOf(10000, 0.05, savingYears, 12);
    const LifecycleResult result = BuildLifecycle(plan, conditions);
    QVERIFY2(result.ok(), LifeFailureName(result.Failure));
    const Lifecycle& life = result.Life;
    const MonthlyLife expected = monthlyLife(0.05L, 10000, savingYears, conditions, years);
    QCOMPARE(life.End, GrowthEnd::Complete);
    QCOMPARE(life.Rows.size(), std::size_t(years));
    for (const LifeRow& row : life.Rows) {
        const long double balance = expected.Balance[std::size_t(row.Months - 1)];
        // Each month's growth and amounts are rounded once to the yen.
        QVERIFY2(std::fabs(row.Balance - balance) <= 0.5L + row.Months, qPrintable(differs(row.Balance, balance)));
        QVERIFY(row.Balance >= 0);
        // 元本: what came in net of what went out, events too; 収益 the rest, the market's alone.
        const long double netIn = expected.NetIn[std::size_t(row.Months - 1)];
        QVERIFY2(std::fabs(row.Principal - netIn) <= 0.5L + row.Months, qPrintable(differs(row.Principal, netIn)));
        QCOMPARE(row.Principal + row.Gains, row.Balance);
    }
}

void TestLifecycle::retirementWorkedByHand_data()
{
    QTest::addColumn<int>("pensionStartAge");
    QTest::addColumn<int>("runsOutAtAge"); // 0: lasts

    // By hand, in today's money (real return (1.04 / 1.015)^(1/12) a month,
    // about 2.46 % a year): at 65 the 30 years of saving are 20,821,482 yen,
    // 13,320,000 yen of today's money (÷ 1.015^30 = 1.5631).
    // - From 65: 200,000 − 150,000 = 50,000 a month, 600,000 a year, for n
    //   years with 600,000 × (1 − 1.0246^−n) ÷ 0.0246 = 13,320,000:
    //   1.0246^−n = 0.454, n ≈ 32.5 by years (month by month 32 years and
    //   11 months): the money runs out at 97.
    // - From 70 (+42 %, 213,000): five years of the full 200,000 take
    //   about 11.3 million of the 13.3; from 70 the pension is more than
    //   the spending and the rest grows: it never runs out.
    // - From 60 (−24 %, 114,000): five years of pension paid into the
    //   saving, 6.84 million of today's money with growth; then
    //   86,000 a month, 1,032,000 a year, from about 20.6 million:
    //   1.0246^−n = 0.509, n ≈ 27.8 years (month by month 28 years): the
    //   money runs out at 93.
    QTest::newRow("from 65") << 65 << 97;
    QTest::newRow("from 70, +42 %") << 70 << 0;
    QTest::newRow("from 60, -24 %") << 60 << 93;
}

void TestLifecycle::retirementWorkedByHand()
{
    QFETCH(int, pensionStartAge);
    QFETCH(int, runsOutAtAge);

    const LifeConditions c = retirement(pensionStartAge);
    const LifecycleResult result = BuildLifecycle(retirementPlan(), c);
    QVERIFY2(result.ok(), LifeFailureName(result.Failure));
    const Lifecycle& life = result.Life;
    QCOMPARE(life.Rows[29].Months, 360);
    QCOMPARE(AgeAt(c, life.Rows[29].Months), 65);
    if (pensionStartAge >= 65) // the saving alone: 20,821,482 yen
        QVERIFY2(std::abs(life.Rows[29].Balance - 20821482) <= 360, qPrintable(QString::number(life.Rows[29].Balance)));

    const MonthlyLife expected = monthlyLife(0.04L, 30000, 30, c, 100);
    if (runsOutAtAge == 0) {
        QCOMPARE(life.Lasts.State, Lifespan::Lasting);
        QCOMPARE(expected.RunOutMonth, -1);
        QCOMPARE(life.Rows.size(), std::size_t(30 + LastingYearsShown));
        return;
    }
    QCOMPARE(life.Lasts.State, Lifespan::Empties);
    const std::int64_t months = 360 + life.Lasts.Periods;
    QVERIFY2(std::abs(months - expected.RunOutMonth) <= 1,
             qPrintable(QStringLiteral("%1 against %2").arg(months).arg(expected.RunOutMonth)));
    QVERIFY2(std::abs(AgeAt(c, months) - runsOutAtAge) <= 1, qPrintable(QString::number(AgeAt(c, months))));
    // The rows stop with the money, and the last says what it could not pay.
    QCOMPARE(life.Rows.back().Months, months);
    QCOMPARE(life.Rows.back().Balance, 0);
    QVERIFY(life.Rows.back().Shortfall > 0);
    QVERIFY(life.Rows.back().Income > 0);
}

void TestLifecycle::eventsWorkedByHand()
{
    // The same saving with a down payment of 3,000,000 yen out at 40 (year
    // 5) and 退職金 of 1,000,000 in at 60 (year 25). By hand: five years of
    // 30,000 a month at 4 % are 30,000 × 66.30 = 1,988,969 yen, less than
    // the down payment: the balance is emptied and 1,011,031 yen are not
    // paid. From there 25 years of saving, 30,000 × 514.14 = 15,423,994,
    // and the 退職金 grown 5 years, × 1.2210 = 1,220,997: 16,644,883 yen.
    LifeConditions c;
    c.CurrentAge = 35;
    c.Events = {{YearOfAge(c, 40), 3000000, false}, {YearOfAge(c, 60), 1000000, true}};
    const LifecycleResult result = BuildLifecycle(retirementPlan(), c);
    QVERIFY(result.ok());
    const Lifecycle& life = result.Life;
    QCOMPARE(life.Rows.size(), std::size_t(30));
    const LifeRow& at40 = life.Rows[4];
    QCOMPARE(AgeAt(c, at40.Months), 40);
    QCOMPARE(at40.Balance, 0);
    QCOMPARE(at40.Events, -3000000);
    QVERIFY2(std::abs(at40.Shortfall - 1011031) <= 60, qPrintable(QString::number(at40.Shortfall)));
    QCOMPARE(life.Rows[24].Events, 1000000);
    QCOMPARE(life.Rows[23].Events, 0);
    QVERIFY2(std::abs(life.FinalBalance - 16644883) <= 360, qPrintable(QString::number(life.FinalBalance)));
    // 元本: 360 installments and the 退職金, less what the down payment took
    // (all there was); the rest is the market's. An event is never a gain.
    const qint64 taken = 3000000 - at40.Shortfall;
    QCOMPARE(at40.Principal, 30000 * 60 - taken);
    QCOMPARE(at40.Gains, -at40.Principal);
    QCOMPARE(life.Rows.back().Principal, 30000 * 360 + 1000000 - taken);
    QCOMPARE(life.Rows.back().Gains, life.FinalBalance - life.Rows.back().Principal);
}

void TestLifecycle::stepsAndBonusInTheirPeriods()
{
    // Quarterly installments of 30,000; a bonus in June is paid with the
    // second quarter's installment, in December with the fourth; from year 2
    // the installment is 45,000. At no rate the balance is what was paid.
    LifeConditions c;
    c.BonusYen = 100000;
    c.BonusMonths = {6, 12};
    c.Steps = {{2, 45000}};
    const GrowthPlan plan = planOf(30000, 0, 3, 4);
    const LifecycleModel model(plan, c);
    QVERIFY(model.HasFlows());
    QCOMPARE(model.FlowsAt(1).PlanInstallment, true);
    QCOMPARE(model.FlowsAt(1).Paid, 0);
    QCOMPARE(model.FlowsAt(2).Paid, 100000);
    QCOMPARE(model.FlowsAt(4).Paid, 100000);
    QCOMPARE(model.FlowsAt(9).PlanInstallment, false);
    QCOMPARE(model.FlowsAt(9).Paid, 45000);
    QCOMPARE(model.FlowsAt(10).Paid, 145000);
    QCOMPARE(model.ContributionAt(10), 145000.0);
    const Lifecycle life = BuildLifecycle(plan, c).Life;
    QCOMPARE(life.Rows.size(), std::size_t(3));
    QCOMPARE(life.Rows[0].Balance, 4 * 30000 + 200000);
    QCOMPARE(life.Rows[1].Balance, 2 * (4 * 30000 + 200000));
    QCOMPARE(life.Rows[2].Balance, 2 * (4 * 30000 + 200000) + 4 * 45000 + 200000);
    QCOMPARE(life.Rows[2].Principal, life.Rows[2].Balance);

    // Steps in any order: the latest at or before a year holds, and of two
    // in one year the later line.
    c.Steps = {{3, 70000}, {1, 40000}, {1, 50000}};
    const LifecycleModel unordered(planOf(30000, 0, 5, 4), c);
    QCOMPARE(unordered.FlowsAt(4).PlanInstallment, true);
    QCOMPARE(unordered.FlowsAt(5).Paid, 50000);
    QCOMPARE(unordered.FlowsAt(12).Paid, 50000 + 100000);
    QCOMPARE(unordered.FlowsAt(13).Paid, 70000);
    QCOMPARE(unordered.FlowsAt(20).Paid, 70000 + 100000);
}

void TestLifecycle::modelFlowsFollowTheRows()
{
    // The model's step, which the path simulation reuses, with every flow on.
    LifeConditions c = retirement(63);
    c.StartingSum = 1000000;
    c.HoldYears = 2;
    c.WithdrawalYears = 20;
    c.Incomes = {{50000, 25, 28, true}};
    c.Events = {{0, 200000, false}, {5, 3000000, false}, {31, 2000000, true}};
    c.Steps = {{10, 40000}, {20, 0}, {22, 50000}};
    c.BonusYen = 50000;
    c.BonusMonths = {7, 12};
    const GrowthPlan plan = retirementPlan();
    const LifecycleModel model(plan, c);
    const Lifecycle life = BuildLifecycle(plan, c).Life;
    QCOMPARE(life.Rows.size(), std::size_t(52));
    double balance = std::max(0.0, model.StartingSum() + model.EventAt(0));
    for (std::int64_t k = 1; k <= 52 * 12; ++k) {
        balance = model.Step(k, balance, 1 + model.RatePerPeriod());
        if (k % 12 == 0) {
            const LifeRow& row = life.Rows[std::size_t(k / 12 - 1)];
            QVERIFY2(std::fabs(row.Balance - balance) <= 0.5 + k * 1.0, qPrintable(differs(row.Balance, balance)));
        }
    }
    const MonthlyLife expected = monthlyLife(0.04L, 30000, 30, c, 52);
    for (const LifeRow& row : life.Rows) {
        const long double b = expected.Balance[std::size_t(row.Months - 1)];
        QVERIFY2(std::fabs(row.Balance - b) <= 0.5L + row.Months, qPrintable(differs(row.Balance, b)));
    }
}

void TestLifecycle::spendingKeepsItsValueInTodaysMoney()
{
    // Spending and pension rise at the start of each plan year; a row
    // stands at the year's end, deflated by one more year: in today's money
    // every full year of withdrawals spends 2,400,000 ÷ 1.015 = 2,364,532
    // yen, of which the pension pays 1,800,000 ÷ 1.015 = 1,773,399 (each
    // month's amount rounded to the yen: within 6 yen a year of each).
    LifeConditions c = retirement(65);
    c.TodaysMoney = true;
    const Lifecycle life = BuildLifecycle(retirementPlan(), c).Life;
    QCOMPARE(life.Lasts.State, Lifespan::Empties);
    for (std::size_t i = 30; i + 1 < life.Rows.size(); ++i) {
        const LifeRow& row = life.Rows[i];
        QCOMPARE(row.Phase, LifePhase::Withdrawal);
        QVERIFY2(std::abs(row.Withdrawn + row.Income - 2364532) <= 12,
                 qPrintable(QStringLiteral("row %1: %2").arg(i).arg(row.Withdrawn + row.Income)));
        QVERIFY2(std::abs(row.Income - 1773399) <= 6, qPrintable(QString::number(row.Income)));
        QCOMPARE(row.Shortfall, 0);
    }
}

QTEST_APPLESS_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
