import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { accrueUsage, browserKindFrom, hostMatchesDomain, normalizeDomain, planApply, planMatches, planRollback,
    policyRules } from '../chromium/lib/logic.js';

const row = (url, extra = {}) => ({ url, pinned: false, role: 'session', active: false, ...extra });

describe('left tabs of the mode being left', () => {
    // One window of the source mode; the target wants only https://t.test/.
    const window = [
        { id: 1, url: 'https://core.test/', pinned: true },
        { id: 2, url: 'https://pinned.test/', pinned: true },
        { id: 3, url: 'https://session.test/', pinned: false },
        { id: 4, url: 'https://global.test/', pinned: false },
        { id: 5, url: 'https://unknown.test/', pinned: false },
        { id: 6, url: 'chrome://newtab/', pinned: false },
        { id: 7, url: 'https://t.test', pinned: false },
        { id: 8, url: 'https://reference.test/', pinned: false },
    ];
    const roles = { 'https://core.test/': 'core', 'https://pinned.test/': 'session', 'https://session.test/': 'session',
        'https://reference.test/': 'reference' };
    const cases = [
        { strategy: 'archive', keep: [4], park: [1], close: [2, 3, 5, 6, 8] },
        { strategy: 'mixed', keep: [4], park: [1, 2], close: [3, 5, 6, 8] },
        { strategy: 'sleep', keep: [4], park: [1, 2, 3, 5, 8], close: [6] },
        { strategy: 'unheard-of', keep: [4], park: [1, 2, 3, 5, 8], close: [6] },
    ];
    for (const { strategy, keep, park, close } of cases) {
        test(strategy, () => {
            const plan = { strategy, tabs: [row('https://t.test/', { active: true })], sourceGlobalURLs: ['https://global.test'] };
            const decision = planApply({ plan, visibleTabs: window, roles });
            assert.deepEqual(decision.rows.map((item) => item.reuse), [7]);
            assert.deepEqual({ keep: decision.keep, park: decision.park, close: decision.close }, { keep, park, close });
        });
    }

    test('re-applying the mode the window shows keeps every tab', () => {
        const plan = { strategy: 'archive', tabs: [row('https://new.test/')], sourceGlobalURLs: [] };
        const decision = planApply({ plan, visibleTabs: window, roles, sameMode: true });
        assert.deepEqual(decision.keep, window.map((tab) => tab.id));
        assert.deepEqual(decision.close, []);
        assert.equal(decision.rows[0].reuse, null);
    });

    test('planned tabs reuse visible ones first, then parked ones, each tab once, pinned rows first', () => {
        const plan = { strategy: 'sleep', sourceGlobalURLs: [], tabs: [
            row('https://a.test/x'), row('https://a.test/x'), row('https://p.test/', { pinned: true }),
            row('https://gone.test/start')] };
        const decision = planApply({
            plan,
            visibleTabs: [{ id: 1, url: 'https://a.test/x' }],
            parkedTabs: [{ id: 9, url: 'https://a.test/x' }, { id: 10, url: 'https://p.test' }],
            redirects: { 'https://gone.test/start': 'https://gone.test/end' },
        });
        assert.deepEqual(decision.rows.map((item) => [item.url, item.reuse, item.parked]), [
            ['https://p.test/', 10, true],
            ['https://a.test/x', 1, false],
            ['https://a.test/x', 9, true],
            ['https://gone.test/start', null, false],
        ]);
    });
});

