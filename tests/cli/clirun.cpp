// clirun: runs a table of command-line cases (see README.md beside this file)
// against the built programs and compares standard output, standard error
// and exit status byte for byte.
//
// A case that cannot run here is reported on a line of its own, "SKIP" and
// the reason; one that no build of this kind can run (a memory limit where
// the build links its programs dynamically, --dynamic-programs) as
// "EXPECTED SKIP". tests/run.sh collects both, and under CI fails on the
// first kind.
//
// usage: clirun [--dynamic-programs] BINDIR TABLE [CASE-NAME-SUBSTRING]
//        clirun --seeds DIR TABLE...   (writes each case's arguments and
//        standard input as a fuzzing seed, DIR/PROGRAM/TABLE-N)
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

struct Case {
    std::string name;
    int line = 0;
    std::map<std::string, std::string> raw;   // field -> unescaped value
    std::string raw_args;                     // args before splitting
};

const int TIMEOUT_MS = 60000;
const int SKIPPED = 77;   // exit status of a table none of whose cases could run

// Each case runs in a process group of its own, which the runner ends
// whole: a hung case costs its own time limit, and leaves nothing running
// (a pipeline's other commands, a traced program whose tracer was killed,
// a child left in the background). Killed itself, the runner ends the
// groups first.
volatile sig_atomic_t Groups[2] = {0, 0};   // the case's, its input command's

void end_groups_and_exit(int sig)
{
    for (int g = 0; g < 2; g++)
        if (Groups[g] > 0)
            kill(-Groups[g], SIGKILL);
    signal(sig, SIG_DFL);
    raise(sig);
}

// In a child just forked: a group of its own, and an end with the runner
// (the runner may be killed where it cannot end the group itself).
void own_group(pid_t runner)
{
    setpgid(0, 0);
#ifdef PR_SET_PDEATHSIG
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (getppid() != runner)
        _exit(126);
}

// In the runner, right after the fork (either side may get there first).
pid_t track_group(pid_t pid, int which)
{
    if (pid > 0) {
        setpgid(pid, pid);
        Groups[which] = pid;
    }
    return pid;
}

void end_group(pid_t pid, int which)
{
    if (pid > 0)
        kill(-pid, SIGKILL);
    Groups[which] = 0;
}

std::string unescape(const std::string &s, bool *bad)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'a': out += '\a'; break;
        case 'r': out += '\r'; break;
        case 'v': out += '\v'; break;
        case 'f': out += '\f'; break;
        case '0': out += '\0'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'c':
            // drops the newline that follows (end of a here-document line)
            if (i + 1 < s.size() && s[i + 1] == '\n')
                i++;
            break;
        case 'x':
            if (i + 2 < s.size() && isxdigit((unsigned char)s[i + 1]) &&
                isxdigit((unsigned char)s[i + 2])) {
                out += (char)strtol(s.substr(i + 1, 2).c_str(), nullptr, 16);
                i += 2;
            } else {
                *bad = true;
            }
            break;
        default:
            *bad = true;
            out += c;
        }
    }
    return out;
}

// Blank-separated words; "..." keeps blanks and may be empty.
std::vector<std::string> split_args(const std::string &s, bool *bad)
{
    std::vector<std::string> args;
    size_t i = 0;
    while (true) {
        while (i < s.size() && s[i] == ' ')
            i++;
        if (i == s.size())
            break;
        std::string word;
        if (s[i] == '"') {
            for (i++; i < s.size() && s[i] != '"'; i++) {
                if (s[i] == '\\' && i + 1 < s.size())
                    word += s[i++];
                word += s[i];
            }
            if (i == s.size())
                *bad = true;
            else
                i++;
        } else {
            while (i < s.size() && s[i] != ' ')
                word += s[i++];
        }
        args.push_back(unescape(word, bad));
    }
    return args;
}

