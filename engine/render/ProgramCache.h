#pragma once
// Linked shader programs kept on disk between runs, in the driver's own binary form
// (glGetProgramBinary / glProgramBinary). A start that finds its programs there links them
// without compiling any GLSL: quicker, and the driver never loads its GLSL compiler, which
// otherwise keeps several MiB for the rest of the process.
//
// The files live in $AT_SHADER_CACHE, else $XDG_CACHE_HOME/animal-transport/shaders, else
// ~/.cache/animal-transport/shaders; AT_SHADER_CACHE set but empty turns the cache off. Each
// file is keyed by the driver (vendor, renderer, version) and the program's whole source, so
// a changed shader or an updated driver simply misses; a file the driver refuses is compiled
// again and replaced.
#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::program_cache {

// The folder in use, or empty when the cache is off.
std::filesystem::path directory();
// Points the cache at a folder (empty: off) for the rest of the process, whatever the
// environment says.
void set_directory(const std::filesystem::path& dir);

// What identifies one program on this driver: its sources and the driver's strings.
std::string key(std::string_view vertex_source, std::string_view fragment_source);

// A new program linked from the stored binary for this key, or 0 (none, or refused).
GLuint load(const std::string& key);
// Asks the driver to keep a program's binary retrievable (before linking it).
void before_link(GLuint program);
// Stores a linked program's binary for this key (quietly nothing when the driver or the
// folder cannot).
void store(const std::string& key, GLuint program);

// The file a key is stored in (for tests).
std::filesystem::path file_for(const std::string& key);

}  // namespace engine::program_cache
