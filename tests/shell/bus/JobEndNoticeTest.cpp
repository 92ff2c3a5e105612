// The word at the end of a long job: when a notice is sent and what it says, and that a
// click on it brings the main window back.
#include <chrono>
#include <thread>

#include "platform/session/FakeSessionServices.h"
#include "shell/JobEndNotice.h"
#include "shell/ShellFixture.h"
#include "toolkit/WindowWnd.h"

namespace shell_test {
namespace {

using orvalis::testing::FakeSessionServices;
using namespace std::chrono_literals;

class JobEndNoticeTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        ASSERT_TRUE(services.ok());
        main = OpenMainWindow();
        JobEndNotice::SetLongJobForTests(0ms);
    }
    void TearDown() override {
        JobEndNotice::SetLongJobForTests(std::nullopt);
        host.SetApplicationActive(true);
        ShellTest::TearDown();
    }
    std::string Msg(const std::string& key) { return catalogue->LookUpText("Messages", key); }

    FakeSessionServices services{FakeSessionServices::kNotifications};
    CMainWnd* main = nullptr;
};

TEST_F(JobEndNoticeTest, ALongJobEndingWhileThePersonIsElsewhereSaysHowItEnded) {
    host.SetApplicationActive(false);
    struct Case {
        JobEnd how;
        const char* key;
    };
    for (const Case& c : {Case{JobEnd::Done, "NoticeDone"}, Case{JobEnd::Failed, "NoticeFailed"},
                          Case{JobEnd::Cancelled, "NoticeCancelled"}}) {
        JobEndNotice notice(main->GetHWND(), "BurnerDVD");
        EXPECT_TRUE(notice.Ended(c.how));
        const auto notices = services.Notices();
        ASSERT_FALSE(notices.empty());
        std::string expected = Msg(c.key);
        expected.replace(expected.find("%1"), 2, Msg("BurnerDVD"));
        EXPECT_EQ(notices.back().body, expected);
        EXPECT_EQ(notices.back().summary, "Orvalis");
        EXPECT_EQ(notices.back().appName, "Orvalis");
    }
    EXPECT_EQ(services.Notices().size(), 3u);
    EXPECT_EQ(services.Notices()[0].body, "Create a DVD-Video: finished");
}

TEST_F(JobEndNoticeTest, NoNoticeForAShortJobOrWhileThePersonIsLookingAtTheProgram) {
    // Looking at the program: its own window says how the job ended.
    JobEndNotice watched(main->GetHWND(), "BurnerCD");
    EXPECT_FALSE(watched.Ended(JobEnd::Done));
    // Elsewhere, but the job was short.
    host.SetApplicationActive(false);
    JobEndNotice::SetLongJobForTests(std::nullopt);
    JobEndNotice quick(main->GetHWND(), "BurnerCD");
    EXPECT_FALSE(quick.Ended(JobEnd::Done));
    EXPECT_TRUE(services.Notices().empty());
}

TEST_F(JobEndNoticeTest, AClickOnTheNoticeBringsTheMainWindowBack) {
    const HWND hwnd = main->GetHWND();
    ShowWindow(hwnd, SW_MINIMIZE);
    driver.PumpUntilIdle();
    ASSERT_TRUE(IsIconic(hwnd));
    host.SetApplicationActive(false);
    JobEndNotice notice(hwnd, "CreateImageFile");
    ASSERT_TRUE(notice.Ended(JobEnd::Done));
    ASSERT_EQ(services.Notices().size(), 1u);

    services.Click(services.Notices()[0].id);
    // The click arrives on the notifier's thread, which hands it to the window's.
    for (int i = 0; i < 500 && IsIconic(hwnd); ++i) {
        std::this_thread::sleep_for(10ms);
        driver.PumpUntilIdle();
    }
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

}  // namespace
}  // namespace shell_test
