#pragma once

// Services whose Linux implementations are under way. Each answers "not
// available" and does nothing; each goes away when its implementation lands.

#include "platform/advertising_identifier.h"
#include "platform/alert.h"
#include "platform/credential_store.h"
#include "platform/documents.h"
#include "platform/http_session.h"
#include "platform/image_codec.h"
#include "platform/image_picker.h"
#include "platform/preferences.h"
#include "platform/push_service.h"
#include "platform/share_aggregator.h"

#include <map>

namespace webshell {

class PendingHttpClient final : public HttpClient {
    class Session final : public HttpSession {
        void setTimeoutInterval(std::chrono::seconds) override { }
        void setAcceptableContentTypes(std::set<std::string>) override { }
        void GET(const std::string&, Success, Failure failure) override { failure(HttpError { "no HTTP client" }); }
        void POST(const std::string&, HttpBody, Success, Failure failure) override
        {
            failure(HttpError { "no HTTP client" });
        }
    };

public:
    std::unique_ptr<HttpSession> createSession() override { return std::make_unique<Session>(); }
};

class PendingCredentialStore final : public CredentialStore {
public:
    ReadResult read(const std::string&, const std::string&) override { return { ReadStatus::Failed, {} }; }
    bool write(const std::string&, const std::string&, const std::string&) override { return false; }
};

class PendingPreferences final : public Preferences {
public:
    OptionalJson objectForKey(const std::string&) const override { return std::nullopt; }
    void setObject(const Json&, const std::string&) override { }
};

class PendingAdvertisingIdentifier final : public AdvertisingIdentifier {
public:
    std::optional<std::string> identifier() override { return std::nullopt; }
};

class PendingAlertPresenter final : public AlertPresenter {
public:
    void showAlert(const std::string&, const std::string&, const std::string&) override { }
};

class PendingPushService final : public PushService {
public:
    void setup(const OptionalJson&, const std::string&, const std::string&, bool) override { }
    void registerForRemoteNotificationTypes(unsigned) override { }
    void registerDeviceToken(const std::vector<std::uint8_t>&) override { }
    void handleRemoteNotification(const Json&) override { }
    void resetBadge() override { }
    std::optional<std::string> registrationID() const override { return std::string(); }
    void setAlias(const std::string&, AliasCallback) override { }
};

class PendingShareAggregator final : public ShareAggregator {
public:
    void setAppKey(const std::string&) override { }
    void setWXAppId(const std::string&, const std::string&, const std::string&) override { }
    void setQQWithAppId(const std::string&, const std::string&, const std::string&) override { }
    void openNewSinaSSOWithAppKey(const std::string&, const std::string&, const std::string&) override { }
    void hideNotInstallPlatforms(const std::vector<std::string>&) override { }
    void setShareTitle(const std::optional<std::string>&) override { }
    void setWechatSessionURL(const std::optional<std::string>&) override { }
    void setWechatTimelineURL(const std::optional<std::string>&) override { }
    void setQQURL(const std::optional<std::string>&) override { }
    void postShare(const std::vector<std::string>&, const std::optional<std::string>&, const std::optional<Image>&,
        Completion) override
    {
    }
    bool handleOpenURL(const std::string&) override { return false; }
};

class PendingDocumentStore final : public DocumentStore {
public:
    std::string documentsDirectory() const override { return {}; }
    bool writeAtomically(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> readFile(const std::string&) const override { return std::nullopt; }
};

class PendingImageCodec final : public ImageCodec {
public:
    std::optional<std::string> JPEGRepresentation(const Image&, double) const override { return std::nullopt; }
    std::optional<Image> decodeImage(const std::string&) const override { return std::nullopt; }
};

class PendingPhotoLibrary final : public PhotoLibrary {
public:
    void fileNameForReference(const std::string&, std::function<void(std::optional<std::string>)> result) override
    {
        result(std::nullopt);
    }
};

} // namespace webshell
