#pragma once

#include "shell/view_controller.h"
#include "tests/support/doubles/fake_http.h"
#include "tests/support/doubles/fake_services.h"
#include "tests/support/doubles/fake_storage.h"
#include "tests/support/doubles/fake_web_view.h"

#include <memory>

namespace webshell::testing {

// Every platform double the screen needs, wired into one environment.
struct TestPlatform {
    FakeScreenView view;
    FakeHttpClient httpClient;
    FakeCredentialStore credentialStore;
    FakePreferences preferences;
    FakeProgressOverlay overlay;
    NotificationCenter notificationCenter;
    FakeAdvertisingIdentifier advertisingIdentifier;
    FakeDeviceIntegrityCheck deviceIntegrity;
    FakeApplication application;
    FakeAlertPresenter alerts;
    FakePushService pushService;
    FakeShareAggregator shareAggregator;
    FakeDocumentStore documents;
    FakeImageCodec imageCodec;
    FakePhotoLibrary photoLibrary;
    FakeWindow window;
    FakeImageLibrary imageLibrary;
    FakeImagePicker* lastPicker = nullptr;

    // Real picture parts a caller may put in place of the doubles.
    DocumentStore* documentsInUse = &documents;
    ImageCodec* imageCodecInUse = &imageCodec;

    static inline const WebOrigin kOrigin { "http", "backend.test", 8080 };
    static constexpr char kBaseURL[] = "http://backend.test:8080/pellimora/index.php/Api/";

    ViewControllerEnvironment environment()
    {
        return ViewControllerEnvironment {
            view,
            httpClient,
            credentialStore,
            preferences,
            overlay,
            notificationCenter,
            advertisingIdentifier,
            deviceIntegrity,
            application,
            alerts,
            pushService,
            shareAggregator,
            *documentsInUse,
            *imageCodecInUse,
            photoLibrary,
            [this] {
                auto picker = std::make_unique<FakeImagePicker>();
                lastPicker = picker.get();
                return std::unique_ptr<ImagePicker>(std::move(picker));
            },
            [this]() -> Window* { return &window; },
            kOrigin,
            imageLibrary,
        };
    }

    FakeHttpSession& session() { return *httpClient.lastSession; }
    FakeWebView& webView() { return *view.lastWebView; }
};

} // namespace webshell::testing
