#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis::media {

struct DiscProject;

// The television standard a DVD-Video is made for: its frame rate, frame size and the
// format its authoring tool writes into the disc's structure.
enum class TvStandard : uint8_t {
    kNtsc,  // 29.97 frames per second, 720x480
    kPal,   // 25 frames per second, 720x576
};

// What the person chose. Auto looks at the videos: PAL when most of them run at 25 or 50
// frames per second (the rates of the PAL countries' cameras and broadcasts), NTSC otherwise.
enum class TvStandardChoice : uint8_t { kAuto, kNtsc, kPal };

// Where the choice is remembered: the configuration file that keeps the language choice.
inline constexpr std::string_view kTvStandardSection = "DvdVideo";
inline constexpr std::string_view kTvStandardKey = "Standard";
// A person who never chose gets NTSC, the standard the DVD jobs always made.
inline constexpr TvStandardChoice kDefaultTvStandardChoice = TvStandardChoice::kNtsc;

// "auto", "ntsc" or "pal", in any case and without blanks around it; nothing for any
// other text.
std::optional<TvStandardChoice> ParseTvStandardChoice(std::string_view text);
// "Auto", "NTSC" or "PAL": how a choice is written to the configuration file.
const char* TvStandardChoiceName(TvStandardChoice choice);
// "NTSC" or "PAL".
const char* TvStandardName(TvStandard standard);

// The transcoder's target ("ntsc-dvd", "pal-dvd") and the authoring format ("ntsc", "pal").
const char* TranscoderTarget(TvStandard standard);
const char* AuthoringFormat(TvStandard standard);

// True for 25 and 50 frames per second (and their interlaced field rates as some tools
// print them, within a hundredth).
bool IsPalFrameRate(double framesPerSecond);
// PAL when more than half of the rates are PAL rates; a video whose rate is unknown (0)
// counts for NTSC. No videos: NTSC.
TvStandard StandardOfFrameRates(const std::vector<double>& framesPerSecond);

// The standard of a DVD job: the choice itself; for Auto, the project is marked so that
// TranscodeForDvd sets it from its probes of the videos (StandardOfFrameRates).
void ChooseTvStandard(TvStandardChoice choice, DiscProject& project);

// Every how many seconds a long video gets a chapter mark.
inline constexpr uint64_t kChapterSeconds = 5 * 60;
// The chapter marks of a video of that many seconds, as the authoring tool's "chapters"
// attribute takes them: "0" for the start, then one mark every five minutes that lies
// before the end, as hours, minutes and seconds ("0,0:05:00,0:10:00" for twelve minutes).
std::string ChapterMarks(uint64_t durationSeconds);

}  // namespace orvalis::media
