// Whole-program fuzzing: each input becomes one run of the program, with
// arguments and standard input taken from the fuzz bytes. The run happens in
// a forked child because the programs end by exit(); the child's coverage
// counters are copied back, into the fuzzer's extra counters, so that the
// fuzzer still sees what each run reached. A run that dies by a signal (a sanitizer report, a crash, the
// alarm of a hang) is reported as a crash of this input.
//
// The build links with --wrap=exit: in the child, exit() copies the
// counters and leaves at once, before the fuzzer's own exit handler could
// take the child's end for its own. It also wraps the registration of the
// coverage counters, which is how this file learns where they are.
//
// Input layout: arguments separated by NUL bytes, then a 0x01 byte, then
// standard input. Without a 0x01 byte the whole input is standard input.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

int program_main(int argc, char **argv);

extern "C" {
void __real_exit(int status) __attribute__((noreturn));
void __real___sanitizer_cov_8bit_counters_init(uint8_t *start, uint8_t *stop);

// A sanitizer report must end the child by a signal the parent can see.
const char *__asan_default_options() { return "abort_on_error=1:detect_leaks=0:quarantine_size_mb=4:malloc_context_size=4"; }
const char *__ubsan_default_options() { return "halt_on_error=1:abort_on_error=1:print_stacktrace=1"; }
}

namespace {

const int MAXARGS = 32;
const int HANG_SECONDS = 10;
const size_t MAXCOUNTERS = 1 << 16;

uint8_t *Counters;   // this process's coverage counters
size_t Ncounters;
uint8_t *Shared;     // the child's counters, seen by the parent
bool InChild = false;

__attribute__((section("__libfuzzer_extra_counters"), used)) uint8_t Extra[MAXCOUNTERS];

int memfile(const char *name, const uint8_t *data, size_t size)
{
    int fd = memfd_create(name, 0);
    if (fd < 0)
        abort();
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            abort();
        done += n;
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

}  // namespace

extern "C" void __wrap___sanitizer_cov_8bit_counters_init(uint8_t *start, uint8_t *stop)
{
    if (Counters == nullptr) {
        Counters = start;
        Ncounters = std::min(static_cast<size_t>(stop - start), MAXCOUNTERS);
    }
    __real___sanitizer_cov_8bit_counters_init(start, stop);
}

extern "C" void __wrap_exit(int status)
{
    if (!InChild)
        __real_exit(status);
    fflush(stdout);
    if (Shared)
        memcpy(Shared, Counters, Ncounters);
    _exit(status);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (Ncounters) {
        void *p = mmap(nullptr, Ncounters, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        Shared = p == MAP_FAILED ? nullptr : static_cast<uint8_t *>(p);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> args;
    args.push_back(PROGRAM_NAME);
    const uint8_t *split = static_cast<const uint8_t *>(memchr(data, 1, size));
    const uint8_t *input = data;
    if (split) {
        std::string arg;
        for (const uint8_t *p = data; p < split; p++) {
            if (*p == 0) {
                args.push_back(arg);
                arg.clear();
            } else {
                arg += static_cast<char>(*p);
            }
        }
        args.push_back(arg);
        if (args.size() > MAXARGS)
            args.resize(MAXARGS);
        input = split + 1;
    }
    size_t insize = size - (input - data);
    int in = memfile("stdin", input, insize);
    int err = memfd_create("stderr", 0);

    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(err, 2);
        alarm(HANG_SECONDS);
        InChild = true;
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        __wrap_exit(program_main(static_cast<int>(args.size()), argv.data()));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(in);
    bool died = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 1);
    if (died) {
        // Show what the child said (its sanitizer report) before failing.
        char buf[4096];
        ssize_t n;
        lseek(err, 0, SEEK_SET);
        while ((n = read(err, buf, sizeof buf)) > 0)
            fwrite(buf, 1, n, stderr);
        fprintf(stderr, "%s: run ended abnormally (%s %d)\n", PROGRAM_NAME,
                WIFSIGNALED(status) ? "signal" : "status",
                WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        abort();
    }
    close(err);
    if (Shared) {
        memcpy(Extra, Shared, Ncounters);
        memset(Shared, 0, Ncounters);
    }
    return 0;
}
