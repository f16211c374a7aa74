// Decisions of the connector that need no browser: which tabs a switch opens, keeps, parks or
// closes, whether a window shows a plan, how an interrupted switch is undone, and how the focus
// policy becomes request rules. Nothing here touches chrome.*, so node can load it for the tests.

// Addresses are compared the way the browser reports them: "https://a.test" and "https://a.test/"
// name the same page, "/sub" and "/sub/" do not.
export function canonicalUrl(url) {
    if (typeof url !== 'string')
        return '';
    try {
        return new URL(url).href;
    } catch {
        return url;
    }
}

// Chromium may show its new-tab page at "chrome://new-tab-page-third-party/" (Debian's build does).
const blankPages = new Set(['', 'about:blank', 'chrome://newtab/', 'chrome://new-tab-page/',
    'chrome://new-tab-page-third-party/', 'edge://newtab/', 'brave://newtab/', 'about:newtab', 'about:home',
    'about:privatebrowsing']);

export function isBlankPage(url) {
    return blankPages.has(canonicalUrl(url));
}

// Whether a row of a window Quorvel is told of stands for a tab it keeps. An empty new-tab page
// holds nothing to keep (a switch closes it), unless a switch sent the tab to an address it has
// not reached yet.
export function isReportedTab(row) {
    return !isBlankPage(row.url) || typeof row.requestedUrl === 'string';
}

// One window of the window list: the browser's id as text and the rows of its tabs, in the
// window's order.
export function listedWindow(windowId, rows) {
    return { windowID: String(windowId), tabs: rows.filter(isReportedTab) };
}

// What happens to a tab of the mode being left that the target does not show. Core tabs are never
// closed by a switch; global tabs stay in the window (the caller keeps them before asking).
//   archive: the library keeps every left tab, so all but core ones close;
//   mixed:   core and pinned tabs sleep, the others close;
//   sleep:   every left tab sleeps, out of sight, until its mode comes back.
// An empty new-tab page holds nothing worth keeping and always closes. An unknown strategy is
// treated as sleep: it loses nothing.
export function leftTabFate(strategy, role, pinned, url) {
    if (isBlankPage(url))
        return 'close';
    if (role === 'global')
        return 'keep';
    if (role === 'core')
        return 'sleep';
    switch (strategy) {
    case 'archive':
        return 'close';
    case 'mixed':
        return pinned ? 'sleep' : 'close';
    default:
        return 'sleep';
    }
}

// The browser keeps pinned tabs in front of the others, so a plan is laid out pinned rows first,
// each group in the plan's order.
export function browserOrder(planTabs) {
    const pinned = planTabs.filter((row) => row.pinned === true);
    const unpinned = planTabs.filter((row) => row.pinned !== true);
    return [...pinned, ...unpinned];
}

// True when the window shows every planned address, in the planned order among its tabs (other
// tabs may sit in between), each with its planned pinned state. A tab that a switch asked for an
// address and that the site or the page itself sent elsewhere shows the address asked for
// ("requestedUrl"). Rows at the given positions of the browser's order are left out: their tab
// was closed by the user while the switch ran.
export function planMatches(planTabs, windowTabs, closedRows = []) {
    if (!Array.isArray(planTabs) || !Array.isArray(windowTabs))
        return false;
    const closed = new Set(closedRows);
    const wanted = browserOrder(planTabs).filter((row, position) => !closed.has(position));
    let next = 0;
    for (const row of wanted) {
        const url = canonicalUrl(row.url);
        const pinned = row.pinned === true;
        let found = -1;
        for (let index = next; index < windowTabs.length; ++index) {
            const tab = windowTabs[index];
            const shown = canonicalUrl(typeof tab.requestedUrl === 'string' ? tab.requestedUrl : tab.url);
            if (shown === url && (tab.pinned === true) === pinned) {
                found = index;
                break;
            }
        }
        if (found < 0)
            return false;
        next = found + 1;
    }
    return true;
}

