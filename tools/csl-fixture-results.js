// Fills the RESULT section of each CSL processor fixture with what the
// pinned citeproc-js prints for its items, fed to it directly:
//   node tools/csl-fixture-results.js tests/fixtures/csl-processor/*.txt
// Mode "citation": one line per item, each cited alone, in input order;
// mode "bibliography": one line per entry. Text output, one blank for each
// run of white space.
'use strict';
const fs = require('fs');
const path = require('path');
const root = path.resolve(__dirname, '..');
const CSL = require(path.join(root, 'resources/citeproc-js/node_modules/citeproc/citeproc_commonjs.js'));
const localeFolder = '/usr/share/citation-style-language/locales';

function section(text, name) {
    const match = text.match(new RegExp('>>=+ ' + name + ' =+>>\\n([\\s\\S]*?)\\n?<<=+ ' + name + ' =+<<'));
    if (!match)
        throw new Error('no ' + name + ' section');
    return match[1];
}

function results(text) {
    const mode = section(text, 'MODE').trim();
    const items = JSON.parse(section(text, 'INPUT'));
    const byId = {};
    items.forEach((item, i) => { item.id = 'ITEM-' + (i + 1); byId[item.id] = item; });
    const engine = new CSL.Engine({
        retrieveLocale: (code) => fs.readFileSync(path.join(localeFolder, 'locales-' + code + '.xml'), 'utf8'),
        retrieveItem: (id) => byId[id],
    }, section(text, 'CSL'), 'en-US', true);
    engine.setOutputFormat('text');
    const clean = (line) => line.replace(/\s+/g, ' ').trim();
    const clusters = items.map((item, i) => ({ citationID: 'C' + i, citationItems: [{ id: item.id }],
                                               properties: { noteIndex: 0 } }));
    const citations = engine.rebuildProcessorState(clusters, 'text', []).map((entry) => clean(entry[2]));
    if (mode === 'citation')
        return citations;
    if (mode === 'bibliography')
        return engine.makeBibliography()[1].map(clean);
    throw new Error('unknown mode ' + mode);
}

for (const file of process.argv.slice(2)) {
    const text = fs.readFileSync(file, 'utf8');
    const lines = results(text).join('\n');
    fs.writeFileSync(file, text.replace(/(>>=+ RESULT =+>>\n)[\s\S]*?\n?(<<=+ RESULT =+<<)/,
                                        (all, open, close) => open + lines + '\n' + close));
    console.log(path.basename(file) + ':\n' + lines);
}
