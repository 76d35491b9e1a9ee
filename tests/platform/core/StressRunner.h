#pragma once
// Runs one randomized case in a child process and shrinks a failing case by delta debugging.
//
// A case reports through a channel of tagged lines ("@@tag text"): the operations it generated,
// the operations it executed, the C++-like lines it printed and the rule it found broken. In a
// child the channel is the write end of a pipe that also carries the child's stderr, so that a
// sanitizer report or an abort is read back as the failure's signature; a broken rule ends the
// child at once with exit code kViolationExit, before the engine can go on from a broken state.
// In-process (HR_STRESS_FORK=0, for a debugger) the channel collects the lines in memory and
// the case stops itself at the first broken rule.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace stress {

constexpr int kViolationExit = 3;

// What one run of a case gave.
struct Result {
    bool failed = false;
    std::string signature;  // the rule's name, or the sanitizer's summary, or the signal
    std::string message;    // the rule's message, or the first lines of the crash report
    std::vector<std::string> generated;  // "@@op" payloads, in generation order
    std::vector<int> executed;           // ids of the operations that ran
    std::vector<std::string> lines;      // printed C++-like lines
    std::string output;                  // everything else the child wrote to stderr
};

class Channel {
  public:
    static Channel& Get() {
        static Channel c;
        return c;
    }
    void ToFd(int fd) { fd_ = fd; }
    void ToMemory(Result* r) {
        fd_ = -1;
        memory_ = r;
    }
    bool InChild() const { return fd_ >= 0; }

    void Emit(const char* tag, const std::string& text) {
        if (fd_ >= 0) {
            std::string line = std::string("@@") + tag + " " + text + "\n";
            const char* p = line.data();
            std::size_t left = line.size();
            while (left > 0) {
                ssize_t n = ::write(fd_, p, left);
                if (n <= 0) break;
                p += n;
                left -= static_cast<std::size_t>(n);
            }
            return;
        }
        if (!memory_) return;
        Record(*memory_, tag, text);
    }

    static void Record(Result& r, const std::string& tag, const std::string& text) {
        if (tag == "op") {
            r.generated.push_back(text);
        } else if (tag == "exec") {
            r.executed.push_back(std::atoi(text.c_str()));
        } else if (tag == "line") {
            r.lines.push_back(text);
        } else if (tag == "fail" && !r.failed) {
            r.failed = true;
            auto space = text.find(' ');
            r.signature = text.substr(0, space);
            r.message = space == std::string::npos ? "" : text.substr(space + 1);
        }
    }

  private:
    int fd_ = -1;
    Result* memory_ = nullptr;
};

namespace detail {

// The signature of a crash: the sanitizer's kind of error and the function it stopped in, without
// file and line, so that a shrunk case that fails the same way is recognised.
inline std::string CrashSignature(const std::string& output, int status) {
    auto summary = output.find("SUMMARY: ");
    if (summary != std::string::npos) {
        std::string line = output.substr(summary + 9, output.find('\n', summary) - summary - 9);
        // "AddressSanitizer: heap-use-after-free /path/File.cpp:12 in Function(args)"
        std::string kind = line.substr(0, line.find(' ', line.find(' ') + 1));
        auto in = line.find(" in ");
        std::string where = in == std::string::npos ? "" : line.substr(in + 4);
        if (where.empty()) {
            // UndefinedBehaviorSanitizer names no function: keep the file name and line.
            auto slash = line.rfind('/');
            where = slash == std::string::npos ? line : line.substr(slash + 1);
        }
        auto paren = where.find('(');
        if (paren != std::string::npos) where = where.substr(0, paren);
        return kind + " in " + where;
    }
    auto fatal = output.find("fatal: ");
    if (fatal != std::string::npos) return output.substr(fatal, output.find('\n', fatal) - fatal);
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace detail

// Runs `body` in a child process, which ends after `timeoutSeconds` at the latest.
inline Result RunForked(const std::function<void()>& body, unsigned timeoutSeconds) {
    Result r;
    int fds[2];
    if (::pipe(fds) != 0) {
        r.failed = true;
        r.signature = "pipe";
        r.message = std::strerror(errno);
        return r;
    }
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 2);
        Channel::Get().ToFd(fds[1]);
        ::alarm(timeoutSeconds);
        body();
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string buffer;
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::size_t pos = 0;
    while (pos < buffer.size()) {
        std::size_t end = buffer.find('\n', pos);
        if (end == std::string::npos) end = buffer.size();
        std::string line = buffer.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("@@", 0) == 0) {
            auto space = line.find(' ');
            std::string tag = line.substr(2, space - 2);
            Channel::Record(r, tag, space == std::string::npos ? "" : line.substr(space + 1));
        } else {
            r.output += line + "\n";
        }
    }
    bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    bool violation = WIFEXITED(status) && WEXITSTATUS(status) == kViolationExit && r.failed;
    if (!clean && !violation) {
        r.failed = true;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
            r.signature = "timeout";
            r.message = "the case ran longer than " + std::to_string(timeoutSeconds) + " s";
        } else {
            r.signature = detail::CrashSignature(r.output, status);
            auto error = r.output.find("ERROR: ");
            if (error == std::string::npos) error = r.output.find("runtime error: ");
            if (error == std::string::npos) error = r.output.find("fatal: ");
            r.message = error == std::string::npos
                            ? "the case crashed"
                            : r.output.substr(error, r.output.find('\n', error) - error);
        }
    }
    return r;
}

// Delta debugging over a list of items: finds a short sublist for which `fails` still holds.
// `fails` gets a candidate list and may narrow it further (to the items that actually ran).
// Stops early once `deadline` has passed.
template <class T>
std::vector<T> Shrink(std::vector<T> items, const std::function<bool(std::vector<T>&)>& fails,
                      std::chrono::steady_clock::time_point deadline) {
    auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
    std::size_t chunks = 2;
    while (items.size() >= 2 && !late()) {
        std::size_t size = (items.size() + chunks - 1) / chunks;
        bool reduced = false;
        for (std::size_t start = 0; start < items.size() && !late(); start += size) {
            std::vector<T> candidate(items.begin(), items.begin() + start);
            candidate.insert(candidate.end(), items.begin() + std::min(items.size(), start + size),
                             items.end());
            if (fails(candidate)) {
                items = std::move(candidate);
                chunks = std::max<std::size_t>(chunks - 1, 2);
                reduced = true;
                break;
            }
        }
        if (reduced) continue;
        if (chunks >= items.size()) break;
        chunks = std::min(chunks * 2, items.size());
    }
    // Single items, until none can go.
    for (bool changed = true; changed && !late();) {
        changed = false;
        for (std::size_t i = items.size(); i-- > 0 && !late();) {
            std::vector<T> candidate = items;
            candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(i));
            if (fails(candidate)) {
                items = std::move(candidate);
                changed = true;
                if (i > items.size()) i = items.size();
            }
        }
    }
    return items;
}

}  // namespace stress
