// app_soak: the editor under a seeded stream of random steps.
//
//   app_soak [--seed N] [--steps N] [--minutes M] [--out DIR] [--step-timeout S]
//
// Runs the steps of the seed in sessions (one process per editor run, in a
// scratch folder of small spell files) and checks the invariants after every
// step. With --minutes it runs random seeds until the time is up. On a
// failure it finds the shortest failing prefix of the stream, prints it with
// the seed, and writes its last session as a morvane-script file beside a
// copy of the folder that session started in. Exit status 0 clean, 1 a
// failure, 2 bad usage.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "soak_folder.h"
#include "soak_session.h"
#include "soak_steps.h"

namespace fs = std::filesystem;

namespace {

constexpr int report_fd = 3; // the session's end of the progress pipe

struct OPTIONS {
    std::uint64_t seed = 1;
    std::uint64_t steps = 5000;
    double minutes = 0; // 0: the one seed
    fs::path out;
    int step_timeout = 120; // seconds without progress before a session counts as hung
    std::string plant;
};

// What one run of a prefix of a stream did.
struct RUN {
    bool failed = false;
    std::uint64_t length = 0; // steps of the shortest prefix known to fail
    std::string reason;
    std::string details;          // the end of the failing session's error output
    std::vector<SOAK_STEP> steps; // every step begun, by number
    std::uint64_t session_from = 0;
    int sessions = 0;
    int asked = 0;
    std::uint64_t files = 0;
    std::uint64_t refused = 0;
    std::uint64_t resets = 0;
    std::uint64_t most_passes = 0;
};

// A scratch directory for one run, removed afterwards.
class RUN_DIR {
public:
    RUN_DIR() {
        std::string pattern = (fs::temp_directory_path() / "morvane-soak-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        dir = pattern;
        fs::create_directory(folder());
        fs::create_directory(state());
        soak_make_fixtures(folder());
    }
    ~RUN_DIR() {
        std::error_code error;
        fs::remove_all(dir, error);
    }
    RUN_DIR(const RUN_DIR&) = delete;
    RUN_DIR& operator=(const RUN_DIR&) = delete;

    fs::path folder() const { return dir / "folder"; }
    fs::path start() const { return dir / "start"; } // the folder as the last session found it
    fs::path state() const { return dir / "state"; } // XDG_STATE_HOME of the sessions
    fs::path errors() const { return dir / "session.err"; }
    fs::path output() const { return dir / "session.out"; }

    fs::path dir;
};

// The last lines of a text, at most `most` bytes of it.
std::string tail_of(const std::string& text, std::size_t most = 6000) {
    if (text.size() <= most)
        return text;
    const std::size_t from = text.find('\n', text.size() - most);
    return "...\n" + text.substr(from == std::string::npos ? text.size() - most : from + 1);
}

bool read_number(std::string_view text, std::uint64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string what_ended(int status) {
    if (WIFSIGNALED(status))
        return "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "ended with status " + std::to_string(WEXITSTATUS(status));
}

// Starts a session of steps from..to-1 in the run's folder; its pid, and the
// read end of its progress pipe in `progress` (the caller closes it).
pid_t start_session(const OPTIONS& options, std::uint64_t seed, std::uint64_t from,
                    std::uint64_t to, const RUN_DIR& dir, int& progress) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const std::vector<std::string> args = {"/proc/self/exe",
                                           "--session",
                                           std::to_string(seed),
                                           std::to_string(from),
                                           std::to_string(to),
                                           dir.folder().string(),
                                           "--plant",
                                           options.plant.empty() ? "-" : options.plant};
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (::chdir(dir.folder().c_str()) != 0 ||
            ::setenv("XDG_STATE_HOME", dir.state().c_str(), 1) != 0 ||
            std::freopen(dir.errors().c_str(), "w", stderr) == nullptr ||
            std::freopen(dir.output().c_str(), "w", stdout) == nullptr ||
            ::dup2(pipe_fds[1], report_fd) < 0)
            ::_exit(127);
        for (const int fd : pipe_fds)
            if (fd != report_fd)
                ::close(fd);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    progress = pipe_fds[0];
    return pid;
}

// What a session told of itself, line by line (see soak_session.h).
struct SESSION_NEWS {
    std::uint64_t current = 0; // the step begun, or the one after the last answered
    bool ended = false;
    std::uint64_t next = 0; // with ended: the first step not run
    std::string failure;

