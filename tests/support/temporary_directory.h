#pragma once

#include <glib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace webshell::testing {

// A fresh directory under the system's temporary folder, removed with all it
// holds when the object goes away.
class TemporaryDirectory {
public:
    TemporaryDirectory()
    {
        GError* error = nullptr;
        char* path = g_dir_make_tmp("webshell-test-XXXXXX", &error);
        if (!path) {
            std::string message = error->message;
            g_error_free(error);
            throw std::runtime_error("cannot make a temporary directory: " + message);
        }
        m_path = path;
        g_free(path);
    }
    ~TemporaryDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace webshell::testing
