// Listens to what the game sent to SDL's disk audio driver (32-bit float stereo at 44100 Hz):
// at least some length of sound, both sides the same (the mixer's clips are mono), no sample
// beyond full scale, and the level (RMS) within a range, or nothing but silence.
//   check_audio FILE [--min-seconds S] [--rms MIN MAX] [--silent]
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--min-seconds S] [--rms MIN MAX] [--silent]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> s(bytes.size() / sizeof(float));
    for (std::size_t i = 0; i < s.size(); ++i) std::memcpy(&s[i], bytes.data() + i * sizeof(float), sizeof(float));
    const double seconds = static_cast<double>(s.size() / 2) / 44100.0;
    double sum = 0.0, peak = 0.0;
    std::size_t uneven = 0;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        sum += static_cast<double>(s[i]) * s[i];
        peak = std::max(peak, static_cast<double>(std::abs(s[i])));
        if (s[i] != s[i + 1]) ++uneven;
    }
    const double rms = s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size() / 2));
    std::printf("%s: %.2f s, rms %.4f, peak %.4f\n", argv[1], seconds, rms, peak);
    int failures = 0;
    const auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "%s\n", what.c_str());
        ++failures;
    };
    if (uneven) fail(std::to_string(uneven) + " frames differ between left and right");
    if (peak > 1.0) fail("samples beyond full scale");
    for (int i = 2; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--min-seconds" && i + 1 < argc) {
            if (seconds < std::atof(argv[++i])) fail("too short");
        } else if (opt == "--rms" && i + 2 < argc) {
            const double lo = std::atof(argv[i + 1]), hi = std::atof(argv[i + 2]);
            i += 2;
            if (rms < lo || rms > hi) fail("rms outside " + std::to_string(lo) + ".." + std::to_string(hi));
        } else if (opt == "--silent") {
            if (peak != 0.0) fail("not silent");
        } else {
            std::fprintf(stderr, "unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    return failures ? 1 : 0;
}
