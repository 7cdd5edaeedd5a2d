// SPDX-License-Identifier: GPL-3.0-or-later
#include "ADLXHelper.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

// Stores the folder only; no library is opened until LoadEntryPoints runs, so a helper that is
// never started costs nothing.
ADLXHelper::ADLXHelper(std::string folder) : m_folder(std::move(folder)) {}

// StopRuntime returns at once when no module was opened, so destroying a helper that never loaded
// the library is harmless.
ADLXHelper::~ADLXHelper() { StopRuntime(); }

std::string ADLXHelper::ExecutableFolder() {
    // Called before any QCoreApplication exists, so the kernel's link is read directly; a path of
    // any length comes back whole.
    std::error_code error;
    // The error_code overload reports failure instead of throwing; any failure, or a link with no
    // parent folder, yields an empty string.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !exe.has_parent_path()) return {};
    return exe.parent_path().string();
}

namespace {

template <typename Fn>
Fn Resolve(void* module, const char* name, std::string& missing) {
    // Every lookup still runs after a miss, so each pointer is set (possibly to null), but only
    // the first missing name is kept for the message.
    void* symbol = dlsym(module, name);
    if (symbol == nullptr && missing.empty()) missing = name;
    return reinterpret_cast<Fn>(symbol);
}

}  // namespace

bool ADLXHelper::LoadEntryPoints() {
    // The library is opened at most once: later calls skip loading and only recheck the six
    // pointers, so after a missing entry point every later call returns false with the same
    // m_lastError.
    if (m_module == nullptr) {
        // The executable's own folder first, then the system's library path; a bare name never
        // searches the current directory.
        const std::string besideExecutable = m_folder + "/" ADLX_RUNTIME_LIBRARY;
        m_module = dlopen(besideExecutable.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_module == nullptr) {
            // dlerror must be read here, before the second dlopen replaces it; both reasons end up
            // joined by "; " when neither path loads.
            const char* error = dlerror();
            const std::string besideError = error != nullptr ? error : besideExecutable;
            m_module = dlopen(ADLX_RUNTIME_LIBRARY, RTLD_NOW | RTLD_LOCAL);
            if (m_module == nullptr) {
                error = dlerror();
                m_lastError = besideError + "; " + (error != nullptr ? error : ADLX_RUNTIME_LIBRARY);
                return false;
            }
        }
        std::string missing;
        m_queryFullVersion = Resolve<ADLXQueryFullVersion_Fn>(m_module, "ADLXQueryFullVersion", missing);
        m_queryVersion = Resolve<ADLXQueryVersion_Fn>(m_module, "ADLXQueryVersion", missing);
        m_initializeWithCallerAdl =
            Resolve<ADLXInitializeWithCallerAdl_Fn>(m_module, "ADLXInitializeWithCallerAdl", missing);
        m_initializeWithIncompatibleDriver = Resolve<ADLXInitializeWithIncompatibleDriver_Fn>(
            m_module, "ADLXInitializeWithIncompatibleDriver", missing);
        m_initialize = Resolve<ADLXInitialize_Fn>(m_module, "ADLXInitialize", missing);
        m_terminate = Resolve<ADLXTerminate_Fn>(m_module, "ADLXTerminate", missing);
        if (!missing.empty()) m_lastError = "entry point " + missing + " missing in " ADLX_RUNTIME_LIBRARY;
    }
    // All six pointers are required, including the two initialize variants StartRuntime never
    // calls.
    return m_queryFullVersion != nullptr && m_queryVersion != nullptr && m_initializeWithCallerAdl != nullptr &&
           m_initializeWithIncompatibleDriver != nullptr && m_initialize != nullptr && m_terminate != nullptr;
}

ADLX_RESULT ADLXHelper::StartRuntime() {
    // The version queries run before initialization and their results are not checked;
    // m_fullVersion and m_versionText hold whatever they wrote.
    if (!LoadEntryPoints()) return ADLX_FAIL;
    m_queryFullVersion(&m_fullVersion);
    m_queryVersion(&m_versionText);
    // Any result other than ADLX_OK is returned unchanged and recorded as a number in m_lastError.
    const ADLX_RESULT result = m_initialize(ADLX_FULL_VERSION, &m_system);
    if (result != ADLX_OK) m_lastError = "ADLXInitialize returned " + std::to_string(result);
    return result;
}

ADLX_RESULT ADLXHelper::StopRuntime() {
    // A second call, or a call after a failed load, finds no module and returns ADLX_OK, so
    // stopping twice is harmless.
    if (m_module == nullptr) return ADLX_OK;
    m_fullVersion = 0;
    m_versionText = nullptr;
    m_system = nullptr;
    ADLX_RESULT result = ADLX_OK;
    // Terminate runs while the library is still mapped; calling it after dlclose would jump into
    // unloaded code. A missing terminate leaves the result ADLX_OK.
    if (m_terminate != nullptr) result = m_terminate();
    m_queryFullVersion = nullptr;
    m_queryVersion = nullptr;
    m_initializeWithCallerAdl = nullptr;
    m_initializeWithIncompatibleDriver = nullptr;
    m_initialize = nullptr;
    m_terminate = nullptr;
    // Pointers are cleared first so nothing can call into the library once it is closed.
    dlclose(m_module);
    m_module = nullptr;
    return result;
}
