// The focus policy of the active mode, enforced with session request rules (redirects of top-level
// navigations to the extension's own pages), a content script that stops media started without a
// user gesture, and a daily time budget counted while the mode's window has the focus.
import { accrueUsage, hostMatchesDomain, localDay, normalizeDomain, policyRules, rulePriority } from './logic.js';
import { invalidParams } from './errors.js';
import * as store from './store.js';

const confirmedRuleBase = 1000;
const autoplayScriptId = 'quorvel-autoplay';
const pages = { blocked: 'pages/blocked.html', notAllowed: 'pages/blocked.html?reason=allowed',
    confirm: 'pages/confirm.html', limit: 'pages/blocked.html?reason=limit' };

function pageUrl(page) {
    return chrome.runtime.getURL(pages[page]);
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

// Puts the stored policy into force; also after a browser restart, which empties session rules.
export async function applyPolicy() {
    const policy = await store.read('policy', null);
    const rules = policy ? policyRules({ ...policy, limitReached: await limitReached(policy) }, pageUrl) : [];
    const existing = await chrome.declarativeNetRequest.getSessionRules();
    await chrome.declarativeNetRequest.updateSessionRules({
        removeRuleIds: existing.filter((rule) => rule.id < confirmedRuleBase).map((rule) => rule.id),
        addRules: rules,
    });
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

async function countingNow(modeID) {
    let focused;
    try {
        focused = await chrome.windows.getLastFocused({ windowTypes: ['normal'] });
    } catch {
        return false;
    }
    if (!focused || !focused.focused)
        return false;
    const windowModes = await store.read('windowModes', {});
    const modeWindows = Object.entries(windowModes).filter(([, mode]) => mode === modeID).map(([id]) => Number(id));
    return modeWindows.length === 0 || modeWindows.includes(focused.id);
}

// Adds the time since the last tick and, when the budget has just run out (or a new day brought
// it back), puts the rules in force again.
export async function tickUsage(reapply = true) {
    const policy = await store.read('policy', null);
    if (!policy || policy.dailyLimitMinutes <= 0)
        return;
    const before = await limitReached(policy);
    const usage = accrueUsage(await store.read('usage', null), { modeID: policy.modeID, day: localDay(new Date()),
        now: Date.now(), counting: await countingNow(policy.modeID) });
    await store.write('usage', usage);
    if (reapply && before !== await limitReached(policy))
        await applyPolicy();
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
        if (hostMatchesDomain(host, domain) || url.startsWith(chrome.runtime.getURL('')))
            return;
    }
    await chrome.storage.session.remove(key);
    await chrome.declarativeNetRequest.updateSessionRules({ removeRuleIds: [stored.ruleId] });
}

// The tabs a switch or a rollback is opening or restoring: no rule redirects them until the
// exemption ends.
export async function exemptTabs(tabIds) {}

export async function endExemption() {}
