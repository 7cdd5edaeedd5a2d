// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSession.h"

#include <dlfcn.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "adlx/ADLXEntryPoints.h"
#include "adlx/SimControl.h"
#include "device/ADLXHelper.h"
#include "ui/CTachyonDlg.h"

namespace {
// Set only at the end of a successful constructor and cleared first in the destructor. Current
// dereferences it unchecked, so it may be called only while a session is alive.
BenchSession* g_session = nullptr;
}

PromptAnswer QuietPrompts::MessageBox(QWidget*, const QString&, const QString&, PromptButtons buttons,
                                      PromptIcon) {
    ++messages;
    // A yes/no question is always answered Yes, so the confirming path runs. Any other prompt gets
    // Ok.
    return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
}

std::optional<QString> QuietPrompts::OpenFileName(QWidget*, const FileDialogRequest&) { return file; }

std::optional<QString> QuietPrompts::SaveFileName(QWidget*, const FileDialogRequest&) { return file; }

// Nothing waits here; the call is only counted, so timed retries run at once.
void QuietPrompts::Sleep(int) { ++sleeps; }

BenchSession::BenchSession() {
    m_adlx = std::make_unique<ADLXHelper>();
    if (m_adlx->StartRuntime() != ADLX_OK) {
        std::fprintf(stderr, "bench: the simulated runtime did not start: %s\n", m_adlx->LastError().c_str());
        std::exit(1);
    }
    // The runtime is already loaded by the helper; this only finds its control entry point.
    const std::string path = ADLXHelper::ExecutableFolder() + "/" ADLX_RUNTIME_LIBRARY;
    // With RTLD_NOLOAD, dlopen returns a handle only for a library that is already loaded, so this
    // never maps a second copy of the runtime.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module != nullptr) m_control = reinterpret_cast<ControlFn>(dlsym(module, TACHYON_SIM_CONTROL_SYMBOL));
    if (m_control == nullptr) {
        std::fprintf(stderr, "bench: %s is not the simulated runtime\n", path.c_str());
        std::exit(1);
    }
    FreshWindow();
    g_session = this;
}

CTachyonDlg& BenchSession::FreshWindow() {
    // The old window is destroyed before the runtime is reset, so nothing from an earlier test is
    // alive during the reset.
    m_window.reset();
    Control("scenario");
    Control("faults.clear");
    // Any reply text at all means a fault survived the clear, and the bench stops rather than test
    // against it.
    if (!Control("faults").empty()) {
        std::fprintf(stderr, "bench: faults remain injected\n");
        std::exit(1);
    }
    ClearTrace();
    m_window = std::make_unique<CTachyonDlg>(*m_adlx, m_prompts);
    m_window->OnInitDialog();
    m_window->show();
    QApplication::processEvents();
    return *m_window;
}

BenchSession::~BenchSession() {
    g_session = nullptr;
    // The window was built with a reference to the helper, so it must go before the runtime stops.
    m_window.reset();
    m_adlx->StopRuntime();
}

BenchSession& BenchSession::Current() { return *g_session; }

std::string BenchSession::Control(const std::string& command, const std::string& argument) {
    const char* reply = m_control(command.c_str(), argument.c_str());
    std::string text = reply != nullptr ? reply : "";
    // rfind at position 0 matches only a prefix. Any reply starting with "error:" ends the
    // process, so callers never see one, and a null reply comes back as an empty string.
    if (text.rfind("error:", 0) == 0) {
        std::fprintf(stderr, "bench: %s %s: %s\n", command.c_str(), argument.c_str(), text.c_str());
        std::exit(1);
    }
    return text;
}
