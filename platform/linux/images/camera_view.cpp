/*
 * Shows the camera's live picture and turns the frame on screen into an RGB Image when the take
 * button is clicked. The constructor lays out the widgets and starts a pipeline of source,
 * videoconvert, an RGB capsfilter and an appsink. A tick callback on the picture widget does the
 * rest on the GTK side. Each frame it pulls the newest sample, shows it as a texture, enables the
 * take button and polls the bus for errors. Every failure goes through reportPipelineError, which
 * stops the pipeline once, shows a status text and disables taking. Clicks on take or cancel hand
 * the photo, or nothing, to the callbacks given at construction.
 */
#include "platform/linux/images/camera_view.h"

#include "platform/app/console.h"
#include "platform/linux/images/button_row.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace webshell {

namespace {

constexpr char kCameraDeviceClass[] = "Video/Source";
constexpr char kTakeLabel[] = "拍照";
constexpr char kNoPictureText[] = "摄像头无法使用";

// Called before each use of GStreamer here. A failure is only logged, and callers carry on.
void ensureGStreamer()
{
    GUniqueOutPtr<GError> error;
    if (!gst_init_check(nullptr, nullptr, &error.outPtr()))
        consoleLog(std::string("GStreamer cannot start: ") + error->message);
}

// The first video source that the device monitor finds, or none.
GRef<GstDevice> firstCamera()
{
    ensureGStreamer();
    auto monitor = adoptGRef(gst_device_monitor_new());
    // Only devices of this class pass the filter, and the null caps accept any caps.
    gst_device_monitor_add_filter(monitor.get(), kCameraDeviceClass, nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor.get());
    // Only the first device is kept. The next line releases the list together with each device in
    // it.
    GRef<GstDevice> first = devices ? GRef<GstDevice>(GST_DEVICE(devices->data)) : GRef<GstDevice>();
    g_list_free_full(devices, gst_object_unref);
    return first;
}

// An empty description means the first camera found, and no camera gives an empty element.
// Otherwise the text is parsed as a bin whose unlinked pads become ghost pads, so it can be linked
// like one element. An empty result makes startPipeline report the error.
GRef<GstElement> makeSource(const std::string& description)
{
    if (description.empty()) {
        auto camera = firstCamera();
        return camera ? GRef<GstElement>(gst_device_create_element(camera.get(), nullptr)) : GRef<GstElement>();
    }
    GUniqueOutPtr<GError> error;
    GRef<GstElement> source(gst_parse_bin_from_description(description.c_str(), TRUE, &error.outPtr()));
    if (error)
        consoleLog(std::string("Camera source cannot be made: ") + error->message);
    // Any parse error gives nothing, even when a bin was made.
    return error ? GRef<GstElement>() : source;
}

// Copies plane 0 into tightly packed rows of width × 3 bytes, leaving out the stride padding. For
// example, a 641-wide frame with a stride of 1924 copies 1923 bytes a row and skips one.
std::optional<Image> imageFromSample(GstSample* sample)
{
    GstVideoInfo info;
    // The capsfilter in the pipeline makes these caps RGB, 3 bytes a pixel, which the row size
    // below assumes.
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return std::nullopt;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return std::nullopt;
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const auto stride = static_cast<std::size_t>(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0));
    const auto* pixels = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    Image image { width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3) };
    for (int y = 0; y < height; ++y)
        std::memcpy(image.rgb.data() + static_cast<std::size_t>(y) * width * 3, pixels + y * stride,
            static_cast<std::size_t>(width) * 3);
    gst_video_frame_unmap(&frame);
    return image;
}

} // namespace

// A description is not checked here, so this is true even when it later fails to parse.
bool CameraView::isAvailable(const std::string& sourceDescription)
{
    return !sourceDescription.empty() || firstCamera();
}

CameraView::CameraView(
    const std::string& sourceDescription, std::function<void(Image photo)> onTake, std::function<void()> onCancel)
    : m_onTake(std::move(onTake))
    , m_onCancel(std::move(onCancel))
{
    m_root = GRef<GtkWidget>(gtk_box_new(GTK_ORIENTATION_VERTICAL, 8));
    m_picture = gtk_picture_new();
    gtk_widget_set_vexpand(m_picture, TRUE);
    gtk_box_append(GTK_BOX(m_root.get()), m_picture);
    // Stays hidden until reportPipelineError sets its text.
    m_status = gtk_label_new(nullptr);
    gtk_widget_set_visible(m_status, FALSE);
    gtk_box_append(GTK_BOX(m_root.get()), m_status);

    const ButtonRow buttons = appendButtonRow(GTK_BOX(m_root.get()), kTakeLabel);
    m_takeButton = buttons.action;
    // Nothing can be taken until the first frame has arrived.
    gtk_widget_set_sensitive(m_takeButton, FALSE);
    m_takeClicked
        = ScopedSignal(m_takeButton, g_signal_connect(m_takeButton, "clicked", G_CALLBACK(didClickTake), this));
    m_cancelClicked
        = ScopedSignal(buttons.cancel, g_signal_connect(buttons.cancel, "clicked", G_CALLBACK(didClickCancel), this));

    // Runs once per frame of the picture's frame clock. All frame pulling and error polling
    // happens here, on the GTK thread.
    m_tickId = gtk_widget_add_tick_callback(m_picture, tick, this, nullptr);
    // Started last, because a failure calls reportPipelineError, which needs m_status and
    // m_takeButton to exist already.
    startPipeline(sourceDescription);
}

