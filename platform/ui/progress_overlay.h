#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace webshell {

// One overlay for the whole application; the latest call decides what it
// shows, and pointer input passes through it.
class ProgressOverlay {
public:
    virtual ~ProgressOverlay() = default;

    // Indefinite progress, with a text or without one.
    virtual void show(const std::optional<std::string>& text = std::nullopt) = 0;
    // An error text, kept on screen for errorDisplayDuration(text), then faded out.
    virtual void showError(const std::string& text) = 0;
    virtual void dismiss() = 0;
};

// The longer of 5 s and 0.5 s plus 0.06 s per character.
std::chrono::milliseconds errorDisplayDuration(const std::string& utf8Text);

} // namespace webshell
