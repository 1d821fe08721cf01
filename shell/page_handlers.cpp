/*
 * The kHandlers table pairs each page-visible name with a member function. registerOn wraps each
 * entry in a lambda bound to this object and gives it to the bridge. Most handlers log, echo the
 * data back and then act through Application, PhotoUpload, Sharing or QuitSequence. isInstalled
 * instead reads the data through readJSONText and builds a URL from two members. It answers "1"
 * only if the application both forms and can open that URL.
 */
#include "shell/page_handlers.h"

#include "platform/app/application.h"
#include "platform/app/console.h"
#include "platform/app/log_value.h"
#include "shell/page_json.h"
#include "shell/photo_upload.h"
#include "shell/quit_sequence.h"
#include "shell/sharing.h"

namespace webshell {

namespace {

void echo(const char* handlerName, const OptionalJson& data)
{
    consoleLog(handlerName + std::string(" called with data: ") + formatLogValue(describe(data)));
}

void echoAndAnswerWithData(
    const char* handlerName, const OptionalJson& data, const PageBridge::ResponseCallback& respond)
{
    echo(handlerName, data);
    respond(data);
}

// The pointer refers into data and lives only as long as data does. A number, object or absent
// value gives null, so openUrl and copyString then do nothing.
const std::string* textOf(const OptionalJson& data)
{
    return data && data->is_string() ? data->get_ptr<const std::string*>() : nullptr;
}

// A member that is not text is written in its compact JSON form.
std::string memberText(const Json& object, const char* name)
{
    // For {"urlScheme":"app","bundleName":3}, bundleName yields "3", and a missing member yields
    // "(null)".
    const auto member = object.find(name);
    if (member == object.end())
        return "(null)";
    if (member->is_string())
        return member->get<std::string>();
    return describe(*member);
}

bool isInstalledApplication(const Application& application, const OptionalJson& data)
{
    // Data that yields no JSON object answers false before any URL is built or tested.
    const OptionalJson request = readJSONText(data);
    consoleLog("收到的数据infoDic=" + formatLogValue(describe(request)));
    if (!request || !request->is_object())
        return false;

    const std::string url = installedTestURL(*request);
    // formsURL is checked first, so canOpenURL is only asked about strings that pass it.
    return application.formsURL(url) && application.canOpenURL(url);
}

} // namespace

// Entries register in this order, and their count must match the 7 declared for the array.
const std::array<PageHandlers::Entry, 7> PageHandlers::kHandlers = { {
    { "openUrl", &PageHandlers::openUrl },
    { "addCamera", &PageHandlers::addCamera },
    { "openPicLibrary", &PageHandlers::openPicLibrary },
    { "copyString", &PageHandlers::copyString },
    { "isInstalled", &PageHandlers::isInstalled },
    { "UMShareWithMode", &PageHandlers::UMShareWithMode },
    { "exitApplication", &PageHandlers::exitApplication },
} };

std::string installedTestURL(const Json& request)
{
    return memberText(request, "urlScheme") + "://" + memberText(request, "bundleName");
}

PageHandlers::PageHandlers(Application& application, PhotoUpload& photos, Sharing& sharing, QuitSequence& quit)
    : m_application(application)
    , m_photos(photos)
    , m_sharing(sharing)
    , m_quit(quit)
{
}

void PageHandlers::registerOn(PageBridge& bridge)
{
    // Each lambda keeps a copy of the member pointer and calls it through this, so the table is
    // not consulted again at call time.
    for (const Entry& entry : kHandlers) {
        bridge.registerHandler(entry.name,
            [this, handler = entry.handler](
                const OptionalJson& data, PageBridge::ResponseCallback respond) { (this->*handler)(data, respond); });
    }
}

void PageHandlers::openUrl(const OptionalJson& data, const PageBridge::ResponseCallback& respond)
{
    echoAndAnswerWithData("openUrl", data, respond);
    const std::string* url = textOf(data);
    // Text that formsURL rejects is still echoed back but never opened.
    if (url && m_application.formsURL(*url))
        m_application.openURL(*url);
}

void PageHandlers::addCamera(const OptionalJson& data, const PageBridge::ResponseCallback& respond)
{
    echoAndAnswerWithData("addCamera", data, respond);
    m_photos.addCamera();
}

void PageHandlers::openPicLibrary(const OptionalJson& data, const PageBridge::ResponseCallback& respond)
{
    echoAndAnswerWithData("openPicLibrary", data, respond);
    m_photos.openPicLibrary();
}

void PageHandlers::copyString(const OptionalJson& data, const PageBridge::ResponseCallback& respond)
{
    echoAndAnswerWithData("copyString", data, respond);
    if (const std::string* text = textOf(data))
        m_application.setPasteboardString(*text);
}

void PageHandlers::isInstalled(const OptionalJson& data, const PageBridge::ResponseCallback& respond)
{
    echo("isInstalled", data);
    // The answer is the JSON string "1" or "0", not a boolean.
    respond(Json(isInstalledApplication(m_application, data) ? "1" : "0"));
}

void PageHandlers::UMShareWithMode(const OptionalJson& data, const PageBridge::ResponseCallback& respond)
{
    echoAndAnswerWithData("UMShareWithMode", data, respond);
    // The request data reaches sharing unchanged, after the echo.
    m_sharing.shareWithRequestData(data);
}

void PageHandlers::exitApplication(const OptionalJson& data, const PageBridge::ResponseCallback& respond)
{
    echoAndAnswerWithData("exitApplication", data, respond);
    // The echo is handed to the bridge before the quit sequence starts.
    m_quit.exitApplication();
}

} // namespace webshell