bool read_table(const char *path, std::vector<Case> &cases)
{
    FILE *fp = fopen(path, "r");
    if (!fp) {
        fprintf(stderr, "clirun: cannot open %s: %s\n", path, strerror(errno));
        return false;
    }
    char *buf = nullptr;
    size_t size = 0;
    ssize_t len;
    int lineno = 0;
    bool ok = true;
    auto next_line = [&](std::string &line) {
        len = getline(&buf, &size, fp);
        if (len < 0)
            return false;
        lineno++;
        line.assign(buf, len);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return true;
    };
    std::string line;
    while (next_line(line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[' && line.back() == ']') {
            cases.push_back(Case());
            cases.back().name = line.substr(1, line.size() - 2);
            cases.back().line = lineno;
            continue;
        }
        if (cases.empty()) {
            fprintf(stderr, "%s:%d: field outside a case\n", path, lineno);
            ok = false;
            continue;
        }
        Case &c = cases.back();
        size_t heredoc = line.find(" <<");
        size_t colon = line.find(':');
        std::string field, value;
        if (heredoc != std::string::npos && (colon == std::string::npos || heredoc < colon)) {
            field = line.substr(0, heredoc);
            std::string tag = line.substr(heredoc + 3);
            std::string body, l;
            bool closed = false;
            while (next_line(l)) {
                if (l == tag) {
                    closed = true;
                    break;
                }
                body += l + "\n";
            }
            if (!closed) {
                fprintf(stderr, "%s:%d: here-document not closed by %s\n", path, lineno, tag.c_str());
                ok = false;
            }
            value = body;
        } else if (colon != std::string::npos) {
            field = line.substr(0, colon);
            value = line.substr(colon + 1);
            if (!value.empty() && value[0] == ' ')
                value.erase(0, 1);
        } else {
            fprintf(stderr, "%s:%d: not a field: %s\n", path, lineno, line.c_str());
            ok = false;
            continue;
        }
        static const char *known[] = {"prog", "args", "argv0", "stdin", "stdin-cmd", "tty",
                                      "stdout-to", "stdout-filter", "stdout", "stdout-cmd", "stderr", "status",
                                      "memory-limit", "rerun", "stdin-from", "wrap", "time-limit", nullptr};
        bool found = false;
        for (int k = 0; known[k]; k++)
            found |= field == known[k];
        if (!found) {
            fprintf(stderr, "%s:%d: unknown field %s\n", path, lineno, field.c_str());
            ok = false;
            continue;
        }
        bool bad = false;
        if (field == "args")
            c.raw_args = value;
        else if (field == "stdin-cmd" || field == "stdout-to" || field == "stdout-filter" ||
                 field == "stdout-cmd" || field == "prog" || field == "argv0" ||
                 field == "stdin-from" || field == "wrap" || field == "time-limit")
            c.raw[field] = value;
        else
            c.raw[field] = unescape(value, &bad);
        if (bad) {
            fprintf(stderr, "%s:%d: bad escape in %s\n", path, lineno, field.c_str());
            ok = false;
        }
    }
    free(buf);
    fclose(fp);
    return ok;
}

std::string shown(const std::string &s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '\n')
            out += "\\n\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else if (c < 32 || c >= 127) {
            char tmp[8];
            snprintf(tmp, sizeof tmp, "\\x%02x", c);
            out += tmp;
        } else
            out += (char)c;
        if (out.size() > 4000) {
            out += "...[cut]";
            break;
        }
    }
    return out;
}

