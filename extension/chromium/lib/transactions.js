// A mode switch is a transaction: the window as it was is journaled before anything changes, and
// every tab the switch opens is added to the journal as soon as it exists. Whatever stops the worker
// or the browser midway, Quorvel later asks for the open transactions and commits or rolls back
// each one from the journal.
import { canonicalUrl, planApply, planMatches, planRollback } from './logic.js';
import { invalidParams } from './errors.js';
import * as store from './store.js';
import * as tabs from './tabs.js';

const loadWaitMs = 20000;

function validPlan(params) {
    if (!params || typeof params.modeID !== 'string' || params.modeID === '')
        throw invalidParams('нет «modeID»');
    if (!Array.isArray(params.tabs))
        throw invalidParams('нет списка вкладок «tabs»');
    for (const row of params.tabs) {
        if (!row || typeof row.url !== 'string')
            throw invalidParams('у вкладки плана нет адреса');
    }
    return params;
}

function newTransactionID() {
    return crypto.randomUUID().toUpperCase();
}

async function journalEntry(id) {
    const journal = await store.read('journal', {});
    return journal[id] || null;
}

async function saveEntry(entry) {
    await store.update('journal', {}, (journal) => {
        journal[entry.id] = entry;
    });
}

async function dropEntry(id) {
    await store.update('journal', {}, (journal) => {
        delete journal[id];
    });
}

// The window that shows the source mode, else the focused normal window, else a new one.
async function windowForSwitch(sourceModeID) {
    const windowModes = await store.read('windowModes', {});
    for (const [windowId, modeID] of Object.entries(windowModes)) {
        if (modeID === sourceModeID && await tabs.windowExists(Number(windowId)))
            return { windowId: Number(windowId), created: [] };
    }
    const focused = await tabs.focusedNormalWindow();
    if (focused !== null)
        return { windowId: focused, created: [] };
    const window = await chrome.windows.create({ focused: true });
    return { windowId: window.id, created: (window.tabs || []).map((tab) => tab.id) };
}

export async function rememberWindow(windowId, modeID) {
    await store.update('windowModes', {}, (windowModes) => {
        for (const key of Object.keys(windowModes)) {
            if (windowModes[key] === modeID || key === String(windowId))
                delete windowModes[key];
        }
        if (modeID)
            windowModes[String(windowId)] = modeID;
    });
}

function journaledRow(tab) {
    return { id: tab.id, url: tabs.tabUrl(tab), title: tab.title || '', pinned: tab.pinned === true,
        active: tab.active === true, discarded: tab.discarded === true };
}

function snapshotOfJournal(rows) {
    return rows.map((row) => ({ url: row.url, nativeID: String(row.id), title: row.title, pinned: row.pinned,
        discarded: row.discarded, active: row.active }));
}

export async function applyPlan(params) {
    const plan = validPlan(params);
    const started = Date.now();
    const targetModeID = plan.modeID;
    const sourceModeID = typeof plan.sourceModeID === 'string' && plan.sourceModeID !== '' ? plan.sourceModeID : targetModeID;
    const sameMode = targetModeID === sourceModeID;

    const { windowId, created } = await windowForSwitch(sourceModeID);
    const visible = await tabs.visibleTabs(windowId);
    const parked = await store.read('parked', {});
    const alive = new Set((await chrome.tabs.query({})).map((tab) => tab.id));
    const parkedTarget = tabs.parkedFor(parked, targetModeID, alive);
    const roles = (await store.read('roles', {}))[sourceModeID] || {};
    const redirects = await store.read('redirects', {});
    const decision = planApply({ plan, visibleTabs: visible, parkedTabs: parkedTarget, roles, sameMode, redirects });
    const windowModes = await store.read('windowModes', {});

    const entry = {
        id: newTransactionID(),
        targetModeID,
        sourceModeID,
        createdAt: Date.now(),
        windowId,
        priorMode: windowModes[String(windowId)] || null,
        before: visible.filter((tab) => !created.includes(tab.id)).map(journaledRow),
        opened: [...created],
        openedUrls: decision.rows.filter((row) => row.reuse === null).map((row) => row.url),
        unparked: decision.rows.filter((row) => row.parked).map((row) => row.reuse),
        parkedBySwitch: decision.park,
    };
    await saveEntry(entry);
    try {
        return await carryOut({ entry, decision, plan, windowId, visible, started, sameMode });
    } catch (error) {
        // Quorvel gets no transaction id with an error, so it cannot roll back: undo it here.
        await rollback({ transactionID: entry.id }).catch((failure) => console.warn('Rollback after a failed switch:', failure));
        throw error;
    }
}

