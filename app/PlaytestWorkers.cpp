/*
 * Plays a whole playtest, either here one run after another or shared among forked workers. Each
 * worker writes its results as text lines into its own pipe; the parent polls the pipes, cuts the
 * bytes into lines and files each outcome under its run index. That index, not the order of
 * arrival, decides the order of the result. The first error stops the reading, after which
 * remaining workers are terminated and every started worker is waited for before PlayRuns returns.
 */
#include "app/PlaytestWorkers.h"

#include "app/PlaytestReport.h"
#include "engine/json/JsonText.h"

#include <fmt/format.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace app {
namespace {

// The parent's view of a worker. The pipe is the read end, -1 once closed; pending holds bytes
// received after the last complete line.
struct Worker {
    pid_t pid = -1;
    int pipe = -1;
    std::string pending;
};

// A write may take only part of the text, so the rest is offered again; a signal that interrupts
// it is no failure.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A worker's life: its share of the runs, one line each ("INDEX OUTCOME"), or "error REASON" with
// the reason as a JSON string.
[[noreturn]] void RunWorker(const PlaytestSettings& settings, int worker, int jobs, int fd) {
    // With 10 runs and 3 jobs, worker 1 plays runs 1, 4 and 7.
    for (int index = worker; index < settings.runs; index += jobs) {
        std::string error;
        const std::optional<RunOutcome> outcome = PlayRun(settings, index, error);
        // Dumping the reason as JSON escapes its newlines, which keeps the message on one line.
        // Bytes that are not valid UTF-8 are replaced, as the dump would otherwise throw.
        const std::string line =
            outcome ? fmt::format("{} {}\n", index, OutcomeToJsonLine(*outcome))
                    : fmt::format("error {}\n",
                                  nlohmann::json(error).dump(
                                      -1, ' ', false, nlohmann::json::error_handler_t::replace));
        // A run that cannot be played ends the worker, but only after its reason has been sent.
        if (!WriteAll(fd, line) || !outcome) {
            ::_exit(1);
        }
    }
    ::close(fd);
    // No exit handlers: they belong to the parent.
    ::_exit(0);
}

// Stops at the first run that cannot be played and drops the outcomes gathered so far.
std::optional<std::vector<RunOutcome>> PlayHere(const PlaytestSettings& settings,
                                                const RunProgress& progress, std::string& error) {
    std::vector<RunOutcome> outcomes;
    for (int index = 0; index < settings.runs; ++index) {
        std::optional<RunOutcome> outcome = PlayRun(settings, index, error);
        if (!outcome) {
            return std::nullopt;
        }
        outcomes.push_back(std::move(*outcome));
        if (progress) {
            progress(index + 1, settings.runs);
        }
    }
    return outcomes;
}

// Takes the complete lines a worker sent; false with the reason on a line that is not one.
bool TakeLines(Worker& worker, std::vector<std::optional<RunOutcome>>& outcomes, int& done,
               std::string& error) {
    std::size_t end;
    // A read can end in the middle of a line; that tail stays in pending until later bytes
    // complete it.
    while ((end = worker.pending.find('\n')) != std::string::npos) {
        const std::string line = worker.pending.substr(0, end);
        worker.pending.erase(0, end + 1);
        if (line.starts_with("error ")) {
            // A JSON string: the reason may run over several lines.
            engine::JsonTextError parseError;
            const auto reason = engine::ParseJsonText<nlohmann::json>(line.substr(6), parseError);
            // Falls back to the raw text when the reason does not parse as a JSON string.
            error = reason && reason->is_string() ? reason->get<std::string>() : line.substr(6);
            return false;
        }
        const std::size_t space = line.find(' ');
        // Stays -1 when there is no space or no number, and is then rejected below.
        int index = -1;
        if (space != std::string::npos) {
            std::sscanf(line.substr(0, space).c_str(), "%d", &index);
        }
        std::optional<RunOutcome> outcome =
            space == std::string::npos ? std::nullopt : OutcomeFromJsonLine(line.substr(space + 1));
        // Each run may be reported once: an index out of range or a slot already filled counts as
        // a bad line. So done equals the number of filled slots.
        if (!outcome || index < 0 || index >= static_cast<int>(outcomes.size()) ||
            outcomes[static_cast<std::size_t>(index)]) {
            error = "a playtest worker sent a line that is no run's outcome";
            return false;
        }
        outcomes[static_cast<std::size_t>(index)] = std::move(outcome);
        ++done;
    }
    return true;
}

}  // namespace

