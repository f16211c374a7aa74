// Failures reported to Quorvel carry a machine code and a Russian text the user sees.
export class ConnectorError extends Error {
    constructor(code, message, recoverable = false) {
        super(message);
        this.code = code;
        this.recoverable = recoverable;
    }
}

export const tabNotFound = () => new ConnectorError('TAB_NOT_FOUND', 'Вкладка не найдена: возможно, она уже закрыта.');

export const invalidParams = (what) => new ConnectorError('INVALID_PARAMS', `Некорректный запрос к коннектору: ${what}.`);

export function errorObject(error) {
    if (error instanceof ConnectorError)
        return { code: error.code, message: error.message, recoverable: error.recoverable };
    const detail = error && error.message ? ` (${error.message})` : '';
    return { code: 'CONNECTOR_FAILURE', message: `Ошибка коннектора${detail}`, recoverable: false };
}