async function carryOut({ entry, decision, plan, windowId, visible, started, sameMode }) {
    const { modeID: targetModeID } = plan;
    const sourceModeID = entry.sourceModeID;
    const unparkedPins = await tabs.unpark(entry.unparked, windowId);
    const loading = [];
    let activeId = null;
    for (let index = 0; index < decision.rows.length; ++index) {
        const row = decision.rows[index];
        let id = row.reuse;
        if (id === null) {
            const tab = await chrome.tabs.create({ windowId, url: row.url, pinned: row.pinned, active: false, index });
            id = tab.id;
            entry.opened.push(id);
            await saveEntry(entry);
            loading.push(id);
        } else {
            const tab = await chrome.tabs.get(id);
            if (tab.pinned !== row.pinned)
                await chrome.tabs.update(id, { pinned: row.pinned });
            await chrome.tabs.move(id, { windowId, index });
            if (unparkedPins.has(id) && tab.discarded && row.active)
                loading.push(id);
        }
        row.id = id;
        if (row.active && activeId === null)
            activeId = id;
    }
    if (activeId === null && decision.rows.length > 0)
        activeId = decision.rows[0].id;
    if (activeId === null)
        activeId = decision.keep[0] ?? null;
    if (activeId === null && !sameMode) {
        // Nothing of the window would stay: a new-tab page keeps it open.
        const tab = await chrome.tabs.create({ windowId, active: true });
        entry.opened.push(tab.id);
        await saveEntry(entry);
        activeId = tab.id;
    }
    if (activeId !== null)
        await chrome.tabs.update(activeId, { active: true });

    const byId = new Map(visible.map((tab) => [tab.id, tab]));
    const parkedIds = await tabs.park(sourceModeID, decision.park.map((id) => byId.get(id)).filter(Boolean));
    entry.parkedBySwitch = decision.park.map((id) => parkedIds.get(id) ?? id);
    await saveEntry(entry);
    if (decision.close.length > 0)
        await chrome.tabs.remove(decision.close).catch(() => {});
    // Tabs were opened and moved while others still stood between them: lay the plan out again
    // now that only the kept tabs remain.
    for (let index = 0; index < decision.rows.length; ++index)
        await chrome.tabs.move(decision.rows[index].id, { windowId, index }).catch(() => {});

    await rememberWindow(windowId, targetModeID);
    await tabs.waitUntilLoaded(loading, started + loadWaitMs);
    await rememberRedirects(decision.rows.filter((row) => entry.opened.includes(row.id)));
    const redirected = await store.read('redirects', {});
    await store.update('roles', {}, (allRoles) => {
        const modeRoles = {};
        for (const row of plan.tabs) {
            if (typeof row.role !== 'string')
                continue;
            const url = canonicalUrl(row.url);
            modeRoles[url] = row.role;
            if (Object.hasOwn(redirected, url))
                modeRoles[redirected[url]] = row.role;
        }
        allRoles[targetModeID] = modeRoles;
    });
    return {
        transactionID: entry.id,
        targetSnapshot: await tabs.snapshot(windowId),
        sourceSnapshot: snapshotOfJournal(entry.before),
    };
}

// A page opened for a plan may end elsewhere (a redirect). The pair is kept so that the page's role
// follows it and a later plan can reuse the tab. Verify still compares with the plan to the letter:
// a window that shows another address than the mode holds does not hold the mode, so Quorvel rolls
// the switch back and offers to keep the address the page ended at.
const redirectsKept = 500;

async function rememberRedirects(rows) {
    const found = [];
    for (const row of rows) {
        const tab = await chrome.tabs.get(row.id).catch(() => null);
        const planned = canonicalUrl(row.url);
        const shown = tab ? canonicalUrl(tabs.tabUrl(tab)) : planned;
        if (tab && tab.status === 'complete' && shown !== planned)
            found.push([planned, shown]);
    }
    if (found.length === 0)
        return;
    await store.update('redirects', {}, (redirects) => {
        for (const [planned, shown] of found) {
            delete redirects[planned];
            redirects[planned] = shown;
        }
        const keys = Object.keys(redirects);
        for (const key of keys.slice(0, Math.max(0, keys.length - redirectsKept)))
            delete redirects[key];
    });
}

export async function verify(params) {
    const plan = validPlan(params);
    const windowModes = await store.read('windowModes', {});
    let windowId = null;
    for (const [key, modeID] of Object.entries(windowModes)) {
        if (modeID === plan.modeID && await tabs.windowExists(Number(key)))
            windowId = Number(key);
    }
    if (windowId === null)
        windowId = await tabs.focusedNormalWindow();
    if (windowId === null)
        return { matches: false };
    return { matches: planMatches(plan.tabs, (await tabs.visibleTabs(windowId)).map(journaledRow)) };
}

