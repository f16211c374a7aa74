import assert from 'node:assert/strict';
import { test } from 'node:test';

import { messageLimit, partJoiner } from '../shared/lib/parts.js';

// The parts of one message's text, as the host sends them.
const partsOf = (id, text, count) => {
    const size = Math.ceil(text.length / count);
    return Array.from({ length: count }, (_, index) => ({
        quorvelPart: { id, index, count, data: text.slice(index * size, (index + 1) * size) },
    }));
};
const plan = { id: 'A', method: 'browser.applyPlan', params: { tabs: [{ url: `https://a.test/${'я'.repeat(40)}😀` }] } };
const other = { id: 'B', method: 'browser.verify', params: {} };
const [a0, a1, a2] = partsOf('1', JSON.stringify(plan), 3);
const [b0, b1] = partsOf('2', JSON.stringify(other), 2);
const part = (fields) => ({ quorvelPart: { id: '1', index: 0, count: 2, data: '{', ...fields } });

const cases = [
    { name: 'a whole message passes as it came', in: [other], out: [other], warnings: 0 },
    { name: 'parts join into their message', in: [a0, a1, a2, other], out: [plan, other], warnings: 0 },
    { name: 'one part alone is a message', in: partsOf('1', JSON.stringify(other), 1), out: [other], warnings: 0 },
    { name: 'messages of parts one after another', in: [a0, a1, a2, b0, b1], out: [plan, other], warnings: 0 },
    { name: 'a part out of order drops its message, once', in: [a0, a2, a1, b0, b1], out: [other], warnings: 1 },
    { name: 'a part missing its beginning', in: [a1, a2, b0, b1], out: [other], warnings: 1 },
    { name: 'a part repeated', in: [a0, a0, a1, a2, b0, b1], out: [other], warnings: 1 },
    { name: 'a later part with another count', in: [a0, part({ index: 1, count: 4 }), a2, other], out: [other],
        warnings: 1 },
    { name: 'a new message while one is half joined', in: [a0, a1, b0, b1], out: [other], warnings: 1 },
    { name: 'a whole message while one is half joined', in: [a0, other, a1, a2], out: [other], warnings: 1 },
    { name: 'malformed parts', in: [part({ count: 0 }), part({ index: 2 }), part({ data: 7 }), part({ id: 1 }),
        part({ index: 0.5 }), { quorvelPart: null }, other], out: [other], warnings: 6 },
    { name: 'joined text that is no JSON', in: partsOf('3', '{"id":"A"', 2), out: [], warnings: 1 },
    { name: 'parts beyond the largest message', in: [
        part({ count: 3, data: 'x'.repeat(messageLimit / 2) }),
        part({ index: 1, count: 3, data: 'x'.repeat(messageLimit / 2) }),
        part({ index: 2, count: 3, data: 'x' }), other], out: [other], warnings: 1 },
];

test('joining the parts of a message', async (t) => {
    for (const c of cases) {
        await t.test(c.name, () => {
            const warnings = [];
            const take = partJoiner((text) => warnings.push(text));
            const out = c.in.map(take).filter((message) => message !== undefined);
            assert.deepEqual(out, c.out);
            assert.equal(warnings.length, c.warnings, warnings.join('\n'));
        });
    }
});

test('the largest message joins from its parts, and the next message starts afresh', () => {
    const text = JSON.stringify({ id: 'big', params: { pad: 'ü'.repeat(messageLimit - 64) } });
    const take = partJoiner(() => assert.fail('no warning'));
    const parts = partsOf('9', text, 9);
    assert.deepEqual(parts.slice(0, 8).map(take), Array(8).fill(undefined));
    assert.equal(take(parts[8]).params.pad.length, messageLimit - 64);
    assert.deepEqual(take(other), other);
});
