// The sleep inhibitor and the desktop notices, against stand-in services on the private bus
// of dbus-run-session: what is asked for, that the lock is held while a job runs and given
// back however the job ends, and that a click on a notice is heard.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "TestSupport.h"
#include "disc/DiscTestSupport.h"
#include "disc/MediaChecks.h"
#include "platform/recorders/RecorderResults.h"
#include "platform/session/DesktopNotifier.h"
#include "platform/session/FakeSessionServices.h"
#include "platform/session/SleepInhibitor.h"
#include "projects/BurnJob.h"

namespace orvalis {
namespace {

using testing::FakeSessionServices;

// Every test that uses this fixture needs the private session bus; the assertion in SetUp ends the
// test before its body runs when no such bus exists.
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
    }
};

// The SleepInhibitor's scope is the lock's lifetime: while the block runs, one Inhibit call with
// these four fields is recorded and its lock is open.
TEST_F(Session, TheInhibitorAsksLogindForSleepAndIdleAndHoldsTheLockUntilItGoes) {
    FakeSessionServices services;
    ASSERT_TRUE(services.ok());
    {
        platform::SleepInhibitor awake(platform::kInhibitWhyBurning);
        EXPECT_TRUE(awake.Held());
        ASSERT_EQ(services.InhibitCount(), 1u);
        EXPECT_EQ(services.InhibitField(0, "what"), "sleep:idle");
        EXPECT_EQ(services.InhibitField(0, "who"), "Orvalis");
        EXPECT_EQ(services.InhibitField(0, "why"), "Orvalis is burning a disc");
        EXPECT_EQ(services.InhibitField(0, "mode"), "block");
        EXPECT_TRUE(services.LockOpen(0));
    }
    EXPECT_FALSE(services.LockOpen(0));
}

TEST_F(Session, WithoutLogindOrWithoutABusNothingIsHeldAndNothingWaits) {
    {
        // Only the notification name is claimed, so the Inhibit call finds no owner for
        // org.freedesktop.login1.
        FakeSessionServices notificationsOnly(FakeSessionServices::kNotifications);
        ASSERT_TRUE(notificationsOnly.ok());
        platform::SleepInhibitor awake("no logind");
        EXPECT_FALSE(awake.Held());
    }
    orvalis::testing::TempDir dir;
    // Points the system bus at a socket path inside an empty temporary folder, so connecting
    // fails.
    orvalis::testing::ScopedEnv noBus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir / "no-such-socket");
    const auto start = std::chrono::steady_clock::now();
    platform::SleepInhibitor awake("no bus");
    EXPECT_FALSE(awake.Held());
    // The two-second bound checks that a missing bus makes the inhibitor give up at once instead
    // of waiting on a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A burn host that looks at the stand-in while the disc is being written.
class WatchingHost : public projects::BurnJobHost {
public:
    explicit WatchingHost(const FakeSessionServices& services) : services_(services) {}
    ResultCode UpdateProgress(int32_t) override { return cancel ? kJobCancelled : kOk; }
    intptr_t SendBurnProgress(int32_t action, const disc::BurnProgressRecord&) override {
        const size_t count = services_.InhibitCount();
        // The newest Inhibit call (count - 1) belongs to this job, because calls from earlier
        // passes stay in the list; once the lock is seen open during action 4, heldWhileWriting
        // stays true.
        if (action == 4 && count > 0) heldWhileWriting = heldWhileWriting || services_.LockOpen(count - 1);
        // Returning kBurnStop on action 4 stops the burn partway, which is the stopped case in the
        // burn test.
        return stopWhenWriting && action == 4 ? disc::kBurnStop : disc::kBurnGoOn;
    }
    void ShowStep(std::string_view) override {}
    bool AskInsertDisc() override { return false; }

    bool stopWhenWriting = false;
    bool cancel = false;
    bool heldWhileWriting = false;

private:
    const FakeSessionServices& services_;
};

class JobsKeepTheMachineAwake : public Session {
protected:
    void SetUp() override {
        Session::SetUp();
        ASSERT_TRUE(services.ok());
        // One 200000-byte file is the only item of the data disc.
        const std::string file = machine.dir().Write("src/a.txt", std::string(200000, 'a'));
        project.Kind = media::DiscProject::kDataDisc;
        project.Items = {{0, 200000, file}};
        job.project = &project;
        job.recorder = &recorder;
        job.volumeLabel = "AWAKE";
    }
    // job.recorder points at this member, so replacing the value here changes the recorder the job
    // uses.
    void UseRecorder(const std::string& id) { recorder = {0, "[File Recorder]", id}; }

    FakeSessionServices services;
    disc::testing::EmulatedRecorders machine;
    media::DiscProject project;
    disc::RecorderInfo recorder;
    projects::BurnJob job;
};

