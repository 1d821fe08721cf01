/*
 * Doubles for sharing: toasts are kept as text, posted tasks wait until runPending, and the share
 * launcher answers scheme checks from its sets, records stored pictures and launched URLs, and
 * holds each launch's completion until finishLaunches gives all of them one outcome.
 */
#pragma once

#include "platform/app/main_loop.h"
#include "platform/share/share_launcher.h"
#include "platform/ui/toast_presenter.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace webshell::testing {

class FakeToastPresenter final : public ToastPresenter {
public:
    void showToast(const std::string& text) override { toasts.push_back(text); }

    std::vector<std::string> toasts;
};

// Keeps posted tasks until the test runs them.
class QueuedMainLoop final : public MainLoop {
public:
    void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    // The delay is ignored: a delayed task waits in the same queue and runs in posting order with
    // the others.
    void postDelayed(std::chrono::milliseconds, std::function<void()> task) override
    {
        tasks.push_back(std::move(task));
    }
    void runPending()
    {
        while (!tasks.empty()) {
            // Popping before running lets a task post more; those run in this same call, which
            // returns only once the queue is empty.
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }

    std::deque<std::function<void()>> tasks;
};

// A desktop on which the listed schemes have applications; launches wait
// until the test finishes them.
class FakeShareLauncher final : public ShareLauncher {
public:
    struct StoredPicture {
        int maxSide;
        std::string name;
    };

    bool isSchemeHandled(const std::string& scheme) const override { return installedSchemes.count(scheme) > 0; }
    bool isOwnScheme(const std::string& scheme) const override { return ownSchemes.count(scheme) > 0; }
    std::optional<std::string> storePicture(const Image&, int maxSide, const std::string& name) override
    {
        if (storeFails)
            return std::nullopt;
        pictures.push_back({ maxSide, name });
        return "/cache/webshell/" + name;
    }
    void launch(const std::string& url, std::function<void(bool launched)> done) override
    {
        launchedURLs.push_back(url);
        pendingLaunches.push_back(std::move(done));
    }
    void finishLaunches(bool launched)
    {
        // Taking the list first means a completion that calls launch again queues a new launch for
        // a later finishLaunches instead of being run in this loop; clear gives the moved-from
        // vector a defined empty state.
        auto launches = std::move(pendingLaunches);
        pendingLaunches.clear();
        for (auto& done : launches)
            done(launched);
    }

    std::set<std::string> installedSchemes { "weixin", "mqqapi", "sinaweibo" };
    std::set<std::string> ownSchemes;
    bool storeFails = false;
    std::vector<StoredPicture> pictures;
    std::vector<std::string> launchedURLs;
    std::vector<std::function<void(bool)>> pendingLaunches;
};

} // namespace webshell::testing
