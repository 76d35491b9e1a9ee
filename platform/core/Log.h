#pragma once
// Log output at three levels, and the formatter for the system's message texts.
//
// Lines go to every registered sink; with no sink they go to stderr. The World stamps each line
// with its game time while it is the current world.
//
// Format(text, args...) replaces "{N}" by argument N in its default text form (a float in the
// shortest form that reads back to the same value, so 2.0 gives "2"; a flag as "True"/"False";
// integers in decimal) and "{N:Fk}" by the number rounded to k decimals, halves away from zero,
// exactly on the value's binary expansion. "{{" and "}}" stand for single braces. A placeholder
// without an argument stays in the text as written.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
    double gameTime = 0.0;  // seconds of game time of the current world, 0 without one
};

using LogSink = std::function<void(const LogEntry&)>;

// Registers a sink; the returned id removes it again.
int AddLogSink(LogSink sink);
void RemoveLogSink(int id);

void Log(LogLevel level, std::string text);
inline void LogInfo(std::string text) {
    Log(LogLevel::Info, std::move(text));
}
inline void LogWarning(std::string text) {
    Log(LogLevel::Warning, std::move(text));
}
inline void LogError(std::string text) {
    Log(LogLevel::Error, std::move(text));
}

// Source of the time stamp; the World installs itself here while current.
void SetLogClock(std::function<double()> clock);

const char* LevelName(LogLevel level);

// One formatter argument. Floats keep their precision (single or double) for the shortest form.
struct FormatArg {
    std::variant<std::int64_t, float, double, bool, std::string> value;

    FormatArg(int v) : value(std::int64_t{v}) {}
    FormatArg(long v) : value(std::int64_t{v}) {}
    FormatArg(long long v) : value(std::int64_t{v}) {}
    FormatArg(unsigned v) : value(std::int64_t{v}) {}
    FormatArg(unsigned long v) : value(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long long v) : value(static_cast<std::int64_t>(v)) {}
    FormatArg(float v) : value(v) {}
    FormatArg(double v) : value(v) {}
    FormatArg(bool v) : value(v) {}
    FormatArg(const char* v) : value(std::string(v)) {}
    FormatArg(std::string v) : value(std::move(v)) {}
    FormatArg(std::string_view v) : value(std::string(v)) {}
};

std::string FormatArgs(std::string_view text, const std::vector<FormatArg>& args);

template <class... A>
std::string Format(std::string_view text, A&&... args) {
    return FormatArgs(text, std::vector<FormatArg>{FormatArg(std::forward<A>(args))...});
}

// Default text forms, exposed for callers that build lines piece by piece.
std::string ToText(float v);
std::string ToText(double v);
std::string ToText(bool v);
// Fixed-point text with the given number of decimals, halves away from zero.
std::string ToFixed(double v, int decimals);

}  // namespace platform
