import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { backoffAfterLoss, wakeDecision } from '../shared/lib/logic.js';

describe('waking up without Quorvel', () => {
    const cases = [
        ['connected: nothing to do', { connected: true, retryScheduled: false, now: 100, notBefore: 0 },
            { connect: false, waitMs: null }],
        ['a retry is scheduled: the wake-up waits for it', { connected: false, retryScheduled: true, now: 100, notBefore: 0 },
            { connect: false, waitMs: null }],
        ['a new worker inside the backoff schedules the rest of it', { connected: false, retryScheduled: false, now: 100,
            notBefore: 2100 }, { connect: false, waitMs: 2000 }],
        ['the backoff has passed', { connected: false, retryScheduled: false, now: 2100, notBefore: 2100 },
            { connect: true, waitMs: null }],
        ['nothing known yet', { connected: false, retryScheduled: false, now: 100 }, { connect: true, waitMs: null }],
    ];
    for (const [name, input, expected] of cases)
        test(name, () => assert.deepEqual(wakeDecision(input), expected));

    test('each failed start waits longer, up to the cap; a link that held starts over', () => {
        let state;
        const waits = [];
        for (let i = 0; i < 6; ++i) {
            state = backoffAfterLoss(state, { now: 0, connectedMs: 0 });
            waits.push(state.notBefore);
        }
        assert.deepEqual(waits, [500, 1000, 2000, 4000, 5000, 5000]);
        assert.deepEqual(backoffAfterLoss(state, { now: 50000, connectedMs: 20000 }), { attempt: 1, notBefore: 50500 });
    });
});
