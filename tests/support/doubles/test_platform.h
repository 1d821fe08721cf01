/*
 * Holds one double for each platform service the view controller needs and hands them over as a
 * ViewControllerEnvironment of references, so the TestPlatform must outlive whatever is built from
 * that environment; session and webView then reach the objects the fakes made during the run.
 */
#pragma once

#include "platform/app/window.h"
#include "platform/http/http_client.h"
#include "shell/view_controller.h"
#include "tests/support/doubles/fake_http.h"
#include "tests/support/doubles/fake_services.h"
#include "tests/support/doubles/fake_storage.h"
#include "tests/support/doubles/fake_web_view.h"

#include <memory>
#include <string>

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

    static inline const WebOrigin kOrigin { "http", "backend.test", 8080 };
    static constexpr char kBaseURL[] = "http://backend.test:8080/pellimora/index.php/Api/";

    // Real parts a caller may put in place of the doubles: an HTTP client
    // with the origin of a real backend.
    HttpClient* httpClientInUse = &httpClient;
    WebOrigin origin = kOrigin;

    // Builds a fresh environment on each call; only the HTTP client goes through its InUse
    // pointer, every other service is the double itself.
    ViewControllerEnvironment environment()
    {
        return ViewControllerEnvironment {
            view,
            *httpClientInUse,
            overlay,
            deviceIntegrity,
            application,
            origin,
            DeviceIdentityStores { credentialStore, advertisingIdentifier, preferences },
            PhotoSources {
                fakeImagePickers(lastPicker),
                photoLibrary,
                alerts,
                documents,
                imageCodec,
            },
            notificationCenter,
            pushService,
            shareAggregator,
            imageLibrary,
            [this]() -> Window* { return &window; },
        };
    }

    // Valid only after the fake client has recorded a session; it reads the double even when
    // httpClientInUse points elsewhere.
    FakeHttpSession& session() { return *httpClient.lastSession; }
    // The view built most recently by createWebView; null before any is made.
    FakeWebView& webView() { return *view.lastWebView; }
};

} // namespace webshell::testing
