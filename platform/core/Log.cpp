/*
 * Sends log entries to registered sinks, or to stderr while there are none, and turns numbers and
 * placeholder templates into text. Sinks and clock sit in one process-wide state. FormatArgs leans
 * on the other text functions: ToFixed for fixed decimals, ToText for plain floating-point and
 * boolean values.
 */
#include "platform/core/Log.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace platform {
namespace {

struct LogState {
    std::map<int, LogSink> sinks;
    int nextId = 1;
    std::function<double()> clock;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

int AddLogSink(LogSink sink) {
    LogState& s = State();
    // Ids start at 1 and are not reused, and the map is ordered by id, so sinks hear an entry in
    // order of registration.
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void RemoveLogSink(int id) {
    State().sinks.erase(id);
}

void SetLogClock(std::function<double()> clock) {
    State().clock = std::move(clock);
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log(LogLevel level, std::string text) {
    LogState& s = State();
    LogEntry entry{level, std::move(text), s.clock ? s.clock() : 0.0};
    if (s.sinks.empty()) {
        std::fprintf(stderr, "[%s] %s\n", LevelName(level), entry.text.c_str());
        return;
    }
    // A sink may add or remove sinks; walk a copy of the ids.
    std::vector<int> ids;
    for (auto& [id, sink] : s.sinks) ids.push_back(id);
    // Each id is looked up again: a sink removed by an earlier one is skipped, and one added
    // during the walk misses this entry.
    for (int id : ids) {
        auto it = s.sinks.find(id);
        if (it != s.sinks.end()) it->second(entry);
    }
}

namespace {

// Gives the shortest digits that read back as the same F, hence a template: 0.1f gives "0.1",
// where widening to double first would give 0.10000000149011612. to_chars picks the shorter
// notation, fixed on a tie: 10000 stays, 100000 becomes "1E+05".
template <class F>
std::string Shortest(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string out(buf, r.ptr);
    // Exponent form as the default text form writes it: "1E+20", "1E-07".
    auto e = out.find('e');
    if (e != std::string::npos) {
        std::string mant = out.substr(0, e);
        std::string exp = out.substr(e + 1);
        char sign = '+';
        if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) {
            sign = exp[0];
            exp.erase(0, 1);
        }
        while (exp.size() < 2) exp.insert(exp.begin(), '0');
        out = mant + "E" + sign + exp;
    }
    return out;
}

}  // namespace

std::string ToText(float v) {
    return Shortest(v);
}
std::string ToText(double v) {
    return Shortest(v);
}
std::string ToText(bool v) {
    return v ? "True" : "False";
}

// Rounds the exact binary value by its decimal digits, halves away from zero: 2.5 with 0 decimals
// gives "3", while 1.005 with 2 gives "1.00" because the stored double lies just below 1.005. The
// sign survives rounding to zero, so -0.001 with 2 gives "-0.00".
std::string ToFixed(double v, int decimals) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (decimals < 0) decimals = 0;
    // The cap keeps frac[decimals] inside the 1100 digits produced below.
    if (decimals > 99) decimals = 99;
    bool negative = std::signbit(v);
    double a = std::fabs(v);
    // The exact binary expansion has at most 1074 decimals; 1100 keeps every digit.
    static thread_local char buf[1500];
    // The largest double has 309 integer digits; with the point and 1100 decimals that is 1410
    // characters, within the buffer.
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 1100);
    std::string exact(buf, r.ptr);
    auto dot = exact.find('.');
    std::string intPart = exact.substr(0, dot);
    std::string frac = exact.substr(dot + 1);
    std::string digits = intPart + frac.substr(0, decimals);
    bool roundUp = frac[decimals] >= '5';
    if (roundUp) {
        // The carry runs through the digits with the point left out: 9.96 with 1 decimal starts as
        // "99", turns to "00" and gains a leading 1; intLen then puts the point back as "10.0".
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0) {
            if (digits[i] == '9') {
                digits[i] = '0';
                --i;
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    std::size_t intLen = digits.size() - decimals;
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "-" + std::string.
    std::string out = negative ? "-" : "";
    out.append(digits, 0, intLen);
    if (decimals > 0) out.append(1, '.').append(digits, intLen);
    return out;
}

// One pass, left to right; inserted values are not scanned again for braces. Doubled braces yield
// single ones, and a lone closing brace is copied.
std::string FormatArgs(std::string_view text, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        if (c == '}' && i + 1 < text.size() && text[i + 1] == '}') {
            out += '}';
            i += 2;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        std::size_t close = text.find('}', i);
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        std::string_view placeholder = text.substr(i + 1, close - i - 1);
        std::string_view indexText = placeholder.substr(0, placeholder.find(':'));
        std::string_view fmt = placeholder.find(':') == std::string_view::npos
                                   ? ""
                                   : placeholder.substr(placeholder.find(':') + 1);
        std::size_t index = 0;
        auto [p, ec] =
            std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        // The index must be all digits and name an existing argument; otherwise the placeholder
        // stays in the text as written, such as "{}" or "{name}".
        if (ec != std::errc() || p != indexText.data() + indexText.size() || index >= args.size()) {
            out.append(text.substr(i, close - i + 1));
            i = close + 1;
            continue;
        }
        // -1 means no fixed format. "{0:F1}" turns 2.25 into "2.3", a bare F means 2 decimals, and
        // any other format is ignored in favour of plain text.
        int decimals = -1;
        if (fmt.size() >= 2 && (fmt[0] == 'F' || fmt[0] == 'f')) {
            int d = 0;
            auto [q, ec2] = std::from_chars(fmt.data() + 1, fmt.data() + fmt.size(), d);
            if (ec2 == std::errc() && q == fmt.data() + fmt.size()) decimals = d;
        } else if (fmt == "F" || fmt == "f") {
            decimals = 2;
        }
        const auto& v = args[index].value;
        // Numbers only, integers included: 5 under F2 prints "5.00". Booleans and strings ignore
        // the format.
        if (decimals >= 0 && !std::holds_alternative<bool>(v) &&
            !std::holds_alternative<std::string>(v)) {
            double num = std::visit(
                [](auto&& x) -> double {
                    using X = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<X, std::string>)
                        return 0.0;
                    else
                        return static_cast<double>(x);
                },
                v);
            out += ToFixed(num, decimals);
        } else {
            std::visit(
                [&](auto&& x) {
                    using X = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<X, std::string>)
                        out += x;
                    else if constexpr (std::is_same_v<X, bool>)
                        out += ToText(x);
                    else if constexpr (std::is_same_v<X, std::int64_t>)
                        out += std::to_string(x);
                    else
                        out += ToText(x);
                },
                v);
        }
        i = close + 1;
    }
    return out;
}

}  // namespace platform
