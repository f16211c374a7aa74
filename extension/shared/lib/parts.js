// A message from Quorvel above what the browser delivers from a native host comes as consecutive
// parts, {"quorvelPart": {"id", "index", "count", "data"}}, each carrying the next piece of the
// message's JSON text. No chrome.* here.

// The largest message Quorvel sends (its frame limit), counted in UTF-16 units, which a text never
// has more of than UTF-8 bytes: a message that fits the frame always fits here.
export const messageLimit = 8 * 1024 * 1024;

// Returns a function that takes each message of one port in turn and answers the message to handle:
// a whole message as it came, a joined one once its last part is in, else undefined. A part that
// does not continue the message being joined (another id, out of order, another count, too much in
// all) is dropped with a warning, and so is what was joined of that message.
export function partJoiner(warn = (text) => console.warn(text)) {
    let joining = null; // { id, count, pieces, length }
    let dropped = null; // the id of a message given up, whose remaining parts go silently
    const giveUp = (why) => {
        warn(`Message from Quorvel dropped: ${why}`);
        dropped = joining ? joining.id : dropped;
        joining = null;
    };
    return (message) => {
        const part = message && typeof message === 'object' ? message.quorvelPart : undefined;
        if (part === undefined) {
            if (joining)
                giveUp(`another message came before part ${joining.pieces.length} of ${joining.count}`);
            return message;
        }
        if (!part || typeof part !== 'object' || typeof part.id !== 'string' || !Number.isInteger(part.index)
            || !Number.isInteger(part.count) || part.count < 1 || part.index < 0 || part.index >= part.count
            || typeof part.data !== 'string') {
            giveUp('a malformed part');
            return undefined;
        }
        if (joining && joining.id !== part.id)
            giveUp(`a new message began before part ${joining.pieces.length} of ${joining.count}`);
        if (!joining) {
            if (part.index !== 0) {
                if (part.id !== dropped)
                    giveUp(`part ${part.index} came without the ones before it`);
                dropped = part.id;
                return undefined;
            }
            joining = { id: part.id, count: part.count, pieces: [], length: 0 };
        }
        if (part.index !== joining.pieces.length || part.count !== joining.count) {
            giveUp(`part ${part.index} of ${part.count} came where part ${joining.pieces.length} of ${joining.count} belongs`);
            return undefined;
        }
        joining.length += part.data.length;
        if (joining.length > messageLimit) {
            giveUp(`its parts exceed ${messageLimit} characters`);
            return undefined;
        }
        joining.pieces.push(part.data);
        if (joining.pieces.length < joining.count)
            return undefined;
        const text = joining.pieces.join('');
        joining = null;
        try {
            return JSON.parse(text);
        } catch {
            warn('Message from Quorvel dropped: its joined parts are not JSON');
            return undefined;
        }
    };
}
