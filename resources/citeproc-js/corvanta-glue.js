// Glue between the program's CSL engine and citeproc-js. Runs after the
// processor (bundled before this file) in the page's application world.
// The engine defines the globals journalAbbreviations, locales, global_tags,
// Corvanta_citationClusters and Corvanta_style before each request and then
// calls processCitations; results go back through the published bridge.
var CSL = module.exports;
var corvantaBridge = null;
var corvantaProcessor = null;
var corvantaProcessorKey = null;

function corvantaLocale(code) {
    if (locales[code])
        return locales[code];
    var language = code.split("-")[0];
    for (var known in locales) {
        if (known.split("-")[0] === language)
            return locales[known];
    }
    return locales["en-US"];
}

function corvantaSystem(items) {
    return {
        retrieveLocale: function (code) {
            return corvantaLocale(code.replace("_", "-"));
        },
        retrieveItem: function (id) {
            return items[id];
        },
        getAbbreviation: function (listName, object, jurisdiction, category, key) {
            if (category === "container-title" && journalAbbreviations[key]) {
                object[jurisdiction][category][key] = journalAbbreviations[key];
            }
        }
    };
}

// A bibliography entry without its block wrapper. With the first field
// aligned (numeric styles) the field ends with the engine's marker, and the
// first entry opens the aligned bibliography, as a hanging indent opens its.
function corvantaEntry(entry, secondFieldAlign, first) {
    var text = entry.replace(/^\s*<div class="csl-entry">/, "").replace(/<\/div>\s*$/, "");
    if (secondFieldAlign) {
        var aligned = /^\s*<div class="csl-left-margin">([\s\S]*?)<\/div><div class="csl-right-inline">([\s\S]*?)<\/div>\s*$/.exec(text);
        if (aligned)
            return (first ? "<second-field-align>" : "") + aligned[1] + "</second-field-align> " + aligned[2];
    }
    return text.trim();
}

// A fresh processor asked for a bibliography alone formats a document's own
// entry, which cannot know the document's place in a list: the number is
// left as the marker "citation-number", replaced once the place is known.
function corvantaNumberMarker(style) {
    return style.replace(/<text(\s[^>]*?)variable=(["'])citation-number\2/g, "<text$1value=\"citation-number\"");
}

function processCitations(style, localeCode, clusters, items, keepProcessor, invalidate, format, requestId) {
    corvantaBridge.setRequest(requestId);
    try {
        if (!keepProcessor && clusters.length === 0)
            style = corvantaNumberMarker(style);
        var key = style + "\u0000" + localeCode + "\u0000" + format;
        if (!keepProcessor || invalidate || corvantaProcessorKey !== key || !corvantaProcessor) {
            corvantaProcessor = new CSL.Engine(corvantaSystem(items), style, localeCode || undefined, !!localeCode);
            corvantaProcessor.setOutputFormat(format);
            corvantaProcessorKey = key;
        } else {
            corvantaProcessor.sys = corvantaSystem(items);
        }
        var processor = corvantaProcessor;
        processor.updateItems(Object.keys(items));
        var before = [];
        for (var i = 0; i < clusters.length; ++i) {
            var cluster = clusters[i];
            if (!cluster.properties)
                cluster.properties = { noteIndex: 0 };
            var result = processor.processCitationCluster(cluster, before, []);
            before.push([cluster.citationID, cluster.properties.noteIndex]);
            var changed = result[1];
            for (var j = 0; j < changed.length; ++j) {
                var position = changed[j][0];
                corvantaBridge.setCitation(position, changed[j][1], before[position][0]);
            }
        }
        var bibliography = processor.makeBibliography();
        if (bibliography && bibliography[1].length > 0) {
            var parameters = bibliography[0];
            var entries = [];
            for (var k = 0; k < bibliography[1].length; ++k)
                entries.push(format === "rtf" ? bibliography[1][k] : corvantaEntry(bibliography[1][k], !!parameters["second-field-align"], k === 0));
            corvantaBridge.setBibliography(entries, !!parameters.hangingindent, true);
        } else {
            corvantaBridge.setBibliography([], false, false);
        }
    } catch (error) {
        console.log("CSL error: " + error);
        corvantaProcessor = null;
        corvantaBridge.setBibliography([], false, false);
    }
}

new QWebChannel(qt.webChannelTransport, function (channel) {
    corvantaBridge = channel.objects.CorvantaDorazer;
    corvantaBridge.setEngineReady(true);
});