// Pages of the extension's own origins (the blocked, limit and confirm pages) are never tabs of a
// mode: such a tab stands for the address it blocked, which the page carries after "#"; without
// one it is left out (null). Any other address is itself.
export function reportedAddress(url, ownOrigins) {
    if (typeof url !== 'string')
        return null;
    const own = (ownOrigins || []).some((origin) => typeof origin === 'string' && origin !== ''
        && url.toLowerCase().startsWith(origin.toLowerCase()));
    if (!own)
        return url;
    const hash = url.indexOf('#');
    if (hash < 0)
        return null;
    const blocked = url.slice(hash + 1);
    let parsed;
    try {
        parsed = new URL(blocked);
    } catch {
        return null;
    }
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? blocked : null;
}

// Whether a tab still counts as showing the address a switch asked it for, after a navigation
// committed in it. The navigation the switch started is the first one to commit after the request
// (a server redirect commits once, at the address it ended at); after it, only redirects (by the
// server, or by the page's script or a refresh: Chromium marks those "client_redirect", Firefox
// marks none, so any navigation before the page finished loading counts) keep the request. Anything
// else is the user's: a typed address, a bookmark, back and forward, a link clicked. A reload
// keeps what the tab shows. A change of the address within the page (a fragment, the page's
// history) counts as the page's own only while its first load has not finished.
//   request:    {url, started: bool (our navigation committed), loaded: bool (it finished loading)}
//   navigation: {kind: 'committed' | 'sameDocument' | 'completed', url, transitionType,
//                transitionQualifiers}
// Answers the request as it is afterwards, or null when the tab no longer shows what was asked.
export function followRequest(request, navigation) {
    if (!request || !navigation)
        return request || null;
    const url = typeof navigation.url === 'string' ? navigation.url : '';
    if (navigation.kind === 'completed')
        return request.started ? { ...request, loaded: true } : request;
    if (isBlankPage(url) && !request.started)
        return request; // the blank page a new tab holds before the switch sends it on
    const qualifiers = Array.isArray(navigation.transitionQualifiers) ? navigation.transitionQualifiers : [];
    if (qualifiers.includes('forward_back') || qualifiers.includes('from_address_bar'))
        return null;
    if (navigation.kind === 'sameDocument')
        return request.started && !request.loaded ? request : null;
    if (!request.started)
        return { ...request, started: true, loaded: false };
    const type = navigation.transitionType;
    const redirect = qualifiers.includes('server_redirect') || qualifiers.includes('client_redirect') || !request.loaded;
    if (redirect && type !== 'typed' && type !== 'auto_bookmark' && type !== 'generated'
        && type !== 'keyword' && type !== 'keyword_generated')
        return { ...request, loaded: false };
    return type === 'reload' ? request : null;
}

// How a switch treats the window: each planned row reuses a visible tab with the same address, or
// one parked for the target mode, or is opened; the visible tabs left over are kept, parked or
// closed by the source mode's strategy. Re-applying the mode that the window already shows keeps
// everything it has.
//   plan:        {tabs, strategy, sourceGlobalURLs}
//   visibleTabs: [{id, url, pinned}] in window order
//   parkedTabs:  [{id, url, pinned}] parked for the target mode
//   roles:       {canonical url: role} remembered for the source mode
//   redirects:   {canonical planned url: canonical address it ended at}
export function planApply({ plan, visibleTabs, parkedTabs = [], roles = {}, sameMode = false, redirects = {} }) {
    const used = new Set();
    const takeFrom = (tabs, url) => {
        const redirected = Object.hasOwn(redirects, url) ? redirects[url] : null;
        const tab = tabs.find((candidate) => !used.has(candidate.id)
            && (canonicalUrl(candidate.url) === url || canonicalUrl(candidate.url) === redirected));
        if (tab)
            used.add(tab.id);
        return tab;
    };
    const rows = browserOrder(Array.isArray(plan.tabs) ? plan.tabs : []).map((row) => {
        const url = canonicalUrl(row.url);
        const visible = takeFrom(visibleTabs, url);
        if (visible)
            return { url: row.url, pinned: row.pinned === true, active: row.active === true, reuse: visible.id, parked: false };
        const parked = takeFrom(parkedTabs, url);
        if (parked)
            return { url: row.url, pinned: row.pinned === true, active: row.active === true, reuse: parked.id, parked: true };
        return { url: row.url, pinned: row.pinned === true, active: row.active === true, reuse: null, parked: false };
    });
    const globals = new Set((plan.sourceGlobalURLs || []).map(canonicalUrl));
    const keep = [];
    const park = [];
    const close = [];
    for (const tab of visibleTabs) {
        if (used.has(tab.id))
            continue;
        const url = canonicalUrl(tab.url);
        const fate = sameMode ? 'keep' : globals.has(url) ? 'keep'
            : leftTabFate(plan.strategy, roles[url] || 'session', tab.pinned === true, tab.url);
        ({ keep, sleep: park, close })[fate].push(tab.id);
    }
    return { rows, keep, park, close };
}

