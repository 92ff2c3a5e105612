// The time-left estimate, fed with progress sequences on a clock the test moves.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/TimeLeftEstimator.h"

namespace orvalis::platform {
namespace {

struct Sample {
    double seconds;  // since the job started
    double share;
};

// A job that does `rate` of its work per second, reported every `every` seconds up to `until`.
std::vector<Sample> Steady(double rate, double every, double until, double from = 0, double shareFrom = 0) {
    std::vector<Sample> out;
    for (double t = from + every; t <= until + 1e-9; t += every) out.push_back({t, shareFrom + rate * (t - from)});
    return out;
}

std::vector<Sample> Then(std::vector<Sample> a, const std::vector<Sample>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Estimates {
    std::vector<std::optional<int64_t>> shown;  // after each sample
};

Estimates Feed(const std::vector<Sample>& samples) {
    std::chrono::steady_clock::time_point now{};
    const auto start = now;
    TimeLeftEstimator estimator([&] { return now; });
    Estimates run;
    for (const Sample& s : samples) {
        now = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s.seconds));
        estimator.Report(s.share);
        run.shown.push_back(estimator.SecondsLeft());
    }
    return run;
}

TEST(TimeLeftEstimator, SequencesOfProgress) {
    struct Case {
        const char* what;
        std::vector<Sample> samples;
        std::optional<int64_t> low, high;  // the last estimate lies in [low, high]; none: no estimate
    };
    const std::vector<Case> cases = {
        {"a steady job, 1 % a second, at 20 %", Steady(0.01, 1, 20), 79, 81},
        {"the same reported ten times a second", Steady(0.01, 0.1, 20), 79, 81},
        {"reported only every 5 %", Steady(0.01, 5, 20), 79, 81},
        {"half done after 4 seconds: too early", Steady(0.125, 1, 4), std::nullopt, std::nullopt},
        {"a minute for 4 %: too little done", Steady(0.04 / 60, 1, 60), std::nullopt, std::nullopt},
        {"done", Then(Steady(0.01, 1, 20), {{21, 1.0}}), std::nullopt, std::nullopt},
        {"halves its speed and keeps it: the estimate follows",
         Then(Steady(0.01, 1, 20), Steady(0.005, 1, 120, 20, 0.2)), 59, 61},
        {"a new stage starts again: hidden for its first seconds",
         Then(Steady(0.01, 1, 30), Steady(0.05, 1, 34, 30, 0)), std::nullopt, std::nullopt},
        {"a new stage, once known, has its own estimate",
         Then(Steady(0.01, 1, 30), Steady(0.02, 1, 60, 30, 0)), 19, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Estimates run = Feed(c.samples);
        ASSERT_FALSE(run.shown.empty());
        const std::optional<int64_t> last = run.shown.back();
        if (!c.low) {
            EXPECT_FALSE(last.has_value()) << *last;
        } else {
            ASSERT_TRUE(last.has_value());
            EXPECT_GE(*last, *c.low);
            EXPECT_LE(*last, *c.high);
        }
    }
}

TEST(TimeLeftEstimator, NothingBeforeFivePercentAndFiveSeconds) {
    // 2 % a second: 5 % is reached after 2.5 seconds, but nothing is shown before 5 seconds.
    const std::vector<Sample> fast = Steady(0.02, 0.5, 10);
    const Estimates run = Feed(fast);
    for (size_t i = 0; i < fast.size(); ++i) {
        EXPECT_EQ(run.shown[i].has_value(), fast[i].seconds >= 5) << fast[i].seconds;
    }
}

TEST(TimeLeftEstimator, NeverJumpsWhenTheJobSpurtsOrStalls) {
    // 1 % a second; then a stall of 20 seconds; then ten times as fast for 3 seconds; then as before.
    std::vector<Sample> samples = Steady(0.01, 1, 20);
    for (double t = 21; t <= 40; ++t) samples.push_back({t, 0.2});
    samples = Then(samples, Steady(0.1, 1, 43, 40, 0.2));
    samples = Then(samples, Steady(0.01, 1, 60, 43, 0.5));
    const Estimates run = Feed(samples);
    for (size_t i = 1; i < samples.size(); ++i) {
        if (!run.shown[i] || !run.shown[i - 1]) continue;
        const double passed = samples[i].seconds - samples[i - 1].seconds;
        const double expected = std::max(0.0, static_cast<double>(*run.shown[i - 1]) - passed);
        // A twentieth of the figure and a second, per second passed, and one for the rounding.
        const double allowed = (0.05 * expected + 1) * passed + 1;
        EXPECT_LE(std::abs(*run.shown[i] - expected), allowed) << "at " << samples[i].seconds << " s";
    }
    // The stall made the figure grow, but slowly; the spurt brought it down, but slowly.
    const auto at = [&](double seconds) {
        for (size_t i = 0; i < samples.size(); ++i)
            if (samples[i].seconds == seconds) return *run.shown[i];
        return int64_t{-1};
    };
    EXPECT_GT(at(40), at(20));
    EXPECT_LT(at(40), 4 * at(20));
    EXPECT_LT(at(43), at(40));
    EXPECT_GT(at(43), 5);  // half the work was left, at the old speed 50 seconds
}

TEST(TimeLeftEstimator, IgnoresNonsenseAndRestartsOnRequest) {
    std::chrono::steady_clock::time_point now{};
    TimeLeftEstimator estimator([&] { return now; });
    for (int t = 1; t <= 20; ++t) {
        now += std::chrono::seconds(1);
        estimator.Report(0.01 * t);
    }
    ASSERT_TRUE(estimator.SecondsLeft().has_value());
    estimator.Report(std::nan(""));
    EXPECT_TRUE(estimator.SecondsLeft().has_value());
    estimator.Restart();
    EXPECT_FALSE(estimator.SecondsLeft().has_value());
    estimator.ReportPercent(50);
    EXPECT_FALSE(estimator.SecondsLeft().has_value());
}

}  // namespace
}  // namespace orvalis::platform
