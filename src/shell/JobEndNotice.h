#pragma once
// A word when a long job ends: a job that ran for a while and ended while the person was
// busy in another program leaves a desktop notice saying how it ended; a click on the
// notice brings the main window back.

#include <chrono>
#include <optional>
#include <string>

#include "toolkit/UIDefs.h"

namespace orvalis::shell {

enum class JobEnd { Done, Failed, Cancelled };

// How long a job must have run for its end to earn a notice.
inline constexpr std::chrono::seconds kLongJob{30};

class JobEndNotice {
public:
    // Starts timing a job that the main window mainWindow starts now. jobNameKey names the
    // job in the "Messages" section ("BurnerCD").
    JobEndNotice(DuiLib::HWND mainWindow, std::string jobNameKey);

    // The job's window has closed, the job ended so. A job that took at least the long-job
    // time, while none of the program's windows is active, gets its notice. True when one
    // was shown. UI thread.
    bool Ended(JobEnd how);

    // Tests make a long job short. Null brings kLongJob back.
    static void SetLongJobForTests(std::optional<std::chrono::milliseconds> threshold);

private:
    DuiLib::HWND mainWindow_;
    std::string jobNameKey_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace orvalis::shell
