#include "platform/app/notification_center.h"

#include <vector>

namespace webshell {

NotificationCenter::ObserverToken NotificationCenter::addObserver(const std::string& name, Handler handler)
{
    ObserverToken token = m_nextToken++;
    m_observers.emplace(token, Observer { name, std::move(handler) });
    return token;
}

void NotificationCenter::removeObserver(ObserverToken token)
{
    m_observers.erase(token);
}

void NotificationCenter::post(const Notification& notification)
{
    // An observer may add or remove observers while it runs: walk a snapshot
    // of the tokens and skip those removed meanwhile.
    std::vector<ObserverToken> tokens;
    for (const auto& [token, observer] : m_observers) {
        if (observer.name == notification.name)
            tokens.push_back(token);
    }
    for (ObserverToken token : tokens) {
        auto it = m_observers.find(token);
        if (it == m_observers.end())
            continue;
        Handler handler = it->second.handler;
        handler(notification);
    }
}

} // namespace webshell
