#pragma once

#include "platform/app/application.h"
#include "platform/app/device_integrity_check.h"
#include "platform/app/window.h"
#include "platform/images/image_codec.h"
#include "platform/images/image_library.h"
#include "platform/images/image_picker.h"
#include "platform/images/image_picker_delegate.h"
#include "platform/images/photo_library.h"
#include "platform/push/push_service.h"
#include "platform/share/share_aggregator.h"
#include "platform/ui/alert_presenter.h"
#include "platform/ui/progress_overlay.h"
#include "platform/ui/window_fade.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace webshell::testing {

// Records every call to the overlay, in order, as "show:<text>",
// "show", "error:<text>" or "dismiss".
class FakeProgressOverlay final : public ProgressOverlay {
public:
    void show(const std::optional<std::string>& text) override
    {
        calls.push_back(text ? "show:" + *text : std::string("show"));
    }
    void showError(const std::string& text) override { calls.push_back("error:" + text); }
    void dismiss() override { calls.push_back("dismiss"); }

    std::vector<std::string> calls;
};

class FakeApplication final : public Application {
public:
    bool formsURL(const std::string& text) const override
    {
        return text.find("://") != std::string::npos && text.find(' ') == std::string::npos;
    }
    void openURL(const std::string& url) override { calls.push_back("openURL:" + url); }
    bool canOpenURL(const std::string& url) const override
    {
        canOpenQueries.push_back(url);
        for (const auto& scheme : openableSchemes) {
            if (url.rfind(scheme + "://", 0) == 0)
                return formsURL(url);
        }
        return false;
    }
    void setApplicationIconBadgeNumber(int number) override { calls.push_back("badge:" + std::to_string(number)); }
    void setPasteboardString(const std::string& text) override { calls.push_back("pasteboard:" + text); }
    void quit(int exitStatus) override { calls.push_back("quit:" + std::to_string(exitStatus)); }

    std::vector<std::string> openableSchemes;
    std::vector<std::string> calls;
    mutable std::vector<std::string> canOpenQueries;
};

class FakeWindow final : public Window {
public:
    void fadeOut(double durationSeconds, std::function<void(bool finished)> completion) override
    {
        fadeDurations.push_back(durationSeconds);
        completions.push_back(std::move(completion));
    }

    std::vector<double> fadeDurations;
    std::vector<std::function<void(bool)>> completions;
};

// A window 400 by 300, fully opaque, that shows whatever a fade draws.
class FakeFadeCanvas final : public FadeCanvas {
public:
    FadeFrame currentFrame() const override { return frame; }
    void drawFrame(const FadeFrame& drawn) override { frame = drawn; }

    FadeFrame frame { 1, 400, 300 };
};

class FakeAlertPresenter final : public AlertPresenter {
public:
    struct Alert {
        std::string title;
        std::string message;
        std::string cancelButtonTitle;
    };
    void showAlert(const std::string& title, const std::string& message, const std::string& cancelButtonTitle) override
    {
        alerts.push_back({ title, message, cancelButtonTitle });
    }

    std::vector<Alert> alerts;
};

class FakeDeviceIntegrityCheck final : public DeviceIntegrityCheck {
public:
    bool isCompromised() const override { return compromised; }

    bool compromised = false;
};

// Records calls as text; the tests read `calls`.
class FakePushService final : public PushService {
public:
    void setup(const OptionalJson& launchOptions, const std::string& appKey, const std::string& channel,
        bool apsForProduction) override
    {
        calls.push_back("setup:" + describe(launchOptions) + ":" + appKey + ":" + channel + ":"
            + (apsForProduction ? "YES" : "NO"));
    }
    void registerForRemoteNotificationTypes(unsigned types) override
    {
        calls.push_back("registerTypes:" + std::to_string(types));
    }
    void registerDeviceToken(const std::vector<std::uint8_t>& token) override
    {
        calls.push_back("deviceToken:" + std::to_string(token.size()));
    }
    void handleRemoteNotification(const Json& payload) override { calls.push_back("notification:" + payload.dump()); }
    void resetBadge() override { calls.push_back("resetBadge"); }
    std::optional<std::string> registrationID() const override { return registrationId; }
    void setAlias(const std::string& alias, AliasCallback callback) override
    {
        calls.push_back("setAlias:" + alias);
        aliasCallbacks.push_back(std::move(callback));
    }

    std::optional<std::string> registrationId = std::string("1a0018970a9cf0d3b5a");
    std::vector<std::string> calls;
    std::vector<AliasCallback> aliasCallbacks;
};

