#include "shell/page_answer_log.h"

#include "platform/console.h"

namespace webshell {

void logPageAnswer(const OptionalJson& responseData)
{
    consoleLog("page answered: " + describe(responseData));
}

} // namespace webshell
