/*
 * Collects the platform's log entries through a sink that lives exactly as long as the LogCapture
 * object, and answers questions about them by scanning the stored list.
 */
#include "support/WorldFixture.h"

#include <algorithm>

namespace testing_support {

// The sink captures `this`, so the object must stay where it is. entries_ is declared before sink_
// and is therefore ready before an entry can arrive.
LogCapture::LogCapture()
    : sink_(platform::AddLogSink([this](const platform::LogEntry& e) { entries_.push_back(e); })) {}

LogCapture::~LogCapture() {
    platform::RemoveLogSink(sink_);
}

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.text);
    return out;
}

std::vector<std::string> LogCapture::Texts(platform::LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.level == level) out.push_back(e.text);
    return out;
}

// Matches the whole text of an entry, not a part of it.
bool LogCapture::Contains(const std::string& text) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const platform::LogEntry& e) { return e.text == text; });
}

std::size_t LogCapture::Count(platform::LogLevel level) const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [&](const platform::LogEntry& e) { return e.level == level; });
}

}  // namespace testing_support
