#pragma once

#include "platform/json/json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace webshell {

struct Notification {
    std::string name;
    // A dictionary, or absent.
    OptionalJson userInfo;
};

// The application's notification centre: observers by name, posted to on the
// main loop. Observers run in the order they were added.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    using ObserverToken = std::uint64_t;

    ObserverToken addObserver(const std::string& name, Handler handler);
    void removeObserver(ObserverToken token);
    void post(const Notification& notification);

private:
    struct Observer {
        std::string name;
        Handler handler;
    };
    std::map<ObserverToken, Observer> m_observers;
    ObserverToken m_nextToken = 1;
};

} // namespace webshell
