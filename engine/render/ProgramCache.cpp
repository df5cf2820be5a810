/*
 * Keeps linked GL programs on disk so that a later run can skip compiling them. The caller makes a
 * key from both sources and tries load; on 0 it compiles, calls before_link, links, and passes the
 * program to store. A hash of the key only names the file: the whole key is kept inside and
 * compared before the binary is used. Under Emscripten load returns 0 and store does nothing, so
 * programs are compiled each time.
 */
#include "engine/render/ProgramCache.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

namespace engine::program_cache {
namespace {

namespace fs = std::filesystem;

// Unset and empty differ: unset lets directory() consult the environment, while an empty path set
// on purpose turns the cache off.
std::optional<fs::path>& chosen() {
    static std::optional<fs::path> dir;
    return dir;
}

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        // The cast matters where char is signed: a negative byte would otherwise be sign-extended
        // and change the hash, and with it file names and checksums.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

#if !defined(__EMSCRIPTEN__)
// A stored file: magic, the key's length and text, the driver's binary format, the binary's
// length and checksum, then the binary.
constexpr char kMagic[8] = {'A', 'T', 'P', 'R', 'O', 'G', '0', '1'};

void put_u64(std::string& out, std::uint64_t v) {
    // Lowest byte first whatever the machine's own order, so 0x0102 is written as 02 01 and six
    // zeros. get_u64 reads it back the same way.
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool get_u64(const std::vector<char>& in, std::size_t& at, std::uint64_t& v) {
    // at must not exceed the size, or this unsigned subtraction would wrap round to a huge value.
    if (in.size() - at < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 8;
    return true;
}

// The binary stored for this key in a file's bytes, or false.
bool parse(const std::vector<char>& data, const std::string& key, std::uint64_t& format, std::string_view& binary) {
    if (data.size() < sizeof kMagic || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) return false;
    std::size_t at = sizeof kMagic;
    std::uint64_t key_length = 0, length = 0, checksum = 0;
    // The length is compared with what remains rather than added to at, because a damaged length
    // could overflow the sum.
    if (!get_u64(data, at, key_length) || data.size() - at < key_length) return false;
    if (std::string_view(data.data() + at, key_length) != key) return false;
    at += key_length;
    if (!get_u64(data, at, format) || !get_u64(data, at, length) || !get_u64(data, at, checksum)) return false;
    // The binary must fill the rest of the file exactly, so both a cut-off file and one with extra
    // bytes are turned down.
    if (length == 0 || data.size() - at != length) return false;
    // A view into data, not a copy, so data has to outlive it.
    binary = std::string_view(data.data() + at, length);
    return fnv1a(binary) == checksum;
}

// Whether this context can hand out and take back program binaries in this format.
bool format_supported(GLenum format) {
#if !defined(AT_GLES)
    if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary")) return false;
#endif
    GLint count = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
    if (count <= 0) return false;
    // Format 0 asks only whether there is any format at all, for callers that do not yet know
    // which one the driver will choose.
    if (format == 0) return true;
    std::vector<GLint> formats(static_cast<std::size_t>(count));
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
    return std::find(formats.begin(), formats.end(), static_cast<GLint>(format)) != formats.end();
}
#endif

std::string driver_text(GLenum what) {
    const auto* s = reinterpret_cast<const char*>(glGetString(what));
    return s ? s : "";
}

}  // namespace

fs::path directory() {
    if (chosen()) return *chosen();
    // This variable wins even when set but empty, which gives an empty path and so no cache; an
    // empty XDG_CACHE_HOME or HOME is passed over instead.
    if (const char* env = std::getenv("AT_SHADER_CACHE")) return env;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return fs::path(xdg) / "animal-transport" / "shaders";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".cache" / "animal-transport" / "shaders";
    return {};
}

void set_directory(const fs::path& dir) { chosen() = dir; }

std::string key(std::string_view vertex_source, std::string_view fragment_source) {
    std::string k;
    // A binary suits only the driver that made it, so a changed driver string gives another key
    // and therefore a miss. Reading these strings needs a current context.
    for (GLenum what : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
        k += driver_text(what);
        k.push_back('\n');
    }
    k += vertex_source;
    // The zero marks where one source ends: without it "ab" with "c" and "a" with "bc" would give
    // the same key.
    k.push_back('\0');
    k += fragment_source;
    return k;
}

fs::path file_for(const std::string& key) {
    const fs::path dir = directory();
    if (dir.empty()) return {};
    return dir / fmt::format("{:016x}.bin", fnv1a(key));
}

GLuint load(const std::string& key) {
#if defined(__EMSCRIPTEN__)
    (void)key;
    return 0;
#else
    const fs::path file = file_for(key);
    if (file.empty()) return 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    // The extra parentheses stop this from being read as a function declaration.
    const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::uint64_t format = 0;
    std::string_view binary;
    // Another program under the same name (a hash collision), or a damaged file: not ours to use.
    if (!parse(data, key, format, binary)) return 0;
    if (!format_supported(static_cast<GLenum>(format))) return 0;
    const GLuint program = glCreateProgram();
    // This stands in for linking and may fail even for a listed format, hence the link status
    // check below.
    glProgramBinary(program, static_cast<GLenum>(format), binary.data(), static_cast<GLsizei>(binary.size()));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // Refused (the driver changed underneath): compiled again and replaced.
        glDeleteProgram(program);
        std::error_code ec;
        fs::remove(file, ec);
        return 0;
    }
    return program;
#endif
}

void before_link(GLuint program) {
#if defined(__EMSCRIPTEN__)
    (void)program;
#else
    if (!directory().empty() && format_supported(0))
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
}

void store(const std::string& key, GLuint program) {
#if defined(__EMSCRIPTEN__)
    (void)key;
    (void)program;
#else
    const fs::path file = file_for(key);
    if (file.empty() || !format_supported(0)) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::vector<char> binary(static_cast<std::size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0) return;
    // The driver may write fewer bytes than it announced; the surplus must not reach the stored
    // length or checksum.
    binary.resize(static_cast<std::size_t>(written));
    const std::string_view payload(binary.data(), binary.size());

    std::string out(kMagic, sizeof kMagic);
    // The field order must match parse(); a change of layout needs a new kMagic, so that older
    // files are rejected.
    put_u64(out, key.size());
    out += key;
    put_u64(out, format);
    put_u64(out, payload.size());
    put_u64(out, fnv1a(payload));
    out += payload;

    std::error_code ec;
    // A failure here is not checked, because opening the file below then fails and ends the store.
    fs::create_directories(file.parent_path(), ec);
    // Written aside and renamed into place, so that a second copy of the game never reads half a file.
    const fs::path part = file.string() + fmt::format(".{}.part", static_cast<long>(getpid()));
    {
        std::ofstream o(part, std::ios::binary | std::ios::trunc);
        if (!o) return;
        o.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!o) {
            o.close();
            fs::remove(part, ec);
            return;
        }
    }
    // Both names lie in one folder, so the rename stays on one file system and replaces an earlier
    // file in a single step.
    fs::rename(part, file, ec);
    if (ec) {
        Log::infof("shader cache: cannot store {}: {}", file.string(), ec.message());
        fs::remove(part, ec);
    }
#endif
}

}  // namespace engine::program_cache
