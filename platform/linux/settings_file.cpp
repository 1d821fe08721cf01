/*
 * Reads INI-style launch settings into LaunchSettings with GLib's key file parser, failing with
 * one message per fault. The backend origin is required and must be a bare http(s) origin. The
 * text keys in kOptionalKeys default to empty, and a broker port, when present, must lie from 1 to
 * 65535. Messages name the file and the kind of fault, never its contents.
 */
#include "platform/linux/settings_file.h"

#include "platform/linux/glib_ref.h"

#include <glib.h>

namespace webshell {

namespace {

// The text settings that may be left out; each is empty then.
struct OptionalKey {
    const char* group;
    const char* key;
    // Returns the LaunchSettings member that receives the value, so one loop fills every optional
    // key.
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

// Every failure carries no settings and a message beginning "Settings file <path>: ".
SettingsFileResult failure(const std::string& path, const std::string& problem)
{
    return SettingsFileResult { std::nullopt, "Settings file " + path + ": " + problem };
}

std::optional<std::string> stringValue(GKeyFile* file, const char* group, const char* key)
{
    // A missing group or key gives null here and so nullopt; GLib's error is not kept.
    GUnique<char> value(g_key_file_get_string(file, group, key, nullptr));
    if (!value)
        return std::nullopt;
    return std::string(value.get());
}

// An origin is http(s)://host[:port], nothing more: the API path is appended
// to it. A single trailing slash is tolerated and dropped.
std::optional<std::string> usableOrigin(std::string origin)
{
    if (origin.ends_with('/'))
        origin.pop_back();
    GUnique<GUri> uri(g_uri_parse(origin.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri)
        return std::nullopt;
    const std::string scheme = g_uri_get_scheme(uri.get());
    const char* host = g_uri_get_host(uri.get());
    // GLib gives an empty path rather than null when there is none, so any path such as "/api", as
    // well as a user name, query or fragment, refuses the origin.
    if ((scheme != "http" && scheme != "https") || !host || !*host || g_uri_get_userinfo(uri.get())
        || *g_uri_get_path(uri.get()) || g_uri_get_query(uri.get()) || g_uri_get_fragment(uri.get()))
        return std::nullopt;
    return origin;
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
        // Other file errors, such as a denied permission, quote GLib's message.
        if (error->domain == G_FILE_ERROR)
            return failure(path, std::string("cannot be read (") + error->message + ")");
        // What remains are the parser's own errors, whose text is withheld.
        return failure(path, "not a valid settings file (groups in [brackets], lines of key=value)");
    }

    LaunchSettings settings;
    const std::optional<std::string> origin = stringValue(file.get(), "backend", "origin");
    // A key that is present but empty is refused just like a missing one.
    if (!origin || origin->empty())
        return failure(path, "[backend] origin is missing");
    const std::optional<std::string> usable = usableOrigin(*origin);
    if (!usable)
        return failure(path, "[backend] origin must have the form http://host[:port] or https://host[:port]");
    settings.backendOrigin = *usable;

    // Each absent optional key leaves its field as an empty string.
    for (const OptionalKey& key : kOptionalKeys)
        key.field(settings) = stringValue(file.get(), key.group, key.key).value_or("");

    // Without the key, the port keeps its LaunchSettings default; with it, an empty or unusable
    // value fails.
    if (g_key_file_has_key(file.get(), "push", "broker_port", nullptr)) {
        const std::string text = stringValue(file.get(), "push", "broker_port").value_or("");
        guint64 port = 0;
        // Parsed in base 10 within 1..65535, so "0", "65536", "80a" and "" all fail.
        if (!g_ascii_string_to_unsigned(text.c_str(), 10, 1, 65535, &port, nullptr))
            return failure(path, "[push] broker_port must be a port number from 1 to 65535");
        settings.push.brokerPort = static_cast<int>(port);
    }
    return SettingsFileResult { settings, {} };
}

} // namespace webshell
