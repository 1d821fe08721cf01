#include "shell/page_answer_log.h"

#include "platform/app/console.h"
#include "platform/app/log_value.h"

namespace webshell {

void logPageAnswer(const OptionalJson& responseData)
{
    consoleLog("page answered: " + formatLogValue(describe(responseData)));
}

} // namespace webshell
