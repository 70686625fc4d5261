// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times programs from launch until their window is mapped and painted, and reads their peak
// resident memory once they sit idle. It watches the X server itself: every new top-level
// window gets a DAMAGE object, so the first drawing into the awaited window is seen as it
// happens. The programs are launched in turn, alternating their order every round, so that a
// drift of the machine falls on all of them alike.
//
// Usage: bench_startup ROUNDS SETTLE_MS  LABEL DIR TITLE PROGRAM  [LABEL DIR TITLE PROGRAM ...]
// Prints one line per launch and, last, one "ROW|..." line per program for bench/run.sh:
//   ROW|startup|LABEL|median ms|min ms|max ms|launches
//   ROW|memory|LABEL|median peak resident KiB

#include "bench/summary_rows.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
    std::string label, dir, title, path;
    std::vector<double> startupMs;
    std::vector<long> peakKiB;
};

struct Launch {
    double mappedMs = 0;
    double paintedMs = 0;
    long peakKiB = 0;
};

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "bench_startup: %s\n", message.c_str());
    std::exit(1);
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// VmHWM of /proc/PID/status: the most resident memory the process has had.
long peakResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

class XWatcher {
public:
    XWatcher()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            fail("cannot connect to the X server (is DISPLAY set?)");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            fail("the X server has no DAMAGE extension");
        m_damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~XWatcher() { xcb_disconnect(m_connection); }

    // Launches the program in its folder and waits for its window. Returns nothing on a timeout.
    std::optional<Launch> launch(const Program &program, int settleMs)
    {
        drainEvents();
        xcb_window_t target = XCB_NONE;
        Launch result;
        const Clock::time_point start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(program.dir.c_str()) != 0)
                _exit(127);
            execl(program.path.c_str(), program.path.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        if (pid < 0)
            fail("cannot fork");

        bool painted = false;
        while (!painted) {
            std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(waitForEvent(start, 10000), &free);
            if (!event)
                break;
            const int type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                // Watch every new top-level window from its creation, before anything is drawn.
                const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event.get());
                const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
                xcb_damage_create(m_connection, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(m_connection);
            } else if (type == XCB_MAP_NOTIFY) {
                const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event.get());
                if (target == XCB_NONE && windowTitle(mapped->window) == program.title) {
                    target = mapped->window;
                    result.mappedMs = msSince(start);
                }
            } else if (type == m_damageNotify) {
                const auto *damaged = reinterpret_cast<xcb_damage_notify_event_t *>(event.get());
                if (target != XCB_NONE && damaged->drawable == target) {
                    result.paintedMs = msSince(start);
                    painted = true;
                }
            }
        }
        if (painted && settleMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
            result.peakKiB = peakResidentKiB(pid);
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (!painted)
            return std::nullopt;
        return result;
    }

private:
    xcb_generic_event_t *waitForEvent(Clock::time_point start, int timeoutMs)
    {
        for (;;) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
                return event;
            const int left = timeoutMs - int(msSince(start));
            if (left <= 0 || xcb_connection_has_error(m_connection))
                return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&descriptor, 1, left);
        }
    }

    void drainEvents()
    {
        roundTrip();
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            free(event);
    }

    // Waits until the server has sent every event caused so far.
    void roundTrip() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    std::string windowTitle(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
        if (!reply)
            return {};
        std::string title(static_cast<const char *>(xcb_get_property_value(reply)),
                          std::size_t(xcb_get_property_value_length(reply)));
        free(reply);
        return title;
    }

    xcb_connection_t *m_connection = nullptr;
    int m_damageNotify = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 7 || (argc - 3) % 4 != 0)
        fail("usage: bench_startup ROUNDS SETTLE_MS LABEL DIR TITLE PROGRAM [LABEL DIR TITLE PROGRAM ...]");
    const int rounds = std::atoi(argv[1]);
    const int settleMs = std::atoi(argv[2]);
    std::vector<Program> programs;
    for (int i = 3; i + 3 < argc; i += 4)
        programs.push_back({argv[i], argv[i + 1], argv[i + 2], argv[i + 3], {}, {}});

    XWatcher watcher;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t j = 0; j < programs.size(); ++j) {
            Program &program = programs[round % 2 ? programs.size() - 1 - j : j];
            const std::optional<Launch> launch = watcher.launch(program, settleMs);
            if (!launch)
                fail(program.label + ": no window titled \"" + program.title + "\" was painted within 10 s");
            program.startupMs.push_back(launch->paintedMs);
            program.peakKiB.push_back(launch->peakKiB);
            std::printf("round %2d  %-10s mapped %7.1f ms  painted %7.1f ms  peak resident %ld KiB\n", round + 1,
                        program.label.c_str(), launch->mappedMs, launch->paintedMs, launch->peakKiB);
        }
    }
    for (const Program &program : programs) {
        const auto [least, most] = std::minmax_element(program.startupMs.begin(), program.startupMs.end());
        std::printf("ROW|startup|%s|%.1f|%.1f|%.1f|%zu\n", program.label.c_str(), median(program.startupMs), *least,
                    *most, program.startupMs.size());
        const std::vector<double> peaks(program.peakKiB.begin(), program.peakKiB.end());
        std::printf("ROW|memory|%s|%.0f\n", program.label.c_str(), median(peaks));
    }
    return 0;
}
