// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The class's list: one button a child, in the order the server gives (出席番号), the number
// before the name.

export function showRoster(list, children, onChoose) {
    list.replaceChildren(...children.map(child => {
        const item = document.createElement('li');
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = child.number === null ? child.name : `${child.number} ${child.name}`;
        button.addEventListener('click', () => onChoose(child));
        item.append(button);
        return item;
    }));
}
