#pragma once

#include <string>

namespace webshell {

// A brief message over the window that goes away by itself and takes no
// input. A new toast replaces the one on screen.
class ToastPresenter {
public:
    virtual ~ToastPresenter() = default;

    virtual void showToast(const std::string& text) = 0;
};

} // namespace webshell