// How an interrupted switch is undone. In the same window the journaled tabs are found by id: the
// ones the switch opened close, the ones it brought back from the parking go back there, parked and
// closed ones return, and the journaled order, pinned and active states are restored. When the window
// is gone (the browser restarted), tabs are matched by address in the window given instead. Tabs the
// user opened meanwhile stay, after the restored ones.
//   journaled: [{id, url, pinned, active, discarded}] the window before the switch
//   current:   [{id, url, pinned, active, discarded}] the window's visible tabs now
//   parkedIds: ids parked by the switch that still exist
//   opened:    ids the switch opened; openedUrls: their addresses (for the other window)
//   unparked:  ids the switch brought out of the target mode's parking
export function planRollback({ journaled, current, parkedIds = [], opened = [], openedUrls = [], unparked = [],
    sameWindow = true }) {
    const currentById = new Map(current.map((tab) => [tab.id, tab]));
    const parked = new Set(parkedIds);
    const result = { close: [], repark: [], unpark: [], reopen: [], layout: [], kept: [] };
    const claimed = new Set();

    if (sameWindow) {
        const openedSet = new Set(opened);
        const unparkedSet = new Set(unparked);
        const journaledIds = new Set(journaled.map((tab) => tab.id));
        for (const tab of current) {
            if (journaledIds.has(tab.id))
                continue;
            if (openedSet.has(tab.id))
                result.close.push(tab.id);
            else if (unparkedSet.has(tab.id))
                result.repark.push(tab.id);
        }
        journaled.forEach((tab, slot) => {
            const entry = { slot, url: tab.url, pinned: tab.pinned === true, active: tab.active === true,
                discarded: tab.discarded === true };
            if (currentById.has(tab.id)) {
                entry.id = tab.id;
                claimed.add(tab.id);
            } else if (parked.has(tab.id)) {
                entry.id = tab.id;
                result.unpark.push(tab.id);
            } else {
                result.reopen.push({ slot, url: tab.url, pinned: tab.pinned === true });
            }
            result.layout.push(entry);
        });
        const settled = new Set([...claimed, ...result.close, ...result.repark]);
        result.kept = current.filter((tab) => !settled.has(tab.id)).map((tab) => tab.id);
        return result;
    }

    const takeByUrl = (url) => {
        const tab = current.find((candidate) => !claimed.has(candidate.id) && canonicalUrl(candidate.url) === url);
        if (tab)
            claimed.add(tab.id);
        return tab;
    };
    journaled.forEach((tab, slot) => {
        const entry = { slot, url: tab.url, pinned: tab.pinned === true, active: tab.active === true,
            discarded: tab.discarded === true };
        const match = takeByUrl(canonicalUrl(tab.url));
        if (match)
            entry.id = match.id;
        else
            result.reopen.push({ slot, url: tab.url, pinned: tab.pinned === true });
        result.layout.push(entry);
    });
    for (const url of openedUrls) {
        const match = takeByUrl(canonicalUrl(url));
        if (match)
            result.close.push(match.id);
    }
    result.kept = current.filter((tab) => !claimed.has(tab.id)).map((tab) => tab.id);
    return result;
}

