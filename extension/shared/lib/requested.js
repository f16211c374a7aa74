// The address a switch asked each tab for, kept while the tab shows that page or where the site or
// the page itself sent it (a redirect), and forgotten once the user takes the tab elsewhere. Kept in
// the browser session's storage, so a stopped worker still knows after it wakes.
import { canonicalUrl, followRequest } from './logic.js';

const prefix = 'requested.';

// Navigation events of one tab change its entry one after another.
let chain = Promise.resolve();
function inOrder(work) {
    const run = chain.then(work, work);
    chain = run.catch(() => {});
    return run;
}

// started: the tab already shows the page (a reused tab), so no navigation of the switch is awaited.
export function ask(tabId, url, started) {
    return inOrder(() => chrome.storage.session.set({ [prefix + tabId]: { url, started, loaded: started } }));
}

export function forget(tabId) {
    return inOrder(() => chrome.storage.session.remove(prefix + tabId));
}

export function follow(tabId, navigation) {
    return inOrder(async () => {
        const key = prefix + tabId;
        const request = (await chrome.storage.session.get(key))[key];
        if (!request)
            return;
        const next = followRequest(request, navigation);
        if (next === null)
            await chrome.storage.session.remove(key);
        else if (next !== request)
            await chrome.storage.session.set({ [key]: next });
    });
}

// Whether the switch asked the tab for a page whose navigation has not begun yet.
export async function notStarted(tabId) {
    await chain;
    const request = (await chrome.storage.session.get(prefix + tabId))[prefix + tabId];
    return !!request && !request.started;
}

// {tab id: address asked for} of every tab that shows where its requested page went.
export async function all() {
    await chain;
    const stored = await chrome.storage.session.get(null);
    const result = new Map();
    for (const [key, value] of Object.entries(stored)) {
        if (key.startsWith(prefix) && value && typeof value.url === 'string')
            result.set(Number(key.slice(prefix.length)), value.url);
    }
    return result;
}

// The row's "requestedUrl" when the tab shows another address than the one asked for.
export function addTo(row, tabId, requests) {
    const url = requests.get(tabId);
    if (url !== undefined && canonicalUrl(url) !== canonicalUrl(row.url))
        row.requestedUrl = url;
    return row;
}

function listen(event, kind) {
    event.addListener((details) => {
        if (details.frameId === 0)
            follow(details.tabId, { kind, url: details.url, transitionType: details.transitionType,
                transitionQualifiers: details.transitionQualifiers }).catch(() => {});
    });
}

export function listenToNavigation() {
    if (!chrome.webNavigation)
        return;
    listen(chrome.webNavigation.onCommitted, 'committed');
    listen(chrome.webNavigation.onHistoryStateUpdated, 'sameDocument');
    listen(chrome.webNavigation.onReferenceFragmentUpdated, 'sameDocument');
    listen(chrome.webNavigation.onCompleted, 'completed');
    chrome.tabs.onRemoved.addListener((tabId) => {
        forget(tabId).catch(() => {});
    });
    // A discarded tab may come back under another id.
    chrome.tabs.onReplaced.addListener((added, removed) => {
        inOrder(async () => {
            const request = (await chrome.storage.session.get(prefix + removed))[prefix + removed];
            await chrome.storage.session.remove(prefix + removed);
            if (request)
                await chrome.storage.session.set({ [prefix + added]: request });
        }).catch(() => {});
    });
}