export async function commit(params) {
    if (!params || typeof params.transactionID !== 'string')
        throw invalidParams('нет «transactionID»');
    await dropEntry(params.transactionID);
    return {};
}

export async function pending() {
    const journal = await store.read('journal', {});
    const transactions = Object.values(journal)
        .sort((a, b) => a.createdAt - b.createdAt)
        .map((entry) => ({ id: entry.id, targetModeID: entry.targetModeID, sourceModeID: entry.sourceModeID }));
    return { transactions };
}

export async function rollback(params) {
    if (!params || typeof params.transactionID !== 'string')
        throw invalidParams('нет «transactionID»');
    const entry = await journalEntry(params.transactionID);
    if (!entry)
        return {};
    const started = Date.now();

    const sameWindow = await tabs.windowExists(entry.windowId);
    let windowId = sameWindow ? entry.windowId : await tabs.focusedNormalWindow();
    if (windowId === null) {
        const window = await chrome.windows.create({ focused: true });
        windowId = window.id;
    }
    const current = (await tabs.visibleTabs(windowId)).map(journaledRow);
    const stillParked = await tabs.parkedIds();
    const now = async (ids) => Promise.all(ids.map((id) => tabs.currentId(id)));
    const journaled = [];
    for (const row of entry.before)
        journaled.push({ ...row, id: await tabs.currentId(row.id) });
    const parkedBySwitch = await now(entry.parkedBySwitch);
    const actions = planRollback({
        journaled,
        current,
        parkedIds: sameWindow ? parkedBySwitch.filter((id) => stillParked.has(id)) : [],
        opened: await now(entry.opened),
        openedUrls: entry.openedUrls,
        unparked: await now(entry.unparked),
        sameWindow,
    });

    await tabs.unpark(actions.unpark, windowId);
    const idBySlot = new Map();
    for (const item of actions.layout) {
        if (item.id !== undefined)
            idBySlot.set(item.slot, item.id);
    }
    const loading = [];
    for (const reopen of actions.reopen) {
        const tab = await chrome.tabs.create({ windowId, url: reopen.url, pinned: reopen.pinned, active: false });
        idBySlot.set(reopen.slot, tab.id);
        loading.push(tab.id);
    }
    let index = 0;
    let activeId = null;
    for (const item of actions.layout) {
        const id = idBySlot.get(item.slot);
        const tab = await chrome.tabs.get(id).catch(() => null);
        if (!tab)
            continue;
        if (tab.pinned !== item.pinned)
            await chrome.tabs.update(id, { pinned: item.pinned });
        await chrome.tabs.move(id, { windowId, index: index++ });
        if (item.active)
            activeId = id;
    }
    if (activeId === null && actions.kept.length > 0)
        activeId = actions.kept[0];
    if (activeId !== null)
        await chrome.tabs.update(activeId, { active: true }).catch(() => {});

    if (actions.repark.length > 0) {
        const reparked = [];
        for (const id of actions.repark) {
            const tab = await chrome.tabs.get(id).catch(() => null);
            if (tab)
                reparked.push(tab);
        }
        await tabs.park(entry.targetModeID, reparked);
    }
    if (actions.close.length > 0)
        await chrome.tabs.remove(actions.close).catch(() => {});
    // Tabs sleep or wake as they did before the switch; the active one cannot sleep.
    for (const item of actions.layout) {
        const id = idBySlot.get(item.slot);
        if (id === undefined || loading.includes(id))
            continue;
        const tab = await chrome.tabs.get(id).catch(() => null);
        if (!tab)
            continue;
        if (item.discarded && !tab.discarded && id !== activeId)
            await tabs.discardTab(id);
        else if (!item.discarded && tab.discarded)
            await chrome.tabs.reload(id).catch(() => {});
    }

    if (entry.priorMode)
        await rememberWindow(windowId, entry.priorMode);
    else if (sameWindow)
        await rememberWindow(windowId, null);
    await tabs.waitUntilLoaded(loading, started + loadWaitMs);
    await dropEntry(entry.id);
    return {};
}

export async function adoptFocusedWindow(params) {
    if (!params || typeof params.modeID !== 'string' || params.modeID === '')
        throw invalidParams('нет «modeID»');
    const windowId = await tabs.focusedNormalWindow();
    if (windowId === null)
        return { tabs: [] };
    await rememberWindow(windowId, params.modeID);
    return { tabs: await tabs.snapshot(windowId) };
}
