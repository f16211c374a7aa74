import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { accrueUsage, browserKindFrom, followRequest, hostMatchesDomain, isReportedTab, listedWindow, normalizeDomain,
    planApply, planMatches, planRollback, policyRules, reportedAddress } from '../shared/lib/logic.js';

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

    test('an empty new-tab or home page of any browser closes even under sleep; other internal pages sleep', () => {
        const blank = ['chrome://newtab/', 'chrome://new-tab-page/', 'edge://newtab/', 'brave://newtab/', 'about:blank',
            'about:newtab', 'about:home', 'about:privatebrowsing'];
        const kept = ['about:preferences', 'about:addons', 'chrome://settings/', 'https://about.test/home'];
        const visibleTabs = [...blank, ...kept].map((url, index) => ({ id: index + 1, url, pinned: false }));
        const plan = { strategy: 'sleep', tabs: [row('https://t.test/', { active: true })], sourceGlobalURLs: [] };
        const decision = planApply({ plan, visibleTabs, roles: {} });
        const urlsOf = (ids) => ids.map((id) => visibleTabs[id - 1].url);
        assert.deepEqual({ close: urlsOf(decision.close), park: urlsOf(decision.park) }, { close: blank, park: kept });
    });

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
        ['a page that went elsewhere on its own shows the address asked for',
            [row('https://a.test/sub'), row('https://b.test/')],
            [{ url: 'https://a.test/sub/', requestedUrl: 'https://a.test/sub' }, tab('https://b.test/')], true],
        ['a tab asked for another address does not stand for this one',
            [row('https://a.test/x')], [{ url: 'https://a.test/x', requestedUrl: 'https://a.test/y' }], false],
    ];
    for (const [name, plan, window, expected] of cases)
        test(name, () => assert.equal(planMatches(plan, window), expected));

    test('a planned tab the user closed during the switch is left out; any other missing tab still fails', () => {
        const plan = [row('https://a.test/'), row('https://b.test/'), row('https://p.test/', { pinned: true })];
        const window = [tab('https://p.test/', true), tab('https://a.test/')];
        // In the browser's order the plan is p, a, b: b is position 2.
        assert.equal(planMatches(plan, window, [2]), true);
        assert.equal(planMatches(plan, window, [1]), false);
        assert.equal(planMatches(plan, window), false);
    });
});

