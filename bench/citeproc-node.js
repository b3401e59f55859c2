// Runs the citation processor page's script (citeproc-js and its glue, the
// very file the engine loads) under node, on a request written by the
// citation benchmark: style, locale, locales, items and clusters. Formats
// once for every empty line read from standard input (a line "items <file>"
// replaces the items first), and answers each run with one
// JSON line: the milliseconds of that run, its CPU milliseconds and the
// texts handed back. The
// benchmark so takes the engine's and node's runs in turn, under the same
// load.
"use strict";
const fs = require("fs");
const vm = require("vm");

const [combinedPath, requestPath] = process.argv.slice(2);
const request = JSON.parse(fs.readFileSync(requestPath, "utf8"));

let texts = 0;
const bridge = {
    setRequest() {},
    setEngineReady() {},
    setCitation() { ++texts; },
    setBibliography(entries) { texts += entries.length; },
    setResults(citations, citationIds, entries) { texts += citations.length + entries.length; },
};
// The glue calls it by its full signature, as the web channel names it.
bridge["setResults(QStringList,QStringList,QVariantList,bool,bool)"] = bridge.setResults;
const context = vm.createContext({
    console,
    qt : {webChannelTransport : null},
    QWebChannel : function(transport, ready) { ready({objects : {CorvantaDorazer : bridge}}); },
});
vm.runInContext(fs.readFileSync(combinedPath, "utf8"), context);
context.journalAbbreviations = {};
context.locales = request.locales;
context.global_tags = {};

let run = 0;
const runOnce = () => {
    // The glue adds properties to the clusters: each run gets its own.
    const clusters = JSON.parse(JSON.stringify(request.clusters));
    texts = 0;
    ++run;
    const start = process.hrtime.bigint();
    const cpuStart = process.cpuUsage();
    context.processCitations(request.style, request.locale, clusters, request.items, false, false,
                             "html", run);
    const time = Number(process.hrtime.bigint() - start) / 1e6;
    const cpuUsed = process.cpuUsage(cpuStart);
    const cpu = (cpuUsed.user + cpuUsed.system) / 1000;
    process.stdout.write(JSON.stringify({time : time, cpu : cpu, texts : texts}) + "\n");
};

let pending = "";
process.stdin.setEncoding("utf8");
process.stdin.on("data", chunk => {
    pending += chunk;
    let end;
    while ((end = pending.indexOf("\n")) >= 0) {
        const line = pending.slice(0, end);
        pending = pending.slice(end + 1);
        // "items <file>": the items as they are after an edit, for the
        // runs that follow; read here, outside a run's time.
        if (line.startsWith("items "))
            request.items = JSON.parse(fs.readFileSync(line.slice(6), "utf8"));
        else
            runOnce();
    }
});
