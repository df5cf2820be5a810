// The font's atlas kept on disk: a key naming what it was baked from, the faces' metrics and
// glyphs, then the pixels.
#include "engine/ui/FontCache.h"

#include "engine/core/Log.h"
#include "engine/ui/Font.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

namespace engine {

using namespace font_glyphs;

namespace {

std::mutex& cache_mutex() {
    static std::mutex m;
    return m;
}
std::string& cache_file() {
    static std::string file;
    return file;
}

// Fixed-size little pieces in and out of a byte string, for the kept atlas.
struct Writer {
    // Values go out as their raw bytes in the machine's own order, so T has to be a plain type
    // without pointers.
    std::string out;
    template <class T>
    void put(const T& v) {
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
};
// One read past the end sets ok to false for good, and every later get() returns zero without
// moving. That lets read_cache() read many fields in a row and check once. It holds a reference,
// so the string has to outlive it.
struct Reader {
    const std::string& in;
    std::size_t at = 0;
    bool ok = true;
    template <class T>
    T get() {
        T v{};
        if (!ok || in.size() - at < sizeof v) {
            ok = false;
            return v;
        }
        // Copied because a field can start at any offset, where reading through a T pointer may be
        // misaligned.
        std::memcpy(&v, in.data() + at, sizeof v);
        at += sizeof v;
        return v;
    }
};
constexpr std::uint32_t kCacheMagic = 0x31464154;  // "TAF1"

}  // namespace

std::string font_cache::file() {
    std::lock_guard lock(cache_mutex());
    return cache_file();
}

// Built from the bake size, the code points and each file's path, size and modification time, so a
// replaced font file no longer matches. A change to the packing or the stored layout shows in none
// of these; without a new leading tag or magic, old files would still match.
std::string font_cache::atlas_key(const std::string& regular_path, const std::string& bold_path) {
    std::string key = fmt::format("v1 {} {}", Font::kBakeSize, kLatinFirst);
    for (int c : kExtraCodepoints) key += fmt::format(" {:x}", c);
    for (const std::string* path : {&regular_path, &bold_path}) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(*path, ec);
        // An empty key makes load() skip the cache in both directions, so with a missing bold file
        // each load bakes again.
        if (ec) return {};
        const auto time = std::filesystem::last_write_time(*path, ec);
        if (ec) return {};
        key += fmt::format("|{}|{}|{}", *path, size, time.time_since_epoch().count());
    }
    return key;
}

void Font::set_cache_file(const std::filesystem::path& file) {
    std::lock_guard lock(cache_mutex());
    cache_file() = file.string();
}

// The kept atlas: magic, key, size, both faces' metrics and glyphs, then the pixels; anything
// short, long or out of range reads as no cache.
bool Font::read_cache(const std::string& file, const std::string& key) {
    std::string text;
    {
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        if (!in) return false;
        const std::streamoff size = in.tellg();
        // The limit is 64 MiB, checked before memory is taken; the largest atlas load() bakes is
        // 4096 x 2048, which is 8 MiB.
        if (size <= 0 || size > (std::streamoff{64} << 20)) return false;
        text.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(text.data(), size);
        if (!in) return false;
    }
    Reader r{text};
    if (r.get<std::uint32_t>() != kCacheMagic) return false;
    const auto key_size = r.get<std::uint32_t>();
    // r.at never passes the end, so the subtraction cannot wrap.
    if (!r.ok || key_size != key.size() || text.size() - r.at < key_size || text.compare(r.at, key_size, key) != 0)
        return false;
    r.at += key_size;
    const auto width = r.get<std::int32_t>(), height = r.get<std::int32_t>();
    if (!r.ok || width < 1 || height < 1 || width > 4096 || height > 4096) return false;
    // Filled aside: the font's own fields change only after every check has passed, so a false
    // return leaves them as they were and load() goes on to bake.
    std::array<Face, 2> faces{};
    // Metrics are bake pixels of an atlas at most 4096 wide, texture places lie in it: anything
    // else (not a number, ±3e38) would make texts vanish or run off the screen.
    bool sane = true;
    const auto metric = [&sane](float v) {
        sane = sane && std::isfinite(v) && std::abs(v) <= 4096.0f;
        return v;
    };
    auto glyph = [&r, &sane, &metric] {
        Glyph g;
        for (int i = 0; i < 4; ++i) {
            g.uv[i] = r.get<float>();
            sane = sane && g.uv[i] >= 0.0f && g.uv[i] <= 1.0f;  // false for NaN too
        }
        g.offset.x = metric(r.get<float>());
        g.offset.y = metric(r.get<float>());
        g.size.x = metric(r.get<float>());
        g.size.y = metric(r.get<float>());
        g.advance = metric(r.get<float>());
        g.present = r.get<std::uint8_t>() != 0;
        return g;
    };
    // Has to follow write_cache() field by field; the format carries no names or types.
    for (Face& f : faces) {
        f.ascent = metric(r.get<float>());
        f.descent = metric(r.get<float>());
        f.line_gap = metric(r.get<float>());
        for (Glyph& g : f.latin) g = glyph();
        const auto extra = r.get<std::uint32_t>();
        // Checked before the loop, so a damaged count cannot run it for billions of rounds.
        if (!r.ok || extra != static_cast<std::uint32_t>(kExtraCount)) return false;
        for (std::uint32_t i = 0; i < extra; ++i) {
            const auto c = r.get<std::uint32_t>();
            f.extra[static_cast<char32_t>(c)] = glyph();
        }
    }
    const std::size_t pixel_count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // An exact match: a cut-off file and one with extra bytes both fail.
    if (!r.ok || !sane || text.size() - r.at != pixel_count) return false;
    pixels_.assign(text.begin() + static_cast<std::ptrdiff_t>(r.at), text.end());
    width_ = width;
    height_ = height;
    faces_ = std::move(faces);
    return true;
}

// Written aside and renamed, so a start that stops halfway leaves no half file behind.
void Font::write_cache(const std::string& file, const std::string& key) const {
    Writer w;
    // A glyph takes 9 floats and a byte, 37 bytes, so the two tables of 256 come to 18944; the
    // rest of the 32 KiB is for the extra glyphs.
    w.out.reserve(pixels_.size() + key.size() + 32 * 1024);
    w.put(kCacheMagic);
    w.put(static_cast<std::uint32_t>(key.size()));
    w.out += key;
    w.put(static_cast<std::int32_t>(width_));
    w.put(static_cast<std::int32_t>(height_));
    auto glyph = [&w](const Glyph& g) {
        for (int i = 0; i < 4; ++i) w.put(g.uv[i]);
        w.put(g.offset.x);
        w.put(g.offset.y);
        w.put(g.size.x);
        w.put(g.size.y);
        w.put(g.advance);
        w.put(static_cast<std::uint8_t>(g.present ? 1 : 0));
    };
    for (const Face& f : faces_) {
        w.put(f.ascent);
        w.put(f.descent);
        w.put(f.line_gap);
        for (const Glyph& g : f.latin) glyph(g);
        w.put(static_cast<std::uint32_t>(f.extra.size()));
        for (const auto& [c, g] : f.extra) {
            w.put(static_cast<std::uint32_t>(c));
            glyph(g);
        }
    }
    w.out.append(reinterpret_cast<const char*>(pixels_.data()), pixels_.size());
    std::error_code ec;
    // An error here is left alone: if the folder is missing, the write below fails and is reported
    // there.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    const std::string aside = file + ".part";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(w.out.data(), static_cast<std::streamsize>(w.out.size()));
        if (!out) {
            Log::warningf("the baked font cannot be kept in \"{}\"", file);
            std::filesystem::remove(aside, ec);
            return;
        }
    }
    // Both names are in the same folder, so the rename stays within one file system and swaps the
    // file in one step; a reader finds the old atlas or the new one.
    std::filesystem::rename(aside, file, ec);
    if (ec) {
        Log::warningf("the baked font cannot be kept in \"{}\": {}", file, ec.message());
        std::filesystem::remove(aside, ec);
    }
}

}  // namespace engine
