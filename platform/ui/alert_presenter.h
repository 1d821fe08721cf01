#pragma once

#include <string>

namespace webshell {

// A modal alert with a title, a message and one button that only closes it.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;

    virtual void showAlert(const std::string& title, const std::string& message, const std::string& cancelButtonTitle)
        = 0;
};

} // namespace webshell
