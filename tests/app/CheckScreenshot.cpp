// Looks at a screenshot: its size, that it is not one flat colour, and the colour of some
// pixels (x, y from the top left; r g b in 0..1 with a tolerance).
//   check_screenshot FILE WIDTH HEIGHT [--min-colours N] [--pixel X Y R G B TOL]...
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

// Returns 0 when all checks pass, 1 when the picture cannot be read or a check fails, and 2 for
// wrong usage. A failed check does not end the run, so one call reports every mismatch up to the
// end of the options.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FILE WIDTH HEIGHT [--min-colours N] [--pixel X Y R G B TOL]...\n", argv[0]);
        return 2;
    }
    int w = 0, h = 0, n = 0;
    // Asks for three channels whatever the file holds, so each pixel takes three bytes below; n
    // receives the file's own channel count.
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 3);
    if (!px) {
        std::fprintf(stderr, "%s: cannot read the picture\n", argv[1]);
        return 1;
    }
    int failures = 0;
    if (w != std::atoi(argv[2]) || h != std::atoi(argv[3])) {
        std::fprintf(stderr, "size: expected %sx%s, found %dx%d\n", argv[2], argv[3], w, h);
        ++failures;
    }
    for (int i = 4; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--min-colours" && i + 1 < argc) {
            const int want = std::atoi(argv[++i]);
            std::set<unsigned> colours;
            // Packs each pixel into one number, so the set keeps each exact colour once.
            for (int p = 0; p < w * h; ++p)
                colours.insert(unsigned(px[p * 3]) << 16 | unsigned(px[p * 3 + 1]) << 8 | px[p * 3 + 2]);
            if (static_cast<int>(colours.size()) < want) {
                std::fprintf(stderr, "colours: expected at least %d, found %zu\n", want, colours.size());
                ++failures;
            }
        } else if (opt == "--pixel" && i + 6 < argc) {
            const int x = std::atoi(argv[i + 1]), y = std::atoi(argv[i + 2]);
            const double want[3] = {std::atof(argv[i + 3]), std::atof(argv[i + 4]), std::atof(argv[i + 5])};
            const double tol = std::atof(argv[i + 6]);
            i += 6;
            if (x < 0 || y < 0 || x >= w || y >= h) {
                std::fprintf(stderr, "pixel %d,%d is outside the picture\n", x, y);
                ++failures;
                continue;
            }
            // Rows follow each other from the top: in a picture 100 wide, pixel 2,1 starts at byte
            // (100 + 2) * 3 = 306.
            const unsigned char* c = px + (y * w + x) * 3;
            // A byte of 128 is about 0.502, so it passes for 0.5 with a tolerance of 0.01. The
            // first channel that is off ends the loop, so a pixel counts as one failure.
            for (int k = 0; k < 3; ++k)
                if (std::abs(c[k] / 255.0 - want[k]) > tol) {
                    std::fprintf(stderr, "pixel %d,%d: expected %.2f %.2f %.2f, found %.2f %.2f %.2f\n", x, y, want[0],
                                 want[1], want[2], c[0] / 255.0, c[1] / 255.0, c[2] / 255.0);
                    ++failures;
                    break;
                }
        } else {
            std::fprintf(stderr, "unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    stbi_image_free(px);
    return failures == 0 ? 0 : 1;
}
