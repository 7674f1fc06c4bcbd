#!/usr/bin/env node
// Syntax check of statements written for SQL Server, with node-sql-parser's TransactSQL grammar.
// Input: a JSON file holding [{"name": ..., "text": ...}, ...]; positional '?' parameters become @p1, @p2, ...
// Output on stdout: the same list as JSON with "ok" and, for a rejected statement, the parser's "message".
// Exit status: 0 when every statement parses, 1 when one does not, 2 on a usage or input error.
'use strict';

const fs = require('fs');
const path = require('path');

let Parser;
try {
    ({ Parser } = require(path.join(__dirname, 'node_modules', 'node-sql-parser')));
} catch (e) {
    console.error('node-sql-parser is not installed: run "npm ci" in ' + __dirname + ' (scripts/setup.sh does it)');
    process.exit(2);
}

// '?' outside string literals, quoted identifiers and comments becomes a numbered T-SQL variable.
function numberParameters(text) {
    let out = '';
    let n = 0;
    for (let i = 0; i < text.length; ++i) {
        const c = text[i];
        if (c === "'" || c === '"' || c === '[') {
            const close = c === '[' ? ']' : c;
            let j = i + 1;
            while (j < text.length) {
                if (text[j] === close) {
                    if (text[j + 1] === close) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out += text.slice(i, j + 1);
            i = j;
        } else if (c === '-' && text[i + 1] === '-') {
            const end = text.indexOf('\n', i);
            const stop = end < 0 ? text.length : end;
            out += text.slice(i, stop);
            i = stop - 1;
        } else if (c === '?') {
            out += '@p' + (++n);
        } else {
            out += c;
        }
    }
    return out;
}

if (process.argv.length !== 3) {
    console.error('usage: check_tsql.js statements.json');
    process.exit(2);
}

let statements;
try {
    statements = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
    if (!Array.isArray(statements)) throw new Error('the input is not a list');
} catch (e) {
    console.error('cannot read ' + process.argv[2] + ': ' + e.message);
    process.exit(2);
}

const parser = new Parser();
let failed = false;
const results = statements.map(({ name, text }) => {
    const sql = numberParameters(String(text));
    try {
        parser.astify(sql, { database: 'transactsql' });
        return { name, text: sql, ok: true };
    } catch (e) {
        failed = true;
        return { name, text: sql, ok: false, message: String(e.message) };
    }
});
process.stdout.write(JSON.stringify(results, null, 2) + '\n');
process.exit(failed ? 1 : 0);
