#pragma once

#include "platform/images/image.h"
#include "platform/linux/glib_ref.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

namespace webshell {

// gst_sample_unref() is static inline and so has no linkage a member's type
// may name.
inline void unrefSample(GstSample* sample)
{
    gst_sample_unref(sample);
}
using GstSamplePtr = CUnique<GstSample, unrefSample>;

// The camera's live picture with a button that takes the photo and one that
// cancels. The camera runs from construction until the view goes.
class CameraView {
public:
    // sourceDescription: a GStreamer source (for example "videotestsrc") in
    // place of the camera device; empty for the first camera found.
    CameraView(
        const std::string& sourceDescription, std::function<void(Image photo)> onTake, std::function<void()> onCancel);
    ~CameraView();

    CameraView(const CameraView&) = delete;
    CameraView& operator=(const CameraView&) = delete;

    // Whether there is a camera; always yes with a source description.
    static bool isAvailable(const std::string& sourceDescription);

    GtkWidget* widget() const { return m_root.get(); }
    // The button that takes the photo, which has the focus.
    GtkWidget* takeButton() const { return m_takeButton; }

private:
    static gboolean tick(GtkWidget*, GdkFrameClock*, gpointer view);
    static void didClickTake(GtkButton*, CameraView* view);
    static void didClickCancel(GtkButton*, CameraView* view);
    void startPipeline(const std::string& sourceDescription);
    void showLatestFrame();
    void reportPipelineError();

    std::function<void(Image)> m_onTake;
    std::function<void()> m_onCancel;

    GRef<GtkWidget> m_root;
    GtkWidget* m_picture = nullptr;
    GtkWidget* m_status = nullptr;
    GtkWidget* m_takeButton = nullptr;
    guint m_tickId = 0;
    ScopedSignal m_takeClicked;
    ScopedSignal m_cancelClicked;

    GRef<GstElement> m_pipeline;
    GstAppSink* m_sink = nullptr;
    GstSamplePtr m_latestSample;
    bool m_errorReported = false;
};

} // namespace webshell
