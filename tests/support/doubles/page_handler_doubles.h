/*
 * Builds the page handlers on the real PhotoUpload, Sharing and QuitSequence, each wired to
 * doubles, and merges what those doubles recorded into one list a test can compare and clear.
 */
#pragma once

#include "shell/page_handlers.h"
#include "shell/photo_upload.h"
#include "shell/quit_sequence.h"
#include "shell/sharing.h"
#include "tests/support/doubles/fake_services.h"
#include "tests/support/doubles/photo_doubles.h"

#include <string>
#include <vector>

namespace webshell::testing {

// The page handlers with the parts they hand over to, each on its doubles.
struct PageHandlerDoubles {
    FakeApplication application;
    PhotoDoubles photoDoubles;
    FakeShareAggregator shareAggregator;
    FakeImageLibrary imageLibrary;
    FakeWindow window;

    // Members are built in declaration order, so these parts come after the doubles they refer to
    // and handlers comes last, after the parts it is given; reordering the fields would hand them
    // unbuilt objects.
    PhotoUpload photos { photoDoubles.make() };
    Sharing sharing { shareAggregator, imageLibrary };
    QuitSequence quit { application, [this]() -> Window* { return &window; } };
    PageHandlers handlers { application, photos, sharing, quit };

    // What the parts have done so far, in the order of the parts.
    std::vector<std::string> effects() const
    {
        std::vector<std::string> done = application.calls;
        for (const auto& call : photoDoubles.picker->calls)
            done.push_back("picker:" + call);
        for (const auto& alert : photoDoubles.alerts.alerts)
            done.push_back("alert:" + alert.message);
        // Only calls that start with "post:" are reported, each as "share"; other aggregator calls
        // leave no entry, while two recorded fades give "fade", "fade".
        for (const auto& call : shareAggregator.calls) {
            if (call.starts_with("post:"))
                done.push_back("share");
        }
        for (std::size_t i = 0; i < window.fadeDurations.size(); ++i)
            done.push_back("fade");
        return done;
    }
    void clearEffects()
    {
        application.calls.clear();
        photoDoubles.picker->calls.clear();
        photoDoubles.alerts.alerts.clear();
        shareAggregator.calls.clear();
        window.fadeDurations.clear();
        window.completions.clear();
    }
};

} // namespace webshell::testing
