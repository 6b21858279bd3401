// A stand-in for libFuzzer's main, for compilers without it (the GCC test
// build): every seed input is run once, then a fixed number of inputs made
// from them by small random changes (bits flipped, bytes set, inserted and
// cut, pieces copied, dictionary words put in, two seeds spliced). The
// changes come from a seeded generator, so a run is the same every time and
// a finding replays. It is not coverage-guided: `make fuzz` is the real
// search; this keeps every target built and exercised by `make test`.
//
//   <target> [--runs N] [--seed S] [--dict FILE] [FILE_OR_FOLDER...]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr size_t kMaxLength = 4096;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// libFuzzer's dictionary format: one "quoted word" a line, \xNN and \\ escapes,
// '#' comments, an optional name before '='.
std::vector<std::string> ReadDictionary(const std::string& path) {
    std::vector<std::string> words;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        size_t open = line.find('"'), close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
        std::string word;
        for (size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) {
                char next = line[++i];
                if (next == 'x' && i + 2 < close) {
                    word += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    word += next;
                }
            } else {
                word += line[i];
            }
        }
        words.push_back(word);
    }
    return words;
}

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 10000;
    unsigned long seed = 1;
    std::vector<std::string> dictionary;
    std::vector<std::string> seeds{""};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoul(argv[++i], nullptr, 10);
        } else if (arg == "--dict" && i + 1 < argc) {
            dictionary = ReadDictionary(argv[++i]);
        } else if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) seeds.push_back(ReadFile(entry.path()));
        } else {
            seeds.push_back(ReadFile(arg));
        }
    }
    for (const std::string& s : seeds) Run(s);

    std::mt19937_64 random(seed);
    auto below = [&random](size_t n) { return n == 0 ? 0 : static_cast<size_t>(random() % n); };
    for (long r = 0; r < runs; ++r) {
        std::string input = seeds[below(seeds.size())];
        for (size_t changes = 1 + below(4); changes > 0; --changes) {
            size_t at = below(input.size() + 1);
            switch (below(7)) {
                case 0:  // flip a bit
                    if (!input.empty()) input[below(input.size())] ^= static_cast<char>(1u << below(8));
                    break;
                case 1:  // set a byte
                    if (!input.empty()) input[below(input.size())] = static_cast<char>(below(256));
                    break;
                case 2:  // insert bytes
                    input.insert(at, 1 + below(4), static_cast<char>(below(256)));
                    break;
                case 3:  // cut a piece
                    if (at < input.size()) input.erase(at, 1 + below(input.size() - at));
                    break;
                case 4:  // copy a piece of itself somewhere
                    if (!input.empty()) {
                        size_t from = below(input.size());
                        input.insert(at, input.substr(from, 1 + below(input.size() - from)));
                    }
                    break;
                case 5:  // a dictionary word
                    if (!dictionary.empty()) input.insert(at, dictionary[below(dictionary.size())]);
                    break;
                default: {  // the head of this input and the tail of another
                    const std::string& other = seeds[below(seeds.size())];
                    input = input.substr(0, at) + other.substr(below(other.size() + 1));
                    break;
                }
            }
        }
        if (input.size() > kMaxLength) input.resize(kMaxLength);
        Run(input);
    }
    std::printf("fuzz driver: %zu seeds and %ld changed inputs, no finding\n", seeds.size(), runs);
    return 0;
}