TEST_F(JobsKeepTheMachineAwake, ABurnHoldsTheLockWhileWritingAndGivesItBackWhenDoneOrStopped) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped while writing" : "written to the end");
        // Both passes share one services object, so before is the index of the Inhibit call this
        // pass makes.
        const size_t before = services.InhibitCount();
        // Each pass gets a recorder of its own, so the second write starts on a blank disc.
        UseRecorder(machine.Add(stop ? "stopped" : "done", "File Recorder", "6,8", 6, 2295104));
        WatchingHost host(services);
        host.stopWhenWriting = stop;
        const projects::BurnJobResult r = projects::RunBurnJob(job, host);
        EXPECT_EQ(r.result, stop ? recorders::kRequestCancelled : kOk);
        ASSERT_EQ(services.InhibitCount(), before + 1);
        EXPECT_EQ(services.InhibitField(before, "why"), "Orvalis is burning a disc");
        EXPECT_TRUE(host.heldWhileWriting);
        EXPECT_FALSE(services.LockOpen(before));
    }
}

TEST_F(JobsKeepTheMachineAwake, AJobThatFailsOrIsRefusedGivesTheLockBackToo) {
    // No disc, and the person does not insert one: the job gives up.
    UseRecorder(machine.Add("empty", "File Recorder", "6,8", 0, 2295104));
    WatchingHost host(services);
    // No disc, and the host declines the insert question, so the burn stops with
    // kInsertDiscRefused.
    EXPECT_EQ(projects::RunBurnJob(job, host).result, kInsertDiscRefused);
    // An erase of a recorder that does not exist fails at once.
    EXPECT_NE(disc::QuickErase("/no/such/recorder"), kOk);
    // Two calls show that the erase also asked for a lock even though it failed at once, and both
    // locks must be closed afterwards.
    ASSERT_EQ(services.InhibitCount(), 2u);
    EXPECT_EQ(services.InhibitField(1, "why"), "Orvalis is erasing a disc");
    EXPECT_FALSE(services.LockOpen(0));
    EXPECT_FALSE(services.LockOpen(1));
}

TEST_F(JobsKeepTheMachineAwake, TheCommandLineAsksForTheLockForItsBurnAndGivesItBack) {
    const std::string cli = orvalis::testing::BinDir() + "/orvalis-cli";
    ASSERT_TRUE(std::filesystem::exists(cli));
    const std::string dvd = machine.Add("cli", "File Recorder", "6,8", 6, 2295104);
    const auto burned = orvalis::testing::RunCommand("'" + cli + "' --quiet burn --recorder '" + dvd + "' '" +
                                                     project.Items[0].path + "' 2>&1");
    ASSERT_EQ(burned.status, 0) << burned.output;
    ASSERT_EQ(services.InhibitCount(), 1u);
    EXPECT_EQ(services.InhibitField(0, "why"), "Orvalis is burning a disc");
    EXPECT_FALSE(services.LockOpen(0));
}

TEST_F(Session, ANoticeComesFromOrvalisWithADefaultActionAndItsClickIsHeard) {
    FakeSessionServices services;
    ASSERT_TRUE(services.ok());
    std::mutex mutex;
    std::condition_variable changed;
    int clicks = 0;
    // The callback may run on another thread, so clicks is guarded by mutex and waited for through
    // changed.
    platform::DesktopNotifier notifier([&] {
        std::lock_guard hold(mutex);
        ++clicks;
        changed.notify_all();
    });
    ASSERT_TRUE(notifier.Notify("Orvalis", "Burn a data disc: finished"));
    const auto notices = services.Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].appName, "Orvalis");
    EXPECT_EQ(notices[0].summary, "Orvalis");
    EXPECT_EQ(notices[0].body, "Burn a data disc: finished");
    ASSERT_FALSE(notices[0].actions.empty());
    EXPECT_EQ(notices[0].actions[0], "default");

    // Another action, or a notice that is not ours, is no click on ours.
    services.Click(notices[0].id, "dismiss");
    services.Click(notices[0].id + 100);
    services.Click(notices[0].id);
    std::unique_lock hold(mutex);
    EXPECT_TRUE(changed.wait_for(hold, std::chrono::seconds(5), [&] { return clicks > 0; }));
    hold.unlock();
    // Releases the lock and waits a further 100 ms, so that a wrongly counted click still has time
    // to arrive before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    hold.lock();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Session, WithoutANotificationServiceANoticeIsNotShownAndNothingBreaks) {
    // Only logind is claimed, so Notify finds no owner for the notification name and returns
    // false, and the empty callback is never called.
    FakeSessionServices logindOnly(FakeSessionServices::kLogind);
    ASSERT_TRUE(logindOnly.ok());
    platform::DesktopNotifier notifier([] {});
    EXPECT_FALSE(notifier.Notify("Orvalis", "nobody hears this"));
}

}  // namespace
}  // namespace orvalis
