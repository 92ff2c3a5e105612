#pragma once

#include <cstdint>
#include <string>

namespace orvalis::disc {

// printf-style formatting for the wrappers' diagnostic texts.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A diagnostic text followed, on its own lines, by what the recorder service said.
std::string WithServiceText(std::string text, const std::string& serviceText);

// What a job's result means, in words of the current language ("Access denied", "The disk
// is full", "Cancelled"). The program's own small codes (1, 10, 11, 30, 87) mean what the
// jobs mean by them; other small positive values are OS errors, larger ones the error values
// of the image and recorder services.
std::string CauseText(int32_t code);

// The line a failure is told with, in the window as on the command line: the cause, the file,
// folder or device it concerns when one is known, and the code last:
// "Access denied: /srv/out.iso (result -2147024891, 0x80070005)".
std::string FailureText(int32_t code, const std::string& path = {});

}  // namespace orvalis::disc
