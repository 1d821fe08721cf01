/*
 * Implements the push service as a state machine driven by MqttConnection events on the main loop.
 * setup checks the key, loads or creates the registration, queues a launch report and opens the
 * connection. On each connection, a retained registration is published; its acknowledgement
 * completes the registration and triggers logIn. The subscription acknowledgement sets m_loggedIn,
 * and sendReports then flushes the queued token, badge reset and received reports. Incoming
 * messages are filtered by followed topic, decoded, then shown and handed on. Alias requests
 * publish a retained alias and end on their acknowledgement or a timer. A disconnect clears the
 * per-connection state, so the next connection repeats the whole sequence.
 */
#include "platform/linux/push/mqtt_push_service.h"

#include "platform/app/console.h"
#include "platform/linux/push/desktop_notification.h"
#include "platform/linux/push/push_topics.h"
#include "platform/push/push_alias.h"

#include <mosquitto.h>

#include <algorithm>

namespace webshell {

namespace {

// This is the alert bit among the types passed to registerForRemoteNotificationTypes; it alone
// decides whether received() shows a push on the desktop.
constexpr unsigned kAlertNotificationType = 4;

// MQTT 5 reason codes from 128 on are failures; below that, the broker took
// the request (0x10, "no matching subscribers", included).
bool isFailure(int reasonCode)
{
    return reasonCode >= 0x80;
}

// The key is built into every topic name, and this rule keeps MQTT's '/', '+' and '#' out of it.
bool isAcceptableAppKey(const std::string& key)
{
    return !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Joins the code and libmosquitto's text for it, so each reported error carries both.
std::string reason(int reasonCode)
{
    return std::to_string(reasonCode) + " (" + mosquitto_reason_string(reasonCode) + ")";
}

// Each byte becomes two lowercase digits, high nibble first: {0x0A, 0xF3} gives "0af3".
std::string hexadecimal(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const auto byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

} // namespace

MqttPushService::MqttPushService(MainLoop& mainLoop, NotificationCenter& notificationCenter, Options options)
    : m_mainLoop(mainLoop)
    , m_notificationCenter(notificationCenter)
    , m_options(std::move(options))
{
}

MqttPushService::~MqttPushService() = default;

void MqttPushService::setRemoteNotificationHandler(std::function<void(const Json&)> handler)
{
    m_remoteNotificationHandler = std::move(handler);
}

void MqttPushService::setup(
    const OptionalJson& launchOptions, const std::string& appKey, const std::string& channel, bool apsForProduction)
{
    // Only the first call counts, even one whose key was rejected; later calls are ignored
    // whatever their arguments.
    if (m_started)
        return;
    m_started = true;
    // The service stays idle for good: m_started is already set, so setup cannot be retried.
    if (!isAcceptableAppKey(appKey)) {
        consoleLog("push service: the application key is empty or holds characters other than "
                   "ASCII letters and digits; push stays off");
        m_idle = true;
        return;
    }
    m_appKey = appKey;
    m_channel = channel;
    m_production = apsForProduction;

    m_store.emplace(m_options.dataDirectory + "/push-registration.json", appKey);
    // When nothing is loaded, a fresh id starts out incomplete; published() completes it and saves
    // it.
    m_registration = m_store->load().value_or(PushRegistration { newRegistrationID(), false });

    // The launch push is queued as received in state "launch" and remembered, so that
    // handleRemoteNotification can skip it.
    if (const Json* launchNotification = findMember(launchOptions, kLaunchOptionsRemoteNotificationKey)) {
        m_launchNotification = *launchNotification;
        m_receivedReports.push_back({ { "notification", *launchNotification }, { "applicationState", "launch" } });
    }

    // The callbacks capture `this` without a guard. The connection's own token drops events once
    // it is gone, and m_connection is destroyed before the service's other members.
    m_connection = std::make_unique<MqttConnection>(m_mainLoop,
        MqttConnection::Endpoint {
            m_options.brokerHost, m_options.brokerPort, m_options.firstRetryDelay, m_options.maximumRetryDelay },
        MqttConnection::Events {
            [this](int reasonCode) { connected(reasonCode); },
            [this] { disconnected(); },
            [this](int messageId, int reasonCode) { published(messageId, reasonCode); },
            [this](int messageId, std::vector<int> grantedQoS) { subscribed(messageId, grantedQoS); },
            [this](std::string topic, std::string payload) { received(topic, payload); },
        });
}

// Linux has no system registration for pushes: registering the types stands
// for it. The device then follows its notification topics, and the alert
// type decides whether a push is shown on the desktop.
void MqttPushService::registerForRemoteNotificationTypes(unsigned types)
{
    // Only the change from no types to some subscribes at once; before login, logIn reads the
    // types itself. Dropping back to zero unsubscribes nothing.
    const bool wasFollowing = m_notificationTypes != 0;
    m_notificationTypes = types;
    if (m_loggedIn && !wasFollowing && types != 0)
        m_connection->subscribe(followedTopics());
}

// Nothing on Linux hands out a device token, so nothing calls this there; a
// token that does arrive is kept and reported like on a phone.
void MqttPushService::registerDeviceToken(const std::vector<std::uint8_t>& deviceToken)
{
    // Only the first token is kept; sendReports publishes it once the device is logged in.
    if (m_idle || m_deviceToken)
        return;
    m_deviceToken = hexadecimal(deviceToken);
    sendReports();
}

void MqttPushService::handleRemoteNotification(const Json& payload)
{
    if (m_idle)
        return;
    // exchange returns the old flag, so `first` is true on the first call only.
    const bool first = !std::exchange(m_firstNotificationHandedOver, true);
    // A first payload equal to the launch notification is skipped, because setup already queued
    // its report as "launch".
    if (first && m_launchNotification && *m_launchNotification == payload)
        return;
    m_receivedReports.push_back({ { "notification", payload }, { "applicationState", "running" } });
    sendReports();
}

void MqttPushService::resetBadge()
{
    if (m_idle)
        return;
    m_badgeResetPending = true;
    sendReports();
}

std::optional<std::string> MqttPushService::registrationID() const
{
    // Until the broker acknowledges the registration, callers get an empty string, not the id.
    if (!m_registration.complete)
        return std::string();
    return m_registration.registrationID;
}

void MqttPushService::setAlias(const std::string& alias, AliasCallback callback)
{
    // In these cases, nothing is sent and the callback is never called.
    if (m_idle || !m_started || !m_registration.complete)
        return;

    const std::int32_t check = checkAlias(alias);
    if (check != kAliasResultSet) {
        // A rejected alias is answered with checkAlias's code on a later turn of the main loop,
        // never inside this call.
        m_mainLoop.post([lifetime = m_lifetime.token(), callback = std::move(callback), check, alias] {
            if (lifetime.ownerAlive())
                callback(check, std::nullopt, alias);
        });
        return;
    }

    const std::uint64_t requestId = m_nextAliasRequest++;
    // The broker takes a client's packets in order: subscribed before the
    // alias goes out, the device can be reached by its alias by the time the
    // broker confirms it.
    if (m_alias != alias)
        m_connection->subscribe(aliasTopics(alias));
    // Retained, so that a backend finds the alias of every device; the
    // broker's acknowledgement is the answer.
    const auto messageId
        = m_connection->publish(deviceTopic(push_topics::kAlias), Json { { "alias", alias } }.dump(), true);
    // messageId is empty when the publish could not be queued; such a request can then end only
    // through its timer.
    m_aliasRequests.emplace(requestId, AliasRequest { alias, std::move(callback), messageId });
    // Every request gets a timer. If the acknowledgement came first, finishAliasRequest finds no
    // entry and the timer does nothing.
    m_mainLoop.postDelayed(m_options.aliasTimeout, [this, lifetime = m_lifetime.token(), requestId] {
        if (lifetime.ownerAlive())
            finishAliasRequest(requestId, kAliasResultTimedOut);
    });
}

void MqttPushService::connected(int reasonCode)
{
    // A refusal leaves m_connected false; the connection retries on its own schedule.
    if (isFailure(reasonCode)) {
        postError("the push broker refused the connection: " + reason(reasonCode));
        return;
    }
    m_connected = true;
    postNotification(kPushNetworkDidSetupNotification);

    // The registration goes out on every connection: a broker that has lost
    // its retained messages learns it again. Only a new or incomplete one is
    // announced.
    const Json registration = { { "registrationID", m_registration.registrationID }, { "channel", m_channel },
        { "production", m_production }, { "platform", "linux" } };
    // The acknowledgement of this publish, handled in published(), drives completion and then
    // login.
    m_registrationMessageId = m_connection->publish(deviceTopic(push_topics::kRegistration), registration.dump(), true);
}

void MqttPushService::disconnected()
{
    // Every connection starts over from registration. Forgetting the pending ids, together with
    // the cleared login, makes reports wait for the next login.
    m_registrationMessageId.reset();
    m_loginMessageId.reset();
    m_loggedIn = false;
    if (std::exchange(m_connected, false))
        postNotification(kPushNetworkDidCloseNotification);
}

void MqttPushService::published(int messageId, int reasonCode)
{
    // An empty optional never equals an int, so a cleared id matches no acknowledgement.
    if (m_registrationMessageId == messageId) {
        m_registrationMessageId.reset();
        if (isFailure(reasonCode)) {
            postError("the push broker refused the registration: " + reason(reasonCode));
            return;
        }
        if (!m_registration.complete) {
            m_registration.complete = true;
            // A failed save is only reported; the registration still counts as complete for this
            // run.
            if (std::string problem; !m_store->save(m_registration, problem))
                postError("the push registration cannot be kept for the next launch: " + problem);
            postNotification(
                kPushNetworkDidRegisterNotification, Json { { "registrationID", m_registration.registrationID } });
        }
        // Login follows every accepted registration, reconnections included.
        logIn();
        return;
    }
    // Other acknowledgements are matched against pending alias publishes; one with no match, such
    // as a report, is ignored.
    for (auto& [requestId, request] : m_aliasRequests) {
        if (request.messageId == messageId) {
            // A broker failure code is passed on as the result; any other code means the alias was
            // set.
            finishAliasRequest(requestId, isFailure(reasonCode) ? reasonCode : kAliasResultSet);
            return;
        }
    }
}

void MqttPushService::logIn()
{
    m_loginMessageId = m_connection->subscribe(followedTopics());
}

void MqttPushService::subscribed(int messageId, const std::vector<int>& grantedQoS)
{
    if (m_loginMessageId != messageId)
        return;
    m_loginMessageId.reset();
    // A granted QoS of 0x80 or more marks a refused filter, and any one such filter fails the
    // whole login.
    if (std::any_of(grantedQoS.begin(), grantedQoS.end(), isFailure)) {
        postError("the push broker refused the device's topics");
        return;
    }
    m_loggedIn = true;
    postNotification(kPushNetworkDidLoginNotification);
    // Reports queued while the device was logged out go out now.
    sendReports();
}

void MqttPushService::received(const std::string& topic, const std::string& payload)
{
    const auto isOneOf = [&topic](const std::vector<std::string>& topics) {
        return std::find(topics.begin(), topics.end(), topic) != topics.end();
    };
    // Messages on topics the device no longer follows, such as a former alias's, are dropped here.
    if (!isOneOf(followedTopics()))
        return;

    const std::string_view name(topic);
    // Custom messages are recognised by the topic's ending. They reach observers as a
    // notification, never the desktop or the handler.
    if (name.ends_with(push_topics::kMessage)) {
        if (const auto message = decodeCustomMessage(payload))
            postNotification(kPushNetworkDidReceiveMessageNotification, message->userInfo());
        else
            postError("a custom message that cannot be read was dropped");
        return;
    }
    const auto notification = decodeRemoteNotification(payload);
    if (!notification) {
        postError("a push that cannot be read was dropped");
        return;
    }
    // Shown only when the alert bit is registered and an application was given; the handler gets
    // the push either way.
    if ((m_notificationTypes & kAlertNotificationType) && m_options.application)
        showDesktopNotification(m_options.application, *notification);
    if (m_remoteNotificationHandler)
        m_remoteNotificationHandler(notification->payload);
}

std::vector<std::string> MqttPushService::inboundTopics() const
{
    // The message topic is always followed; the notification topic is followed only once some type
    // is registered.
    std::vector<std::string> topics = { deviceTopic(push_topics::kMessage) };
    if (m_notificationTypes != 0)
        topics.push_back(deviceTopic(push_topics::kNotification));
    return topics;
}

std::vector<std::string> MqttPushService::followedTopics() const
{
    std::vector<std::string> topics = inboundTopics();
    if (m_alias) {
        const auto alias = aliasTopics(*m_alias);
        topics.insert(topics.end(), alias.begin(), alias.end());
    }
    return topics;
}

std::vector<std::string> MqttPushService::aliasTopics(const std::string& alias) const
{
    const std::string base = push_topics::alias(m_appKey, alias);
    std::vector<std::string> topics = { base + push_topics::kMessage };
    if (m_notificationTypes != 0)
        topics.push_back(base + push_topics::kNotification);
    return topics;
}

void MqttPushService::finishAliasRequest(std::uint64_t requestId, std::int32_t resultCode)
{
    const auto it = m_aliasRequests.find(requestId);
    if (it == m_aliasRequests.end())
        return;
    AliasRequest request = std::move(it->second);
    m_aliasRequests.erase(it);

    // The device follows the topics of the alias that the broker confirmed
    // last, and of those still asked for; no others.
    const bool stillAskedFor = std::any_of(m_aliasRequests.begin(), m_aliasRequests.end(),
        [&](const auto& entry) { return entry.second.alias == request.alias; });
    // For example, if the alias is A and B is confirmed, A's topics are dropped and B's followed.
    // If B fails instead and no pending request names B, the topics setAlias subscribed for B are
    // dropped, while the confirmed alias's topics stay.
    if (resultCode == kAliasResultSet && m_alias != request.alias) {
        if (m_alias)
            m_connection->unsubscribe(aliasTopics(*m_alias));
        m_alias = request.alias;
        m_connection->subscribe(aliasTopics(request.alias));
    } else if (resultCode != kAliasResultSet && m_alias != request.alias && !stillAskedFor) {
        m_connection->unsubscribe(aliasTopics(request.alias));
    }
    // The entry was erased above, so each request's callback runs once, whichever of
    // acknowledgement and timer comes first.
    request.callback(resultCode, std::nullopt, request.alias);
}

void MqttPushService::sendReports()
{
    if (!m_loggedIn)
        return;
    // A report counts as sent only once its publish is queued; otherwise it waits for the next
    // login.
    if (m_deviceToken && !m_deviceTokenSent) {
        m_deviceTokenSent
            = m_connection
                  ->publish(deviceTopic(push_topics::kToken), Json { { "deviceToken", *m_deviceToken } }.dump(), true)
                  .has_value();
    }
    if (m_badgeResetPending) {
        // A queued reset clears the flag, and one that cannot be queued leaves it pending.
        m_badgeResetPending
            = !m_connection->publish(deviceTopic(push_topics::kBadge), Json { { "badge", 0 } }.dump(), true);
    }
    while (!m_receivedReports.empty()) {
        // Received reports go out in order and stop at the first that cannot be queued, so that
        // none is reordered.
        if (!m_connection->publish(deviceTopic(push_topics::kReceived), m_receivedReports.front().dump(), false))
            break;
        m_receivedReports.erase(m_receivedReports.begin());
    }
}

void MqttPushService::postNotification(const char* name, OptionalJson userInfo)
{
    m_notificationCenter.post(Notification { name, std::move(userInfo) });
}

void MqttPushService::postError(const std::string& error)
{
    postNotification(kPushServiceErrorNotification, Json { { "error", error } });
}

std::string MqttPushService::deviceTopic(const char* leaf) const
{
    // Every device topic is this key's and registration id's base with `leaf` appended, so the
    // topics change if the id does.
    return push_topics::device(m_appKey, m_registration.registrationID) + leaf;
}

} // namespace webshell
