#pragma once
// How long a job still needs, judged from the progress it has made so far. Shared by the
// progress windows and the command line's progress bar, so both say the same.
//
// The estimate is given only once it means something (at least 5 % done and 5 seconds
// gone), and it does not jump about: the job's speed is averaged over the last several
// seconds, and the figure shown moves towards a new estimate by a limited step, so a
// burst or a pause of the job changes it gradually.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvalis::platform {

class TimeLeftEstimator {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Nothing is shown before this share of the job is done and this time has passed.
    static constexpr double kLeastShare = 0.05;
    static constexpr std::chrono::seconds kLeastTime{5};

    // The clock is the steady clock unless a test gives its own.
    explicit TimeLeftEstimator(Clock clock = {});

    // The job has done this share of its work (0..1, e.g. sectors written / all sectors).
    // A share clearly smaller than the last one means the job began a new stage: the
    // estimate starts again from there.
    void Report(double share);
    // The same for a percentage.
    void ReportPercent(int32_t percent) { Report(percent / 100.0); }
    // Starts again as if the job had just begun (a new step of a job with several).
    void Restart();

    // The seconds left, rounded; nothing while too little is known or once the job is done.
    std::optional<int64_t> SecondsLeft() const;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    void RestartAt(TimePoint now);
    double SecondsSince(TimePoint from, TimePoint to) const;

    Clock clock_;
    TimePoint start_;
    TimePoint lastSample_;
    double lastShare_ = 0;
    double startShare_ = 0;      // the share at start_
    double sampleShare_ = 0;     // the share at lastSample_
    double rate_ = 0;            // smoothed share per second; 0 until the first sample
    bool haveRate_ = false;
    std::optional<double> shown_;  // the seconds left as last given
    TimePoint shownAt_;
    bool done_ = false;
};

}  // namespace orvalis::platform
