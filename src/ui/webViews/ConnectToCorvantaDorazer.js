// Hands the page the program's root object once the web channel is up.
(function connectToCorvantaDorazer(global) {
    "use strict";
    if (typeof global.qt === "undefined" || typeof global.qt.webChannelTransport === "undefined") {
        setTimeout(function () { connectToCorvantaDorazer(global); }, 100);
        return;
    }
    delete global.CorvantaWebChannel;
    global.CorvantaWebChannel = new QWebChannel(global.qt.webChannelTransport, function (channel) {
        global.corvantaDorazerChannel = channel.objects.CorvantaDorazer;
        if (typeof global.webChannelReadyCallback === "function")
            global.webChannelReadyCallback(global.corvantaDorazerChannel);
    });
})(this);
