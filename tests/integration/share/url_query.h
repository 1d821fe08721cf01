#pragma once

#include "platform/linux/glib_ref.h"

#include <glib.h>

#include <map>
#include <string>

namespace webshell::testing {

// The decoded fields of the URL's query: none for a URL without a query, or
// one that GLib cannot parse.
inline std::map<std::string, std::string> urlQuery(const std::string& url)
{
    GUniqueOutPtr<GError> error;
    GUnique<GUri> uri(g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED_QUERY, &error.outPtr()));
    const char* query = uri ? g_uri_get_query(uri.get()) : nullptr;
    GUnique<GHashTable> parameters(
        query ? g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, &error.outPtr()) : nullptr);
    std::map<std::string, std::string> fields;
    if (!parameters)
        return fields;
    GHashTableIter iterator;
    gpointer key;
    gpointer value;
    g_hash_table_iter_init(&iterator, parameters.get());
    while (g_hash_table_iter_next(&iterator, &key, &value))
        fields[static_cast<const char*>(key)] = static_cast<const char*>(value);
    return fields;
}

} // namespace webshell::testing
