// Whole-program fuzzing: each input becomes one run of the program, with
// arguments and standard input taken from the fuzz bytes.
//
// Runs happen inside the fuzzer's own process: starting, or even forking, a
// sanitized process costs milliseconds here, many times a whole run. The
// link wraps exit(), so a run that ends the program jumps back here instead,
// and everything a run can change is put back before the next one: the
// global variables of the program and the library (found in the address
// sanitizer's list of instrumented globals), the heap blocks the run left
// allocated (seen through the allocator's hooks), the standard streams and
// descriptor 0. Standard input is a real descriptor 0, a pipe holding the
// input (a memory file if the input is larger than a pipe can hold), so a
// reader over the descriptor or over the C stream both work.
//
// A helper process forked at start-up, before any run, forks a fresh child
// for a run on demand. Some runs are repeated that way and their status and
// output compared with the in-process run, so that state leaking from one
// run into the next shows up as a failure, not as a phantom crash or a
// missed one. If a run frees a heap block older than itself, putting the
// globals back would leave one pointing at freed memory; from then on every
// input runs in a fresh child. SUITE_FUZZ_FRESH=1 asks for that from the
// start; SUITE_FUZZ_CHECK_EVERY=N repeats one run in N (1: every run).
//
// Unless told otherwise, the fuzzer is started with -close_fd_mask=3: the
// programs' standard output and error go to /dev/null, while the fuzzer's
// and the sanitizers' reports keep the original standard error.
//
// Input layout: arguments separated by NUL bytes, then a 0x01 byte, then
// standard input. Without a 0x01 byte the whole input is standard input.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <stdio_ext.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

int program_main(int argc, char **argv);

// The address sanitizer's record of one instrumented global variable.
struct AsanGlobal {
    uintptr_t beg;
    uintptr_t size;
    uintptr_t size_with_redzone;
    const char *name;
    const char *module_name;
    uintptr_t has_dynamic_init;
    void *location;
    uintptr_t odr_indicator;
};

extern "C" {
void __real_exit(int status) __attribute__((noreturn));
void __real___asan_register_globals(AsanGlobal *globals, uintptr_t n);
void __real___sanitizer_cov_8bit_counters_init(uint8_t *start, uint8_t *stop);
int __real___cxa_atexit(void (*fn)(void *), void *arg, void *dso);
int __real_setvbuf(FILE *stream, char *buf, int mode, size_t size);
void __real_setbuf(FILE *stream, char *buf);
time_t __real_time(time_t *t);
pid_t __real_getpid();

// A fresh child must end by a signal the helper can see when a sanitizer
// reports.
const char *__asan_default_options() { return "abort_on_error=1:detect_leaks=0"; }
const char *__ubsan_default_options() { return "halt_on_error=1:abort_on_error=1:print_stacktrace=1"; }
}