class FakeShareAggregator final : public ShareAggregator {
public:
    void setAppKey(const std::string& key) override { calls.push_back("appKey:" + key); }
    void setWXAppId(const std::string& id, const std::string& secret, const std::string& url) override
    {
        calls.push_back("wechat:" + id + ":" + secret + ":" + url);
    }
    void setQQWithAppId(const std::string& id, const std::string& key, const std::string& url) override
    {
        calls.push_back("qq:" + id + ":" + key + ":" + url);
    }
    void openNewSinaSSOWithAppKey(const std::string& key, const std::string& secret, const std::string& url) override
    {
        calls.push_back("sina:" + key + ":" + secret + ":" + url);
    }
    void hideNotInstallPlatforms(const std::vector<std::string>& targets) override
    {
        std::string text = "hide:";
        for (const auto& target : targets)
            text += target + ",";
        calls.push_back(text);
    }
    void setShareTitle(const std::optional<std::string>& title) override
    {
        calls.push_back("title:" + title.value_or("(null)"));
    }
    void setWechatSessionURL(const std::optional<std::string>& url) override
    {
        calls.push_back("wxsessionURL:" + url.value_or("(null)"));
    }
    void setWechatTimelineURL(const std::optional<std::string>& url) override
    {
        calls.push_back("wxtimelineURL:" + url.value_or("(null)"));
    }
    void setQQURL(const std::optional<std::string>& url) override
    {
        calls.push_back("qqURL:" + url.value_or("(null)"));
    }
    void postShare(const std::vector<std::string>& targets, const std::optional<std::string>& content,
        const std::optional<Image>& image, Completion completion) override
    {
        std::string text = "post:";
        for (const auto& target : targets)
            text += target;
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about
        // ":" + a temporary at -O3.
        text += ':';
        text += content.value_or("(null)");
        text += image ? ":image" : ":noimage";
        calls.push_back(text);
        completions.push_back(std::move(completion));
    }
    bool handleOpenURL(const std::string& url) override
    {
        calls.push_back("handleOpenURL:" + url);
        return handleOpenURLAnswer;
    }

    bool handleOpenURLAnswer = false;
    std::vector<std::string> calls;
    std::vector<Completion> completions;
};

class FakeImageCodec final : public ImageCodec {
public:
    std::optional<std::string> JPEGRepresentation(const Image& image, double quality) const override
    {
        qualities.push_back(quality);
        return "JPEG(" + std::to_string(image.width) + "x" + std::to_string(image.height) + "@"
            + std::to_string(quality) + ")";
    }
    std::optional<Image> decodeImage(const std::string& bytes) const override
    {
        if (decodeFails)
            return std::nullopt;
        decoded.push_back(bytes.size());
        return Image { 4, 3, std::vector<std::uint8_t>(4 * 3 * 3) };
    }

    bool decodeFails = false;
    mutable std::vector<double> qualities;
    mutable std::vector<std::size_t> decoded;
};

// Holds the named pictures; every lookup is recorded.
class FakeImageLibrary final : public ImageLibrary {
public:
    std::optional<Image> imageNamed(const std::string& name) const override
    {
        lookups.push_back(name);
        const auto found = images.find(name);
        if (found == images.end())
            return std::nullopt;
        return found->second;
    }

    std::map<std::string, Image> images { { "1024-102429", Image { 2, 2, std::vector<std::uint8_t>(2 * 2 * 3) } } };
    mutable std::vector<std::string> lookups;
};

class FakeImagePicker final : public ImagePicker {
public:
    bool isSourceTypeAvailable(ImagePickerSourceType type) const override
    {
        return type == ImagePickerSourceType::Camera ? cameraAvailable : libraryAvailable;
    }
    void setDelegate(ImagePickerDelegate* value) override { delegate = value; }
    void setAllowsEditing(bool value) override { allowsEditing = value; }
    void setSourceType(ImagePickerSourceType type) override { source = type; }
    ImagePickerSourceType sourceType() const override { return source; }
    void present() override { calls.push_back("present"); }
    void dismiss() override
    {
        calls.push_back("dismiss");
        if (onDismiss)
            onDismiss();
    }

    // Lets a test look at the rest of the platform at the moment of dismissal.
    std::function<void()> onDismiss;
    bool cameraAvailable = true;
    bool libraryAvailable = true;
    ImagePickerDelegate* delegate = nullptr;
    bool allowsEditing = false;
    ImagePickerSourceType source = ImagePickerSourceType::PhotoLibrary;
    std::vector<std::string> calls;
};

// Makes pickers and keeps the last one made, for the test to drive.
inline std::function<std::unique_ptr<ImagePicker>()> fakeImagePickers(FakeImagePicker*& lastMade)
{
    return [&lastMade] {
        auto picker = std::make_unique<FakeImagePicker>();
        lastMade = picker.get();
        return std::unique_ptr<ImagePicker>(std::move(picker));
    };
}

class FakePhotoLibrary final : public PhotoLibrary {
public:
    void fileNameForReference(
        const std::string& referenceURL, std::function<void(std::optional<std::string>)> result) override
    {
        lookups.push_back(referenceURL);
        pending.push_back(std::move(result));
    }

    std::vector<std::string> lookups;
    std::vector<std::function<void(std::optional<std::string>)>> pending;
};

} // namespace webshell::testing