// A domain of the focus policy as the request rules want it: lower-case host in ASCII, without
// scheme, path, port or a leading "*." or "www.". Anything else gives null.
export function normalizeDomain(text) {
    if (typeof text !== 'string')
        return null;
    let value = text.trim().toLowerCase();
    if (value === '')
        return null;
    if (!/^[a-z][a-z0-9+.-]*:\/\//.test(value))
        value = `http://${value}`;
    let host;
    try {
        host = new URL(value).hostname;
    } catch {
        return null;
    }
    host = host.replace(/^\*\./, '').replace(/^www\./, '').replace(/\.$/, '');
    if (host === '' || host.includes('*') || !/^[a-z0-9.-]+$/.test(host))
        return null;
    return host;
}

// The host counts when it is the domain itself or one of its subdomains.
export function hostMatchesDomain(host, domain) {
    if (typeof host !== 'string' || !domain)
        return false;
    const value = host.toLowerCase().replace(/\.$/, '');
    return value === domain || value.endsWith(`.${domain}`);
}

export const rulePriority = {
    allowedOnlyCatchAll: 1,
    allowed: 1,
    confirm: 2,
    confirmedOnce: 3,
    blocked: 4,
    dailyLimit: 5,
};

const mainFrame = ['main_frame'];
const webAddress = '^(https?://.*)$';

// The session rules of a focus policy. Pages are the extension's own; the original address travels
// after "#" so the page can show it and, for a confirmation, continue to it. A blocked site is
// blocked inside other pages' frames too, with a page of its own: the only one sites may load. Tabs a switch is opening or putting back are exempt from
// every rule until the switch ends, so the policy of neither mode turns their pages into ours.
export function policyRules({ allowedDomains = [], blockedDomains = [], confirmDomains = [], limitReached = false,
    exemptTabIds = [] }, pageUrl) {
    const clean = (list) => [...new Set((Array.isArray(list) ? list : []).map(normalizeDomain).filter(Boolean))];
    const allowed = clean(allowedDomains);
    const blocked = clean(blockedDomains);
    const confirm = clean(confirmDomains);
    const exempt = [...new Set((Array.isArray(exemptTabIds) ? exemptTabIds : []).filter(Number.isInteger))];
    const redirect = (page) => ({ type: 'redirect', redirect: { regexSubstitution: `${pageUrl(page)}#\\1` } });
    const when = (condition) => (exempt.length > 0 ? { ...condition, excludedTabIds: exempt } : condition);
    const rules = [];
    let id = 1;
    if (allowed.length > 0) {
        rules.push({ id: id++, priority: rulePriority.allowedOnlyCatchAll, action: redirect('notAllowed'),
            condition: when({ regexFilter: webAddress, resourceTypes: mainFrame }) });
        rules.push({ id: id++, priority: rulePriority.allowed, action: { type: 'allow' },
            condition: { requestDomains: allowed, resourceTypes: mainFrame } });
    }
    if (confirm.length > 0) {
        rules.push({ id: id++, priority: rulePriority.confirm, action: redirect('confirm'),
            condition: when({ regexFilter: webAddress, requestDomains: confirm, resourceTypes: mainFrame }) });
    }
    if (blocked.length > 0) {
        rules.push({ id: id++, priority: rulePriority.blocked, action: redirect('blocked'),
            condition: when({ regexFilter: webAddress, requestDomains: blocked, resourceTypes: mainFrame }) });
        rules.push({ id: id++, priority: rulePriority.blocked, action: redirect('blockedFrame'),
            condition: when({ regexFilter: webAddress, requestDomains: blocked, resourceTypes: ['sub_frame'] }) });
    }
    if (limitReached) {
        rules.push({ id: id++, priority: rulePriority.dailyLimit, action: redirect('limit'),
            condition: when({ regexFilter: webAddress, resourceTypes: mainFrame }) });
    }
    return rules;
}

// When the daily limit runs out, the web pages already open go to the limit page as a new load
// would; asleep, parked and exempt tabs are left alone (they meet the rules when they load again).
//   tabs: [{id, url, discarded}]
export function limitPageMoves(tabs, { limitPage, parkedIds = [], exemptTabIds = [] }) {
    const skip = new Set([...parkedIds, ...exemptTabIds]);
    return (Array.isArray(tabs) ? tabs : [])
        .filter((tab) => !skip.has(tab.id) && tab.discarded !== true && /^https?:\/\//i.test(tab.url || ''))
        .map((tab) => ({ id: tab.id, url: `${limitPage}#${tab.url}` }));
}

// The browser's family from what it says about itself. Firefox gives its extensions moz-extension:
// addresses whatever its user agent claims; Brave hides behind a Chrome user agent but answers
// navigator.brave; Edge names itself among the brands and with "Edg/".
export function browserKindFrom({ brands = [], userAgent = '', hasBraveApi = false, extensionUrl = '' }) {
    if (extensionUrl.startsWith('moz-extension:'))
        return 'firefox';
    const names = brands.map((brand) => String(brand && brand.brand ? brand.brand : brand));
    if (hasBraveApi || names.includes('Brave'))
        return 'brave';
    if (names.includes('Microsoft Edge') || /\bEdg\//.test(userAgent))
        return 'edge';
    if (names.includes('Google Chrome'))
        return 'chrome';
    return 'chromium';
}

// Waits between attempts to reach the host: quick at first, then every few seconds, so a Quorvel
// started later is found soon without starting a host process many times a second.
export function reconnectDelayMs(attempt) {
    const steps = [500, 1000, 2000, 4000];
    return attempt < steps.length ? steps[attempt] : 5000;
}

// The backoff after a link to the host ended: a link that stayed a while was a working one, so the
// next attempt is a quick one again. The state outlives a stopped worker.
//   state: {attempt, notBefore}; connectedMs: how long the link lasted (0 when it never opened)
export function backoffAfterLoss(state, { now, connectedMs }) {
    const attempt = connectedMs > 10000 || !state || !Number.isInteger(state.attempt) ? 0 : state.attempt;
    return { attempt: attempt + 1, notBefore: now + reconnectDelayMs(attempt) };
}

// What a wake-up (a focus change, an alarm, a new worker) does: connect only when no link is open,
// no retry is waiting and the backoff has passed; otherwise wait for the retry it leaves.
export function wakeDecision({ connected, retryScheduled, now, notBefore = 0 }) {
    if (connected || retryScheduled)
        return { connect: false, waitMs: null };
    if (typeof notBefore === 'number' && now < notBefore)
        return { connect: false, waitMs: notBefore - now };
    return { connect: true, waitMs: null };
}

// Time in a mode's window counts towards its daily limit. Ticks come from an alarm and from focus
// changes; a gap longer than a tick (the computer slept, the worker was stopped) counts as at most
// one tick. A new day or another mode starts from zero.
export const usageTickCapMs = 90000;

export function accrueUsage(usage, { modeID, day, now, counting }) {
    const fresh = !usage || usage.modeID !== modeID || usage.day !== day;
    const seconds = fresh ? 0 : usage.seconds;
    const elapsed = fresh || !counting || typeof usage.lastTick !== 'number' ? 0
        : Math.min(Math.max(0, now - usage.lastTick), usageTickCapMs);
    return { modeID, day, seconds: seconds + elapsed / 1000, lastTick: now };
}

export function localDay(date) {
    const pad = (value) => String(value).padStart(2, '0');
    return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}
