#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The yardstick for bench_risk's BM_SimulateRisk: the same simulation
(10,000 paths of 40 years of monthly installments of 30,000 yen at 5 %,
volatility 15 %, each year's 5th … 95th percentiles and mean, the chance of
reaching the schedule's final balance) written as a numerical user would
write it with numpy: one vectorised array per period. numpy's own generator,
so the figures agree with ours within sampling error, not to the yen.

Not part of `make test`: `make bench` runs it after the C++ benchmarks where
Debian's own python3 has numpy (python3-numpy), so that both figures stand
in one run; by hand:  /usr/bin/python3 bench/risk/yardstick.py
"""

import time

import numpy as np

PATHS, YEARS, PER_YEAR = 10_000, 40, 12
INSTALLMENT, RATE, VOLATILITY = 30_000.0, 0.05, 0.15


def simulate(seed=20260401):
    rng = np.random.default_rng(seed)
    r = RATE / PER_YEAR
    s = VOLATILITY / np.sqrt(PER_YEAR)
    periods = YEARS * PER_YEAR
    factors = np.exp(np.log1p(r) - s * s / 2 + s * rng.standard_normal((periods, PATHS)))
    unit = np.zeros(PATHS)
    rows = np.empty((YEARS, PATHS))
    for k in range(periods):
        unit = unit * factors[k] + 1.0
        if (k + 1) % PER_YEAR == 0:
            rows[(k + 1) // PER_YEAR - 1] = unit * INSTALLMENT
    percentiles = np.percentile(rows, [5, 25, 50, 75, 95], axis=1, method="inverted_cdf")
    means = rows.mean(axis=1)
    target = INSTALLMENT * ((1 + r) ** periods - 1) / r
    reach = np.mean(rows[-1] >= target) * 100
    return percentiles, means, reach


def main():
    times, cpu = [], []
    for _ in range(7):
        start, start_cpu = time.perf_counter(), time.process_time()
        percentiles, means, reach = simulate()
        times.append(time.perf_counter() - start)
        cpu.append(time.process_time() - start_cpu)
    print(f"numpy {np.__version__}: {PATHS:,} paths x {YEARS * PER_YEAR} periods with percentiles")
    print(f"  best {min(times) * 1e3:.1f} ms, median {sorted(times)[len(times) // 2] * 1e3:.1f} ms"
          f" (processor time: best {min(cpu) * 1e3:.1f} ms)")
    print(f"  final median {percentiles[2][-1]:,.0f} yen, mean {means[-1]:,.0f} yen, reach {reach:.2f} %")


if __name__ == "__main__":
    main()
