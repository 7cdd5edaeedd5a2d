// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivilegedAttributes.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "formats/Text.h"

extern char** environ;

namespace amdgpu {

namespace {

// Name of the helper looked for next to the shared object holding this code, and quoted in the
// refusal messages.
constexpr const char* kWriterName = "tachyon-sysfs-writer";
constexpr const char* kNotStartedNotice =
    "The helper that changes the card's settings with administrator rights could not be started or "
    "reached, so the card's settings were not changed.\n\nThe reason is on Tachyon's standard error "
    "(start it from a terminal to see it).";

#ifndef TACHYON_WRITER_INSTALLED_PATH
// Fallback location of the helper, used only when no executable helper sits beside the shared
// object; a build can define the macro to point elsewhere.
#define TACHYON_WRITER_INSTALLED_PATH "/usr/libexec/tachyon/tachyon-sysfs-writer"
#endif

// True only for a non-empty path that stat finds as a regular file and that access allows this
// process to execute; an empty path, a directory or a missing file all give false.
bool isExecutable(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Returns the helper's path, or an empty string when neither candidate is executable, which
// startSession turns into a refusal.
std::string findWriter() {
    Dl_info info{};
    // dladdr on a function of this file names the object it was loaded from, so a helper beside it
    // (e.g. /opt/x/lib/libfoo.so leads to /opt/x/lib/tachyon-sysfs-writer) is preferred over the
    // fixed path.
    if (::dladdr(reinterpret_cast<void*>(&makePrivilegedAttributes), &info) != 0 &&
        info.dli_fname != nullptr) {
        std::string library = info.dli_fname;
        const std::size_t slash = library.rfind('/');
        if (slash != std::string::npos) {
            std::string beside = library.substr(0, slash + 1) + kWriterName;
            if (isExecutable(beside)) return beside;
        }
    }
    return isExecutable(TACHYON_WRITER_INSTALLED_PATH) ? TACHYON_WRITER_INSTALLED_PATH : std::string();
}

// "class/drm/card<N>/device/<attribute>" split into N and the attribute; false for anything else.
bool splitCardPath(const std::string& path, std::string& card, std::string& attribute) {
    constexpr std::string_view kPrefix = "class/drm/card";
    constexpr std::string_view kDevice = "/device/";
    if (path.compare(0, kPrefix.size(), kPrefix) != 0) return false;
    std::size_t at = kPrefix.size();
    const std::size_t digits = at;
    while (at < path.size() && path[at] >= '0' && path[at] <= '9') ++at;
    // At least one digit is needed, followed directly by /device/; e.g.
    // class/drm/card1/device/pp_od_clk_voltage gives card 1 and attribute pp_od_clk_voltage, while
    // class/drm/card/device/x is rejected.
    if (at == digits || path.compare(at, kDevice.size(), kDevice) != 0) return false;
    card = path.substr(digits, at - digits);
    attribute = path.substr(at + kDevice.size());
    if (attribute.empty()) return false;
    // A blank, newline or NUL would split the space-separated request line the writer reads, so
    // such attributes are not sent.
    for (char c : attribute) {
        if (c == ' ' || c == '\n' || c == '\0') return false;
    }
    return true;
}

// Loops over partial sends and retries on EINTR; any other error, or a send of zero bytes, gives
// false. MSG_NOSIGNAL makes a vanished writer show up as an error here instead of raising SIGPIPE.
bool sendAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// One running helper: its process id, our end of the socket pair, and bytes received but not yet
// returned as a line. It is kept only after the helper greets with "ready"; finish tears it down.
struct PrivilegedAttributes::Session {
    pid_t pid = -1;
    int fd = -1;
    std::string received;

    // One line from the writer, without its newline; false when the writer is gone.
    bool readLine(std::string& line) {
        while (true) {
            const std::size_t newline = received.find('\n');
            if (newline != std::string::npos) {
                line = received.substr(0, newline);
                // Bytes after the newline stay buffered for the next call, so a second line that
                // arrived in the same recv is still returned later.
                received.erase(0, newline + 1);
                return true;
            }
            char buffer[256];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            // Zero from recv means the helper closed its end; any error other than EINTR is
            // treated the same.
            if (n <= 0) return false;
            received.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Closes our end and collects the writer (or pkexec); its exit status, or -1.
    int finish() {
        // Closing first lets the helper see the end of its input and exit, so the blocking waitpid
        // below can return.
        if (fd >= 0) ::close(fd);
        fd = -1;
        int status = 0;
        pid_t waited = -1;
        do {
            waited = ::waitpid(pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
        pid = -1;
        // A helper ended by a signal, or a failed wait, gives -1, which startSession reports with
        // its generic message.
        return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The inner attributes serve every read, list and wake and are tried first on every write; root is
// compared with the writerRoot in the options to decide whether the helper may be used.
PrivilegedAttributes::PrivilegedAttributes(std::unique_ptr<Attributes> inner, std::string root,
                                           PrivilegedOptions options)
    : m_inner(std::move(inner)), m_root(std::move(root)), m_options(std::move(options)) {}

PrivilegedAttributes::~PrivilegedAttributes() { endSession(); }

ReadResult PrivilegedAttributes::read(const std::string& path) { return m_inner->read(path); }

int PrivilegedAttributes::list(const std::string& dir, std::vector<std::string>& names) {
    return m_inner->list(dir, names);
}

// The render node is readable by the user's own session (the `render` group): no privilege.
int PrivilegedAttributes::wake(const std::string& device) {
    return m_inner->wake(device);
}

int PrivilegedAttributes::write(const std::string& path, std::string_view command) {
    std::string_view value = command;
    // Only one trailing newline is dropped, and only for the helper; the inner write receives
    // command unchanged, so "manual\n" reaches the writer as the value manual.
    if (!value.empty() && value.back() == '\n') value.remove_suffix(1);
    // One command per line to the writer: a second line or a NUL would be a second request.
    if (value.find('\n') != std::string_view::npos || value.find('\0') != std::string_view::npos)
        return EINVAL;

    const int error = m_inner->write(path, command);
    // Only a permission error (EACCES or EPERM) is retried, and only when not already root and
    // when this instance's root is the writer's root. Any other result, including success, is
    // returned as the inner write gave it.
    if ((error != EACCES && error != EPERM) || m_options.runningAsRoot || m_root != m_options.writerRoot)
        return error;
    std::string card;
    std::string attribute;
    // Paths that are not class/drm/card<N>/device/<attribute> keep the inner error.
    if (!splitCardPath(path, card, attribute)) return error;
    return writeThroughWriter(card, attribute, value);
}

// At the end of a user command the helper is stopped and any remembered refusal is forgotten, so
// the next command may ask for authentication again.
void PrivilegedAttributes::commandEnded() {
    endSession();
    m_refusalRemembered = false;
}

// Each notice is handed out once; the member is left empty.
std::vector<std::string> PrivilegedAttributes::takeNotices() { return std::exchange(m_notices, {}); }

// Logs the message to standard error, queues a non-empty notice for takeNotices, and stores the
// time so startSession refuses again without prompting until kRefusalMemory has passed. Always
// returns EACCES.
int PrivilegedAttributes::refuse(const std::string& message, const std::string& notice) {
    std::fprintf(stderr, "tachyon: %s\n", message.c_str());
    if (!notice.empty()) m_notices.push_back(notice);
    m_refusalRemembered = true;
    m_refusedAt = m_options.now();
    return EACCES;
}

int PrivilegedAttributes::startSession() {
    // Within kRefusalMemory of a refusal, fails at once without spawning pkexec, so the remaining
    // writes of a command after a cancelled prompt do not each raise a new prompt.
    if (m_refusalRemembered && m_options.now() - m_refusedAt < kRefusalMemory) return EACCES;
    m_refusalRemembered = false;

    // An explicit writerPath in the options takes precedence over the search.
    const std::string writer = m_options.writerPath.empty() ? findWriter() : m_options.writerPath;
    if (writer.empty()) {
        return refuse(std::string("changing the card's settings needs root, and ") + kWriterName +
                          " is not installed; nothing was written",
                      std::string("Changing the card's settings needs administrator rights, and their helper (") +
                          kWriterName +
                          ") is not installed. Nothing was changed.\n\nInstall the tachyon package again, "
                          "or start Tachyon as root.");
    }
    const std::string& pkexec = m_options.pkexecPath;
    if (!isExecutable(pkexec)) {
        return refuse(
            "changing the card's settings needs root, and pkexec (package pkexec) is not installed; "
            "nothing was written",
            "Changing the card's settings needs administrator rights, and pkexec, which asks for them, is "
            "not installed. Nothing was changed.\n\nInstall the pkexec package, then press Set again.");
    }

    int ends[2];
    // SOCK_CLOEXEC keeps both ends out of the child. The child gets ends[1] only through the dup2
    // actions below, as its standard input and output, because descriptors made by dup2 do not
    // carry close-on-exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return refuse("cannot reach the privileged writer; nothing was written", kNotStartedNotice);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::string session = "--session";
    // The child runs as: pkexec <writer> --session.
    char* argv[] = {const_cast<char*>(pkexec.c_str()), const_cast<char*>(writer.c_str()), session.data(),
                    nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, pkexec.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return refuse("pkexec could not be started; nothing was written", kNotStartedNotice);
    }

    auto started = std::make_unique<Session>();
    started->pid = pid;
    started->fd = ends[0];
    // The helper must first send the line ready. Because the parent has closed its copy of
    // ends[1], a helper or pkexec that exits instead makes readLine return false rather than
    // block.
    std::string greeting;
    if (started->readLine(greeting) && greeting == "ready") {
        m_session = std::move(started);
        return 0;
    }
    const int status = started->finish();
    // The exit status tells why no greeting came. 126 is reported as cancelled or refused
    // authentication, and 127 as failed authentication or a missing agent. Anything else,
    // including -1, gets the generic message.
    if (status == 126) {
        return refuse("authentication was cancelled or refused; the card's settings were not changed",
                      "Authentication was cancelled, so the card's settings were not changed: nothing was "
                      "written.\n\nPress Set again and enter an administrator's password to change them.");
    }
    if (status == 127) {
        return refuse(
            "authentication failed or the privileged writer could not be run; the card's settings were "
            "not changed",
            "Authentication failed, or no authentication agent is running to ask for the password, so the "
            "card's settings were not changed: nothing was written.\n\nPress Set again and enter an "
            "administrator's password. In a session without a polkit authentication agent (a bare window "
            "manager), start one first.");
    }
    return refuse("the privileged writer did not start (exit status " + std::to_string(status) +
                      "); the card's settings were not changed",
                  kNotStartedNotice);
}

// Stops a running helper if there is one and does nothing otherwise, so it may be called
// repeatedly.
void PrivilegedAttributes::endSession() {
    if (!m_session) return;
    m_session->finish();
    m_session.reset();
}

int PrivilegedAttributes::writeThroughWriter(const std::string& card, const std::string& attribute,
                                             std::string_view value) {
    // Card, attribute and value are joined by single spaces and end in a newline; e.g. card 0,
    // attribute power_dpm_force_performance_level and value manual give "0
    // power_dpm_force_performance_level manual\n".
    const std::string request = card + ' ' + attribute + ' ' + std::string(value) + '\n';
    // A session that ended by itself (idle) since the last write is started again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // If the exchange fails on a session that existed before this attempt, the session is
        // ended and the loop starts a new one. A failure on a session started in this attempt ends
        // the loop, so each call starts at most one helper.
        const bool wasRunning = static_cast<bool>(m_session);
        if (!m_session) {
            if (const int error = startSession(); error != 0) return error;
        }
        std::string answer;
        if (sendAll(m_session->fd, request) && m_session->readLine(answer)) {
            int error = 0;
            // The answer must be a whole number from 0 to 4095 and is returned as this write's
            // error, with 0 meaning success; anything else ends the session and is refused.
            if (text::readWhole(answer, error) == text::NumberRead::Ok && error >= 0 && error < 4096) return error;
            endSession();
            return refuse("the privileged writer answered something else than an error number", kNotStartedNotice);
        }
        endSession();
        if (!wasRunning) break;
    }
    // Reached when the exchange failed on a freshly started session or on the restarted one.
    return refuse("the privileged writer ended unexpectedly; the card's settings may be incomplete",
                  "The helper that changes the card's settings with administrator rights ended unexpectedly: "
                  "some of the settings may not have been changed.\n\nThe page shows what the card kept; "
                  "press Set again to send the rest.");
}

// Builds the wrapper with the constructor's default options.
std::unique_ptr<Attributes> makePrivilegedAttributes(std::unique_ptr<Attributes> inner, std::string root) {
    return std::make_unique<PrivilegedAttributes>(std::move(inner), std::move(root));
}

}  // namespace amdgpu