    void take(const std::string& line, RUN& run) {
        const std::string rest = line.size() > 2 ? line.substr(2) : "";
        const std::size_t blank = rest.find(' ');
        const std::string first = rest.substr(0, blank);
        const std::string second = blank == std::string::npos ? "" : rest.substr(blank + 1);
        std::uint64_t number = 0;
        if (line.starts_with("L ")) {
            if (current < run.steps.size())
                run.steps[current].lines.push_back(rest);
            return;
        }
        if (line.starts_with("N ")) {
            std::istringstream counts(rest);
            std::uint64_t files = 0, refused = 0, resets = 0;
            counts >> files >> refused >> resets;
            run.files += files;
            run.refused += refused;
            run.resets += resets;
            return;
        }
        if (!read_number(first, number))
            return;
        if (line.starts_with("S ")) {
            current = number;
            if (run.steps.size() <= number)
                run.steps.resize(number + 1);
            run.steps[number] = {second, {}};
        } else if (line.starts_with("D ")) {
            current = number + 1;
            std::uint64_t passes = 0;
            if (read_number(second, passes))
                run.most_passes = std::max(run.most_passes, passes);
        } else if (line.starts_with("F ")) {
            current = number;
            failure = second;
        } else if (line.starts_with("E ")) {
            ended = true;
            next = number;
            run.asked += second == "asked";
        }
    }
};

// Runs steps from..to-1 in one session; returns the first step not run, or
// sets run.failed.
std::uint64_t run_session(const OPTIONS& options, std::uint64_t seed, std::uint64_t from,
                          std::uint64_t to, const RUN_DIR& dir, RUN& run) {
    std::error_code error;
    fs::remove_all(dir.start(), error);
    fs::copy(dir.folder(), dir.start(), fs::copy_options::recursive, error);
    run.session_from = from;
    ++run.sessions;
    int progress = -1;
    const pid_t pid = start_session(options, seed, from, to, dir, progress);

    SESSION_NEWS news{from, false, from, {}};
    bool hung = false;
    std::string pending;
    for (;;) {
        pollfd wait{progress, POLLIN, 0};
        const int ready = ::poll(&wait, 1, options.step_timeout * 1000);
        if (ready == 0) {
            hung = true;
            ::kill(pid, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t got = ready < 0 ? -1 : ::read(progress, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
            news.take(pending.substr(0, eol), run);
            pending.erase(0, eol + 1);
        }
    }
    ::close(progress);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool clean_exit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (news.ended && clean_exit && news.failure.empty()) {
        if (news.next > from)
            return news.next;
        news.failure = "the session ran no step";
    }
    run.failed = true;
    if (!news.failure.empty()) {
        run.reason = news.failure;
        run.length = news.current + 1;
    } else if (hung) {
        run.reason = "the editor gave no answer for " + std::to_string(options.step_timeout) + " s";
        run.length = news.current + 1;
    } else if (news.ended) {
        run.reason = "the session " + what_ended(status) + " after its last step";
        run.length = news.next;
    } else {
        run.reason = "the session " + what_ended(status);
        run.length = std::min(news.current + 1, to);
    }
    run.length = std::max<std::uint64_t>(run.length, 1);
    run.details =
        tail_of(test_support::file_bytes(dir.output()) + test_support::file_bytes(dir.errors()));
    return news.next;
}

// Runs the first `length` steps of the seed's stream from a clean start.
RUN run_prefix(const OPTIONS& options, std::uint64_t seed, std::uint64_t length, RUN_DIR& dir) {
    RUN run;
    for (std::uint64_t from = 0; from < length && !run.failed;)
        from = run_session(options, seed, from, length, dir, run);
    return run;
}

std::string step_words(const RUN& run, std::uint64_t step) {
    if (step >= run.steps.size() || run.steps[step].lines.empty())
        return "before its script lines";
    std::string words = run.steps[step].kind + ":";
    for (const std::string& line : run.steps[step].lines)
        words += " '" + line + "'";
    return words;
}

// Writes the failing session as a script beside the folder it started from.
fs::path write_failure(const OPTIONS& options, std::uint64_t seed, const RUN& run,
                       const RUN_DIR& dir) {
    const fs::path where = options.out / ("soak-seed-" + std::to_string(seed));
    std::error_code error;
    fs::remove_all(where, error);
    fs::create_directories(where, error);
    fs::copy(dir.start(), where / "folder", fs::copy_options::recursive, error);
    std::ofstream script(where / "steps.txt");
    script << "# Soak seed " << seed << ": steps " << run.session_from + 1 << ".." << run.length
           << " of the shortest failing prefix (" << run.length << " steps).\n"
           << "# " << run.reason << "\n"
           << "# Run it in a copy of the folder beside it: morvane-script steps.txt\n";
    for (std::uint64_t step = run.session_from; step < run.length && step < run.steps.size();
         ++step) {
        script << "# step " << step + 1 << ": " << run.steps[step].kind << "\n";
        script << soak_script_text(run.steps[step].lines);
    }
    std::ofstream(where / "report.txt") << run.reason << "\n\n" << run.details;
    return where;
}

// Finds the shortest failing prefix of a run that failed and reports it.
void report_failure(const OPTIONS& options, std::uint64_t seed, RUN failed) {
    std::printf("soak: seed %llu FAILED at step %llu (%s): %s\n",
                static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(failed.length),
                step_words(failed, failed.length - 1).c_str(), failed.reason.c_str());
    std::fflush(stdout);
    // Prefixes fail from some length on: halve the range between one that
    // passes and one that fails, each from a clean start.
    std::uint64_t passes = 0;
    std::uint64_t fails = failed.length;
    auto best = std::make_unique<RUN_DIR>();
    RUN shortest = run_prefix(options, seed, fails, *best);
    if (!shortest.failed) {
        std::printf("soak: the %llu steps did not fail again from a clean start\n",
                    static_cast<unsigned long long>(fails));
        shortest = failed;
    } else {
        fails = shortest.length;
        while (fails - passes > 1) {
            const std::uint64_t middle = passes + (fails - passes) / 2;
            auto dir = std::make_unique<RUN_DIR>();
            RUN trial = run_prefix(options, seed, middle, *dir);
            if (trial.failed) {
                fails = trial.length > passes ? trial.length : middle;
                shortest = std::move(trial);
                best = std::move(dir);
            } else {
                passes = middle;
            }
        }
    }
    const fs::path where = write_failure(options, seed, shortest, *best);
    std::printf("soak: the shortest failing prefix of seed %llu is %llu steps: %s\n"
                "soak: at step %llu (%s)\n"
                "soak: its last session (steps %llu..%llu) is in %s/steps.txt, to be run by\n"
                "      morvane-script in a copy of %s/folder\n%s\n",
                static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(shortest.length), shortest.reason.c_str(),
                static_cast<unsigned long long>(shortest.length),
                step_words(shortest, shortest.length - 1).c_str(),
                static_cast<unsigned long long>(shortest.session_from + 1),
                static_cast<unsigned long long>(shortest.length), where.c_str(), where.c_str(),
                shortest.details.c_str());
}

bool parse_options(int argc, char** argv, OPTIONS& options) {
    const char* out = std::getenv("MORVANE_TEST_OUT");
    options.out = out != nullptr && *out != '\0' ? fs::path(out) : fs::current_path();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        std::uint64_t number = 0;
        if (arg == "--seed" && has_value && read_number(argv[i + 1], number)) {
            options.seed = number;
        } else if (arg == "--steps" && has_value && read_number(argv[i + 1], number) &&
                   number > 0) {
            options.steps = number;
        } else if (arg == "--minutes" && has_value) {
            options.minutes = std::atof(argv[i + 1]);
            if (options.minutes <= 0)
                return false;
        } else if (arg == "--out" && has_value) {
            options.out = argv[i + 1];
        } else if (arg == "--step-timeout" && has_value && read_number(argv[i + 1], number) &&
                   number > 0 && number < 100000) {
            options.step_timeout = static_cast<int>(number);
        } else if (arg == "--plant" && has_value) {
            SOAK_PLANT plant;
            if (!soak_parse_plant(argv[i + 1], plant))
                return false;
            options.plant = argv[i + 1];
        } else {
            return false;
        }
        ++i;
    }
    return true;
}

int session_main(int argc, char** argv) {
    SOAK_SESSION_ARGS args;
    if (argc != 8 || !read_number(argv[2], args.seed) || !read_number(argv[3], args.from) ||
        !read_number(argv[4], args.to) || std::strcmp(argv[6], "--plant") != 0 ||
        (std::strcmp(argv[7], "-") != 0 && !soak_parse_plant(argv[7], args.plant))) {
        std::fprintf(stderr, "app_soak: bad session arguments\n");
        return 2;
    }
    args.folder = argv[5];
    args.report_fd = report_fd;
    args.layout_dir = MORVANE_SOURCE_DIR "/data";
    return soak_session(args);
}

// Runs a script in the working directory with the checks after every line,
// fed as morvane-script feeds it.
int replay_main(const char* script) {
    std::ifstream in(script);
    if (!in) {
        std::fprintf(stderr, "app_soak: cannot read '%s'\n", script);
        return 2;
    }
    SOAK_SESSION_ARGS args;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() != '#')
            args.replay.push_back({line});
    args.to = args.replay.size();
    args.folder = ".";
    args.report_fd = 1;
    args.layout_dir = MORVANE_SOURCE_DIR "/data";
    return soak_session(args);
}

// One seed's stream; true when clean.
bool soak_seed(const OPTIONS& options, std::uint64_t seed) {
    const auto start = std::chrono::steady_clock::now();
    RUN_DIR dir;
    const RUN run = run_prefix(options, seed, options.steps, dir);
    if (run.failed) {
        report_failure(options, seed, run);
        return false;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "soak: seed %llu, %llu steps in %d sessions (%d closes asked), %llu files "
        "written, %llu writes outside the folder refused, %llu dialog resets, at most "
        "%llu passes a step, %.1f s: clean\n",
        static_cast<unsigned long long>(seed), static_cast<unsigned long long>(options.steps),
        run.sessions, run.asked, static_cast<unsigned long long>(run.files),
        static_cast<unsigned long long>(run.refused), static_cast<unsigned long long>(run.resets),
        static_cast<unsigned long long>(run.most_passes), seconds);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--session") == 0)
        return session_main(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--replay") == 0)
        return replay_main(argv[2]);
    OPTIONS options;
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr, "usage: app_soak [--seed N] [--steps N] [--minutes M] [--out DIR] "
                             "[--step-timeout SECONDS]\n");
        return 2;
    }
    if (options.minutes <= 0)
        return soak_seed(options, options.seed) ? 0 : 1;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double, std::ratio<60>>(options.minutes);
    std::random_device device;
    std::uint64_t seeds = 0;
    while (std::chrono::steady_clock::now() < end) {
        const std::uint64_t seed = (std::uint64_t{device()} << 32) | device();
        ++seeds;
        if (!soak_seed(options, seed))
            return 1;
    }
    std::printf(
        "soak: %llu seeds of %llu steps (%llu steps) in %.1f minutes: no findings\n",
        static_cast<unsigned long long>(seeds), static_cast<unsigned long long>(options.steps),
        static_cast<unsigned long long>(seeds * options.steps),
        std::chrono::duration<double, std::ratio<60>>(std::chrono::steady_clock::now() - start)
            .count());
    return 0;
}