describe('verify', () => {
    const tab = (url, pinned = false) => ({ url, pinned });
    const cases = [
        ['a bare host equals its root path', [row('https://a.test')], [tab('https://a.test/')], true],
        ['a path does not equal the same path with a slash', [row('https://a.test/sub')], [tab('https://a.test/sub/')], false],
        ['host letter case and default port do not matter', [row('HTTPS://A.test:443/p')], [tab('https://a.test/p')], true],
        ['other tabs in between are allowed',
            [row('https://a.test/'), row('https://b.test/')],
            [tab('https://x.test/'), tab('https://a.test/'), tab('https://y.test/'), tab('https://b.test/')], true],
        ['the planned order counts',
            [row('https://a.test/'), row('https://b.test/')], [tab('https://b.test/'), tab('https://a.test/')], false],
        ['a missing tab fails', [row('https://a.test/'), row('https://b.test/')], [tab('https://a.test/')], false],
        ['a pinned state other than planned fails', [row('https://a.test/', { pinned: true })], [tab('https://a.test/')], false],
        ['pinned rows planned after others are expected in front, where the browser keeps them',
            [row('https://a.test/'), row('https://p.test/', { pinned: true })],
            [tab('https://p.test/', true), tab('https://a.test/')], true],
        ['a duplicated address needs two tabs', [row('https://a.test/'), row('https://a.test/')], [tab('https://a.test/')], false],
        ['an empty plan matches any window', [], [tab('https://a.test/')], true],
    ];
    for (const [name, plan, window, expected] of cases)
        test(name, () => assert.equal(planMatches(plan, window), expected));

});

describe('rollback of a window the user changed meanwhile', () => {
    const t = (id, url, extra = {}) => ({ id, url, pinned: false, active: false, discarded: false, ...extra });
    const journaled = [
        t(1, 'https://pin.test/', { pinned: true }),
        t(2, 'https://a.test/', { active: true }),
        t(3, 'https://closed.test/'),
        t(4, 'https://parked.test/', { discarded: true }),
    ];

    test('same window: opened tabs close, brought-in tabs go back, closed and parked ones return, user tabs stay', () => {
        const current = [
            t(10, 'https://target.test/', { active: true }), // opened by the switch
            t(11, 'https://target-parked.test/'), // brought from the target's parking
            t(2, 'https://a.test/moved-by-user'), // journaled, navigated by the user since
            t(12, 'https://user.test/'), // opened by the user after the switch
            t(1, 'https://pin.test/'), // unpinned by the switch
        ];
        const actions = planRollback({ journaled, current, parkedIds: [4], opened: [10, 13], unparked: [11] });
        assert.deepEqual(actions.close, [10]);
        assert.deepEqual(actions.repark, [11]);
        assert.deepEqual(actions.unpark, [4]);
        assert.deepEqual(actions.reopen, [{ slot: 2, url: 'https://closed.test/', pinned: false }]);
        assert.deepEqual(actions.layout.map((item) => [item.id, item.pinned, item.active, item.discarded]), [
            [1, true, false, false], [2, false, true, false], [undefined, false, false, false], [4, false, false, true]]);
        assert.deepEqual(actions.kept, [12]);
    });

    test('a tab the user closed after the switch opened it is simply gone', () => {
        const actions = planRollback({ journaled: [t(1, 'https://a.test/')], current: [t(1, 'https://a.test/')], opened: [5] });
        assert.deepEqual(actions, { close: [], repark: [], unpark: [], reopen: [],
            layout: [{ slot: 0, id: 1, url: 'https://a.test/', pinned: false, active: false, discarded: false }], kept: [] });
    });

    test('window gone: journaled tabs are found by address, the switch\'s pages close, the rest stays', () => {
        const current = [
            t(50, 'https://a.test'),
            t(51, 'https://target.test/'),
            t(52, 'https://user.test/'),
            t(53, 'https://target.test/'), // a second copy: only as many close as the switch opened
        ];
        const actions = planRollback({ journaled, current, openedUrls: ['https://target.test/'], sameWindow: false });
        assert.deepEqual(actions.layout.map((item) => item.id), [undefined, 50, undefined, undefined]);
        assert.deepEqual(actions.reopen.map((item) => item.slot), [0, 2, 3]);
        assert.deepEqual(actions.close, [51]);
        assert.deepEqual(actions.kept, [52, 53]);
        assert.deepEqual([actions.unpark, actions.repark], [[], []]);
    });
});

