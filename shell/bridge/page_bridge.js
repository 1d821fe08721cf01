// The page's half of the shell bridge. The shell evaluates this script each
// time the page loads "shellbridge://__BRIDGE_LOADED__"; a page that already
// has the bridge keeps the one it has.
(function() {
'use strict';

if (window.ShellBridge)
    return;

var QUEUE_MESSAGE_URL = 'shellbridge://__QUEUE_MESSAGE__';

// Messages wait here until the shell fetches them with _fetchQueue().
var sendQueue = [];
// Tables without a prototype, so that a name such as "toString" finds
// nothing it was not given.
var handlers = Object.create(null);
var responseCallbacks = Object.create(null);
var callbackCounter = 1;
// The hidden frame whose loads of the signal URL wake the shell.
var signalFrame;

function registerHandler(handlerName, handler)
{
    handlers[handlerName] = handler;
}

function callHandler(handlerName, data, responseCallback)
{
    if (arguments.length === 2 && typeof data === 'function') {
        responseCallback = data;
        data = null;
    }
    var message = { handlerName : handlerName };
    if (data !== undefined)
        message.data = data;
    send(message, responseCallback);
}

function send(message, responseCallback)
{
    if (responseCallback) {
        var callbackId = 'cb_' + callbackCounter + '_' + new Date().getTime();
        callbackCounter += 1;
        responseCallbacks[callbackId] = responseCallback;
        message.callbackId = callbackId;
    }
    sendQueue.push(message);
    // Every load of the signal URL wakes the shell, which then takes
    // whatever the queue holds by then.
    signalFrame.src = QUEUE_MESSAGE_URL;
}

function fetchQueue()
{
    var queueJSON = JSON.stringify(sendQueue);
    sendQueue = [];
    return queueJSON;
}

function handleMessageFromNative(messageJSON)
{
    // Each message gets its own turn of the event loop, so that the
    // shell's evaluation returns before any page code runs.
    setTimeout(function() { dispatchMessageFromNative(messageJSON); }, 0);
}

function dispatchMessageFromNative(messageJSON)
{
    var message = JSON.parse(messageJSON);

    if (message.responseId) {
        var waitingCallback = responseCallbacks[message.responseId];
        if (!waitingCallback)
            return;
        delete responseCallbacks[message.responseId];
        waitingCallback(message.responseData);
        return;
    }

    var responseCallback;
    if (message.callbackId) {
        var callbackIdToAnswer = message.callbackId;
        responseCallback
            = function(responseData) { send({ responseId : callbackIdToAnswer, responseData : responseData }); };
    }

    var handler = handlers[message.handlerName];
    if (!handler) {
        console.warn('ShellBridge: WARNING: the page has no handler for this message from the shell:', message);
        return;
    }
    try {
        handler(message.data, responseCallback);
    } catch (exception) {
        console.error('ShellBridge: WARNING: javascript handler threw.', message, exception);
    }
}

var bridge = {
    registerHandler : registerHandler,
    callHandler : callHandler,
    _fetchQueue : fetchQueue,
    _handleMessageFromNative : handleMessageFromNative
};
window.ShellBridge = bridge;
// The shell delivers each message as the detail of an event on the window.
window.addEventListener('shellbridge:message', function(event) { handleMessageFromNative(event.detail); });

signalFrame = document.createElement('iframe');
signalFrame.style.display = 'none';
signalFrame.src = QUEUE_MESSAGE_URL;
document.documentElement.appendChild(signalFrame);

// The ready functions run in a later turn, before any message that the
// shell delivers after this script, so that the handlers they register
// receive the shell's first messages.
setTimeout(function() {
    var readyFunctions = window.ShellBridgeCallbacks;
    try {
        delete window.ShellBridgeCallbacks;
    } catch (permanent) {
        // A page that declared it with "var" made it permanent.
        window.ShellBridgeCallbacks = undefined;
    }
    if (!readyFunctions)
        return;
    for (var i = 0; i < readyFunctions.length; i++)
        readyFunctions[i](bridge);
}, 0);
})();
