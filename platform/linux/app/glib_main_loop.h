#pragma once

#include "platform/app/main_loop.h"

namespace webshell {

// Posts to the default GLib main context, which the GTK application runs.
class GLibMainLoop final : public MainLoop {
public:
    void post(std::function<void()> task) override;
    void postDelayed(std::chrono::milliseconds delay, std::function<void()> task) override;
};

} // namespace webshell
