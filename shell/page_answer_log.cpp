/*
 * Writes one console line describing the page's answer through formatLogValue.
 */
#include "shell/page_answer_log.h"

#include "platform/console.h"
#include "platform/log_value.h"

namespace webshell {

void logPageAnswer(const OptionalJson& responseData)
{
    consoleLog("page answered: " + formatLogValue(describe(responseData)));
}

} // namespace webshell
