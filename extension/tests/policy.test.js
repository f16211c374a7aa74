import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { hostMatchesDomain, limitPageMoves, policyRules } from '../shared/lib/logic.js';

const pageUrl = (page) => `chrome-extension://x/${page}`;

// What the browser does with one request under the rules: the page it is sent to, or 'pass'.
// The highest priority among the matching rules wins; on a tie, allowing wins over redirecting.
function outcome(rules, { url, tabId, type = 'main_frame' }) {
    const host = new URL(url).hostname;
    const matching = rules.filter(({ condition }) => condition.resourceTypes.includes(type)
        && (!condition.requestDomains || condition.requestDomains.some((domain) => hostMatchesDomain(host, domain)))
        && (!condition.regexFilter || new RegExp(condition.regexFilter).test(url))
        && (!condition.tabIds || condition.tabIds.includes(tabId))
        && (!condition.excludedTabIds || !condition.excludedTabIds.includes(tabId)));
    if (matching.length === 0)
        return 'pass';
    const top = Math.max(...matching.map((rule) => rule.priority));
    const winners = matching.filter((rule) => rule.priority === top);
    const allow = winners.find((rule) => rule.action.type === 'allow');
    if (allow)
        return 'pass';
    return winners[0].action.redirect.regexSubstitution.replace('chrome-extension://x/', '').split('#')[0];
}

describe('what a policy lets through while a switch runs', () => {
    // The mode being left; tabs 7 and 8 are the switch's own (exempt), tab 9 is any other tab.
    const policies = {
        'allowed only': { allowedDomains: ['work.test'] },
        'blocked': { blockedDomains: ['video.test'] },
        'confirm first': { confirmDomains: ['video.test'] },
        'limit used up': { limitReached: true },
    };
    const cases = [
        // policy, request, outcome without an exemption, outcome with tabs 7 and 8 exempt
        ['allowed only', { url: 'https://video.test/watch', tabId: 7 }, 'notAllowed', 'pass'],
        ['allowed only', { url: 'https://video.test/watch', tabId: 9 }, 'notAllowed', 'notAllowed'],
        ['allowed only', { url: 'https://work.test/', tabId: 9 }, 'pass', 'pass'],
        ['blocked', { url: 'https://m.video.test/', tabId: 8 }, 'blocked', 'pass'],
        ['blocked', { url: 'https://m.video.test/', tabId: 9 }, 'blocked', 'blocked'],
        ['blocked', { url: 'https://video.test/embed', tabId: 9, type: 'sub_frame' }, 'blockedFrame', 'blockedFrame'],
        ['blocked', { url: 'https://video.test/embed', tabId: 7, type: 'sub_frame' }, 'blockedFrame', 'pass'],
        ['allowed only', { url: 'https://video.test/embed', tabId: 9, type: 'sub_frame' }, 'pass', 'pass'],
        ['confirm first', { url: 'https://video.test/', tabId: 7 }, 'confirm', 'pass'],
        ['confirm first', { url: 'https://video.test/', tabId: 9 }, 'confirm', 'confirm'],
        ['limit used up', { url: 'http://any.test/', tabId: 8 }, 'limit', 'pass'],
        ['limit used up', { url: 'http://any.test/', tabId: 9 }, 'limit', 'limit'],
        ['limit used up', { url: 'http://any.test/frame', tabId: 9, type: 'sub_frame' }, 'pass', 'pass'],
    ];
    for (const [policy, request, before, during] of cases) {
        test(`${policy}: ${request.type || 'main_frame'} ${request.url} in tab ${request.tabId}`, () => {
            assert.equal(outcome(policyRules(policies[policy], pageUrl), request), before);
            assert.equal(outcome(policyRules({ ...policies[policy], exemptTabIds: [7, 8] }, pageUrl), request), during);
        });
    }

    test('an exemption lists each tab once and ignores what is not a tab id', () => {
        const rules = policyRules({ blockedDomains: ['b.test'], exemptTabIds: [7, 7, '8', null, 9] }, pageUrl);
        assert.deepEqual(rules[0].condition.excludedTabIds, [7, 9]);
        assert.equal(policyRules({ blockedDomains: ['b.test'], exemptTabIds: [] }, pageUrl)[0].condition.excludedTabIds,
            undefined);
    });
});

describe('pages sent to the limit page when the limit runs out', () => {
    const tabs = [
        { id: 1, url: 'https://video.test/watch?v=1' },
        { id: 2, url: 'http://feed.test/' },
        { id: 3, url: 'chrome://newtab/' },
        { id: 4, url: 'chrome-extension://x/pages/blocked.html#https://b.test/' },
        { id: 5, url: 'https://asleep.test/', discarded: true },
        { id: 6, url: 'https://parked.test/' },
        { id: 7, url: 'https://switching.test/' },
    ];
    test('open web pages only, with their address after "#"', () => {
        assert.deepEqual(limitPageMoves(tabs, { limitPage: 'L', parkedIds: [6], exemptTabIds: [7] }), [
            { id: 1, url: 'L#https://video.test/watch?v=1' },
            { id: 2, url: 'L#http://feed.test/' },
        ]);
    });
});
