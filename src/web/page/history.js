// The History panel: the bot's history searched by words, speaker and dates. The bot reads the
// form and finds the lines; the panel shows them in the chat pane's colours, newest at the bottom.

import { post } from './api.js';
import { ChatPane } from './chat.js';

const kLineEnd = '\r\n';

export class HistoryPanel {
  constructor(element) {
    this.element = element;
    this.pane = new ChatPane(element.querySelector('.found'));
    this.status = element.querySelector('.status');
    this.fields = Object.fromEntries(
      ['txtWords', 'txtUser', 'txtSince', 'txtUntil'].map((name) => [name, element.querySelector(`[name="${name}"]`)]),
    );
    this.search = element.querySelector('button[name="cmdSearch"]');
    this.asked = 0;
    element.querySelector('form').addEventListener('submit', (event) => {
      event.preventDefault();
      this.find();
    });
  }

  // Nothing to fetch when it opens: what was found last stays.
  async load() {
    return true;
  }

  async find() {
    const asked = ++this.asked;
    this.status.textContent = 'Searching...';
    const answer = await post(
      '/api/history/search',
      {
        words: this.fields.txtWords.value,
        user: this.fields.txtUser.value,
        since: this.fields.txtSince.value,
        until: this.fields.txtUntil.value,
      },
      'History',
    );
    // Only the latest search's answer is shown.
    if (asked !== this.asked) return;
    if (!answer.ok) {
      this.status.textContent = '';
      return;
    }
    const data = answer.data ?? {};
    if (data.problem) {
      this.status.textContent = String(data.problem);
      return;
    }
    const lines = Array.isArray(data.lines) ? data.lines : [];
    this.pane.replace(lines.flatMap((runs) => (Array.isArray(runs) ? [...runs, [kLineEnd, null]] : [])));
    this.status.textContent = String(data.status ?? '');
  }
}
