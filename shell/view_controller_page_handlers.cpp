#include "platform/application.h"
#include "shell/view_controller.h"

namespace webshell {

void ViewController::copyString(const std::string& text)
{
    m_env.application.setPasteboardString(text);
}

} // namespace webshell