describe('focus policy domains', () => {
    const cases = [
        ['vk.com', 'vk.com'], ['  VK.com ', 'vk.com'], ['https://www.vk.com/feed?x=1', 'vk.com'], ['*.vk.com', 'vk.com'],
        ['vk.com:8080', 'vk.com'], ['пример.рф', 'xn--e1afmkfd.xn--p1ai'], ['', null], ['a b', null], [42, null],
    ];
    for (const [text, expected] of cases)
        test(`normalises ${JSON.stringify(text)}`, () => assert.equal(normalizeDomain(text), expected));

    test('a host matches its domain and subdomains only', () => {
        assert.equal(hostMatchesDomain('vk.com', 'vk.com'), true);
        assert.equal(hostMatchesDomain('m.VK.com', 'vk.com'), true);
        assert.equal(hostMatchesDomain('evilvk.com', 'vk.com'), false);
        assert.equal(hostMatchesDomain('vk.com.evil.test', 'vk.com'), false);
    });

    test('blocked outranks confirm and allowed; a reached limit outranks everything', () => {
        const rules = policyRules({ allowedDomains: ['a.test'], blockedDomains: ['b.test', 'bad domain'],
            confirmDomains: ['c.test'], limitReached: true }, (page) => `chrome-extension://x/${page}`);
        const byPage = Object.fromEntries(rules.map((rule) => [rule.action.type === 'allow' ? 'allow'
            : rule.action.redirect.regexSubstitution.split('/')[3].split('#')[0], rule]));
        assert.deepEqual(byPage.blocked.condition.requestDomains, ['b.test']);
        assert.ok(byPage.limit.priority > byPage.blocked.priority);
        assert.ok(byPage.blocked.priority > byPage.confirm.priority);
        assert.ok(byPage.confirm.priority > byPage.allow.priority);
        assert.equal(byPage.notAllowed.priority, byPage.allow.priority); // on a tie, allow wins
        assert.equal(new Set(rules.map((rule) => rule.id)).size, rules.length);
    });
});

describe('browser kind', () => {
    const cases = [
        [{ brands: [{ brand: 'Chromium' }, { brand: 'Not.A/Brand' }] }, 'chromium'],
        [{ brands: [{ brand: 'Google Chrome' }, { brand: 'Chromium' }] }, 'chrome'],
        [{ brands: [{ brand: 'Microsoft Edge' }, { brand: 'Chromium' }] }, 'edge'],
        [{ brands: [], userAgent: 'Mozilla/5.0 Chrome/120.0 Safari/537.36 Edg/120.0' }, 'edge'],
        [{ brands: [{ brand: 'Chromium' }], hasBraveApi: true }, 'brave'],
        [{ brands: [{ brand: 'Brave' }, { brand: 'Chromium' }] }, 'brave'],
    ];
    for (const [input, expected] of cases)
        test(expected + ' from ' + JSON.stringify(input), () => assert.equal(browserKindFrom(input), expected));
});

describe('daily limit time', () => {
    const usage = { modeID: 'M', day: '2026-12-13', seconds: 100, lastTick: 1000000 };
    const cases = [
        ['a tick in the mode\'s window adds the time since the last one', { now: 1060000, counting: true }, 160],
        ['a tick while another window has the focus adds nothing', { now: 1060000, counting: false }, 100],
        ['a long gap (sleep, stopped worker) counts as one tick at most', { now: 9000000, counting: true }, 190],
        ['a clock that went back adds nothing', { now: 900000, counting: true }, 100],
        ['a new day starts from zero', { now: 1060000, counting: true, day: '2026-12-14' }, 0],
        ['another mode starts from zero', { now: 1060000, counting: true, modeID: 'N' }, 0],
    ];
    for (const [name, tick, seconds] of cases) {
        test(name, () => {
            const next = accrueUsage(usage, { modeID: 'M', day: '2026-12-13', ...tick });
            assert.equal(next.seconds, seconds);
            assert.equal(next.lastTick, tick.now);
        });
    }
});
