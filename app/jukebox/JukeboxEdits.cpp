// The edits of the list editor, the entry dialog and the options dialog: each handler's steps
// on the play table and the play state, in their order, with their messages. The windows
// only show what these do (the editor's items follow the entry signals).

#include "jukebox/Jukebox.h"

namespace orbelo::app {

void Jukebox::deleteEntries(const std::vector<qint16>& indexes) {
    TableEdited = -1;
    MarkChanged();
    for (const qint16 i : indexes) {
        emit entryRemoving(i);
        LastResult = stak_.Delete(i);
        if (LastResult != 0)
            ShowTableError(LastResult);
        EntryCount -= 1;
        emit entryRemoved(i);
    }
}

void Jukebox::cutEntries(const std::vector<qint16>& indexes) {
    MarkChanged();
    for (const qint16 i : indexes) {
        emit entryRemoving(i);
        LastResult = stak_.Cut(i);
        if (LastResult != 0)
            ShowTableError(LastResult);
        EntryCount -= 1;
        emit entryRemoved(i);
    }
}

void Jukebox::pasteEntry(qint16 at,
                         const std::function<bool(qint16 index, const QString& name)>& shown) {
    if (at < 0)
        at = stak_.GetSize(); // no current item: the entry goes to the end
    LastResult = stak_.Insert(at);
    if (LastResult != 0) {
        ShowTableError(LastResult);
        return;
    }
    const QString name = stak_.Path2Base(stak_.FileBase());
    if (shown && !shown(at, name)) {
        // The editor refused the item: the entry goes back onto the cut buffer, where it was.
        LastResult = stak_.Cut(at);
        if (LastResult != 0)
            ShowTableError(LastResult);
        return;
    }
    EntryCount += 1;
    emit entryInserted(at);
}

void Jukebox::deleteAllEntries(qint32 shownItems) {
    TableEdited = -1;
    MarkChanged();
    const qint32 n = shownItems;
    if (n > 0 && stak_.GetSize() == n) {
        // All at once: one by one, each removal relays the editor's list out and moves the
        // table's entries up, which takes seconds for a large list. The table's current entry
        // is left as deleting from the top leaves it: the last one.
        stak_.GetInfo(qint16(n - 1));
        emit entriesClearing();
        LastResult = stak_.DeleteAll();
        if (LastResult != 0)
            ShowTableError(LastResult);
    } else {
        for (qint32 k = 0; k < n; ++k) {
            emit entryRemoving(0);
            LastResult = stak_.Delete(0);
            if (LastResult != 0)
                ShowTableError(LastResult);
        }
    }
    EntryCount = 0;
    if (n > 0)
        emit entriesCleared();
}

qint16 Jukebox::setEntryTitle(qint16 index, const QString& title) {
    LastResult = stak_.SetTitle(index, title);
    emit entryTitled(index);
    if (LastResult != 0)
        ShowTableError(LastResult);
    return LastResult;
}

bool Jukebox::setEntryGroup(qint16 index, qint16 group) {
    LastResult = stak_.GetInfo(index);
    if (LastResult != 0) {
        ShowTableError(LastResult);
        return false;
    }
    const qint32 flag = stak_.FileFlag();
    const qint16 priority = stak_.FilePriority();
    LastResult = stak_.SetInfo(index, flag, priority, group);
    emit entryGrouped(index, group);
    if (LastResult != 0)
        ShowTableError(LastResult);
    return true;
}

bool Jukebox::setEntryPriority(qint16 index, qint16 priority) {
    LastResult = stak_.GetInfo(index);
    if (LastResult != 0) {
        ShowTableError(LastResult);
        return false;
    }
    const qint32 flag = stak_.FileFlag();
    const qint16 group = stak_.FileGroup();
    LastResult = stak_.SetInfo(index, flag, priority, group);
    if (LastResult != 0)
        ShowTableError(LastResult);
    return true;
}

void Jukebox::setPlaySwitch(PlaySwitch which, int value) {
    MarkChanged();
    switch (which) {
    case PlaySwitch::Random:
        RandomMode = value;
        emit modesChanged(); // the main window's menu item follows
        break;
    case PlaySwitch::Repeat:
        RepeatMode = value;
        emit modesChanged();
        break;
    case PlaySwitch::Group:
        GroupMode = value;
        break;
    case PlaySwitch::Priority:
        PriorityMode = value;
        break;
    }
}

void Jukebox::setGroupNumber(qint16 number) {
    MarkChanged();
    GroupNumber = number;
}

void Jukebox::setPriorityNumber(qint16 number) {
    MarkChanged();
    PriorityNumber = number;
}

void Jukebox::acceptOptions(std::optional<qint16> group, std::optional<qint16> priority,
                            bool groupMode, bool priorityMode) {
    if (group)
        GroupNumber = *group;
    if (priority)
        PriorityNumber = *priority;
    GroupMode = groupMode ? -1 : 0;
    PriorityMode = priorityMode ? -1 : 0;
    acceptOptions();
}

} // namespace orbelo::app
