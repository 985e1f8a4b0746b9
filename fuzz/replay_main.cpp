// The harnesses' checks without libFuzzer: runs LLVMFuzzerTestOneInput once
// on each file named, and on each file of each folder named, in name order.
// `make test` builds every harness this way with the ordinary compiler and
// runs it on the harness's committed seeds and on every input that once
// made it fail, so that a fault found by fuzzing stays found. A failed check
// aborts, as under the fuzzer; the file being run is named first.
//
// usage: replay_NAME FILE-OR-FOLDER...
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

bool read_file(const std::string &path, std::vector<uint8_t> *bytes)
{
    FILE *fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr)
        return false;
    bytes->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
        bytes->insert(bytes->end(), buf, buf + n);
    bool ok = !std::ferror(fp);
    std::fclose(fp);
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> files;
    for (int a = 1; a < argc; a++) {
        struct stat st;
        if (stat(argv[a], &st) != 0) {
            std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[a], std::strerror(errno));
            return 2;
        }
        if (!S_ISDIR(st.st_mode)) {
            files.push_back(argv[a]);
            continue;
        }
        DIR *dir = opendir(argv[a]);
        if (dir == nullptr) {
            std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[a], std::strerror(errno));
            return 2;
        }
        std::vector<std::string> names;
        while (struct dirent *e = readdir(dir))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(dir);
        std::sort(names.begin(), names.end());
        for (const std::string &name : names)
            files.push_back(std::string(argv[a]) + "/" + name);
    }
    std::vector<uint8_t> bytes;
    for (const std::string &path : files) {
        if (!read_file(path, &bytes)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
            return 2;
        }
        // Said before the run, so that an abort shows which input it was.
        std::fprintf(stderr, "%s\n", path.c_str());
        // A copy of exactly the input's size, as the fuzzer passes it, so
        // that a read past its end is caught under the sanitizers.
        std::vector<uint8_t> input(bytes);
        LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    }
    // A test that ran nothing proves nothing.
    if (files.empty()) {
        std::fprintf(stderr, "%s: no inputs\n", argv[0]);
        return 1;
    }
    std::printf("%zu inputs, every check held\n", files.size());
    return 0;
}