void set_nonblock(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

struct Result {
    std::string out, err;
    int status = -1;
    std::string trouble;
    std::string skipped;   // why the case was not run
};

// Whether a command name (as execvp would take it) names a program here.
bool on_path(const std::string &name)
{
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0;
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (access(((dir.empty() ? "." : dir) + "/" + name).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Standard input in a regular file: the case's bytes, or its command's output.
// It keeps its name while the case runs (a tracer may look for it by name).
int stdin_file(const std::string &input, const std::string &gen, const char *bindir,
               std::string *name)
{
    char path[] = "/tmp/clirun-in.XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return -1;
    *name = path;
    if (gen.empty()) {
        if (write(fd, input.data(), input.size()) != (ssize_t)input.size()) {
            close(fd);
            unlink(path);
            return -1;
        }
    } else {
        pid_t pid = fork();
        if (pid == 0) {
            signal(SIGPIPE, SIG_DFL);
            setenv("BIN", bindir, 1);
            dup2(fd, 1);
            execl("/bin/sh", "sh", "-c", gen.c_str(), (char *)nullptr);
            _exit(127);
        }
        int status;
        if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            close(fd);
            unlink(path);
            return -1;
        }
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// A /bin/sh command in a process group of its own (tracked as `which`),
// its standard output on *readfd; SIGPIPE ends it, as in a shell.
pid_t spawn_generator(const std::string &cmd, int *readfd, const char *bindir, int which = 1)
{
    int p[2];
    if (pipe(p) < 0)
        return -1;
    pid_t runner = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        own_group(runner);
        signal(SIGPIPE, SIG_DFL);
        setenv("BIN", bindir, 1);
        dup2(p[1], 1);
        close(p[0]);
        close(p[1]);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), (char *)nullptr);
        _exit(127);
    }
    close(p[1]);
    *readfd = p[0];
    return track_group(pid, which);
}

// A dynamically linked program (one with an ELF interpreter: the sanitizer
// build) maps its shared libraries and, under AddressSanitizer, terabytes of
// shadow memory; a limit on its address space measures nothing of its own.
bool statically_linked(const std::string &path)
{
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    Elf64_Ehdr eh;
    bool ok = fread(&eh, sizeof eh, 1, fp) == 1 && memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 &&
              eh.e_ident[EI_CLASS] == ELFCLASS64;
    for (int i = 0; ok && i < eh.e_phnum; i++) {
        Elf64_Phdr ph;
        ok = fseek(fp, (long)(eh.e_phoff + (Elf64_Off)i * eh.e_phentsize), SEEK_SET) == 0 &&
             fread(&ph, sizeof ph, 1, fp) == 1 && ph.p_type != PT_INTERP;
    }
    fclose(fp);
    return ok;
}

// Whether `path -V` runs to its normal end within `kib` KiB of address space.
bool starts_within(const std::string &path, long kib)
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        struct rlimit rl = {(rlim_t)kib * 1024, (rlim_t)kib * 1024};
        setrlimit(RLIMIT_AS, &rl);
        execl(path.c_str(), path.c_str(), "-V", (char *)nullptr);
        _exit(127);
    }
    int status;
    if (pid < 0 || waitpid(pid, &status, 0) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The address space a program needs to start and print its version, in KiB
// (a multiple of 4), found by bisection and kept for the program's later
// cases; 0 when it cannot be measured. Memory limits of cases count from
// here, so that they stay what they mean when the start-up size changes.
long startup_kib(const std::string &path)
{
    static std::map<std::string, long> known;
    auto it = known.find(path);
    if (it != known.end())
        return it->second;
    long lo = 0, hi = 256 * 1024;   // lo fails, hi succeeds; in KiB
    if (!starts_within(path, hi))
        return known[path] = 0;
    while (hi - lo > 4) {
        long mid = (lo + hi) / 2 / 4 * 4;
        if (mid <= lo)
            mid = lo + 4;
        if (starts_within(path, mid))
            hi = mid;
        else
            lo = mid;
    }
    return known[path] = hi;
}

long case_limit_ms(const Case &c)
{
    auto it = c.raw.find("time-limit");
    return it != c.raw.end() ? atol(it->second.c_str()) * 1000L : TIMEOUT_MS;
}

Result run_case(const Case &c, const std::string &prog, const char *bindir)
{
    Result r;
    std::string path = std::string(bindir) + "/" + prog;
    bool bad = false;
    std::vector<std::string> args = split_args(c.raw_args, &bad);
    auto get = [&](const char *f) {
        auto it = c.raw.find(f);
        return it == c.raw.end() ? std::string() : it->second;
    };
    std::string argv0 = c.raw.count("argv0") ? get("argv0") : prog;
    std::string input = get("stdin");
    bool tty = get("tty") == "yes";
    std::string stdout_to = get("stdout-to");
    std::string gen = get("stdin-cmd");
    std::string stdin_from = get("stdin-from");
    std::string stdin_name;   // the file made for stdin-from: file
    std::vector<std::string> wrap = split_args(get("wrap"), &bad);
    long limit_ms = case_limit_ms(c);
    if (!wrap.empty() && !on_path(wrap[0])) {
        r.skipped = wrap[0] + " is not installed";
        return r;
    }
    long limit_kib = 0;
    if (c.raw.count("memory-limit")) {
        long above = atol(get("memory-limit").c_str());
        long base = startup_kib(path);
        if (base == 0) {
            r.trouble = "cannot measure the start-up size of " + path;
            return r;
        }
        limit_kib = base + above;
    }

    int in_fd = -1, child_in = -1, out_p[2] = {-1, -1}, err_p[2];
    pid_t gen_pid = -1;
    if (stdin_from == "closed") {
        // no standard input at all
    } else if (stdin_from == "file") {
        child_in = stdin_file(input, gen, bindir, &stdin_name);
        if (child_in < 0) {
            r.trouble = "cannot make the standard input file";
            return r;
        }
    } else if (!stdin_from.empty()) {
        child_in = open(stdin_from.c_str(), O_RDONLY);
        if (child_in < 0) {
            r.trouble = "cannot open " + stdin_from;
            return r;
        }
    } else if (tty) {
        in_fd = posix_openpt(O_RDWR | O_NOCTTY);
        if (in_fd < 0 || grantpt(in_fd) < 0 || unlockpt(in_fd) < 0) {
            r.trouble = "no pseudo-terminal";
            return r;
        }
        child_in = open(ptsname(in_fd), O_RDWR | O_NOCTTY);
        // End of input on a terminal: one EOF character at the start of a line.
        input += (input.empty() || input.back() == '\n') ? "\x04" : "\x04\x04";
    } else if (!gen.empty()) {
        gen_pid = spawn_generator(gen, &child_in, bindir);
    } else {
        int p[2];
        if (pipe(p) < 0) {
            r.trouble = "pipe failed";
            return r;
        }
        child_in = p[0];
        in_fd = p[1];
    }
    if (stdout_to.empty() && pipe(out_p) < 0) {
        r.trouble = "pipe failed";
        return r;
    }
    if (pipe(err_p) < 0) {
        r.trouble = "pipe failed";
        return r;
    }
    pid_t runner = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        own_group(runner);
        signal(SIGPIPE, SIG_DFL);
        if (child_in >= 0)
            dup2(child_in, 0);
        if (stdout_to.empty()) {
            dup2(out_p[1], 1);
        } else if (stdout_to == "closed") {
            close(1);
        } else if (stdout_to == "broken-pipe") {
            // A reader that has gone away, with SIGPIPE ignored: every
            // write fails with EPIPE instead of killing the program.
            int p[2];
            if (pipe(p) < 0)
                _exit(126);
            close(p[0]);
            dup2(p[1], 1);
            close(p[1]);
            signal(SIGPIPE, SIG_IGN);
        } else {
            int fd = open(stdout_to.c_str(), O_WRONLY);
            if (fd < 0)
                _exit(126);
            dup2(fd, 1);
        }
        dup2(err_p[1], 2);
        // Closed last, so that no descriptor opened above takes its place.
        if (child_in < 0)
            close(0);
        for (int fd = 3; fd < 64; fd++)
            close(fd);
        if (limit_kib > 0) {
            struct rlimit rl = {(rlim_t)limit_kib * 1024, (rlim_t)limit_kib * 1024};
            setrlimit(RLIMIT_AS, &rl);
        }
        std::vector<char *> av;
        for (auto &w : wrap)
            av.push_back(const_cast<char *>(w.c_str()));
        av.push_back(const_cast<char *>(wrap.empty() ? argv0.c_str() : path.c_str()));
        for (auto &a : args)
            av.push_back(const_cast<char *>(a.c_str()));
        av.push_back(nullptr);
        if (wrap.empty())
            execv(path.c_str(), av.data());
        else
            execvp(av[0], av.data());
        _exit(127);
    }
    track_group(pid, 0);
    if (child_in >= 0)
        close(child_in);
    if (out_p[1] >= 0)
        close(out_p[1]);
    close(err_p[1]);

    size_t written = 0;
    int fds[3] = {in_fd, out_p[0], err_p[0]};
    if (in_fd >= 0)
        set_nonblock(in_fd);
    if (!tty && in_fd >= 0 && input.empty()) {
        close(in_fd);
        fds[0] = -1;
    }
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool timed_out = false;
    while (fds[1] >= 0 || fds[2] >= 0) {
        struct pollfd pf[3];
        for (int k = 0; k < 3; k++) {
            pf[k].fd = fds[k];
            pf[k].events = k == 0 ? (tty ? POLLIN | (written < input.size() ? POLLOUT : 0) : POLLOUT)
                                  : POLLIN;
            pf[k].revents = 0;
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
        long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed > limit_ms) {
            timed_out = true;
            break;
        }
        if (poll(pf, 3, 1000) < 0 && errno != EINTR)
            break;
        if (fds[0] >= 0 && (pf[0].revents & POLLOUT) && written < input.size()) {
            ssize_t n = write(fds[0], input.data() + written, input.size() - written);
            if (n > 0)
                written += n;
            else if (n < 0 && errno != EAGAIN) {
                close(fds[0]);
                fds[0] = -1;
            }
            if (!tty && fds[0] >= 0 && written == input.size()) {
                close(fds[0]);
                fds[0] = -1;
            }
        }
        if (tty && fds[0] >= 0 && (pf[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char junk[4096];   // the terminal's echo
            if (read(fds[0], junk, sizeof junk) <= 0 && !(pf[0].revents & POLLIN)) {
                // keep the master open until the child is done
            }
        }
        if (!tty && fds[0] >= 0 && (pf[0].revents & (POLLERR | POLLHUP))) {
            close(fds[0]);
            fds[0] = -1;
        }
        for (int k = 1; k < 3; k++) {
            if (fds[k] >= 0 && (pf[k].revents & (POLLIN | POLLHUP | POLLERR))) {
                char tmp[65536];
                ssize_t n = read(fds[k], tmp, sizeof tmp);
                if (n > 0)
                    (k == 1 ? r.out : r.err).append(tmp, n);
                else {
                    close(fds[k]);
                    fds[k] = -1;
                }
            }
        }
    }
    int status;
    if (timed_out) {
        end_group(pid, 0);
        r.trouble = "timed out";
    }
    waitpid(pid, &status, 0);
    // Whatever the case left running in the background ends with it.
    end_group(pid, 0);
    for (int k = 0; k < 3; k++)
        if (fds[k] >= 0)
            close(fds[k]);
    if (gen_pid > 0) {
        end_group(gen_pid, 1);
        waitpid(gen_pid, nullptr, 0);
    }
    if (!stdin_name.empty())
        unlink(stdin_name.c_str());
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) {
        r.status = 128 + WTERMSIG(status);
        if (r.trouble.empty())
            r.trouble = std::string("killed by signal ") + strsignal(WTERMSIG(status));
    }
    if (bad)
        r.trouble = "bad escape in args";
    return r;
}

// Passes a large output through a shell filter (wc -c, md5sum, tail) so that
// a case can compare a short digest of it.
std::string filtered(const std::string &out, const std::string &filter, std::string *trouble)
{
    char path[] = "/tmp/clirun.XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, out.data(), out.size()) != (ssize_t)out.size()) {
        *trouble = "cannot write a temporary file";
        return "";
    }
    close(fd);
    std::string cmd = "( " + filter + " ) < " + path;   // a pipeline reads it whole
    FILE *p = popen(cmd.c_str(), "r");
    std::string result;
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        result.append(buf, n);
    if (!p || pclose(p) != 0)
        *trouble = "stdout-filter failed";
    unlink(path);
    return result;
}

// The output of an independent producer of a case's expected standard output
// (paste, awk, seq), with BIN naming the programs' folder. It may run the
// programs too, so it has the case's time limit, and its group ends with it.
std::string produced(const std::string &cmd, const char *bindir, long limit_ms, std::string *trouble)
{
    std::string result;
    int out = -1;
    pid_t pid = spawn_generator(cmd, &out, bindir, 0);
    if (pid < 0) {
        if (out >= 0)
            close(out);
        *trouble = "stdout-cmd failed";
        return result;
    }
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool timed_out = false;
    for (;;) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed > limit_ms) {
            timed_out = true;
            break;
        }
        struct pollfd pf = {out, POLLIN, 0};
        if (poll(&pf, 1, 1000) < 0 && errno != EINTR)
            break;
        if (pf.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[65536];
            ssize_t n = read(out, buf, sizeof buf);
            if (n <= 0)
                break;
            result.append(buf, n);
        }
    }
    close(out);
    if (timed_out)
        end_group(pid, 0);
    int status = -1;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        *trouble = timed_out ? "stdout-cmd timed out" : "stdout-cmd failed";
    end_group(pid, 0);
    return result;
}