describe('what a navigation does to the address a switch asked for', () => {
    const asked = { url: 'https://a.test/sub', started: false, loaded: false };
    const committed = (url, transitionType, transitionQualifiers = []) =>
        ({ kind: 'committed', url, transitionType, transitionQualifiers });
    // Each case: the navigations the tab saw in turn, and whether the request still holds after them.
    const cases = [
        ['a server redirect (301, 302) commits once, at the end', [committed('https://a.test/sub/', 'link', ['server_redirect'])], true],
        ['the blank page of a new tab does not count as the page', [committed('about:blank', 'typed'),
            committed('https://a.test/sub', 'link')], true],
        ['a redirect by the page\'s script', [committed('https://a.test/sub', 'link'),
            committed('https://a.test/login', 'link', ['client_redirect'])], true],
        ['a script redirect after the page finished loading', [committed('https://a.test/sub', 'link'),
            { kind: 'completed', url: 'https://a.test/sub' }, committed('https://a.test/en', 'link', ['client_redirect'])], true],
        ['the page sets its own address while loading', [committed('https://a.test/sub', 'link'),
            { kind: 'sameDocument', url: 'https://a.test/sub#inbox', transitionType: 'link' }], true],
        ['a reload', [committed('https://a.test/sub', 'link'), committed('https://a.test/sub', 'reload')], true],
        ['a redirect by the page\'s script in Firefox, which names it no redirect', [committed('https://a.test/sub', 'link'),
            committed('https://a.test/login', 'link')], true],
        ['a link the user follows', [committed('https://a.test/sub', 'link'), { kind: 'completed', url: 'https://a.test/sub' },
            committed('https://a.test/other', 'link')], false],
        ['an address the user typed', [committed('https://a.test/sub', 'link'),
            committed('https://b.test/', 'typed', ['from_address_bar'])], false],
        ['a typed address that the server redirects', [committed('https://a.test/sub', 'link'),
            committed('https://b.test/x', 'typed', ['server_redirect'])], false],
        ['back to the page before', [committed('https://a.test/sub', 'link'),
            committed('https://a.test/sub', 'link', ['forward_back'])], false],
        ['a bookmark', [committed('https://a.test/sub', 'link'), committed('https://c.test/', 'auto_bookmark')], false],
        ['an in-page move after the page loaded', [committed('https://a.test/sub', 'link'),
            { kind: 'completed', url: 'https://a.test/sub' }, { kind: 'sameDocument', url: 'https://a.test/sub#2', transitionType: 'link' }], false],
    ];
    for (const [name, navigations, holds] of cases) {
        test(name, () => {
            let request = asked;
            for (const navigation of navigations)
                request = request && followRequest(request, navigation);
            assert.equal(request !== null, holds);
            if (holds)
                assert.equal(request.url, asked.url);
        });
    }

    test('a reused tab already shows the page: its first navigation is the user\'s', () => {
        const shown = { url: 'https://a.test/', started: true, loaded: true };
        assert.equal(followRequest(shown, committed('https://a.test/next', 'link')), null);
        assert.equal(followRequest(shown, committed('https://a.test/en', 'link', ['client_redirect'])).url, 'https://a.test/');
    });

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

describe('pages of the extension in reports', () => {
    const own = ['ext-scheme://abc/', 'ext-scheme://dyn-123/'];
    const cases = [
        ['a web page is itself', 'https://a.test/x#y', 'https://a.test/x#y'],
        ['the blocked page stands for the address it blocked', 'ext-scheme://abc/pages/blocked.html#https://v.test/w?q=1#t',
            'https://v.test/w?q=1#t'],
        ['a page at the dynamic origin too', 'ext-scheme://dyn-123/pages/confirm.html#http://c.test/', 'http://c.test/'],
        ['the origin is compared without letter case', 'EXT-SCHEME://abc/pages/blocked.html?reason=limit#https://l.test/',
            'https://l.test/'],
        ['a page without an address is left out', 'ext-scheme://abc/pages/blocked.html', null],
        ['a page whose address is not a web page is left out', 'ext-scheme://abc/pages/blocked.html#javascript:1', null],
        ['another extension\'s page is a tab like any', 'ext-scheme://other/page.html#https://a.test/',
            'ext-scheme://other/page.html#https://a.test/'],
    ];
    for (const [name, url, expected] of cases)
        test(name, () => assert.equal(reportedAddress(url, own), expected));
});

test('a listed window leaves out the new-tab pages of every browser and keeps the rest in order', () => {
    const rows = ['https://a.test/', 'chrome://newtab/', 'about:blank', 'https://b.test/x', 'edge://newtab/',
        'about:home', 'brave://newtab/', 'about:newtab', 'about:privatebrowsing', 'chrome://new-tab-page/',
        'chrome://new-tab-page-third-party/',
        'chrome://settings/', 'file:///tmp/a.html'].map((url) => row(url));
    assert.deepEqual(listedWindow(17, rows), {
        windowID: '17',
        tabs: [row('https://a.test/'), row('https://b.test/x'), row('chrome://settings/'), row('file:///tmp/a.html')],
    });
});

describe('new-tab pages in reports', () => {
    const cases = [
        ['a web page is a tab', { url: 'https://a.test/' }, true],
        ['Chromium\'s new-tab page is none', { url: 'chrome://newtab/' }, false],
        ['nor its newer address', { url: 'chrome://new-tab-page/' }, false],
        ['nor Edge\'s', { url: 'edge://newtab/' }, false],
        ['nor Firefox\'s pages for a new window', { url: 'about:home' }, false],
        ['nor a blank page', { url: 'about:blank' }, false],
        ['nor a tab with no address yet', { url: '' }, false],
        ['a blank tab a switch sent elsewhere is that tab', { url: 'about:blank', requestedUrl: 'https://a.test/' }, true],
        ['another page of the browser is a tab', { url: 'chrome://settings/' }, true],
    ];
    for (const [name, row, expected] of cases)
        test(name, () => assert.equal(isReportedTab(row), expected));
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
        [{ userAgent: 'Mozilla/5.0 (X11; Linux x86_64; rv:153.0) Gecko/20100101 Firefox/153.0',
            extensionUrl: 'moz-extension://0b7d3c2e-5a41-4d4e-9c1e-2f6a8e1b9d70/' }, 'firefox'],
        // A user agent changed to look like Chrome does not change the extension's own addresses.
        [{ userAgent: 'Mozilla/5.0 Chrome/120.0 Safari/537.36', extensionUrl: 'moz-extension://0b7d3c2e/' }, 'firefox'],
        [{ brands: [{ brand: 'Chromium' }], userAgent: 'Mozilla/5.0 Firefox/153.0',
            extensionUrl: 'chrome-extension://imhmigbbfnibdobedaklnnjhlfcpjhmn/' }, 'chromium'],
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
