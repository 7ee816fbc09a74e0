// Plain driver for the fuzz target (used when not built with libFuzzer): runs every file of the
// corpus folders given as arguments, plus a few thousand deterministic mutations of each.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    std::mt19937 rng(12345);
    const std::string alphabet = "().,:;*\"'\\{}[]&=!-_%az09 \n\x01\xff";
    std::size_t runs = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto& e : std::filesystem::directory_iterator(argv[i])) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream buf;
            buf << in.rdbuf();
            std::string seed = buf.str();
            for (int m = 0; m < 2000; ++m) {
                std::string s = seed;
                int edits = 1 + static_cast<int>(rng() % 4);
                for (int k = 0; k < edits; ++k) {
                    std::size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
                    char c = alphabet[rng() % alphabet.size()];
                    switch (rng() % 3) {
                        case 0:
                            s.insert(s.begin() + static_cast<long>(pos), c);
                            break;
                        case 1:
                            if (pos < s.size()) s[pos] = c;
                            break;
                        default:
                            if (pos < s.size()) s.erase(pos, 1);
                    }
                }
                LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
                ++runs;
            }
        }
    }
    std::cout << runs << " inputs run\n";
    return 0;
}