std::string default_prog(const char *table)
{
    const char *base = strrchr(table, '/');
    std::string name = base ? base + 1 : table;
    return name.substr(0, name.find_first_of("-."));
}

// Appends the first MAXSEEDINPUT bytes that a command writes (the input of a
// case may be endless).
const size_t MAXSEEDINPUT = 1 << 16;
bool command_output(const std::string &cmd, std::string *out)
{
    FILE *fp = popen(("exec 2>/dev/null; " + cmd).c_str(), "r");
    if (!fp) {
        fprintf(stderr, "clirun: cannot run %s: %s\n", cmd.c_str(), strerror(errno));
        return false;
    }
    std::vector<char> buf(MAXSEEDINPUT);
    size_t n = fread(buf.data(), 1, buf.size(), fp);
    out->append(buf.data(), n);
    pclose(fp);
    return true;
}

// Seed layout of the whole-program fuzzers: arguments separated by NUL
// bytes, a 0x01 byte, then standard input. A case whose standard output goes
// elsewhere than a pipe (a full disk, a closed or broken output) is left
// out: its run ends early only because its writes fail, while the harness's
// output goes to /dev/null and such a run would go to its end (`-v -s 1 r x
// 32767 32767` takes many seconds there, past the fuzzer's time limit).
int write_seeds(const char *dir, int ntables, char **tables)
{
    int written = 0, left_out = 0;
    for (int t = 0; t < ntables; t++) {
        std::vector<Case> cases;
        if (!read_table(tables[t], cases))
            return 2;
        const char *base = strrchr(tables[t], '/');
        std::string table = base ? base + 1 : tables[t];
        for (size_t i = 0; i < cases.size(); i++) {
            const Case &c = cases[i];
            if (c.raw.count("stdout-to")) {
                left_out++;
                continue;
            }
            std::string prog = c.raw.count("prog") ? c.raw.at("prog") : default_prog(tables[t]);
            bool bad = false;
            std::string seed;
            std::vector<std::string> args = split_args(c.raw_args, &bad);
            for (size_t k = 0; k < args.size(); k++)
                seed += (k ? std::string(1, '\0') : std::string()) + args[k];
            seed += '\x01';
            if (c.raw.count("stdin"))
                seed += c.raw.at("stdin");
            else if (c.raw.count("stdin-cmd") && !command_output(c.raw.at("stdin-cmd"), &seed))
                return 2;
            std::string path = std::string(dir) + "/" + prog;
            mkdir(path.c_str(), 0777);
            path += "/" + table + "-" + std::to_string(i);
            FILE *fp = fopen(path.c_str(), "wb");
            if (!fp) {
                fprintf(stderr, "clirun: cannot write %s: %s\n", path.c_str(), strerror(errno));
                return 2;
            }
            fwrite(seed.data(), 1, seed.size(), fp);
            fclose(fp);
            written++;
        }
    }
    printf("%d seeds written, %d cases whose output fails left out\n", written, left_out);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && strcmp(argv[1], "--seeds") == 0)
        return write_seeds(argv[2], argc - 3, argv + 3);
    // The build says whether its programs are linked dynamically: then a
    // memory limit cannot measure them, and its cases are expected not to run.
    bool dynamic_build = argc >= 2 && strcmp(argv[1], "--dynamic-programs") == 0;
    if (dynamic_build) {
        argc--;
        argv++;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: clirun [--dynamic-programs] BINDIR TABLE [CASE-NAME-SUBSTRING]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        signal(sig, end_groups_and_exit);
    std::vector<Case> cases;
    if (!read_table(argv[2], cases))
        return 2;
    int passed = 0, failed = 0, skipped = 0, expected = 0;
    for (const Case &c : cases) {
        if (argc > 3 && c.name.find(argv[3]) == std::string::npos)
            continue;
        std::string prog = c.raw.count("prog") ? c.raw.at("prog") : default_prog(argv[2]);
        if (c.raw.count("memory-limit") && !statically_linked(std::string(argv[1]) + "/" + prog)) {
            printf("%sSKIP %s:%d [%s]: %s is dynamically linked%s; its address space under a limit "
                   "says nothing about its own use of memory\n",
                   dynamic_build ? "EXPECTED " : "", argv[2], c.line, c.name.c_str(), prog.c_str(),
                   dynamic_build ? " in this build" : ", though the build links its programs statically");
            skipped++;
            expected += dynamic_build;
            continue;
        }
        Result r = run_case(c, prog, argv[1]);
        if (!r.skipped.empty()) {
            skipped++;
            printf("SKIP %s:%d [%s]: %s\n", argv[2], c.line, c.name.c_str(), r.skipped.c_str());
            continue;
        }
        std::string problems;
        if (c.raw.count("rerun")) {
            // Samples without a seed must not repeat from one run to the next.
            if (c.raw.at("rerun") != "differs") {
                problems += "  rerun: the only value is differs\n";
            } else {
                Result again = run_case(c, prog, argv[1]);
                if (!again.trouble.empty())
                    problems += "  second run: " + again.trouble + "\n";
                else if (again.out == r.out)
                    problems += "  a second run printed the same standard output:\n" + shown(r.out) + "\n";
            }
        }
        std::string expected_out = c.raw.count("stdout") ? c.raw.at("stdout") : std::string();
        if (c.raw.count("stdout-cmd")) {
            expected_out = produced(c.raw.at("stdout-cmd"), argv[1], case_limit_ms(c), &r.trouble);
            if (c.raw.count("stdout-filter"))
                expected_out = filtered(expected_out, c.raw.at("stdout-filter"), &r.trouble);
        }
        if (c.raw.count("stdout-filter"))
            r.out = filtered(r.out, c.raw.at("stdout-filter"), &r.trouble);
        auto want = [&](const char *f) {
            auto it = c.raw.find(f);
            return it == c.raw.end() ? std::string() : it->second;
        };
        int want_status = c.raw.count("status") ? atoi(c.raw.at("status").c_str()) : 0;
        if (!r.trouble.empty())
            problems += "  " + r.trouble + "\n";
        if (c.raw.count("stdout-to") == 0 && r.out != expected_out)
            problems += "  stdout expected:\n" + shown(expected_out) + "\n  stdout got:\n" + shown(r.out) + "\n";
        if (r.err != want("stderr"))
            problems += "  stderr expected:\n" + shown(want("stderr")) + "\n  stderr got:\n" + shown(r.err) + "\n";
        if (r.status != want_status)
            problems += "  status expected " + std::to_string(want_status) + ", got " + std::to_string(r.status) + "\n";
        if (!problems.empty() && c.raw.count("memory-limit"))
            problems += "  (" + prog + " starts in " +
                        std::to_string(startup_kib(std::string(argv[1]) + "/" + prog)) + " KiB)\n";
        if (problems.empty()) {
            passed++;
        } else {
            failed++;
            printf("FAIL %s:%d [%s]\n%s", argv[2], c.line, c.name.c_str(), problems.c_str());
        }
    }
    if (expected)
        printf("%d passed, %d failed, %d skipped (%d expected in this build)\n", passed, failed, skipped,
               expected);
    else if (skipped)
        printf("%d passed, %d failed, %d skipped\n", passed, failed, skipped);
    else
        printf("%d passed, %d failed\n", passed, failed);
    // A table that could run none of its cases is reported as skipped.
    if (skipped && !passed && !failed)
        return SKIPPED;
    return failed ? 1 : 0;
}