std::optional<std::vector<RunOutcome>> PlayRuns(const PlaytestSettings& settings, int jobs,
                                                const RunProgress& progress, std::string& error) {
    // No more workers than runs, so that each has at least one to play. Zero runs end up in
    // PlayHere, which returns an empty list.
    jobs = std::min(jobs, settings.runs);
    if (jobs <= 1) {
        return PlayHere(settings, progress, error);
    }
    // A fork copies text still waiting in the stdio buffers, and a child that flushed its copy
    // would print it a second time.
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<Worker> workers;
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = fmt::format("cannot make a pipe for a worker: {}", std::strerror(errno));
            // Leaves the loop instead of returning, because workers already started must still be
            // stopped and waited for below.
            break;
        }
        // The parent closes the write end straight after the fork. Later children then inherit no
        // copy of it, and the end of file on the pipe means that this worker is done.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // Read ends inherited from the parent would keep earlier workers' pipes open even
            // after the parent had closed them.
            for (const Worker& other : workers) {
                ::close(other.pipe);
            }
            // Does not return, so the child never runs the parent's code below.
            RunWorker(settings, w, jobs, fds[1]);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            error = fmt::format("cannot start a worker: {}", std::strerror(errno));
            break;
        }
        workers.push_back({pid, fds[0], {}});
    }

    std::vector<std::optional<RunOutcome>> outcomes(static_cast<std::size_t>(settings.runs));
    int done = 0;
    std::size_t open = workers.size();
    while (error.empty() && open > 0) {
        // Closed pipes stay in the list as -1, which poll passes over.
        std::vector<pollfd> polled;
        polled.reserve(workers.size());
        for (const Worker& worker : workers) {
            polled.push_back({worker.pipe, POLLIN, 0});
        }
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = fmt::format("cannot wait for the workers: {}", std::strerror(errno));
            break;
        }
        for (std::size_t i = 0; i < workers.size() && error.empty(); ++i) {
            // Any event is answered with a read, a hang-up too: it yields the bytes still in the
            // pipe first and then 0.
            if (workers[i].pipe < 0 || polled[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(workers[i].pipe, buffer, sizeof buffer);
            if (got > 0) {
                workers[i].pending.append(buffer, static_cast<std::size_t>(got));
                // One read may complete several lines or none, so progress is told the new total
                // once, and only if it changed.
                const int before = done;
                if (TakeLines(workers[i], outcomes, done, error) && progress && done != before) {
                    progress(done, settings.runs);
                }
            } else if (got == 0 || errno != EINTR) {
                ::close(workers[i].pipe);
                workers[i].pipe = -1;
                --open;
            }
        }
    }
    // A pipe still open here means that the reading stopped early on an error. Its worker is
    // terminated first, so that the wait does not last until its runs are played.
    for (Worker& worker : workers) {
        if (worker.pipe >= 0) {
            ::close(worker.pipe);
            ::kill(worker.pid, SIGTERM);
        }
        int status = 0;
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Only the first reason is kept. Workers ended by the SIGTERM above are not reported,
        // since an error is already set then.
        if (error.empty() && WIFSIGNALED(status)) {
            error = fmt::format("a playtest worker died of signal {}", WTERMSIG(status));
        } else if (error.empty() && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
            error = "a playtest worker failed";
        }
    }
    if (!error.empty()) {
        return std::nullopt;
    }
    std::vector<RunOutcome> ordered;
    for (auto& outcome : outcomes) {
        // Catches a worker that exited normally but left a run without a complete line.
        if (!outcome) {
            error = "a playtest worker ended before playing all its runs";
            return std::nullopt;
        }
        ordered.push_back(std::move(*outcome));
    }
    return ordered;
}

}  // namespace app
