// The focus policy of the active mode, enforced with session request rules (redirects of pages, and
// of frames of blocked sites, to the extension's own pages), a content script that stops media
// started without a user gesture, and a daily time budget counted while the mode's window has the
// focus. While a switch runs, the tabs it opens or puts back are exempt from every rule.
import { accrueUsage, hostMatchesDomain, limitPageMoves, localDay, normalizeDomain, policyRules,
    rulePriority } from './logic.js';
import { invalidParams } from './errors.js';
import * as store from './store.js';

const confirmedRuleBase = 1000;
const autoplayScriptId = 'quorvel-autoplay';
// In Chromium only the page for blocked frames is open to sites, and only at an address that
// changes with each browser start, so a site cannot find out that the extension is installed. The
// others are not open to sites at all: the browser then shows them for loads the user starts, while
// a load a site starts ends on the browser's error page, which showOwnPageAgain() replaces. Firefox
// redirects a request only to a page open to sites, so there all are (and every redirect shows
// ours); its extension addresses are random for each profile, which keeps them from sites.
const pages = { blocked: 'pages/blocked.html', notAllowed: 'pages/blocked.html?reason=allowed',
    confirm: 'pages/confirm.html', limit: 'pages/blocked.html?reason=limit', blockedFrame: 'pages/blocked-frame.html' };

function pageUrl(page) {
    return chrome.runtime.getURL(pages[page]);
}

// The extension's pages have two origins: the fixed one and the one of this browser start.
export function isOwnPage(url) {
    if (typeof url !== 'string')
        return false;
    let origin;
    try {
        origin = new URL(url).origin;
    } catch {
        return false;
    }
    return origin === new URL(chrome.runtime.getURL('')).origin || origin === `chrome-extension://${chrome.runtime.id}`
        || origin === new URL(pageUrl('blockedFrame')).origin;
}

// A tab that a site sent to a blocked address shows the browser's error page in place of ours;
// the extension then opens its page there itself, once per address.
export async function showOwnPageAgain(tabId, tab) {
    if (!tab || !isOwnPage(tab.url) || tab.status !== 'complete')
        return;
    // Firefox shows our page for every load the rules send there, and lists no page of an extension
    // in a tab as a context: sending it again would only race the user's next load in the tab.
    if (chrome.runtime.getURL('').startsWith('moz-extension:'))
        return;
    const shown = await chrome.runtime.getContexts({ contextTypes: ['TAB'], tabIds: [tabId], frameIds: [0] });
    if (shown.length > 0)
        return;
    const key = `shownAgain.${tabId}`;
    if ((await chrome.storage.session.get(key))[key] === tab.url)
        return;
    await chrome.storage.session.set({ [key]: tab.url });
    const path = new URL(tab.url);
    // At the fixed address, under the extension's id.
    await chrome.tabs.update(tabId,
        { url: `chrome-extension://${chrome.runtime.id}${path.pathname}${path.search}${path.hash}` });
}

export async function forgetShownAgain(tabId) {
    await chrome.storage.session.remove(`shownAgain.${tabId}`);
}

function domainList(value, name) {
    if (value === undefined)
        return [];
    if (!Array.isArray(value) || value.some((item) => typeof item !== 'string'))
        throw invalidParams(`«${name}» должен быть списком строк`);
    return value;
}

export async function configurePolicy(params) {
    if (!params || typeof params.modeID !== 'string')
        throw invalidParams('нет «modeID»');
    const limit = Number(params.dailyLimitMinutes ?? 0);
    const policy = {
        modeID: params.modeID,
        allowedDomains: domainList(params.allowedDomains, 'allowedDomains'),
        blockedDomains: domainList(params.blockedDomains, 'blockedDomains'),
        confirmDomains: domainList(params.confirmDomains, 'confirmDomains'),
        disableAutoplay: params.disableAutoplay === true,
        dailyLimitMinutes: Number.isFinite(limit) && limit > 0 ? limit : 0,
    };
    await store.write('policy', policy);
    await tickUsage(false);
    await applyPolicy();
    return {};
}

async function limitReached(policy) {
    if (!policy || policy.dailyLimitMinutes <= 0)
        return false;
    const usage = await store.read('usage', null);
    return !!usage && usage.modeID === policy.modeID && usage.day === localDay(new Date())
        && usage.seconds >= policy.dailyLimitMinutes * 60;
}

// Kept in session storage: a worker stopped mid-switch keeps the exemption, a browser restart
// (which empties session rules and renumbers tabs) ends it.
const exemptionKey = 'policyExemptTabs';
// Whether the rules in force send pages to the limit page.
const limitInForceKey = 'policyLimitInForce';

async function exemptIds() {
    const stored = (await chrome.storage.session.get(exemptionKey))[exemptionKey];
    return Array.isArray(stored) ? stored : [];
}

// Until endExemption(), no rule of the policy redirects these tabs, whatever they load.
export async function exemptTabs(tabIds) {
    const added = (Array.isArray(tabIds) ? tabIds : []).filter(Number.isInteger);
    if (added.length === 0)
        return;
    const ids = [...new Set([...await exemptIds(), ...added])];
    await chrome.storage.session.set({ [exemptionKey]: ids });
    await applyPolicy();
}

export async function endExemption() {
    if ((await exemptIds()).length === 0)
        return;
    await chrome.storage.session.remove(exemptionKey);
    await applyPolicy();
}

// Puts the stored policy into force; also after a browser restart, which empties session rules.
// One update at a time: two would both remove the rules they read and add the same ids.
let applying = Promise.resolve();
export function applyPolicy() {
    const run = applying.then(putInForce, putInForce);
    applying = run.catch(() => {});
    return run;
}

