#include "platform/linux/app/settings_file.h"

#include "platform/linux/glib_ref.h"
#include "platform/text/text_case.h"

#include <glib.h>

namespace webshell {

namespace {

// The text settings that may be left out; each is empty then.
struct OptionalKey {
    const char* group;
    const char* key;
    std::string& (*field)(LaunchSettings&);
};

const OptionalKey kOptionalKeys[] = {
    { "push", "app_key", [](LaunchSettings& s) -> std::string& { return s.push.appKey; } },
    { "push", "broker_host", [](LaunchSettings& s) -> std::string& { return s.push.brokerHost; } },
    { "share", "app_key", [](LaunchSettings& s) -> std::string& { return s.share.appKey; } },
    { "share", "wechat_app_id", [](LaunchSettings& s) -> std::string& { return s.share.wechatAppId; } },
    { "share", "wechat_app_secret", [](LaunchSettings& s) -> std::string& { return s.share.wechatAppSecret; } },
    { "share", "default_share_link", [](LaunchSettings& s) -> std::string& { return s.share.defaultShareLink; } },
    { "share", "qq_app_id", [](LaunchSettings& s) -> std::string& { return s.share.qqAppId; } },
    { "share", "qq_app_key", [](LaunchSettings& s) -> std::string& { return s.share.qqAppKey; } },
    { "share", "sina_app_key", [](LaunchSettings& s) -> std::string& { return s.share.sinaAppKey; } },
    { "share", "sina_app_secret", [](LaunchSettings& s) -> std::string& { return s.share.sinaAppSecret; } },
    { "share", "sina_redirect_url", [](LaunchSettings& s) -> std::string& { return s.share.sinaRedirectURL; } },
};

SettingsFileResult failure(const std::string& path, const std::string& problem)
{
    return SettingsFileResult { std::nullopt, "Settings file " + path + ": " + problem };
}

std::optional<std::string> stringValue(GKeyFile* file, const char* group, const char* key)
{
    GUnique<char> value(g_key_file_get_string(file, group, key, nullptr));
    if (!value)
        return std::nullopt;
    return std::string(value.get());
}

// The host as the web view names it in origins: lower case, an IPv6 address
// in brackets. GUri has already turned an international name into its ASCII
// form. Nothing for a host that holds anything a DNS name or an address
// cannot, such as a character that GUri decoded from %-escapes.
std::optional<std::string> originHost(const char* host)
{
    if (!host || !*host)
        return std::nullopt;
    const std::string name = asciiLowercased(host);
    if (name.find(':') != std::string::npos)
        return g_hostname_is_ip_address(name.c_str()) ? std::optional("[" + name + "]") : std::nullopt;
    for (const char c : name) {
        if (!g_ascii_isalnum(c) && c != '.' && c != '-' && c != '_')
            return std::nullopt;
    }
    return name;
}

// An origin is http(s)://host[:port], nothing more: the API path is appended
// to it. A single trailing slash is tolerated and dropped.
std::optional<WebOrigin> backendOrigin(std::string text)
{
    if (text.ends_with('/'))
        text.pop_back();
    GUnique<GUri> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri || g_uri_get_userinfo(uri.get()) || *g_uri_get_path(uri.get()) || g_uri_get_query(uri.get())
        || g_uri_get_fragment(uri.get()))
        return std::nullopt;
    // GUri gives the scheme in lower case.
    const std::string scheme = g_uri_get_scheme(uri.get());
    const std::optional<int> defaultPort = defaultPortOf(scheme);
    const std::optional<std::string> host = originHost(g_uri_get_host(uri.get()));
    const int port = g_uri_get_port(uri.get());
    if (!defaultPort || !host || port == 0)
        return std::nullopt;
    return WebOrigin { scheme, *host, port == -1 ? *defaultPort : port };
}

} // namespace

SettingsFileResult readSettingsFile(const std::string& path)
{
    GUnique<GKeyFile> file(g_key_file_new());
    GUniqueOutPtr<GError> error;
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, &error.outPtr())) {
        // GLib's parse errors quote the offending line, which may hold a
        // secret; only the kind of fault is told.
        if (g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT))
            return failure(path, "no such file (copy settings.example.ini there and fill it in)");
        if (error->domain == G_FILE_ERROR)
            return failure(path, std::string("cannot be read (") + error->message + ")");
        return failure(path, "not a valid settings file (groups in [brackets], lines of key=value)");
    }

    LaunchSettings settings;
    const std::optional<std::string> originText = stringValue(file.get(), "backend", "origin");
    if (!originText || originText->empty())
        return failure(path, std::string(kBackendOriginSetting) + " is missing");
    const std::optional<WebOrigin> origin = backendOrigin(*originText);
    if (!origin)
        return failure(
            path, std::string(kBackendOriginSetting) + " must have the form http://host[:port] or https://host[:port]");
    settings.backendOrigin = *origin;

    for (const OptionalKey& key : kOptionalKeys)
        key.field(settings) = stringValue(file.get(), key.group, key.key).value_or("");

    if (g_key_file_has_key(file.get(), "push", "broker_port", nullptr)) {
        const std::string text = stringValue(file.get(), "push", "broker_port").value_or("");
        guint64 port = 0;
        if (!g_ascii_string_to_unsigned(text.c_str(), 10, 1, 65535, &port, nullptr))
            return failure(path, "[push] broker_port must be a port number from 1 to 65535");
        settings.push.brokerPort = static_cast<int>(port);
    }
    return SettingsFileResult { settings, {} };
}

} // namespace webshell
