/*
 * Converts a person's standard choice to and from its configuration text, and maps a standard to
 * the names the transcoder and authoring tool take. It also decides a standard from probed frame
 * rates and builds a video's chapter marks. For Auto, ChooseTvStandard marks the project, and
 * StandardOfFrameRates later supplies the standard from the probes.
 */
#include "media/TvStandard.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "media/DiscProject.h"

namespace orvalis::media {

std::optional<TvStandardChoice> ParseTvStandardChoice(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // Lowercased after trimming, so " PAL " and "Pal" both give kPal.
    std::string word(text);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "auto") return TvStandardChoice::kAuto;
    if (word == "ntsc") return TvStandardChoice::kNtsc;
    if (word == "pal") return TvStandardChoice::kPal;
    return std::nullopt;
}

const char* TvStandardChoiceName(TvStandardChoice choice) {
    switch (choice) {
    case TvStandardChoice::kAuto: return "Auto";
    case TvStandardChoice::kPal: return "PAL";
    // kNtsc, and any value outside the three, falls through to "NTSC".
    case TvStandardChoice::kNtsc: break;
    }
    return "NTSC";
}

const char* TvStandardName(TvStandard standard) { return standard == TvStandard::kPal ? "PAL" : "NTSC"; }

const char* TranscoderTarget(TvStandard standard) {
    return standard == TvStandard::kPal ? "pal-dvd" : "ntsc-dvd";
}

const char* AuthoringFormat(TvStandard standard) { return standard == TvStandard::kPal ? "pal" : "ntsc"; }

bool IsPalFrameRate(double framesPerSecond) {
    return std::fabs(framesPerSecond - 25.0) < 0.01 || std::fabs(framesPerSecond - 50.0) < 0.01;
}

TvStandard StandardOfFrameRates(const std::vector<double>& framesPerSecond) {
    size_t pal = 0;
    for (double rate : framesPerSecond) {
        if (IsPalFrameRate(rate)) ++pal;
    }
    // A strict majority is needed: two PAL rates of three give PAL (4 > 3), but one of two gives
    // NTSC (2 > 2 fails).
    return pal * 2 > framesPerSecond.size() ? TvStandard::kPal : TvStandard::kNtsc;
}

void ChooseTvStandard(TvStandardChoice choice, DiscProject& project) {
    project.StandardFromVideos = choice == TvStandardChoice::kAuto;
    // For Auto the standard is NTSC until TranscodeForDvd replaces it from the probes.
    project.Standard = choice == TvStandardChoice::kPal ? TvStandard::kPal : TvStandard::kNtsc;
}

std::string ChapterMarks(uint64_t durationSeconds) {
    std::string marks = "0";
    // A mark at the very end would make an empty chapter.
    for (uint64_t at = kChapterSeconds; at < durationSeconds; at += kChapterSeconds) {
        char mark[32];
        // Every mark is a whole multiple of five minutes, so the seconds field is always 00. 600
        // seconds gives "0,0:05:00" only, because 600 is not below 600.
        std::snprintf(mark, sizeof mark, ",%llu:%02llu:00", static_cast<unsigned long long>(at / 3600),
                      static_cast<unsigned long long>(at / 60 % 60));
        marks += mark;
    }
    return marks;
}

}  // namespace orvalis::media
