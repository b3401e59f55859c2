// Glue between the program's CSL engine and citeproc-js. Runs after the
// processor (bundled before this file) in the page's application world.
// The engine defines the globals journalAbbreviations, locales, global_tags,
// Corvanta_citationClusters and Corvanta_style before each request and then
// calls processCitations; the results of a request go back through the
// published bridge in one call.
var CSL = module.exports;
var corvantaBridge = null;
// The bridge's setResults by its full signature: called by name, the web
// channel first weighs every overload of that name, converting each
// argument (a thousand citations) once more to score it.
var corvantaSetResults = null;
var corvantaProcessor = null;
var corvantaProcessorKey = null;
// Whether the processor has served only requests for entries alone from a
// fresh processor: a cluster's formatting leaves state that emptying it
// keeps (the nesting of a note style's parentheses).
var corvantaEntriesOnly = false;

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

// The processor compares sort keys with a collator it makes anew for each
// comparison. This is its comparison - the keys in lower case for the
// languages of the cite at hand, then a collator for the style's sort locale
// with the processor's options, leading brackets and quotes set aside when
// that collator would not - with the collator made once. The processor takes
// it from the system it is built with, and first compares once it is the
// page's processor.
function corvantaSortCompare() {
    var state = null;
    var collator = null;
    var skipBrackets = false;
    var compareLowerCase = function (a, b) {
        return collator.compare(CSL.toLocaleLowerCase.call(state, a), CSL.toLocaleLowerCase.call(state, b));
    };
    return function (a, b) {
        if (!state) {
            state = corvantaProcessor;
            collator = new Intl.Collator(state.opt["default-locale-sort"] || "en-US",
                                         { sensitivity: "base", ignorePunctuation: true, numeric: true });
            skipBrackets = compareLowerCase("[x", "x") !== 0;
        }
        if (skipBrackets)
            return compareLowerCase(a.replace(/^[\[\]'"]*/g, ""), b.replace(/^[\[\]'"]*/g, ""));
        return compareLowerCase(a, b);
    };
}

function corvantaSystem(items) {
    return {
        stringCompare: corvantaSortCompare(),
        retrieveLocale: function (code) {
            return corvantaLocale(code.replace("_", "-"));
        },
        retrieveItem: function (id) {
            return items[id];
        },
        // The processor makes the abbreviation lists of a jurisdiction it
        // meets (an item's "jurisdiction") with the system's constructor.
        AbbreviationSegments: CSL.AbbreviationSegments,
        getAbbreviation: function (listName, object, jurisdiction, category, key) {
            if (!object[jurisdiction])
                object[jurisdiction] = new CSL.AbbreviationSegments();
            if (!object[jurisdiction][category])
                object[jurisdiction][category] = {};
            if (category === "container-title" && journalAbbreviations[key])
                object[jurisdiction][category][key] = journalAbbreviations[key];
            return jurisdiction;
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

// What the kept processor holds: for each cluster in document order, its
// content, note, the processor's own citation id and its last text; and the
// processor's id of each item it knows, by the item's data. Null when the
// processor holds nothing known.
var corvantaHeld = null;
var corvantaNextCitation = 0;
var corvantaNextItem = 0;

// The request's items under the processor's ids. The program numbers items
// by their first citation, so a cluster added early moves the numbers of
// later items: an item the processor knows keeps its id by its data (the
// n-th item of the same data the n-th id), a new one gets an id of its own.
// Without known ids (a new processor) the request's own ids are kept.
function corvantaProcessorItems(items, known) {
    var result = { ids: {}, data: {}, known: {} };
    var seen = {};
    for (var id in items) {
        var copy = corvantaProcessorItem(items[id]);
        delete copy.id;
        var text = JSON.stringify(copy);
        seen[text] = (seen[text] || 0) + 1;
        var key = seen[text] + "\u0000" + text;
        var processorId = id;
        if (known)
            processorId = known.hasOwnProperty(key) ? known[key] : "CORVANTA-ITEM-" + (++corvantaNextItem);
        copy.id = processorId;
        result.ids[id] = processorId;
        result.data[processorId] = copy;
        result.known[key] = processorId;
    }
    return result;
}

// A name as the processor takes it. An empty particle or suffix is rendered
// and then dropped as empty, for every name of every cite: one left out
// gives the same text without that work.
function corvantaProcessorName(name) {
    if (!name || typeof name !== "object")
        return name;
    var copy = {};
    for (var part in name) {
        var empty = name[part] === "";
        if (!empty || (part !== "non-dropping-particle" && part !== "dropping-particle" && part !== "suffix"))
            copy[part] = name[part];
    }
    return copy;
}

// A copy of an item of the request as the processor takes it.
function corvantaProcessorItem(item) {
    var copy = {};
    for (var field in item) {
        var value = item[field];
        if (Array.isArray(value) && CSL.NAME_VARIABLES.indexOf(field) >= 0)
            value = value.map(corvantaProcessorName);
        copy[field] = value;
    }
    return copy;
}

// The processor's copy of a cluster under its own id: the program numbers
// its clusters by position, which moves when one is added before them.
function corvantaProcessorCluster(cluster, id) {
    return { citationID: id, citationItems: cluster.citationItems, properties: cluster.properties };
}

// The one cluster that differs from what the processor holds: added (the
// request has one more) or changed (as many); position -1 when none differs.
// Null when more than one differs.
function corvantaSingleChange(held, contents) {
    var count = held.contents.length;
    var added = contents.length === count + 1;
    if (!added && contents.length !== count)
        return null;
    var first = 0;
    while (first < count && held.contents[first] === contents[first])
        ++first;
    if (first === count)
        return { position: added ? count : -1, added: added };
    // Past the difference, an added cluster moves the rest by one place.
    var shift = added ? 1 : 0;
    for (var i = first + 1 - shift; i < count; ++i) {
        if (held.contents[i] !== contents[i + shift])
            return null;
    }
    return { position: first, added: added };
}

// Formats every cluster at once: the processor's batch entry sets up the
// positions, numbers and disambiguation of the whole document in one pass.
function corvantaRebuild(processor, clusters, format) {
    var citations = [];
    var ids = [];
    var texts = [];
    for (var i = 0; i < clusters.length; ++i) {
        var id = "CORVANTA-" + (++corvantaNextCitation);
        ids.push(id);
        citations.push(corvantaProcessorCluster(clusters[i], id));
    }
    var results = processor.rebuildProcessorState(citations, format, []);
    for (var k = 0; k < results.length; ++k)
        texts[k] = results[k][2];
    return { ids: ids, texts: texts };
}

// One cluster added or changed in a document the processor holds: only that
// cluster is processed, and the processor reports the others it changed.
function corvantaUpdate(processor, held, clusters, change) {
    var position = change.position;
    var id = change.added ? "CORVANTA-" + (++corvantaNextCitation) : held.ids[position];
    var ids = held.ids.slice();
    var texts = held.texts.slice();
    if (change.added) {
        ids.splice(position, 0, id);
        texts.splice(position, 0, "");
    }
    var pre = [];
    var post = [];
    for (var i = 0; i < ids.length; ++i) {
        if (i < position)
            pre.push([ids[i], clusters[i].properties.noteIndex]);
        else if (i > position)
            post.push([ids[i], clusters[i].properties.noteIndex]);
    }
    var result = processor.processCitationCluster(corvantaProcessorCluster(clusters[position], id), pre, post);
    var changed = result[1];
    for (var j = 0; j < changed.length; ++j)
        texts[changed[j][0]] = changed[j][1];
    return { ids: ids, texts: texts };
}

// Takes a processor back to the state it was built in: no items, citations,
// numbers, disambiguation or abbreviations of earlier requests.
function corvantaEmpty(processor) {
    processor.restoreProcessorState([]);
    processor.transform.abbrevs = { "default": new CSL.AbbreviationSegments() };
}

function processCitations(style, localeCode, clusters, items, keepProcessor, invalidate, format, requestId) {
    corvantaBridge.setRequest(requestId);
    try {
        var entriesAlone = !keepProcessor && clusters.length === 0;
        if (entriesAlone)
            style = corvantaNumberMarker(style);
        var key = style + "\u0000" + localeCode + "\u0000" + format;
        var sameProcessor = corvantaProcessor && corvantaProcessorKey === key && !invalidate;
        if (sameProcessor && entriesAlone && corvantaEntriesOnly) {
            // Entries wanted from a fresh processor (the library's citation
            // column asks for one document's at a time) come from the last
            // one emptied: reading the style and locale again took most of
            // an entry's time.
            corvantaEmpty(corvantaProcessor);
        } else if (!keepProcessor || !sameProcessor || (clusters.length > 0) !== (corvantaHeld !== null)) {
            // What the processor holds is known only after a request with
            // clusters; ids it learnt otherwise may stand for other data now.
            corvantaProcessor = new CSL.Engine(corvantaSystem(items), style, localeCode || undefined, !!localeCode);
            corvantaProcessor.setOutputFormat(format);
            corvantaProcessorKey = key;
            corvantaHeld = null;
            corvantaEntriesOnly = entriesAlone;
        } else {
            corvantaEntriesOnly = false;
        }
        var processor = corvantaProcessor;
        var held = null;
        if (clusters.length === 0) {
            var processorItems = {};
            for (var id in items)
                processorItems[id] = corvantaProcessorItem(items[id]);
            processor.sys = corvantaSystem(processorItems);
            processor.updateItems(Object.keys(items));
        } else {
            var mapped = corvantaProcessorItems(items, corvantaHeld ? corvantaHeld.known : null);
            processor.sys = corvantaSystem(mapped.data);
            var processorClusters = [];
            var contents = [];
            var notes = [];
            for (var i = 0; i < clusters.length; ++i) {
                var properties = clusters[i].properties || { noteIndex: 0 };
                var citationItems = [];
                for (var j = 0; j < clusters[i].citationItems.length; ++j) {
                    var citationItem = {};
                    for (var field in clusters[i].citationItems[j])
                        citationItem[field] = clusters[i].citationItems[j][field];
                    citationItem.id = mapped.ids[citationItem.id];
                    citationItems.push(citationItem);
                }
                processorClusters.push({ citationItems: citationItems, properties: properties });
                notes.push(properties.noteIndex);
                // The note is not content: the processor takes the notes of
                // all clusters with each one it formats.
                var others = {};
                for (var name in properties) {
                    if (name !== "noteIndex")
                        others[name] = properties[name];
                }
                contents.push(JSON.stringify([citationItems, others]));
            }
            var change = corvantaHeld ? corvantaSingleChange(corvantaHeld, contents) : null;
            if (change && change.position < 0 && corvantaHeld.notes.join() !== notes.join())
                change = null;
            if (!change)
                held = corvantaRebuild(processor, processorClusters, format);
            else if (change.position < 0)
                held = corvantaHeld;
            else
                held = corvantaUpdate(processor, corvantaHeld, processorClusters, change);
            held.contents = contents;
            held.notes = notes;
            held.known = mapped.known;
        }
        corvantaHeld = held;
        var citationIds = [];
        for (var m = 0; m < clusters.length; ++m)
            citationIds.push(clusters[m].citationID);
        var citations = held ? held.texts : [];
        var bibliography = processor.makeBibliography();
        if (bibliography && bibliography[1].length > 0) {
            var parameters = bibliography[0];
            var entries = [];
            for (var k = 0; k < bibliography[1].length; ++k)
                entries.push(format === "rtf" ? bibliography[1][k] : corvantaEntry(bibliography[1][k], !!parameters["second-field-align"], k === 0));
            corvantaSetResults(citations, citationIds, entries, !!parameters.hangingindent, true);
        } else {
            corvantaSetResults(citations, citationIds, [], false, false);
        }
    } catch (error) {
        console.log("CSL error: " + error);
        corvantaProcessor = null;
        corvantaHeld = null;
        corvantaSetResults([], [], [], false, false);
    }
}

new QWebChannel(qt.webChannelTransport, function (channel) {
    corvantaBridge = channel.objects.CorvantaDorazer;
    corvantaSetResults = corvantaBridge["setResults(QStringList,QStringList,QVariantList,bool,bool)"];
    corvantaBridge.setEngineReady(true);
});