namespace {

const int MAXARGS = 32;
const int HANG_SECONDS = 10;      // a fresh child's limit; in-process runs have -timeout
const int CHECK_FIRST = 64;       // runs repeated in a fresh child: the first ones,
long Checkevery = 2048;           // then one in this many (SUITE_FUZZ_CHECK_EVERY)
const size_t MAXPIPE = 1 << 20;   // the largest pipe an unprivileged process may ask for

// ---- where a run goes and how it ended ----------------------------------

bool InRun = false;     // a run is under way in this process
bool InChild = false;   // this process is a fresh child
bool Fresh = false;     // every input runs in a fresh child
jmp_buf Exitjump;
int Exitstatus;
pthread_t Runthread;
int Report = 2;         // the original standard error, for this file's messages

void say(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void say(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vdprintf(Report, fmt, ap);
    va_end(ap);
}

// ---- what a run leaves for its exit ------------------------------------

// Handlers a run registers (atexit, destructors of its static objects) run
// when the run ends, as they would at a real exit, instead of piling up in
// the C library until the fuzzer itself exits.
const int MAXEXITS = 256;
struct Exithandler {
    void (*fn)(void *);
    void *arg;
};
Exithandler Exits[MAXEXITS];
int Nexits = 0;

// Handlers from atexit() take no argument; the C library calls them the same way.
__attribute__((no_sanitize("function"))) void run_exit_handlers()
{
    while (Nexits > 0) {
        Exithandler h = Exits[--Nexits];
        h.fn(h.arg);
    }
}

// Descriptors from this one up are closed after each run, as at an exit.
int Firstrunfd = -1;

// ---- the globals of the program and the library -----------------------

const int MAXMODULES = 4096;
struct Module {
    AsanGlobal *globals;
    uintptr_t n;
};
Module Modules[MAXMODULES];
int Nmodules = 0;
bool Toomanymodules = false;

struct Area {
    char *addr;
    size_t size;
};
std::vector<Area> Areas;
std::vector<char> Saved;

bool writable(uintptr_t beg, uintptr_t end, const std::vector<std::pair<uintptr_t, uintptr_t>> &ranges)
{
    for (auto &r : ranges)
        if (beg >= r.first && end <= r.second)
            return true;
    return false;
}

bool same_text(const char *a, const char *b) __attribute__((no_sanitize("address")));
bool same_text(const char *a, const char *b)
{
    while (*a && *a == *b)
        a++, b++;
    return *a == *b;
}

// Remembers the current value of every writable global outside this file.
// The sanitizer's records may lie in memory it marks as unaddressable.
__attribute__((no_sanitize("address"))) void snapshot()
{
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
    FILE *maps = fopen("/proc/self/maps", "r");
    if (maps == nullptr) {
        say("%s: cannot read /proc/self/maps\n", PROGRAM_NAME);
        abort();
    }
    unsigned long beg, end;
    char perms[8];
    char line[4096];
    while (fgets(line, sizeof line, maps))
        if (sscanf(line, "%lx-%lx %7s", &beg, &end, perms) == 3 && perms[1] == 'w')
            ranges.push_back({beg, end});
    fclose(maps);
    for (int m = 0; m < Nmodules; m++)
        for (uintptr_t i = 0; i < Modules[m].n; i++) {
            const AsanGlobal &g = Modules[m].globals[i];
            if (g.size == 0 || same_text(g.module_name, __FILE__))
                continue;
            if (writable(g.beg, g.beg + g.size, ranges))
                Areas.push_back({reinterpret_cast<char *>(g.beg), g.size});
        }
    size_t total = 0;
    for (auto &a : Areas)
        total += a.size;
    Saved.resize(total);
    char *p = Saved.data();
    for (auto &a : Areas) {
        memcpy(p, a.addr, a.size);
        p += a.size;
    }
}

void restore()
{
    const char *p = Saved.data();
    for (auto &a : Areas) {
        memcpy(a.addr, p, a.size);
        p += a.size;
    }
}

// ---- heap blocks a run allocated ------------------------------------------

const size_t MAXBLOCKS = 1 << 20;
const int TABLEBITS = 21;   // twice MAXBLOCKS slots: the table stays half empty
const size_t TABLESIZE = size_t(1) << TABLEBITS;
bool Tracking = false;
uintptr_t Blocks[MAXBLOCKS];
uint32_t Blockslot[MAXBLOCKS];
size_t Nblocks = 0;
uintptr_t Table[TABLESIZE];   // every block of this run, freed or not
// Why the last run cannot be undone, or null.
const char *Unrestorable = nullptr;

size_t slot_of(uintptr_t p)
{
    size_t s = (p >> 4) * 0x9e3779b97f4a7c15ull >> (64 - TABLEBITS);
    while (Table[s] != 0 && Table[s] != p)
        s = (s + 1) & (TABLESIZE - 1);
    return s;
}

bool run_thread()
{
    return Tracking && pthread_equal(pthread_self(), Runthread);
}

void malloc_hook(const volatile void *ptr, size_t)
{
    uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    if (p == 0 || !run_thread())
        return;
    size_t s = slot_of(p);
    if (Table[s] == p)
        return;   // the same address again: listed once, freed once
    if (Nblocks == MAXBLOCKS) {
        Unrestorable = "allocated more blocks than can be listed";
        return;
    }
    Table[s] = p;
    Blocks[Nblocks] = p;
    Blockslot[Nblocks++] = static_cast<uint32_t>(s);
}

void free_hook(const volatile void *ptr)
{
    uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    if (p != 0 && run_thread() && Table[slot_of(p)] != p)
        Unrestorable = "freed memory allocated before it";
}

// A block must go back the way it came (free, delete or delete[]), or the
// sanitizer reports a mismatch. The allocator's header just before a live
// block says which: its first byte is the state (2, allocated) and the low
// bits of the second the kind. lookup_kinds() checks that reading at start-up.
enum Kind { UNKNOWN, FROM_MALLOC, FROM_NEW, FROM_NEW_ARRAY };

__attribute__((no_sanitize("address"))) Kind kind_of(const void *p)
{
    const uint8_t *header = static_cast<const uint8_t *>(p) - 16;
    if (header[0] != 2)
        return UNKNOWN;
    switch (header[1] & 3) {
    case 1: return FROM_MALLOC;
    case 2: return FROM_NEW;
    case 3: return FROM_NEW_ARRAY;
    }
    return UNKNOWN;
}

bool lookup_kinds()
{
    void *m = malloc(24);
    int *n = new int[3];
    double *d = new double;
    bool ok = kind_of(m) == FROM_MALLOC && kind_of(n) == FROM_NEW_ARRAY && kind_of(d) == FROM_NEW;
    free(m);
    delete[] n;
    delete d;
    return ok;
}

void free_leftovers()
{
    for (size_t i = 0; i < Nblocks; i++) {
        void *p = reinterpret_cast<void *>(Blocks[i]);
        if (__sanitizer_get_ownership(p)) {
            switch (kind_of(p)) {
            case FROM_MALLOC: free(p); break;
            case FROM_NEW: ::operator delete(p); break;
            case FROM_NEW_ARRAY: ::operator delete[](p); break;
            case UNKNOWN: break;
            }
        }
        Table[Blockslot[i]] = 0;
    }
    Nblocks = 0;
}

// ---- input and output descriptors -----------------------------------------

void write_all(int fd, const uint8_t *data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            say("%s: cannot write the run's input: %s\n", PROGRAM_NAME, strerror(errno));
            abort();
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Puts the bytes on descriptor 0, read from the start, then end of input.
void set_stdin(const uint8_t *data, size_t size)
{
    int p[2];
    if (size <= MAXPIPE && pipe2(p, O_CLOEXEC) == 0) {
        if (size <= 65536 || fcntl(p[1], F_SETPIPE_SZ, static_cast<int>(size)) >= static_cast<int>(size)) {
            write_all(p[1], data, size);
            close(p[1]);
            dup2(p[0], 0);
            close(p[0]);
            return;
        }
        close(p[0]);
        close(p[1]);
    }
    int fd = memfd_create("stdin", MFD_CLOEXEC);
    if (fd < 0) {
        say("%s: cannot make the run's input: %s\n", PROGRAM_NAME, strerror(errno));
        abort();
    }
    write_all(fd, data, size);
    lseek(fd, 0, SEEK_SET);
    dup2(fd, 0);
    close(fd);
}

int memfile(const char *name)
{
    int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) {
        say("%s: cannot make a memory file: %s\n", PROGRAM_NAME, strerror(errno));
        abort();
    }
    return fd;
}

void empty(int fd)
{
    if (ftruncate(fd, 0) != 0)
        abort();
    lseek(fd, 0, SEEK_SET);
}

std::string contents(int fd)
{
    std::string s;
    char buf[65536];
    ssize_t n;
    off_t at = 0;
    while ((n = pread(fd, buf, sizeof buf, at)) > 0) {
        s.append(buf, static_cast<size_t>(n));
        at += n;
    }
    return s;
}

// ---- one run --------------------------------------------------------------

struct Run {
    std::vector<std::string> args;
    const uint8_t *input;
    size_t insize;
};

Run split(const uint8_t *data, size_t size)
{
    Run r;
    r.args.push_back(PROGRAM_NAME);
    const uint8_t *sep = static_cast<const uint8_t *>(memchr(data, 1, size));
    r.input = data;
    if (sep) {
        std::string arg;
        for (const uint8_t *p = data; p < sep; p++) {
            if (*p == 0) {
                r.args.push_back(arg);
                arg.clear();
            } else {
                arg += static_cast<char>(*p);
            }
        }
        r.args.push_back(arg);
        if (r.args.size() > MAXARGS)
            r.args.resize(MAXARGS);
        r.input = sep + 1;
    }
    r.insize = size - static_cast<size_t>(r.input - data);
    return r;
}

std::vector<char *> argv_of(Run &r)
{
    std::vector<char *> argv;
    for (auto &a : r.args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    return argv;
}

// Runs the program here and puts everything back; returns its exit status.
int run_here(Run &r)
{
    std::vector<char *> argv = argv_of(r);
    set_stdin(r.input, r.insize);
    Unrestorable = nullptr;
    Runthread = pthread_self();
    Tracking = true;
    InRun = true;
    Nexits = 0;
    if (setjmp(Exitjump) == 0)
        exit(program_main(static_cast<int>(r.args.size()), argv.data()));
    run_exit_handlers();
    fflush(stdout);
    InRun = false;
    Tracking = false;
    close_range(static_cast<unsigned>(Firstrunfd), ~0u, 0);
    __fpurge(stdin);
    clearerr(stdin);
    clearerr(stdout);
    clearerr(stderr);
    free_leftovers();
    restore();
    return Exitstatus;
}

// ---- fresh children ---------------------------------------------------------

int Request = -1, Reply = -1;   // this process's ends of the helper's pipes
int Freshinput = -1;            // the input of a fresh run
int Freshout = -1, Fresherr = -1;
uint8_t *Counters;              // this process's coverage counters
size_t Ncounters;
uint8_t *Freshcounters;         // a fresh child's counters, seen by this process

[[noreturn]] void fresh_child()
{
    std::string bytes = contents(Freshinput);
    Run r = split(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    std::vector<char *> argv = argv_of(r);
    set_stdin(r.input, r.insize);
    dup2(Freshout, 1);
    dup2(Fresherr, 2);
    if (Freshcounters)
        memset(Counters, 0, Ncounters);
    alarm(HANG_SECONDS);
    InChild = true;
    exit(program_main(static_cast<int>(r.args.size()), argv.data()));
}

[[noreturn]] void helper(int requests, int replies)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    char c;
    while (read(requests, &c, 1) == 1) {
        int status = -1;
        pid_t pid = fork();
        if (pid == 0) {
            close(requests);
            close(replies);
            fresh_child();
        }
        while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR)
            ;
        if (write(replies, &status, sizeof status) != sizeof status)
            break;
    }
    _exit(0);
}

void start_helper()
{
    int req[2], rep[2];
    if (pipe2(req, O_CLOEXEC) != 0 || pipe2(rep, O_CLOEXEC) != 0) {
        say("%s: cannot make the helper's pipes: %s\n", PROGRAM_NAME, strerror(errno));
        abort();
    }
    Freshinput = memfile("fresh-input");
    Freshout = memfile("fresh-stdout");
    Fresherr = memfile("fresh-stderr");
    if (Ncounters) {
        void *p = mmap(nullptr, Ncounters, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        Freshcounters = p == MAP_FAILED ? nullptr : static_cast<uint8_t *>(p);
    }
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        say("%s: cannot start the helper: %s\n", PROGRAM_NAME, strerror(errno));
        abort();
    }
    if (pid == 0) {
        close(req[1]);
        close(rep[0]);
        helper(req[0], rep[1]);
    }
    close(req[0]);
    close(rep[1]);
    Request = req[1];
    Reply = rep[0];
}

// Runs the input in a fresh child; returns its wait status, with its
// output in Freshout and Fresherr.
int run_fresh(const uint8_t *data, size_t size)
{
    empty(Freshinput);
    write_all(Freshinput, data, size);
    empty(Freshout);
    empty(Fresherr);
    int status;
    ssize_t n;
    if (write(Request, "r", 1) != 1)
        n = 0;
    else
        while ((n = read(Reply, &status, sizeof status)) < 0 && errno == EINTR)
            ;
    if (n != sizeof status) {
        say("%s: the helper that starts fresh runs has gone\n", PROGRAM_NAME);
        abort();
    }
    return status;
}

std::string describe(int status)
{
    char buf[64];
    if (WIFSIGNALED(status))
        snprintf(buf, sizeof buf, "signal %d", WTERMSIG(status));
    else if (WIFEXITED(status))
        snprintf(buf, sizeof buf, "status %d", WEXITSTATUS(status));
    else
        snprintf(buf, sizeof buf, "wait status %#x", status);
    return buf;
}

void show(const char *what, const std::string &s)
{
    const size_t most = 2000;
    say("---- %s (%zu bytes) ----\n", what, s.size());
    write_all(Report, reinterpret_cast<const uint8_t *>(s.data()), std::min(s.size(), most));
    say("%s\n", s.size() > most ? "\n[...]" : "");
}

// ---- set-up ---------------------------------------------------------------

int Sinkout = -1, Sinkerr = -1;   // where the programs' output goes between checks
int Checkout = -1, Checkerr = -1;
long Nruns = 0;

void first_run_setup()
{
    Sinkout = dup(1);
    Sinkerr = dup(2);
    Checkout = memfile("check-stdout");
    Checkerr = memfile("check-stderr");
    // The streams get their buffers now, so that no run owns them.
    putc('\n', stdout);
    fflush(stdout);
    set_stdin(nullptr, 0);
    getc(stdin);
    clearerr(stdin);
    if (Toomanymodules || !lookup_kinds()) {
        say("%s: %s; every input runs in a fresh process\n", PROGRAM_NAME,
            Toomanymodules ? "too many modules to restore their globals"
                           : "the allocator's block headers are not as expected");
        Fresh = true;
    }
    snapshot();
    Firstrunfd = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (dirent *e = readdir(d))
            Firstrunfd = std::max(Firstrunfd, atoi(e->d_name) + 1);
        closedir(d);
    }
    __sanitizer_install_malloc_and_free_hooks(malloc_hook, free_hook);
}

}  // namespace

