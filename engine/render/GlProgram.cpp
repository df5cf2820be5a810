#include "engine/render/GlProgram.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <vector>

namespace engine {
namespace {

// In a browser every status query waits for the GPU process to finish the work before it, so
// there a shader's compile status is read only when its program does not link (one wait per
// program instead of three).
#if defined(__EMSCRIPTEN__)
constexpr bool kCheckEachShader = false;
#else
constexpr bool kCheckEachShader = true;
#endif

// Throws the compile log of a shader that did not compile (and deletes it).
void check_compiled(std::string_view name, GLenum stage, GLuint shader) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    glDeleteShader(shader);
    throw std::runtime_error(fmt::format("shader {} ({}) does not compile: {}", name,
                                         stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data()));
}

GLuint compile(std::string_view name, GLenum stage, std::string_view body) {
    const std::string source = std::string(glsl_header()) + std::string(body);
    const char* text = source.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    if (kCheckEachShader) check_compiled(name, stage, shader);
    return shader;
}

std::filesystem::path& cache_folder() {
    static std::filesystem::path folder;
    return folder;
}

// A cache file: this tag, the driver's binary format, then the driver's bytes.
constexpr char kTag[4] = {'A', 'T', 'P', 'B'};
constexpr std::size_t kMaxBinary = 16u << 20;

bool binaries_supported() {
#if defined(__EMSCRIPTEN__)
    return false;  // WebGL has no program binaries
#else
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary")) {
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        return formats > 0;
    }
    return false;
#endif
}

std::uint64_t fnv1a(std::uint64_t h, std::string_view bytes) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string gl_string(GLenum what) {
    const auto* s = reinterpret_cast<const char*>(glGetString(what));
    return s ? s : "";
}

// The cache file of these sources on this driver: any change to either gives another file.
std::filesystem::path cache_file(std::string_view name, std::string_view vertex, std::string_view fragment) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::string& part : {gl_string(GL_VENDOR), gl_string(GL_RENDERER), gl_string(GL_VERSION),
                                    std::string(glsl_header()), std::string(vertex), std::string(fragment)}) {
        h = fnv1a(h, part);
        h = fnv1a(h, std::string_view("\0", 1));
    }
    return cache_folder() / fmt::format("{}-{:016x}.bin", name, h);
}

// The program from its cache file, or 0 when there is none the driver accepts.
GLuint load_binary(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() <= sizeof kTag + sizeof(GLenum) || bytes.size() > kMaxBinary ||
        std::memcmp(bytes.data(), kTag, sizeof kTag) != 0)
        return 0;
    GLenum format = 0;
    std::memcpy(&format, bytes.data() + sizeof kTag, sizeof format);
    const std::size_t offset = sizeof kTag + sizeof format;
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLuint program = glCreateProgram();
    glProgramBinary(program, format, bytes.data() + offset, static_cast<GLsizei>(bytes.size() - offset));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (glGetError() != GL_NO_ERROR || !ok) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Keeps a linked program for the next run; a cache that cannot be written is only slower.
void store_binary(GLuint program, const std::filesystem::path& file) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<std::size_t>(length) > kMaxBinary) return;
    std::vector<char> bytes(static_cast<std::size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, bytes.data());
    if (written <= 0) return;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Written aside and renamed, so a run that stops half-way (or a second game writing the
    // same program) never leaves a torn file.
    std::filesystem::path part = file;
    part += fmt::format(".{:x}.part", std::random_device{}());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(kTag, sizeof kTag);
        out.write(reinterpret_cast<const char*>(&format), sizeof format);
        out.write(bytes.data(), written);
        if (!out) {
            out.close();
            std::filesystem::remove(part, ec);
            return;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (ec) std::filesystem::remove(part, ec);
}

}  // namespace

void GlProgram::set_binary_cache(const std::filesystem::path& folder) { cache_folder() = folder; }

const std::filesystem::path& GlProgram::binary_cache() { return cache_folder(); }

const char* glsl_header() {
#if defined(AT_GLES)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\nprecision mediump sampler2DArray;\n";
#else
    return "#version 330 core\n";
#endif
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

void GlProgram::build(std::string_view name, std::string_view vertex_body, std::string_view fragment_body) {
    from_cache_ = false;
    const bool cached = !cache_folder().empty() && binaries_supported();
    const std::filesystem::path file = cached ? cache_file(name, vertex_body, fragment_body) : std::filesystem::path();
    if (cached) {
        if (const GLuint program = load_binary(file)) {
            if (id_) glDeleteProgram(id_);
            id_ = program;
            from_cache_ = true;
            return;
        }
    }
    const GLuint vs = compile(name, GL_VERTEX_SHADER, vertex_body);
    GLuint fs = 0;
    try {
        fs = compile(name, GL_FRAGMENT_SHADER, fragment_body);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    if (cached) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok && !kCheckEachShader) {
        // Not linked: a shader that did not compile says why better than the link log.
        for (const auto& [stage, shader, other] : {std::tuple{GLenum{GL_VERTEX_SHADER}, vs, fs}, std::tuple{GLenum{GL_FRAGMENT_SHADER}, fs, vs}}) {
            GLint compiled = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            if (compiled) continue;
            glDeleteProgram(program);
            glDeleteShader(other);
            check_compiled(name, stage, shader);
        }
    }
    // Detached, the shader objects really go: while attached, deleting them only marks them,
    // and the driver keeps each one's compiled form for as long as the program lives.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteProgram(program);
        throw std::runtime_error(fmt::format("shader {} does not link: {}", name, log.data()));
    }
    if (cached) store_binary(program, file);
    if (id_) glDeleteProgram(id_);
    id_ = program;
}

}  // namespace engine
