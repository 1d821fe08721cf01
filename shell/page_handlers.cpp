#include "shell/page_handlers.h"

#include "platform/application.h"
#include "platform/console.h"
#include "platform/log_value.h"
#include "shell/page_json.h"

namespace webshell {

namespace {

using Action = std::function<void(const OptionalJson& data)>;

void echo(const std::string& handlerName, const OptionalJson& data)
{
    consoleLog(handlerName + " called with data: " + formatLogValue(describe(data)));
}

const std::string* textOf(const OptionalJson& data)
{
    return data && data->is_string() ? data->get_ptr<const std::string*>() : nullptr;
}

// A handler that answers the page with the very data it sent before it acts,
// so that the answer is on its way whatever the action then does.
PageBridge::Handler answeringFirst(std::string handlerName, Action action)
{
    return [handlerName = std::move(handlerName), action = std::move(action)](
               const OptionalJson& data, PageBridge::ResponseCallback respond) {
        echo(handlerName, data);
        respond(data);
        action(data);
    };
}

Action ignoringData(std::function<void()> action)
{
    return [action = std::move(action)](const OptionalJson&) { action(); };
}

Action onTextOnly(std::function<void(const std::string&)> action)
{
    return [action = std::move(action)](const OptionalJson& data) {
        if (const std::string* text = textOf(data))
            action(*text);
    };
}

// A member that is not text is written in its compact JSON form.
std::string memberText(const Json& object, const char* name)
{
    const auto member = object.find(name);
    if (member == object.end())
        return "(null)";
    if (member->is_string())
        return member->get<std::string>();
    return describe(*member);
}

bool isInstalled(const Application& application, const OptionalJson& data)
{
    const OptionalJson request = readJSONText(data);
    consoleLog("收到的数据infoDic=" + formatLogValue(describe(request)));
    if (!request || !request->is_object())
        return false;

    const std::string url = installedTestURL(*request);
    return application.formsURL(url) && application.canOpenURL(url);
}

} // namespace

std::string installedTestURL(const Json& request)
{
    return memberText(request, "urlScheme") + "://" + memberText(request, "bundleName");
}

void registerPageHandlers(
    const RegisterPageHandler& registerHandler, Application& application, PageHandlerScreen screen)
{
    const auto registerAnsweringFirst = [&registerHandler](const std::string& name, Action action) {
        registerHandler(name, answeringFirst(name, std::move(action)));
    };

    registerAnsweringFirst("openUrl", onTextOnly([&application](const std::string& url) {
        if (application.formsURL(url))
            application.openURL(url);
    }));
    registerAnsweringFirst("addCamera", ignoringData(std::move(screen.addCamera)));
    registerAnsweringFirst("openPicLibrary", ignoringData(std::move(screen.openPicLibrary)));
    registerAnsweringFirst("copyString", onTextOnly(std::move(screen.copyString)));
    // The one handler that answers with its finding instead of an echo.
    registerHandler("isInstalled", [&application](const OptionalJson& data, PageBridge::ResponseCallback respond) {
        echo("isInstalled", data);
        respond(Json(isInstalled(application, data) ? "1" : "0"));
    });
    registerAnsweringFirst("UMShareWithMode", std::move(screen.shareWithRequestData));
    registerAnsweringFirst("exitApplication", ignoringData(std::move(screen.exitApplication)));
}

} // namespace webshell
