// The address that was stopped travels after "#"; the reason in the query.
const reasons = {
    allowed: ['Сайт не входит в разрешённые',
        'В текущем режиме Quorvel открываются только разрешённые сайты. Политика фокуса режима не пускает на эту страницу.'],
    limit: ['Дневной лимит исчерпан',
        'Время, отведённое на текущий режим Quorvel сегодня, закончилось. Страницы снова откроются завтра или после смены политики фокуса.'],
};
const reason = reasons[new URLSearchParams(location.search).get('reason')];
if (reason) {
    document.title = reason[0];
    document.getElementById('title').textContent = reason[0];
    document.getElementById('reason').textContent = reason[1];
}
document.getElementById('address').textContent = decodeURIComponent(location.hash.slice(1));
