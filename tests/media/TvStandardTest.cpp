// The television standard of a DVD-Video: the choice as typed or kept, the frame rate the
// transcoder prints, the vote of the videos, the chapter marks, and what a PAL job hands to
// the tools.
#include "media/TvStandard.h"

#include <gtest/gtest.h>

#include <tuple>

#include "MediaTestSupport.h"
#include "media/ToolOutput.h"
#include "media/Transcode.h"

using namespace orvalis;
using namespace orvalis::media;

TEST(TvStandardChoice, ReadsTheThreeWordsInAnyCaseAndNothingElse) {
    const std::pair<const char*, std::optional<TvStandardChoice>> cases[] = {
        {"pal", TvStandardChoice::kPal},   {"PAL", TvStandardChoice::kPal},    {" Ntsc\r", TvStandardChoice::kNtsc},
        {"auto", TvStandardChoice::kAuto}, {"Auto", TvStandardChoice::kAuto},  {"", std::nullopt},
        {"secam", std::nullopt},           {"pal-dvd", std::nullopt},          {"p al", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseTvStandardChoice(text), expected) << text;
    // What is written is read back as the same choice.
    for (TvStandardChoice choice : {TvStandardChoice::kAuto, TvStandardChoice::kNtsc, TvStandardChoice::kPal})
        EXPECT_EQ(ParseTvStandardChoice(TvStandardChoiceName(choice)), choice);
}

TEST(TvStandard, TheFrameRateIsReadFromTheVideoLineOnly) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"  Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1920x1080 [SAR 1:1 DAR 16:9], "
         "4000 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\n",
         25.0},
        {"  Stream #0:0: Video: mpeg2video (Main), yuv420p(tv, top first), 720x480 [SAR 8:9 DAR 4:3], 29.97 fps, "
         "59.94 tbr, 90k tbn\n",
         29.97},
        {"  Stream #0:0: Video: mpeg4, yuv420p, 160x120, 50 fps, 50 tbr, 50 tbn\n", 50.0},
        // No fps: the base rate.
        {"  Stream #0:0: Video: rawvideo, yuv420p, 320x240, 23.98 tbr, 1k tbn\n", 23.98},
        // A rate on another line (an audio stream, the next stream) is not the video's.
        {"  Stream #0:0: Video: mjpeg, yuvj420p, 640x480\n  Stream #0:1: Audio: aac, 48000 Hz, 25 fps\n", std::nullopt},
        {"  Stream #0:1: Audio: aac, 44100 Hz, stereo, 25 fps\n", std::nullopt},
        {"  Video: h264, 1k fps, 90k tbr", std::nullopt},
        {"  Video: h264, x25 fps, 25x tbr", std::nullopt},
        {"Video: h264, 0 fps, 0 tbr", std::nullopt},
    };
    for (const auto& [line, expected] : cases) {
        std::optional<double> rate = FrameRateOfVideoLine(line);
        ASSERT_EQ(rate.has_value(), expected.has_value()) << line;
        if (rate) {
            EXPECT_DOUBLE_EQ(*rate, *expected) << line;
        }
    }
}

TEST(TvStandard, MostVideosAt25Or50FramesMakeAPalDisc) {
    using Rates = std::vector<double>;
    const std::pair<Rates, TvStandard> cases[] = {
        {{}, TvStandard::kNtsc},
        {{25}, TvStandard::kPal},
        {{50}, TvStandard::kPal},
        {{29.97}, TvStandard::kNtsc},
        {{23.976}, TvStandard::kNtsc},
        {{25, 25, 29.97}, TvStandard::kPal},
        {{25, 29.97}, TvStandard::kNtsc},  // a tie keeps the default
        {{25, 0, 0}, TvStandard::kNtsc},   // a video of unknown rate counts for NTSC
        {{24.999, 50.0, 30}, TvStandard::kPal},
    };
    for (const auto& [rates, expected] : cases) {
        EXPECT_EQ(StandardOfFrameRates(rates), expected) << ::testing::PrintToString(rates);
    }
    for (auto [choice, standard, fromVideos] : {std::tuple{TvStandardChoice::kPal, TvStandard::kPal, false},
                                                {TvStandardChoice::kNtsc, TvStandard::kNtsc, false},
                                                {TvStandardChoice::kAuto, TvStandard::kNtsc, true}}) {
        DiscProject project;
        project.Standard = TvStandard::kPal;
        ChooseTvStandard(choice, project);
        EXPECT_EQ(project.Standard, standard);
        EXPECT_EQ(project.StandardFromVideos, fromVideos);
    }
}

