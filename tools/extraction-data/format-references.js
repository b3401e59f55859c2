// Formats reference records with the project's citeproc-js in CSL styles.
// Input on stdin: {"styles": [paths], "locale": path, "items": [CSL-JSON]}.
// Output on stdout: {"<style path>": {"<item id>": "plain text entry"}}.
'use strict';
const fs = require('fs');
const path = require('path');
const CSL = require(path.join(__dirname, '..', '..', 'resources', 'citeproc-js', 'node_modules',
                              'citeproc'));

const input = JSON.parse(fs.readFileSync(0, 'utf8'));
const locale = fs.readFileSync(input.locale, 'utf8');
const items = {};
for (const item of input.items)
    items[item.id] = item;
const sys = {
    retrieveLocale: () => locale,
    retrieveItem: (id) => items[id],
};
const result = {};
for (const stylePath of input.styles) {
    const engine = new CSL.Engine(sys, fs.readFileSync(stylePath, 'utf8'), 'en-US', true);
    engine.setOutputFormat('text');
    engine.updateItems(input.items.map((item) => item.id));
    const [meta, entries] = engine.makeBibliography();
    const byId = {};
    meta.entry_ids.forEach((ids, index) => {
        byId[ids[0]] = entries[index].trim();
    });
    result[stylePath] = byId;
}
process.stdout.write(JSON.stringify(result));