async function putInForce() {
    const policy = await store.read('policy', null);
    const reached = await limitReached(policy);
    const rules = policy ? policyRules({ ...policy, limitReached: reached, exemptTabIds: await exemptIds() }, pageUrl) : [];
    const existing = await chrome.declarativeNetRequest.getSessionRules();
    await chrome.declarativeNetRequest.updateSessionRules({
        removeRuleIds: existing.filter((rule) => rule.id < confirmedRuleBase).map((rule) => rule.id),
        addRules: rules,
    });
    await chrome.storage.session.set({ [limitInForceKey]: reached });
    await setAutoplayBlocked(!!policy && policy.disableAutoplay);
}

async function setAutoplayBlocked(blocked) {
    const registered = await chrome.scripting.getRegisteredContentScripts({ ids: [autoplayScriptId] });
    if (blocked && registered.length === 0) {
        await chrome.scripting.registerContentScripts([{ id: autoplayScriptId, js: ['content/autoplay.js'],
            matches: ['http://*/*', 'https://*/*'], runAt: 'document_start', allFrames: true,
            persistAcrossSessions: true }]);
    } else if (!blocked && registered.length > 0) {
        await chrome.scripting.unregisterContentScripts({ ids: [autoplayScriptId] });
    }
}

// The windows the mode was last shown in; none known means any window counts.
async function modeWindows(modeID) {
    const windowModes = await store.read('windowModes', {});
    return Object.entries(windowModes).filter(([, mode]) => mode === modeID).map(([id]) => Number(id));
}

async function countingNow(modeID) {
    let focused;
    try {
        focused = await chrome.windows.getLastFocused({ windowTypes: ['normal'] });
    } catch {
        return false;
    }
    if (!focused || !focused.focused)
        return false;
    const windows = await modeWindows(modeID);
    return windows.length === 0 || windows.includes(focused.id);
}

// Adds the time since the last tick and, when the budget has just run out (or a new day brought
// it back), puts the rules in force again; pages already open in the mode's windows then go to
// the limit page as well, so a video or a feed does not play on.
export async function tickUsage(reapply = true) {
    const policy = await store.read('policy', null);
    if (!policy || policy.dailyLimitMinutes <= 0)
        return;
    const usage = accrueUsage(await store.read('usage', null), { modeID: policy.modeID, day: localDay(new Date()),
        now: Date.now(), counting: await countingNow(policy.modeID) });
    await store.write('usage', usage);
    const reached = await limitReached(policy);
    const inForce = (await chrome.storage.session.get(limitInForceKey))[limitInForceKey] === true;
    if (!reapply || reached === inForce)
        return;
    await applyPolicy();
    if (reached)
        await sendOpenPagesToLimit(policy.modeID);
}

async function sendOpenPagesToLimit(modeID) {
    const windows = await modeWindows(modeID);
    const lists = windows.length === 0 ? [await chrome.tabs.query({ windowType: 'normal' })]
        : await Promise.all(windows.map((windowId) => chrome.tabs.query({ windowId }).catch(() => [])));
    const parked = Object.values(await store.read('parked', {})).flat().map((row) => row && row.id);
    const moves = limitPageMoves(lists.flat().map((tab) => ({ id: tab.id, url: tab.pendingUrl || tab.url,
        discarded: tab.discarded })), { limitPage: pageUrl('limit'), parkedIds: parked, exemptTabIds: await exemptIds() });
    for (const move of moves)
        await chrome.tabs.update(move.id, { url: move.url }).catch(() => {});
}

// "Continue once" on the confirmation page: this tab may open the domain until it leaves it.
export async function confirmOnce(tabId, url) {
    const policy = await store.read('policy', null);
    let host;
    try {
        host = new URL(url).hostname;
    } catch {
        return false;
    }
    const domain = (policy ? policy.confirmDomains : []).map(normalizeDomain).find((item) => hostMatchesDomain(host, item));
    if (!domain || typeof tabId !== 'number')
        return false;
    // Tab ids are large numbers; rule ids come from a counter of their own.
    const key = `confirmed.${tabId}`;
    const stored = await chrome.storage.session.get([key, 'confirmedNextRule']);
    const ruleId = stored[key] ? stored[key].ruleId : stored.confirmedNextRule || confirmedRuleBase;
    await chrome.storage.session.set({ [key]: { domain, ruleId }, confirmedNextRule: Math.max(ruleId + 1,
        stored.confirmedNextRule || confirmedRuleBase) });
    await chrome.declarativeNetRequest.updateSessionRules({
        removeRuleIds: [ruleId],
        addRules: [{ id: ruleId, priority: rulePriority.confirmedOnce, action: { type: 'allow' },
            condition: { requestDomains: [domain], tabIds: [tabId], resourceTypes: ['main_frame'] } }],
    });
    return true;
}

export async function forgetConfirmation(tabId, url) {
    const key = `confirmed.${tabId}`;
    const stored = (await chrome.storage.session.get(key))[key];
    if (!stored)
        return;
    const domain = stored.domain;
    if (url !== undefined) {
        let host = '';
        try {
            host = new URL(url).hostname;
        } catch {
            // not a web address: the tab has left the domain
        }
        if (hostMatchesDomain(host, domain) || isOwnPage(url))
            return;
    }
    await chrome.storage.session.remove(key);
    await chrome.declarativeNetRequest.updateSessionRules({ removeRuleIds: [stored.ruleId] });
}
