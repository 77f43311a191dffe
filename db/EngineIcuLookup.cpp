#include "EngineIcuLookup.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <set>
#include <string>

namespace db {

namespace {

std::atomic<int> g_vainGuesses{0};

// "libicuuc.so." or "libicui18n.so." followed by N, N_M or NM: the shapes of the engine's guesses.
bool hasGuessShape(const char* name)
{
    const char* rest = nullptr;
    for (const char* prefix : {"libicuuc.so.", "libicui18n.so."}) {
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
            rest = name + std::strlen(prefix);
    }
    if (!rest || *rest < '0' || *rest > '9')
        return false;
    while (*rest >= '0' && *rest <= '9')
        ++rest;
    if (*rest == '_') {
        ++rest;
        if (*rest < '0' || *rest > '9')
            return false;
        while (*rest >= '0' && *rest <= '9')
            ++rest;
    }
    return *rest == '\0';
}

struct InstalledIcu
{
    bool known = false;
    std::string folder;          // of the ICU this process runs with, ending in '/'
    std::set<std::string> names; // the files there that have the shape of a guess
};

int findLoadedIcu(dl_phdr_info* info, size_t, void* folder)
{
    const char* path = info->dlpi_name;
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    if (!slash || std::strncmp(slash + 1, "libicuuc.so.", 12) != 0)
        return 0;
    static_cast<std::string*>(folder)->assign(path, size_t(slash + 1 - path));
    return 1;
}

// Plain POSIX only: this runs inside dlopen(), possibly while a library's constructor is running.
const InstalledIcu& installedIcu()
{
    static const InstalledIcu icu = [] {
        InstalledIcu out;
        const char* libraryPath = std::getenv("LD_LIBRARY_PATH");
        if (libraryPath && *libraryPath)
            return out;
        dl_iterate_phdr(findLoadedIcu, &out.folder);
        if (out.folder.empty())
            return out;
        DIR* dir = opendir(out.folder.c_str());
        if (!dir)
            return out;
        while (const dirent* entry = readdir(dir)) {
            if (hasGuessShape(entry->d_name))
                out.names.insert(entry->d_name);
        }
        closedir(dir);
        out.known = !out.names.empty();
        return out;
    }();
    return icu;
}

} // namespace

bool EngineIcuLookup::isVainGuess(const char* name)
{
    if (!name || std::strchr(name, '/') || !hasGuessShape(name))
        return false;
    const InstalledIcu& icu = installedIcu();
    return icu.known && icu.names.count(name) == 0;
}

int EngineIcuLookup::vainGuesses()
{
    return g_vainGuesses.load();
}

void EngineIcuLookup::prepare()
{
    installedIcu();
}

} // namespace db

// Every dlopen() of the process, the embedded engine's included (see EngineIcuLookup.h).
extern "C" void* dlopen(const char* file, int mode) noexcept
{
    using Open = void* (*)(const char*, int);
    static const Open systemOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    if (db::EngineIcuLookup::isVainGuess(file)) {
        ++db::g_vainGuesses;
        // The name as a path in the ICU folder: the system's own failure for a missing file, so that
        // dlerror() tells it, after one failed open instead of a search of every path.
        return systemOpen((db::installedIcu().folder + file).c_str(), mode);
    }
    return systemOpen(file, mode);
}
