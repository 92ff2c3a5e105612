#include "platform/TimeLeftEstimator.h"

#include <algorithm>
#include <cmath>

namespace orvalis::platform {

namespace {

// The speed is sampled at most this often, so that a burst of reports within a moment
// (a window refreshing, a tool printing several lines at once) does not read as a spurt.
constexpr double kSampleSeconds = 1.0;
// How long the speed takes to follow a change: a new speed has about two thirds of its
// weight after this many seconds.
constexpr double kSmoothingSeconds = 10.0;
// How far the figure shown may move, per second of time passed, away from where the last
// figure would have counted down to: this share of it plus one second.
constexpr double kStepShare = 0.05;
constexpr double kStepSeconds = 1.0;
// Progress that goes back by more than this share is a new stage of the job; by less, a
// rounding (a percentage after a finer share).
constexpr double kNewStageDrop = 0.01;

}  // namespace

TimeLeftEstimator::TimeLeftEstimator(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {
    Restart();
}

void TimeLeftEstimator::Restart() { RestartAt(clock_()); }

void TimeLeftEstimator::RestartAt(TimePoint now) {
    start_ = now;
    lastSample_ = start_;
    lastShare_ = 0;
    startShare_ = 0;
    sampleShare_ = 0;
    rate_ = 0;
    haveRate_ = false;
    shown_.reset();
    done_ = false;
}

double TimeLeftEstimator::SecondsSince(TimePoint from, TimePoint to) const {
    return std::chrono::duration<double>(to - from).count();
}

void TimeLeftEstimator::Report(double share) {
    if (!std::isfinite(share)) return;
    share = std::clamp(share, 0.0, 1.0);
    const TimePoint now = clock_();
    if (share < lastShare_ - kNewStageDrop) {
        // A new stage of the job: what was learnt about the last one does not hold for it.
        RestartAt(now);
        startShare_ = sampleShare_ = share;
    } else if (share < lastShare_) {
        share = lastShare_;  // a coarser report of the same progress
    }
    lastShare_ = share;
    done_ = share >= 1.0;
    if (done_) return;

    const double sinceSample = SecondsSince(lastSample_, now);
    if (sinceSample >= kSampleSeconds) {
        const double sampled = (share - sampleShare_) / sinceSample;
        if (!haveRate_) {
            // The first speed is the average since the start.
            const double sinceStart = SecondsSince(start_, now);
            rate_ = sinceStart > 0 ? (share - startShare_) / sinceStart : sampled;
            haveRate_ = true;
        } else {
            const double weight = 1.0 - std::exp(-sinceSample / kSmoothingSeconds);
            rate_ += weight * (sampled - rate_);
        }
        lastSample_ = now;
        sampleShare_ = share;
    }

    if (!haveRate_ || share < kLeastShare || now - start_ < kLeastTime) return;
    // A job that stands still has no finite estimate: the figure then grows by the step.
    const double estimate = rate_ > 0 ? (1.0 - share) / rate_ : HUGE_VAL;
    if (!shown_) {
        if (!std::isfinite(estimate)) return;
        shown_ = estimate;
    } else {
        const double passed = std::max(0.0, SecondsSince(shownAt_, now));
        const double expected = std::max(0.0, *shown_ - passed);
        const double step = (kStepShare * expected + kStepSeconds) * passed;
        shown_ = std::clamp(estimate, std::max(0.0, expected - step), expected + step);
    }
    shownAt_ = now;
}

std::optional<int64_t> TimeLeftEstimator::SecondsLeft() const {
    if (done_ || !shown_) return std::nullopt;
    return static_cast<int64_t>(std::llround(*shown_));
}

}  // namespace orvalis::platform
