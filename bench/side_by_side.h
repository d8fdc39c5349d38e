// side_by_side.h - times two pieces of work alternately in one benchmark, so
// that their ratio is measured under the same conditions.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

class SideBySide {
public:
    // Counters are reported per call in this unit: 1e6 for microseconds,
    // 1e9 for nanoseconds.
    explicit SideBySide(double unitsPerSecond) : unitsPerSecond_(unitsPerSecond) {}

    // Times `batch` calls of each, in alternating order from one call of
    // run() to the next, so that neither always goes first.
    template <typename First, typename Second>
    void run(int batch, First first, Second second)
    {
        if (firstGoesFirst_) {
            first_ += timed(batch, first);
            second_ += timed(batch, second);
        } else {
            second_ += timed(batch, second);
            first_ += timed(batch, first);
        }
        firstGoesFirst_ = !firstGoesFirst_;
        calls_ += batch;
    }

    // Adds the mean cost of each, per call, and first / second.
    void report(benchmark::State& state, const std::string& firstName, const std::string& secondName) const
    {
        if (calls_ == 0)
            return;
        const double perCall = unitsPerSecond_ / static_cast<double>(calls_);
        state.counters[firstName] = first_ * perCall;
        state.counters[secondName] = second_ * perCall;
        state.counters["ratio"] = first_ / second_;
    }

private:
    template <typename Work>
    static double timed(int batch, Work& work)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; ++i)
            work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    double unitsPerSecond_;
    double first_ = 0.0;
    double second_ = 0.0;
    long long calls_ = 0;
    bool firstGoesFirst_ = true;
};