TEST(TvStandard, AChapterStartsEachVideoAndEveryFiveMinutesBeforeItsEnd) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"},
        {299, "0"},
        {300, "0"},  // a mark at the very end would be an empty chapter
        {301, "0,0:05:00"},
        {12 * 60, "0,0:05:00,0:10:00"},
        {65 * 60 + 1, "0,0:05:00,0:10:00,0:15:00,0:20:00,0:25:00,0:30:00,0:35:00,0:40:00,0:45:00,0:50:00,0:55:00,"
                      "1:00:00,1:05:00"},
    };
    for (const auto& [seconds, marks] : cases) EXPECT_EQ(ChapterMarks(seconds), marks) << seconds;
}

TEST(TvStandard, APalTranscodeAsksForThePalTargetAndKeepsOnlyPalSizes) {
    EXPECT_EQ(TranscodeCommandLine("/d/tool", "/v/a.mp4", " 720x576", "/w/1.mpg", TvStandard::kPal),
              R"("/d/tool" -i "/v/a.mp4" -target pal-dvd -threads 4 -s  720x576  "/w/1.mpg" -y)");
    // An NTSC size in a PAL job (and the other way round) would leave black bars or a
    // stream players refuse: the target's own size is used.
    EXPECT_EQ(TranscodeCommandLine("/d/tool", "/v/a.mp4", " 720x480", "/w/1.mpg", TvStandard::kPal),
              R"("/d/tool" -i "/v/a.mp4" -target pal-dvd -threads 4  "/w/1.mpg" -y)");
    for (const char* size : {"720x576", "704x576", "352x576", "352x288"}) {
        EXPECT_TRUE(IsDvdFrameSize(size, TvStandard::kPal)) << size;
        EXPECT_FALSE(IsDvdFrameSize(size, TvStandard::kNtsc)) << size;
    }
    EXPECT_EQ(std::string(AuthoringFormat(TvStandard::kPal)), "pal");
    EXPECT_EQ(std::string(AuthoringFormat(TvStandard::kNtsc)), "ntsc");
}

namespace {
class TvStandardProbe : public orvalis::testing::MediaTest {};
}  // namespace

TEST_F(TvStandardProbe, AutoAsksTheTranscoderForEachVideosRate) {
    const std::string pal = MakeVideo("pal.mp4", 0.5);  // 25 frames per second
    const std::string ntsc = Path("ntsc.mp4");
    auto made = orvalis::testing::RunCommand(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=160x120:rate=30000/1001:duration=0.5 -c:v mpeg4 " +
        orvalis::testing::ShellWord(ntsc) + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;

    DiscProject project;
    ProbeVideo(project, ntsc);
    EXPECT_NEAR(project.FrameRate, 29.97, 0.01);
    ProbeVideo(project, pal);
    EXPECT_DOUBLE_EQ(project.FrameRate, 25);

    // Auto: the transcoding takes the standard from the probes it makes of every video before
    // the first is transcoded, and transcodes every one for it.
    struct Case {
        std::vector<std::string> videos;
        TvStandard standard;
        int height;  // of the transcoded frames
    };
    for (const Case& c : {Case{{pal, pal, ntsc}, TvStandard::kPal, 576}, Case{{pal, ntsc}, TvStandard::kNtsc, 480}}) {
        DiscProject project;
        project.Kind = DiscProject::kDvdVideo;
        for (const std::string& video : c.videos) project.Items.push_back({0, 0, video});
        project.WorkFolderPath = Path("work");
        platform::CreateFolderPath(project.WorkFolderPath);
        ChooseTvStandard(TvStandardChoice::kAuto, project);
        orvalis::testing::RecordingSink sink;
        ASSERT_EQ(TranscodeForDvd(project, sink), kOk);
        EXPECT_EQ(project.Standard, c.standard);
        for (const std::string& file : project.TranscodedFiles) {
            auto height = orvalis::testing::RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=height"
                                                       " -of csv=p=0 " + orvalis::testing::ShellWord(file));
            EXPECT_EQ(std::atoi(height.output.c_str()), c.height) << height.output;
            platform::DeleteFile(file);
        }
    }
}