extern "C" void __wrap___asan_register_globals(AsanGlobal *globals, uintptr_t n)
{
    if (Nmodules < MAXMODULES)
        Modules[Nmodules++] = {globals, n};
    else
        Toomanymodules = true;
    __real___asan_register_globals(globals, n);
}

// The registration of the coverage counters tells where they are.
extern "C" void __wrap___sanitizer_cov_8bit_counters_init(uint8_t *start, uint8_t *stop)
{
    if (Counters == nullptr) {
        Counters = start;
        Ncounters = static_cast<size_t>(stop - start);
    }
    __real___sanitizer_cov_8bit_counters_init(start, stop);
}

extern "C" void __wrap_exit(int status)
{
    if (InChild) {
        run_exit_handlers();
        fflush(stdout);
        if (Freshcounters)
            memcpy(Freshcounters, Counters, Ncounters);
        _exit(status);
    }
    if (InRun) {
        Exitstatus = status & 0xff;
        longjmp(Exitjump, 1);
    }
    __real_exit(status);
}

extern "C" int __wrap___cxa_atexit(void (*fn)(void *), void *arg, void *dso)
{
    if (!InRun && !InChild)
        return __real___cxa_atexit(fn, arg, dso);
    if (Nexits == MAXEXITS) {
        Unrestorable = "registered more exit handlers than can be kept";
        return -1;
    }
    Exits[Nexits++] = {fn, arg};
    return 0;
}

