/*
 * Burns a data project onto emulated recorders backed by plain files, then checks the result from
 * outside: the extracted tree, the medium state, the eject count, the session file and the
 * progress messages a RecordingWindow collected. Burn's SetUp gives every test the same three
 * items and a blank emulated DVD. Tests then vary the eject and close options, pre-fill or delete
 * the backing file, or set stop answers on the window or the verify sink. Verify tests damage the
 * backing file inside verifyStarting, between write and read-back. Two smaller suites cover client
 * names for acquiring a recorder, and the event sink's one-message-per-event and
 * one-cancel-per-stop rules.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "DiscTestSupport.h"
#include "disc/BurnProject.h"
#include "disc/CDiscFormatDataEvent.h"
#include "disc/MediaChecks.h"
#include "platform/FileSystem.h"
#include "platform/recorders/EmulatedDevice.h"
#include "platform/recorders/RecorderResults.h"

namespace orvalis::disc {
namespace {

using testing::EmulatedRecorders;
using testing::ExtractImage;
using testing::RecordingWindow;

// Result codes compared against what BurnProject returns.
constexpr int32_t kMediaNotBlank = static_cast<int32_t>(0xC0AA0405);
constexpr int32_t kRequestCancelled = static_cast<int32_t>(0xC0AA0002);

class Burn : public ::testing::Test {
protected:
    void SetUp() override {
        // Two files from different folders and a folder with a tree below it.
        x = machine.dir().Write("src/a/x.txt", "the x file\n");
        y = machine.dir().Write("src/b/y.txt", std::string(70000, 'y'));
        machine.dir().Write("src/Photos/2019/beach.jpg", "jpeg bytes");
        machine.dir().Write("src/Photos/top.jpg", "top");
        project.Kind = media::DiscProject::kDataDisc;
        // Files x and y come from different source folders but must land side by side in the disc
        // root, while the Photos folder keeps its subtree.
        project.Items = {{0, 11, x}, {0, 70000, y}, {1, 13, machine.dir() / "src/Photos"}};
        dvd = machine.Add("dvd", "File Recorder", "6,8", 6, 2295104);
    }
    // The label MYDISC is used throughout, and the window pointer receives every progress message
    // of the burn.
    int32_t BurnTo(const std::string& id, EjectAfterBurn eject, CloseMedia close) {
        return BurnProject(project, 0, "MYDISC", id, eject, close, &window);
    }
    // A missing backing file reads as empty, so a blank disc and a burn that wrote nothing both
    // give "".
    std::string Backing() { return platform::ReadWholeFile(machine.Backing("dvd")).value_or(""); }

    EmulatedRecorders machine;
    media::DiscProject project;
    RecordingWindow window;
    std::string x, y, dvd;
};

TEST_F(Burn, ADataProjectLandsOnTheBlankDiscWithFilesInTheRoot) {
    ASSERT_EQ(BurnTo(dvd, EjectAfterBurn::Yes, CloseMedia::Yes), kOk);

    std::string out = ExtractImage(machine.Backing("dvd"), machine.dir() / "out");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(platform::ReadWholeFile(out + "/x.txt"), "the x file\n");
    EXPECT_EQ(platform::ReadWholeFile(out + "/y.txt"), std::string(70000, 'y'));
    EXPECT_EQ(platform::ReadWholeFile(out + "/Photos/2019/beach.jpg"), "jpeg bytes");
    EXPECT_EQ(platform::ReadWholeFile(out + "/Photos/top.jpg"), "top");
    // There is no folder "a" on the disc, which shows that a file item goes to the root, not below
    // its source folder.
    EXPECT_FALSE(platform::PathExists(out + "/a"));
    EXPECT_EQ(GetMediaState(dvd), kMediaHoldsData);
    EXPECT_EQ(recorders::EmulatedEjectCount(machine.Backing("dvd")), 1);

    // The window heard the write from start to end; only writing and finalisation carry
    // figures, and the last writing message reaches the end of the image.
    std::vector<int32_t> actions = window.Actions();
    // At least five messages are expected. The first three actions are 0, 2 and 4 (writing), and
    // the last two are 5 then 6.
    ASSERT_GE(actions.size(), 5u);
    EXPECT_EQ(actions[0], 0);
    EXPECT_EQ(actions[1], 2);
    EXPECT_EQ(actions[2], 4);
    EXPECT_EQ(actions[actions.size() - 2], 5);
    EXPECT_EQ(actions.back(), 6);
    const BurnProgressRecord zeros{};
    for (const auto& m : window.messages) {
        // Only actions 4 and 5 may carry figures; every other message must have an all-zero
        // record.
        if (m.action != 4 && m.action != 5) {
            EXPECT_EQ(std::memcmp(&m.record, &zeros, sizeof zeros), 0) << "action " << m.action;
        }
        if (m.action == 4) {
            // sectorCount counts 2048-byte sectors, so a 100-sector image means a 204800-byte
            // backing file.
            EXPECT_EQ(m.record.sectorCount * 2048u, Backing().size());
        }
    }
}

TEST_F(Burn, CloseMediaDecidesWhetherTheDiscStaysAppendable) {
    for (CloseMedia close : {CloseMedia::Yes, CloseMedia::No}) {
        // Deleting the backing file makes the disc blank again before each pass.
        platform::DeleteFile(machine.Backing("dvd"));
        ASSERT_EQ(BurnTo(dvd, EjectAfterBurn::No, close), kOk);
        EXPECT_EQ(platform::ReadWholeFile(recorders::EmulatedSessionFile(machine.Backing("dvd"))),
                  close == CloseMedia::Yes ? "closed\n" : "appendable\n");
        EXPECT_EQ(GetMediaState(dvd), kMediaHoldsData);
    }
    // Both passes use EjectAfterBurn::No, so the drive was never ejected.
    EXPECT_EQ(recorders::EmulatedEjectCount(machine.Backing("dvd")), 0);
}

TEST_F(Burn, ADiscHoldingDataIsRefusedUntouchedAndNotEjected) {
    platform::WriteWholeFile(machine.Backing("dvd"), "earlier session");
    // Existing data refuses the burn before anything is written: the contents are kept and there
    // is no eject.
    EXPECT_EQ(BurnTo(dvd, EjectAfterBurn::Yes, CloseMedia::Yes), kMediaNotBlank);
    EXPECT_EQ(Backing(), "earlier session");
    EXPECT_EQ(recorders::EmulatedEjectCount(machine.Backing("dvd")), 0);
}

TEST_F(Burn, AStopAnswerAtTheFirstWritingMessageCancelsOnceAndWritesNothing) {
    // The window answers stop at its first writing message. The job must return the cancelled
    // code, with exactly one stop answer, the last message being that writing one, and the disc
    // still blank.
    window.stopWhenWriting = true;
    EXPECT_EQ(BurnTo(dvd, EjectAfterBurn::Yes, CloseMedia::Yes), kRequestCancelled);
    int stops = 0;
    for (const auto& m : window.messages) stops += m.answer == kBurnStop ? 1 : 0;
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(window.messages.back().action, 4);  // nothing was heard after the stop
    EXPECT_TRUE(Backing().empty());
    EXPECT_EQ(GetMediaState(dvd), kMediaBlank);
    EXPECT_EQ(recorders::EmulatedEjectCount(machine.Backing("dvd")), 0);
}

TEST_F(Burn, NothingIsWrittenWhenTheRecorderOrTheImageFails) {
    std::string cdOnly = machine.Add("reader", "Reader", "", 4, 1000);
    // An id with no backing device, and a reader added with an empty profile list, both fail
    // during setup.
    EXPECT_EQ(BurnTo("emulated:/nowhere.img", EjectAfterBurn::No, CloseMedia::Yes), kCannotSetUp);
    EXPECT_EQ(BurnTo(cdOnly, EjectAfterBurn::No, CloseMedia::Yes), kCannotSetUp);

    // A file that went away after it was added: its AddFile fails and the disc stays blank.
    project.Items.push_back({0, 5, machine.dir() / "src/gone.txt"});
    // The missing file fails while the image is built, before any message is sent or any backing
    // file appears.
    EXPECT_EQ(BurnTo(dvd, EjectAfterBurn::Yes, CloseMedia::Yes), recorders::kPointerInvalid);
    EXPECT_FALSE(platform::PathExists(machine.Backing("dvd")));
    EXPECT_TRUE(window.messages.empty());
}

// The percentages a read-back reports; a stop answer at a chosen figure.
struct VerifyProgress : ProgressSink {
    std::vector<int32_t> percents;
    int32_t stopAt = -1;
    ResultCode UpdateProgress(int32_t percent) override {
        percents.push_back(percent);
        // With stopAt -1 the sink never cancels. With stopAt 0 it cancels at the first report,
        // because every percent is at least 0.
        return percent >= stopAt && stopAt >= 0 ? kJobCancelled : kOk;
    }
};

std::string Sha256Of(const std::string& path) {
    auto out = orvalis::testing::RunCommand("sha256sum '" + path + "'");
    // sha256sum prints the 64-hex-digit digest before the path, so the first 64 characters are the
    // digest.
    return out.output.substr(0, 64);
}

TEST_F(Burn, AVerifiedBurnReadsTheDiscBackAndRecordsTheSha256OfWhatWasWritten) {
    VerifyProgress progress;
    bool started = false;
    BurnChecks checks;
    checks.verify = VerifyAfterBurn::Yes;
    checks.verifyProgress = &progress;
    // Runs after the write and before the read-back; an eject count of 0 here shows the read-back
    // comes before the eject.
    checks.verifyStarting = [&] {
        started = true;
        EXPECT_EQ(recorders::EmulatedEjectCount(machine.Backing("dvd")), 0);  // read back before the eject
    };
    ASSERT_EQ(BurnProject(project, 0, "MYDISC", dvd, EjectAfterBurn::Yes, CloseMedia::Yes, &window, &checks), kOk);
    EXPECT_TRUE(started);
    EXPECT_TRUE(checks.verified);
    EXPECT_EQ(checks.firstDifferingSector, -1);
    EXPECT_EQ(checks.sha256, Sha256Of(machine.Backing("dvd")));
    ASSERT_FALSE(progress.percents.empty());
    EXPECT_EQ(progress.percents.back(), 100);
    // The percents must be non-decreasing, since is_sorted allows repeats.
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    EXPECT_EQ(recorders::EmulatedEjectCount(machine.Backing("dvd")), 1);

    // Without the check box the disc is not read back, and the checksum is still recorded.
    platform::DeleteFile(machine.Backing("dvd"));
    BurnChecks unchecked;
    // The window is reused, so its messages pile up, but nothing below reads them.
    ASSERT_EQ(BurnProject(project, 0, "MYDISC", dvd, EjectAfterBurn::No, CloseMedia::Yes, &window, &unchecked), kOk);
    EXPECT_FALSE(unchecked.verified);
    EXPECT_EQ(unchecked.sha256, Sha256Of(machine.Backing("dvd")));
}

TEST_F(Burn, ADiscAlteredBetweenWriteAndReadBackFailsNamingTheFirstDifferingSector) {
    struct Case {
        const char* what;
        std::function<void(const std::string& backing)> alter;
        int64_t sector;
    };
    const Case cases[] = {
        {"a changed byte in sector 20 and one in 25",
         [](const std::string& backing) {
             std::string bytes = platform::ReadWholeFile(backing).value_or("");
             // Sector n starts at byte n*2048. Bytes are flipped in sectors 20 and 25, so the
             // first differing sector reported is 20.
             bytes[20 * 2048 + 100] ^= 0x01;
             bytes[25 * 2048] ^= 0x40;
             platform::WriteWholeFile(backing, bytes);
         },
         20},
        {"a disc that ends after sector 30",
         [](const std::string& backing) { ASSERT_EQ(::truncate(backing.c_str(), 30 * 2048 + 7), 0); }, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::DeleteFile(machine.Backing("dvd"));
        BurnChecks checks;
        checks.verify = VerifyAfterBurn::Yes;
        // Between the write and the read-back, as a failing medium would.
        checks.verifyStarting = [&] { c.alter(machine.Backing("dvd")); };
        EXPECT_EQ(BurnProject(project, 0, "MYDISC", dvd, EjectAfterBurn::Yes, CloseMedia::Yes, &window, &checks),
                  kVerifyMismatch);
        EXPECT_FALSE(checks.verified);
        EXPECT_EQ(checks.firstDifferingSector, c.sector);
        // The digest is still recorded when the read-back does not match.
        EXPECT_EQ(checks.sha256.size(), 64u);
        // A failed read-back skips the eject, even with EjectAfterBurn::Yes.
        EXPECT_EQ(recorders::EmulatedEjectCount(machine.Backing("dvd")), 0);
    }
}

TEST_F(Burn, StoppingTheReadBackEndsTheJobWithTheStopAnswer) {
    VerifyProgress progress;
    // The first reported percent cancels, so exactly one percent is seen and the job returns the
    // stop answer.
    progress.stopAt = 0;
    BurnChecks checks;
    checks.verify = VerifyAfterBurn::Yes;
    checks.verifyProgress = &progress;
    EXPECT_EQ(BurnProject(project, 0, "MYDISC", dvd, EjectAfterBurn::Yes, CloseMedia::Yes, &window, &checks),
              kJobCancelled);
    EXPECT_FALSE(checks.verified);
    EXPECT_EQ(progress.percents.size(), 1u);
    EXPECT_EQ(recorders::EmulatedEjectCount(machine.Backing("dvd")), 0);
}

TEST(AcquireRecorder, RefusesBadClientNamesWithoutTakingTheRecorder) {
    EmulatedRecorders machine;
    std::string id = machine.Add("r", "Writer", "6", 6, 1000);
    // Names of 64 characters, empty names and names with a slash are each refused, and the owner
    // comes back empty, overwriting the "?" placeholder.
    for (const std::string& name : {std::string(64, 'n'), std::string(), std::string("a/b")}) {
        RecorderHandle recorder = OpenRecorder(id);
        EXPECT_FALSE(AcquireRecorder(recorder, name)) << name;
        std::string owner = "?";
        recorder.recorder()->ExclusiveAccessOwner(&owner);
        EXPECT_EQ(owner, "");
    }
    RecorderHandle recorder = OpenRecorder(id);
    EXPECT_TRUE(AcquireRecorder(recorder, "VUDUriv"));
    // 63 characters is accepted, and a second request through the same handle succeeds even with a
    // different name.
    EXPECT_TRUE(AcquireRecorder(recorder, std::string(63, 'n')));  // the same holder may ask again
    RecorderHandle unopened = OpenRecorder("emulated:/nowhere.img");
    EXPECT_FALSE(AcquireRecorder(unopened, "VUDUriv"));
}

TEST(CDiscFormatDataEvent, SendsOneMessagePerEventAndCancelsOncePerStopAnswer) {
    EmulatedRecorders machine;
    RecorderHandle recorder = OpenRecorder(machine.Add("r", "Writer", "6", 6, 1000));
    recorders::DiscFormatData writer;
    ASSERT_EQ(writer.SetRecorder(*recorder.recorder()), kOk);
    auto sink = CDiscFormatDataEvent::Create();
    ASSERT_TRUE(sink->Connect(&writer));
    RecordingWindow window;
    window.stopWhenWriting = true;
    sink->SetNotifyWindow(&window);

    // The figures 1..10 are all distinct, so each record field can be traced to its source field.
    recorders::WriteProgress progress{recorders::WriteAction::InitializingHardware, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    sink->Update(writer, progress);
    // Stop answers are given only for writing messages, so the initialising event cancels nothing.
    EXPECT_EQ(writer.CancelWriteCalls(), 0);
    progress.currentAction = recorders::WriteAction::WritingData;
    sink->Update(writer, progress);
    sink->Update(writer, progress);
    // Two writing events bring two stop answers and two CancelWrite calls: one per stop answer,
    // not one per job.
    EXPECT_EQ(writer.CancelWriteCalls(), 2);
    ASSERT_EQ(window.messages.size(), 3u);
    const BurnProgressRecord zeros{};
    EXPECT_EQ(std::memcmp(&window.messages[0].record, &zeros, sizeof zeros), 0);
    const BurnProgressRecord& r = window.messages[1].record;
    EXPECT_EQ((std::vector<int32_t>{r.elapsedTime, r.remainingTime, r.totalTime, r.startLba, r.sectorCount,
                                    r.lastReadLba, r.lastWrittenLba, r.totalSystemBuffer, r.usedSystemBuffer,
                                    r.freeSystemBuffer}),
              (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    progress.currentAction = recorders::WriteAction::Finalization;
    // For finalisation, the three time figures are copied and startLba stays 0.
    BurnProgressRecord final = CDiscFormatDataEvent::RecordFor(progress);
    EXPECT_EQ((std::vector<int32_t>{final.elapsedTime, final.remainingTime, final.totalTime, final.startLba}),
              (std::vector<int32_t>{1, 2, 3, 0}));

    // Without a window nothing is sent and nothing is cancelled.
    sink->SetNotifyWindow(nullptr);
    progress.currentAction = recorders::WriteAction::WritingData;
    sink->Update(writer, progress);
    // The count stays at 2 from before: with no window there is no stop answer and no cancel.
    EXPECT_EQ(writer.CancelWriteCalls(), 2);
}

}  // namespace
}  // namespace orvalis::disc
