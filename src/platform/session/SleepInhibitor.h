#pragma once
// Keeps the machine awake while a job runs: a systemd-logind inhibitor lock for sleep and
// idle, held from construction to destruction. A laptop that suspends in the middle of a
// burn leaves a spoiled disc behind.
//
// The lock is a file descriptor that logind hands out; logind lets the machine sleep again
// as soon as it is closed, which the destructor does, however the job ended. Where there is
// no system bus or no logind, or logind refuses, nothing is held and the job runs as before;
// asking never takes more than a moment. The bus is the one DBUS_SYSTEM_BUS_ADDRESS names,
// else the standard system bus.

#include <string>

#include "platform/UniqueFd.h"

namespace orvalis::platform {

inline constexpr const char* kInhibitWhat = "sleep:idle";
inline constexpr const char* kInhibitWho = "Orvalis";
inline constexpr const char* kInhibitMode = "block";
inline constexpr const char* kInhibitWhyBurning = "Orvalis is burning a disc";

class SleepInhibitor {
public:
    // why: what the desktop shows as the reason ("Orvalis is burning a disc").
    explicit SleepInhibitor(const std::string& why);
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;
    // Closing the lock's descriptor gives it back.
    ~SleepInhibitor() = default;

    bool Held() const { return static_cast<bool>(lock_); }
    // Gives the lock back now.
    void Release() { lock_.Reset(); }

private:
    UniqueFd lock_;
};

}  // namespace orvalis::platform
