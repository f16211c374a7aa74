// Everything the connector must remember across a stopped worker or a restarted browser lives in
// chrome.storage.local under these keys:
//   journal:     {transaction id: entry} of switches not yet committed or rolled back, each with
//                its large part (the window before, the addresses opened) under "journal.<id>"
//                and each tab it opened under "journal.<id>.opened.<n>"
//   windowModes: {window id: mode id} the window each mode was last shown in
//   redirects:   {canonical planned url: canonical address it ended at}
//   roles:       {mode id: {canonical url: role}} from the plans that opened each mode
//   parked:      {mode id: [{id, url, pinned}]} tabs asleep out of sight until their mode returns
//   policy:      the last focus policy, applied again when the browser starts
//   usage:       {modeID, day, seconds} time spent in the mode's window today

export async function read(key, fallback) {
    const stored = await chrome.storage.local.get(key);
    return stored[key] === undefined ? fallback : stored[key];
}

// {key: value} of those of `keys` that are stored.
export async function readMany(keys) {
    return chrome.storage.local.get(keys);
}

export async function write(key, value) {
    await chrome.storage.local.set({ [key]: value });
}

export async function update(key, fallback, change) {
    const value = await read(key, fallback);
    const next = change(value);
    await write(key, next === undefined ? value : next);
    return next === undefined ? value : next;
}

export async function remove(key) {
    await chrome.storage.local.remove(key);
}
