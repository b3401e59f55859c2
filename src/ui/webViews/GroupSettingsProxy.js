// Lets a page call the root object before the web channel is up: calls are
// recorded (the last one per operation) and replayed, in the order the
// operations were first called, once the channel hands over the object.
(function installGroupSettingsProxy(global) {
    "use strict";
    var recorded = {};
    var order = [];

    global.CorvantaDorazer = new Proxy(recorded, {
        get: function (target, name) {
            return function () {
                var args = Array.prototype.slice.call(arguments);
                if (typeof global.corvantaDorazerChannel === "undefined") {
                    var key = "_" + String(name);
                    if (!Object.prototype.hasOwnProperty.call(target, key))
                        order.push(key);
                    target[key] = args;
                    return undefined;
                }
                var channelObject = global.corvantaDorazerChannel;
                return channelObject[name].apply(channelObject, args);
            };
        }
    });

    global.webChannelReadyCallback = function (channelObject) {
        order.forEach(function (key) {
            var operation = key.substring(1);
            if (typeof channelObject[operation] === "function")
                channelObject[operation].apply(channelObject, recorded[key]);
        });
    };
})(this);