// A standard stream keeps the buffer it had before the first run: one that
// a run gave it (heap or static) would be freed or put back under it. The
// bytes written are the same whatever the buffering.
bool standard_stream(FILE *stream)
{
    return stream == stdin || stream == stdout || stream == stderr;
}

extern "C" int __wrap_setvbuf(FILE *stream, char *buf, int mode, size_t size)
{
    if (InRun && standard_stream(stream))
        return 0;
    return __real_setvbuf(stream, buf, mode, size);
}

extern "C" void __wrap_setbuf(FILE *stream, char *buf)
{
    if (!(InRun && standard_stream(stream)))
        __real_setbuf(stream, buf);
}

// A run seeds its random numbers from the clock and its process id: a fixed
// time keeps runs repeatable, and a fresh child takes this process's id so
// that it computes what a run here computes.
pid_t Fuzzerpid;

extern "C" time_t __wrap_time(time_t *t)
{
    if (!InRun && !InChild)
        return __real_time(t);
    if (t)
        *t = 1000000000;
    return 1000000000;
}

extern "C" pid_t __wrap_getpid()
{
    return InChild ? Fuzzerpid : __real_getpid();
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static std::vector<char *> args;
    static char closefds[] = "-close_fd_mask=3";
    bool given = false;
    for (int i = 1; i < *argc; i++)
        if (strncmp((*argv)[i], "-close_fd_mask=", 15) == 0)
            given = true;
    if (!given) {
        args.assign(*argv, *argv + *argc);
        args.insert(args.begin() + 1, closefds);
        args.push_back(nullptr);
        *argv = args.data();
        ++*argc;
    }
    Fuzzerpid = __real_getpid();
    Report = dup(2);
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<intptr_t>(Report)));
    const char *fresh = getenv("SUITE_FUZZ_FRESH");
    Fresh = fresh && strcmp(fresh, "1") == 0;
    if (const char *every = getenv("SUITE_FUZZ_CHECK_EVERY"))
        Checkevery = std::max(1L, atol(every));
    start_helper();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (Sinkout < 0)
        first_run_setup();
    if (Fresh) {
        int status = run_fresh(data, size);
        if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 1)) {
            show("standard error", contents(Fresherr));
            say("%s: run ended abnormally (%s)\n", PROGRAM_NAME, describe(status).c_str());
            abort();
        }
        // What the child reached counts as reached by this input.
        if (Freshcounters)
            memcpy(Counters, Freshcounters, Ncounters);
        return 0;
    }
    Run r = split(data, size);
    bool check = Nruns < CHECK_FIRST || Nruns % Checkevery == 0;
    Nruns++;
    if (check) {
        empty(Checkout);
        empty(Checkerr);
        dup2(Checkout, 1);
        dup2(Checkerr, 2);
    }
    int status = run_here(r);
    if (check) {
        dup2(Sinkout, 1);
        dup2(Sinkerr, 2);
    }
    if (status > 1) {
        if (check)
            show("standard error", contents(Checkerr));
        say("%s: run ended with status %d\n", PROGRAM_NAME, status);
        abort();
    }
    if (Unrestorable) {
        say("%s: a run %s; every input now runs in a fresh process\n", PROGRAM_NAME, Unrestorable);
        Fresh = true;
        return 0;
    }
    if (check) {
        int fresh = run_fresh(data, size);
        std::string out = contents(Checkout), err = contents(Checkerr);
        std::string fout = contents(Freshout), ferr = contents(Fresherr);
        bool same = WIFEXITED(fresh) && WEXITSTATUS(fresh) == status && out == fout && err == ferr;
        if (!same) {
            say("%s: a run in this process differs from the same run in a fresh process\n",
                PROGRAM_NAME);
            say("in this process: status %d\n", status);
            show("standard output", out);
            show("standard error", err);
            say("in a fresh process: %s\n", describe(fresh).c_str());
            show("standard output", fout);
            show("standard error", ferr);
            abort();
        }
    }
    return 0;
}