CameraView::~CameraView()
{
    // Removed first so that the tick never runs with a destroyed view.
    gtk_widget_remove_tick_callback(m_picture, m_tickId);
    // The pipeline is stopped before its reference goes.
    if (m_pipeline)
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
}

void CameraView::startPipeline(const std::string& sourceDescription)
{
    ensureGStreamer();
    GRef<GstElement> source = makeSource(sourceDescription);
    GRef<GstElement> convert(gst_element_factory_make("videoconvert", nullptr));
    GRef<GstElement> filter(gst_element_factory_make("capsfilter", nullptr));
    GRef<GstElement> sink(gst_element_factory_make("appsink", nullptr));
    // With any element missing, m_pipeline stays empty, so the tick does nothing.
    if (!source || !convert || !filter || !sink) {
        reportPipelineError();
        return;
    }
    // Forcing RGB makes videoconvert produce 3-byte pixels, which GDK_MEMORY_R8G8B8 and Image both
    // expect.
    CUnique<GstCaps, gst_caps_unref> rgb(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGB", nullptr));
    g_object_set(filter.get(), "caps", rgb.get(), nullptr);
    // Only the newest frame matters; older ones are dropped, not queued.
    g_object_set(sink.get(), "max-buffers", 1u, "drop", TRUE, nullptr);

    m_pipeline = GRef<GstElement>(gst_pipeline_new("camera"));
    gst_bin_add_many(GST_BIN(m_pipeline.get()), source.get(), convert.get(), filter.get(), sink.get(), nullptr);
    // A plain pointer into the bin. It is used only while m_pipeline is set, and tick checks that
    // first.
    m_sink = GST_APP_SINK(sink.get());
    // Either a link failure or a failed start is reported. An asynchronous start is not a failure,
    // so later errors arrive through the bus instead.
    if (!gst_element_link_many(source.get(), convert.get(), filter.get(), sink.get(), nullptr)
        || gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        reportPipelineError();
}

gboolean CameraView::tick(GtkWidget*, GdkFrameClock*, gpointer data)
{
    auto* view = static_cast<CameraView*>(data);
    if (view->m_pipeline) {
        // A timeout of 0 never blocks and gives nothing when no new sample is waiting. The sample
        // is kept so that take converts exactly the frame on screen.
        GstSamplePtr sample(gst_app_sink_try_pull_sample(view->m_sink, 0));
        if (sample) {
            view->m_latestSample = std::move(sample);
            view->showLatestFrame();
        }
        auto bus = adoptGRef(gst_element_get_bus(view->m_pipeline.get()));
        // One error message is taken off the bus per tick.
        if (GstMessage* message = gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)) {
            GUniqueOutPtr<GError> error;
            gst_message_parse_error(message, &error.outPtr(), nullptr);
            consoleLog(std::string("Camera failed: ") + (error ? error->message : "unknown error"));
            gst_message_unref(message);
            // This clears m_pipeline, so later ticks skip all of this.
            view->reportPipelineError();
        }
    }
    return G_SOURCE_CONTINUE;
}

// g_bytes_new copies the plane, so the frame can be unmapped while the texture lives on. The
// stride is passed so that GDK skips each row's padding.
void CameraView::showLatestFrame()
{
    GstVideoInfo info;
    GstSample* sample = m_latestSample.get();
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return;
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const auto stride = static_cast<std::size_t>(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0));
    GUnique<GBytes> bytes(g_bytes_new(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0), stride * height));
    auto texture = adoptGRef(
        gdk_memory_texture_new(GST_VIDEO_FRAME_WIDTH(&frame), height, GDK_MEMORY_R8G8B8, bytes.get(), stride));
    gst_video_frame_unmap(&frame);
    gtk_picture_set_paintable(GTK_PICTURE(m_picture), GDK_PAINTABLE(texture.get()));
    // The first frame enables taking, and focus is grabbed only when the button does not hold it
    // already.
    gtk_widget_set_sensitive(m_takeButton, TRUE);
    if (!gtk_widget_has_focus(m_takeButton))
        gtk_widget_grab_focus(m_takeButton);
}

void CameraView::reportPipelineError()
{
    // Runs its work once at most; later calls return here.
    if (m_errorReported)
        return;
    m_errorReported = true;
    if (m_pipeline)
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    m_pipeline = {};
    // The sample is dropped so that take has nothing to convert. The last texture stays in the
    // picture.
    m_latestSample.reset();
    gtk_label_set_text(GTK_LABEL(m_status), kNoPictureText);
    gtk_widget_set_visible(m_status, TRUE);
    gtk_widget_set_sensitive(m_takeButton, FALSE);
}

void CameraView::didClickTake(GtkButton*, CameraView* view)
{
    if (!view->m_latestSample)
        return;
    auto photo = imageFromSample(view->m_latestSample.get());
    // A frame that cannot be converted is ignored and the view stays open.
    if (!photo)
        return;
    // The callback may destroy this view, so it is called from a copy.
    auto onTake = view->m_onTake;
    onTake(std::move(*photo));
}

void CameraView::didClickCancel(GtkButton*, CameraView* view)
{
    // Copied for the same reason as in didClickTake, since the callback may destroy this view.
    auto onCancel = view->m_onCancel;
    onCancel();
}

} // namespace webshell
